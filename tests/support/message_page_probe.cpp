/*
 * Finds a message view's widgets by object name, brings their pages up through the tree, and turns
 * cells and icons into values a test can compare; the byte helpers build payloads for it.
 */
#include "message_page_probe.h"

#include "MessageView.h"

#include <QIcon>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtEndian>

namespace message_page_probe {

QTableWidget *table(MessageView *view, const QString &objectName)
{
    return view->findChild<QTableWidget *>(objectName);
}

void show(MessageView *view, QWidget *widget)
{
    auto *stack = view->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QWidget *page = widget;
    // Climbs to the ancestor that is a direct child of the stack, as indexOf knows no deeper
    // widgets; a widget outside the stack ends as null, index -1.
    while (page && page->parentWidget() != stack)
        page = page->parentWidget();
    const int index = stack->indexOf(page);
    view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"))
        ->setCurrentItem(view->pageItem(index));
    view->refreshPage();
}

QTreeWidgetItem *item(MessageView *view, const QString &path)
{
    QTreeWidgetItemIterator it(view->findChild<QTreeWidget *>(QStringLiteral("treeWidget")));
    for (; *it; ++it)
        if (MessageView::itemPath(*it) == path)
            return *it;
    return nullptr;
}

QString text(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *cell = table->item(row, column);
    // The marker tells a missing cell from one whose text is empty.
    return cell ? cell->text() : QStringLiteral("<no item>");
}

QImage icon(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *cell = table->item(row, column);
    const QIcon i = cell ? cell->data(Qt::DecorationRole).value<QIcon>() : QIcon();
    return i.isNull() ? QImage() : i.pixmap(16, 16).toImage();
}

QImage iconImage(const QString &path)
{
    // Asks for the same size as icon(), so the two images can be compared.
    return QIcon(path).pixmap(16, 16).toImage();
}

template <typename T> QByteArray le(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The template's body is in this file alone, so a further type used elsewhere needs its own line
// here to link.
template QByteArray le<quint8>(quint8);
template QByteArray le<qint8>(qint8);
template QByteArray le<quint16>(quint16);
template QByteArray le<quint32>(quint32);
template QByteArray le<qint32>(qint32);
template QByteArray le<float>(float);
template QByteArray le<double>(double);

QByteArray at(int size, int offset, const QByteArray &bytes)
{
    return at(QByteArray(size, '\0'), offset, bytes);
}

QByteArray at(QByteArray payload, int offset, const QByteArray &bytes)
{
    // Keeps the length only while the bytes fit: 4 bytes at offset 6 of 8 give 10.
    payload.replace(offset, bytes.size(), bytes);
    return payload;
}

} // namespace message_page_probe
