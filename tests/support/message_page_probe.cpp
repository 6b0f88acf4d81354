#include "message_page_probe.h"

#include "gnss_clock.h"
#include "keobin_reader.h"

#include <QTableWidget>
#include <QTreeWidget>

namespace {
qint64 probeNow = 0;
int64_t probeClock()
{
    return probeNow;
}
} // namespace

MessagePageProbe::MessagePageProbe()
{
    probeNow = 1700000000000;
    gnss_set_clock(probeClock);
    rig = std::make_unique<InspectWindowRig>();
    view = rig->open<MessageView>(8);
}

MessagePageProbe::~MessagePageProbe()
{
    rig.reset();
    gnss_set_clock(nullptr);
}

void MessagePageProbe::setNow(qint64 ms)
{
    probeNow = ms;
}

QTreeWidgetItem *MessagePageProbe::item(const QString &path) const
{
    QTreeWidgetItemIterator it(view->findChild<QTreeWidget *>(QStringLiteral("treeWidget")));
    for (; *it; ++it)
        if (MessageView::itemPath(*it) == path)
            return *it;
    return nullptr;
}

void MessagePageProbe::show(const QString &path)
{
    view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"))->setCurrentItem(item(path));
}

void MessagePageProbe::send(int cls, int id, const QByteArray &payload)
{
    rig->feed(keobin_make_frame(cls, id, payload));
    view->refreshPage();
}

QString MessagePageProbe::cell(QTableWidget *table, int row, int column) const
{
    const QTableWidgetItem *it = table->item(row, column);
    return it ? it->text() : QStringLiteral("<none>");
}

bool MessagePageProbe::lit(const QString &path) const
{
    return item(path)->data(0, MessageView::AgeRole).toInt() == 0;
}
