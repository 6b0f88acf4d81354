#include "MessageView.h"
#include "ui_MessageView.h"

#include "keobin_reader.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QTreeWidget>

// Output rates of a CFG-MSG request.
namespace {
enum
{
    RateOff = 0,
    RateOn = 1,
    RateSingleShot = 0xFFFF,
    ClassAck = 0x05,
    ClassCfg = 0x06,
    SubCfgMsg = 0x01
};
} // namespace

QByteArray makeCfgMsgFrame(int cls, int id, int rate)
{
    const char payload[4] = {char(cls & 0xFF), char(id & 0xFF), char(rate & 0xFF),
                             char((rate >> 8) & 0xFF)};
    return keobin_make_frame(ClassCfg, SubCfgMsg, QByteArray(payload, sizeof payload));
}

// Only a message item directly under a class item gets the menu, and not
// under ACK: the acknowledgements cannot be requested.
void MessageView::onPopupTreeWidgetMenu(QPoint pt)
{
    QTreeWidgetItem *item = ui->treeWidget->itemAt(pt);
    if (!item || !item->parent() || item->parent()->parent())
        return;
    const int cls = item->parent()->data(0, IdRole).toInt();
    const int id = item->data(0, IdRole).toInt();
    if (cls == ClassAck)
        return;
    const int key = cls << 8 | id;
    treeMenu->clear();
    QAction *on = treeMenu->addAction(tr("Turn on"), this, &MessageView::setTurnOn);
    QAction *off = treeMenu->addAction(tr("Turn off"), this, &MessageView::setTurnOff);
    QAction *once = treeMenu->addAction(tr("Single shot"), this, &MessageView::setSingleShot);
    for (QAction *action : {on, off, once})
        action->setData(key);
    treeMenu->popup(ui->treeWidget->viewport()->mapToGlobal(pt));
}

void MessageView::setTurnOn()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        setMessageRate(int(action->data().toUInt()), RateOn);
}

void MessageView::setTurnOff()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        setMessageRate(int(action->data().toUInt()), RateOff);
}

void MessageView::setSingleShot()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        setMessageRate(int(action->data().toUInt()), RateSingleShot);
}

// A double click asks for one message: on a sub-item (a constellation of
// GSA or GSV, an antenna of MEASX) the message of its parent; the GSA and
// GSV group items themselves and the ACK items ask for nothing.
void MessageView::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item || !item->parent())
        return;
    QTreeWidgetItem *message = item->parent()->parent() ? item->parent() : item;
    const int cls = message->parent()->data(0, IdRole).toInt();
    const int id = message->data(0, IdRole).toInt();
    if ((id == 2 || id == 3) && item->childCount() > 0)
        return;
    if (cls == ClassAck)
        return;
    setMessageRate(cls << 8 | id, RateSingleShot);
}

void MessageView::setMessageRate(int key, int rate)
{
    const QByteArray frame = makeCfgMsgFrame(key >> 8, key, rate);
    qDebug() << "MessageView sendMessage" << frame;
    Q_EMIT sendMessage(frame);
}
