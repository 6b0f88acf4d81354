#ifndef MESSAGE_PAGE_PROBE_H
#define MESSAGE_PAGE_PROBE_H

// Reading the message view's pages as a user sees them: the page brought on
// screen through its tree item (which writes what it keeps), then a cell's
// text and icon.

#include <QByteArray>
#include <QImage>
#include <QString>

class MessageView;
class QTableWidget;
class QTreeWidgetItem;

namespace message_page_probe {

// The table of that object name in the view.
QTableWidget *table(MessageView *view, const QString &objectName);
// Selects the tree item of the page that holds widget and writes whatever
// the page has waiting.
void show(MessageView *view, QWidget *widget);
// The item whose banner path is path ("NMEA > GSA > BDS").
QTreeWidgetItem *item(MessageView *view, const QString &path);
QString text(QTableWidget *table, int row, int column);
// The cell's decoration as a 16 by 16 image; a null image when it has none.
QImage icon(QTableWidget *table, int row, int column);
QImage iconImage(const QString &path);

// Little-endian bytes of a value, and a payload of size zero bytes with
// bytes written at offset.
template <typename T> QByteArray le(T value);
QByteArray at(int size, int offset, const QByteArray &bytes);
QByteArray at(QByteArray payload, int offset, const QByteArray &bytes);

} // namespace message_page_probe

#endif // MESSAGE_PAGE_PROBE_H
