#ifndef MESSAGE_PAGE_PROBE_H
#define MESSAGE_PAGE_PROBE_H

// The message view opened by a main window's view factory, fed KEOBIN frames
// through the window's parser, with the page under test on screen and
// written at once, and the clock that the view's caches read set by the test.

#include "MessageView.h"
#include "inspect_window_rig.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QTableWidget;
class QTreeWidgetItem;

class MessagePageProbe
{
public:
    MessagePageProbe();
    ~MessagePageProbe();

    // Puts the page of the tree item at path ("RXM > MEASX > 0") on screen.
    void show(const QString &path);
    // One frame through the window's KEOBIN parser; the page on screen is
    // written right after.
    void send(int cls, int id, const QByteArray &payload);
    QString cell(QTableWidget *table, int row, int column) const;
    QTreeWidgetItem *item(const QString &path) const;
    // Whether the item at path was marked received and has not aged.
    bool lit(const QString &path) const;

    // The clock of the caches, in milliseconds since 1970.
    static void setNow(qint64 ms);

    std::unique_ptr<InspectWindowRig> rig;
    MessageView *view = nullptr;
};

#endif // MESSAGE_PAGE_PROBE_H
