#ifndef MESSAGE_PAGE_RIG_H
#define MESSAGE_PAGE_RIG_H

// The message view as the page suites use it: opened by the window's view
// factory, one page on screen, KEOBIN frames built from payloads written at
// their offsets and fed through the window's parsers, the page written out
// at once instead of at the next paced write.

#include "MessageView.h"
#include "inspect_window_rig.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <functional>
#include <memory>

class QTableWidget;
class QTreeWidgetItem;

// Little-endian field writers for payloads.
template <typename T> void putField(QByteArray &payload, int offset, T value)
{
    qToLittleEndian(value, payload.data() + offset);
}
inline void putByteField(QByteArray &payload, int offset, int value)
{
    payload[offset] = char(value);
}

class MessagePageRig
{
public:
    MessagePageRig();

    // Selects the tree item of the banner path ("NAV2 > SAT"): its page
    // shows.
    void show(const QString &path);
    // One frame through the window's parsers, then the shown page written.
    void send(int cls, int id, const QByteArray &payload);
    QTableWidget *table(const char *objectName) const;
    QTreeWidgetItem *item(const QString &path) const;
    // The item is at age 0 in the received colour of the theme.
    bool lit(const QString &path) const;

    static QString text(QTableWidget *table, int row, int column);
    static QStringList rowTexts(QTableWidget *table, int row);
    static QStringList columnTexts(QTableWidget *table, int column);
    // The table's height is fixed and holds its column header and one whole
    // row of rowHeight, with no horizontal scroll bar over it.
    static bool fitsOneRow(QTableWidget *table, int rowHeight);
    // Rows from row 0 that hold a text in some cell.
    static int filledRows(QTableWidget *table);

    // A new window whose view, maximized in 1300 x 800, has had `seconds`
    // of the generated recording (one epoch a second); `exposed` tells
    // whether the window showed. With ORBALYX_SCREENSHOT_DIR set
    // (scripts/view-screenshots.sh, under Xvfb) the window takes the theme
    // and language of ORBALYX_THEME and ORBALYX_LANGUAGE.
    static std::unique_ptr<MessagePageRig> afterRecording(int seconds);
    // The columns of a looksFinished table: the banner path, the
    // screenshot's name, a table of the page and the rows the recording
    // fills in it.
    static void addLooksFinishedColumns();
    // The body of a page suite's looksFinished, on those columns: twelve
    // seconds of the recording into a new window, the page shown, the
    // table's filled rows counted, every one-row table on the page checked
    // to show its row whole, beforeShot run (a tool tip opened) and the
    // window shot. Returns the new rig; fault tells the first thing found
    // wrong, empty when none.
    static std::unique_ptr<MessagePageRig>
    runLooksFinished(QString &fault, const std::function<void(MessagePageRig &)> &beforeShot = {});
    // Shows the page of path, grabs the window and, with
    // ORBALYX_SCREENSHOT_DIR set, saves it as
    // "<theme>-<language>-MessageView-<name>.png"; also captures the screen
    // under ORBALYX_SCREEN_GRAB, which keeps open pop-ups (tool tips).
    QImage shoot(const QString &path, const QString &name);

    InspectWindowRig rig;
    MessageView *view = nullptr;
    bool exposed = false;
};

#endif // MESSAGE_PAGE_RIG_H
