/*
 * Logs the receiver's answers as rows of time, class id and sub-class id. Both slots light their
 * page and pass the address of the answer's ClassId to appendAckRow, which writes the cells itself
 * instead of going through setPageWriter and pageChanged. The same call updates the indicator
 * beside the tables, so labelAck shows the kind of the latest answer.
 */
#include "MessageView.h"
#include "message_view_wiring.h"
#include "ui_MessageView.h"

#include "KeobinParser.h"
#include "view_row.h"

#include <QIcon>
#include <QLabel>
#include <QPixmapCache>
#include <QTableWidget>
#include <QTime>

namespace {
enum
{
    PageAckNAck = 50,
    PageAckAck = 51
};

// The indicator's icon at 16 by 16 pixels, decoded once and then taken from
// the application's pixmap cache.
QPixmap ackIcon(const char *path)
{
    // The size is part of the key, so a pixmap of the same path cached at another size is not
    // returned.
    const QString key = QString::fromLatin1(path) + QStringLiteral("@16");
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QIcon(QString::fromLatin1(path)).pixmap(16, 16);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}
} // namespace

void MessageView::setupAckPages()
{
    const QStringList columns = {QStringLiteral("Time"), QStringLiteral("ClassId"),
                                 QStringLiteral("SubClassId")};
    setupTable(pages.tableWidgetAckNAck, QStringList(), columns, Qt::AlignRight);
    setupTable(pages.tableWidgetAckAck, QStringList(), columns, Qt::AlignRight);
}

void MessageView::onAckNAck(const AckNAck &nack)
{
    markReceived(PageAckNAck);
    // appendAckRow reads two bytes from this address, so the sub-class byte must directly follow
    // ClassId in both answer records.
    appendAckRow(pages.tableWidgetAckNAck, &nack.ClassId, ":/gfx/invalid.png");
}

void MessageView::onAckAck(const AckAck &ack)
{
    markReceived(PageAckAck);
    appendAckRow(pages.tableWidgetAckAck, &ack.ClassId, ":/gfx/valid.png");
}

// An answer gets its row at once, with its arrival time, whether or not the
// page is on screen. The table keeps the newest AckRowLimit rows.
void MessageView::appendAckRow(QTableWidget *table, const uint8_t *payload, const char *icon)
{
    // At 10000 rows the oldest goes first, leaving 9999, and the new row gets index 9999.
    if (table->rowCount() >= AckRowLimit)
        table->removeRow(0);
    const int n = table->rowCount();
    table->setRowCount(n + 1);
    table->setRowHeight(n, rowHeight);
    const QString texts[3] = {QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                              QString::asprintf("0x%02X", payload[0]),
                              QString::asprintf("0x%02X", payload[1])};
    for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        // The table owns the item from here and deletes it with its row.
        table->setItem(n, c, item);
    }
    ui->labelAck->setPixmap(ackIcon(icon));
    ackElapsed.restart();
}

void connectMessageViewAck(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastAckNAck, view, &MessageView::onAckNAck);
    QObject::connect(w.keobin, &KeobinParser::broadcastAckAck, view, &MessageView::onAckAck);
}
