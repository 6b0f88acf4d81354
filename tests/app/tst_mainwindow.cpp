// The main window frame: menus, tool bar, status bar, status log, help
// documents and the appearance entries of the Help menu.
#include "AboutUs.h"
#include "FileSizeLimit.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "StatusLog.h"
#include "app_files.h"
#include "appearance.h"
#include "dialog_hooks.h"
#include "nmea_reader.h"
#include "time_limits.h"
#include "timer_turns.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTest>

#include <memory>

namespace {

// Finds a menu by its place in the menu bar, not by its title, so it also works when the titles
// are translated. The order is that of menuBarEntries_data(): 0 is Serialport, 5 is Help. The menu
// stays the window's and must not be used after it.
QMenu *topMenu(MainWindow &w, int index)
{
    return w.menuBar()->actions().at(index)->menu();
}

// Turns a menu into a list that can be compared in one go, with "-" for each separator. The texts
// keep their ampersands, so a changed mnemonic or a moved separator shows up as well.
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *act : menu->actions())
        texts << (act->isSeparator() ? QStringLiteral("-") : act->text());
    return texts;
}

// Looks an entry up by its exact text, ampersand included: "See&k" is found, "Seek" is not. The
// first match wins. Callers use the result at once without testing it for null, so the text has to
// be one the menu has.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *act : menu->actions())
        if (act->text() == text)
            return act;
    return nullptr;
}

// One message box as the hook from initTestCase() caught it, kept so that a test can check it
// after the call that raised it.
struct Box
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

} // namespace

// Qt Test runs the private slots in the order declared here. initTestCase() runs once, init() and
// cleanup() run around each test, and around each row of a test with a _data() slot. So each row
// gets its own folder, cleared settings and an empty list of boxes, and the tests build their
// windows only after that.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuBarEntries_data();
    void menuBarEntries();
    void chineseMenus();
    void toolBar();
    void helpChecks_data();
    void helpChecks();
    void statusMessages();
    void statusLogBounded();
    void statusLogUnwritable();
    void dataFolderPrivate_data();
    void dataFolderPrivate();
    void statusLogRefusedAtStart_data();
    void statusLogRefusedAtStart();
    void statusLogSharedByTwo_data();
    void statusLogSharedByTwo();
    void restartRequired();
    void findDocument_data();
    void findDocument();
    void helpDocuments();
    void showSavefileWithoutLauncher();
    void checkNmea();
    void dragEnter();
    void imageCapture();
    void aboutBox();

private:
    // Made by init() and deleted by cleanup(), so it is valid only while a test runs. It is the
    // current folder during the test and holds the program's data folder too.
    QTemporaryDir *workDir = nullptr;
    // The folder the test program was started in; cleanup() goes back there before the temporary
    // folder is deleted.
    QString startDir;
    // Filled by the message box hook, oldest first, and emptied by init(), so the size counts the
    // boxes of the running test alone.
    QList<Box> boxes;
};

void TestMainWindow::initTestCase()
{
    // QSettings objects made without arguments find their store by these two names, so they have
    // to be set before the first test touches the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    startDir = QDir::currentPath();
    // Set once for all tests. The hook answers Ok at once instead of showing a box, as a modal box
    // would wait for a user who is not there.
    dialog_hooks::setMessageBoxHook([this](QWidget *, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons) {
        boxes.append({title, text, icon});
        return QMessageBox::Ok;
    });
}

void TestMainWindow::init()
{
    // Language, font, theme and save path are read from the settings. What one test stores, such
    // as the language in restartRequired(), would otherwise change what the next one sees.
    QSettings().clear();
    // A global that outlives the windows: restartRequired() leaves it at "dark", so it is set back
    // for each test.
    appTheme = QStringLiteral("light");
    boxes.clear();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    // Moves the data folder into the temporary one. It has to be done before a window is built,
    // because the window opens its status log there while it is being made. Each test thus starts
    // without a log.
    qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestMainWindow::cleanup()
{
    // The current folder is left before it is deleted, since some platforms refuse to remove a
    // folder that a process is standing in. Deleting workDir then removes the folder with all the
    // test put in it.
    QDir::setCurrent(startDir);
    delete workDir;
}

void TestMainWindow::menuBarEntries_data()
{
    // One row for each menu: its place in the menu bar, its title and its whole list of entries as
    // entryTexts() gives it. A new, renamed or moved entry needs its row changed here.
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Serialport") << 0 << "&Serialport"
                                << QStringList{"&Port name", "&Baudrate", "&Save", "Show Savefile",
                                               "-",          "Set &Tag",  "E&xit"};
    QTest::newRow("Replay") << 1 << "&Replay"
                            << QStringList{"&Speed", "See&k", "Echo to serialport",
                                           "-",      "&Play", "Paus&e"};
    QTest::newRow("Network") << 2 << "&Network" << QStringList{"Receiver server"};
    // The doubled ampersand in "Flash&&RAM" is Qt's way to show a plain ampersand; a single one
    // would mark the next letter as the mnemonic. entryTexts() returns the raw text, so it stays
    // doubled here.
    QTest::newRow("View")
        << 3 << "&View"
        << QStringList{
               "NMEA",           "Hex",           "Basic",      "Fix",         "CN0",
               "Constellation",  "Configuration", "Data",       "Message",     "AGNSS",
               "Tessel",         "Debug",         "RebootTest", "1PPSTest",    "Package",
               "Flash&&RAM",     "ChipTestData",  "NtripView",  "IFChartView", "PlotsView",
               "FigureView",     "GNAView",       "-",          "Tile views",  "Image capture",
               "Close All Views"};
    QTest::newRow("Tools") << 4 << "&Tools" << QStringList{"NMEA to KML",
                                                           "Update GNSS code",
                                                           "Update Korva code",
                                                           "Make UBF",
                                                           "-",
                                                           "RINEX",
                                                           "WN Roll Over Test"};
    QTest::newRow("Help") << 5 << "&Help" << QStringList{"User manual", "Protocol document",
                                                         "Language",    "Theme",
                                                         "Fonts",       "Check NMEA",
                                                         "-",           "About Orbalyx3..."};
}

void TestMainWindow::menuBarEntries()
{
    QFETCH(int, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    MainWindow w;
    // Each row looks at one menu only, so the count is what catches a menu added without a row. It
    // also makes sure that the index used next is in range.
    QCOMPARE(w.menuBar()->actions().size(), 6);
    QMenu *m = topMenu(w, menu);
    QCOMPARE(m->title(), title);
    QCOMPARE(entryTexts(m), entries);
}

void TestMainWindow::chineseMenus()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translate/zh")));
    // The translator is in place only while the window is being built. The checks come after its
    // removal, so they pass only if the window took its texts during construction and kept them.
    QCoreApplication::installTranslator(&translator);
    MainWindow w;
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(topMenu(w, 0)->title(), QStringLiteral("串口(&S)"));
    QCOMPARE(topMenu(w, 5)->title(), QStringLiteral("帮助(&H)"));
    QVERIFY(entry(topMenu(w, 5), QStringLiteral("语言")));
    // Theme and font names stay in English.
    QMenu *help = topMenu(w, 5);
    // The Theme entry is taken by its place, 3 in the Help menu, because its own title is
    // translated here. Only the names inside its submenu are expected in English.
    QCOMPARE(entryTexts(help->actions().at(3)->menu()), (QStringList{"Light", "Dark"}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Orbalyx3"));

    // The About box translates its title and button, never the versions.
    QCoreApplication::installTranslator(&translator);
    // The box is built under the translator as the window was: its title comes out in Chinese,
    // while the version label keeps the same text as in English.
    AboutUs about;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 Orbalyx3..."));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("labelApplication"))->text(),
             QStringLiteral("Orbalyx3.0.112"));
}

void TestMainWindow::toolBar()
{
    MainWindow w;
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
    QCOMPARE(bar->iconSize(), QSize(16, 16));

    QStringList tips;
    // Reduces the tool bar to one text for each action: "-" for a separator, the tool tip for a
    // button, the status tip for another widget such as the slider, and the action's text if it
    // has no widget. The order of the branches matters, since a button is a widget as well.
    for (QAction *act : bar->actions()) {
        if (act->isSeparator()) {
            tips << QStringLiteral("-");
            continue;
        }
        QWidget *widget = bar->widgetForAction(act);
        if (auto *button = qobject_cast<QToolButton *>(widget))
            tips << button->toolTip();
        else if (widget)
            tips << widget->statusTip();
        else
            tips << act->text();
    }
    // The fixed first part of the bar, 13 items at places 0 to 12. Later checks count from its
    // size, so an item added here shifts them along with it.
    const QStringList expected = {"Select serial port",
                                  "Select baudrate",
                                  "Save data from serialport to file",
                                  "Set Tag",
                                  "-",
                                  "Replay",
                                  "Slide replay progress",
                                  "Replay progress",
                                  "-",
                                  "Pause",
                                  "-",
                                  "Setup receiver server",
                                  "-"};
    QCOMPARE(tips.mid(0, expected.size()), expected);
    QCOMPARE(tips.at(expected.size()), QStringLiteral("Select NMEA view"));
    // The 23 view buttons follow the first part, at places 13 to 35, so the last one is 13 + 22 =
    // 35. Only the first and the last are compared here.
    QCOMPARE(tips.at(expected.size() + 22), QStringLiteral("Select CFG-RF view"));
    // Taken from place 36 to the end of the bar, so anything added after the last button fails
    // this check.
    QCOMPARE(tips.mid(expected.size() + 23), (QStringList{"-", "Tile views", "Reboot receiver.",
                                                          "Export navigation data to pathlines"}));

    // The view buttons form one non-exclusive group with ids 0 to 22.
    auto *group = w.findChild<QButtonGroup *>();
    QVERIFY(group);
    // Several views can be open at the same time, so several buttons must be able to stay checked
    // together. An exclusive group would uncheck one when another is checked.
    QVERIFY(!group->exclusive());
    QCOMPARE(group->buttons().size(), 23);
    QCOMPARE(group->button(22)->statusTip(), QStringLiteral("Select CFG-RF view"));
    QVERIFY(group->button(4)->isCheckable());

    // The replay slider and its label show only while a replay file is open.
    auto *slider = w.findChild<QSlider *>();
    QVERIFY(slider);
    QCOMPARE(slider->maximum(), 100);
    // Place 6 is "Slide replay progress" in the list above. The action is asked, not the slider,
    // because the window is never shown here and a widget inside it would count as hidden in any
    // case.
    QVERIFY(!bar->actions().at(6)->isVisible());

    // Firmware updates need the open serial port; Seek an open replay file.
    QMenu *tools = topMenu(w, 4);
    QVERIFY(!entry(tools, QStringLiteral("Update GNSS code"))->isEnabled());
    QVERIFY(!entry(tools, QStringLiteral("Update Korva code"))->isEnabled());
    QVERIFY(!entry(topMenu(w, 1), QStringLiteral("See&k"))->isEnabled());
    QCOMPARE(entry(topMenu(w, 0), QStringLiteral("E&xit"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(entry(topMenu(w, 1), QStringLiteral("Paus&e"))->shortcut(),
             QKeySequence(Qt::Key_Space));

    // Status bar: four groups of separator, icon and text.
    QStringList texts;
    // Labels without text, such as those that carry only an icon, are left out. The texts are then
    // looked for in any order, as the order in which the labels are found is not what is tested.
    for (QLabel *label : w.statusBar()->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("No savefile")));
    QVERIFY(texts.contains(QStringLiteral("No replay")));
    QVERIFY(texts.contains(QStringLiteral("No connection")));
}

void TestMainWindow::helpChecks_data()
{
    // Language and font are QVariants so that a row can leave them invalid, which helpChecks()
    // takes as "store nothing". That is how the first row sees what a first start would show.
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QVariant>("fontId");
    QTest::addColumn<QString>("checkedLanguage");
    QTest::addColumn<QString>("checkedTheme");
    QTest::addColumn<QString>("checkedFont");
    QTest::newRow("defaults") << QVariant() << "light" << QVariant() << "Chinese"
                              << "Light"
                              << "Courier Prime";
    QTest::newRow("en dark PT") << QVariant("en") << "dark" << QVariant(1) << "English"
                                << "Dark"
                                << "PT Mono";
    // Values that no entry stands for. The empty strings mean that nothing is checked in the three
    // submenus; the window must not fall back to marking a default that is not in use.
    QTest::newRow("unknown values") << QVariant("fr") << "night" << QVariant(7) << ""
                                    << ""
                                    << "";
}

void TestMainWindow::helpChecks()
{
    QFETCH(QVariant, language);
    QFETCH(QString, theme);
    QFETCH(QVariant, fontId);
    QFETCH(QString, checkedLanguage);
    QFETCH(QString, checkedTheme);
    QFETCH(QString, checkedFont);
    if (language.isValid())
        QSettings().setValue(QStringLiteral("Language"), language);
    if (fontId.isValid())
        QSettings().setValue(QStringLiteral("FontFamilyId"), fontId);
    // Replaces the "light" set by init(). Like the two settings above it has to be in place before
    // the window is built, because the check marks are looked at right after construction.
    appTheme = theme;

    MainWindow w;
    QMenu *help = topMenu(w, 5);
    // Gives the text of the first checked entry, or an empty string if there is none, which is
    // what the row with unknown values expects.
    auto checked = [](QMenu *menu) {
        for (QAction *act : menu->actions())
            if (act->isChecked())
                return act->text();
        return QString();
    };
    QCOMPARE(checked(help->actions().at(2)->menu()), checkedLanguage);
    QCOMPARE(checked(help->actions().at(3)->menu()), checkedTheme);
    QCOMPARE(checked(help->actions().at(4)->menu()), checkedFont);
    QVERIFY(entry(help, QStringLiteral("Check NMEA"))->isChecked());
}

// The status log is the program's own: it goes to its data folder, goes on
// from run to run, and leaves a log.txt of the user's in the folder the
// program was started from as it was.
void TestMainWindow::statusMessages()
{
    {
        // A file of the user's with the same name as the program's log, in the folder the program
        // is started from. It is closed at the end of the block, so its text is on disk before the
        // window opens its own log.
        QFile users(QStringLiteral("log.txt"));
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write("my own notes\n");
    }
    const QString logPath = app_data_file(QStringLiteral("log.txt"));
    QVERIFY(QFileInfo(logPath).absolutePath() != QDir::currentPath());
    {
        // Stands for the log of a run before this one. The window has to add to it, so this line
        // must still be the first when the log is read back below.
        QFile earlier(logPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("[10:00:00]an earlier run\r\n");
    }
    // Made before the window, so that the message times below are measured on a clock that moves
    // only when the test advances it. The limits can then be hit to the millisecond without
    // waiting.
    ManualMonotonicClock monotonic;
    MainWindow w;
    QVERIFY(w.statusBar()->toolTip().contains(QDir::toNativeSeparators(logPath)));

    // The "%1" has to come out untouched in the status bar and in the log. It would be lost if the
    // message were used as a pattern and filled in with the time or another text.
    w.onStatusMessage(QStringLiteral("Port %1 opened"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Port %1 opened"));
    // A time of 0 means no limit. This message is replaced by the next one and does not come back
    // when that one runs out, which is why an empty bar is expected below.
    w.onStatusMessage(QStringLiteral("stays"), 0);
    // Gone when its time is up on the clock, not a millisecond before.
    w.onStatusMessage(QStringLiteral("short"), 50);
    // 49 of the 50 milliseconds: the message must still be there. The single millisecond that
    // follows makes it 50, and the bar must be empty.
    monotonic.advance(49);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("short"));
    monotonic.advance(1);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(w.statusBar()->currentMessage(), QString());
    w.onStatusMessage(QStringLiteral("stays"), 0);
    // A full hour on the manual clock, to show that a message without a limit really has none and
    // has not just been given a long one.
    monotonic.advance(3600 * 1000);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("stays"));

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 7); // six lines and the empty rest after the last LF
    QCOMPARE(lines.at(0), QByteArray("[10:00:00]an earlier run\r"));
    // The start line carries the date as well as the time; the lines after it have the time only.
    // As the log goes on from run to run, the start lines are what tell the days apart.
    static const QRegularExpression startRe(
        QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]Orbalyx3.0.112 started\\r$"));
    QVERIFY2(startRe.match(QString::fromLocal8Bit(lines.at(1))).hasMatch(), lines.at(1).constData());
    static const QRegularExpression lineRe(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\](.*)\\r$"));
    const QStringList texts = {"Port %1 opened", "stays", "short", "stays"};
    for (int i = 0; i < 4; ++i) {
        const auto match = lineRe.match(QString::fromLocal8Bit(lines.at(i + 2)));
        QVERIFY2(match.hasMatch(), lines.at(i + 2).constData());
        QCOMPARE(match.captured(1), texts.at(i));
    }

    // After closing, messages reach the status bar only.
    w.close();
    // The log is closed with the window, so the size checked below must be that of the bytes read
    // before the close. A message that comes later must not open the file again.
    w.onStatusMessage(QStringLiteral("after close"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("after close"));
    QCOMPARE(QFileInfo(logPath).size(), bytes.size());

    QFile users(QStringLiteral("log.txt"));
    QVERIFY(users.open(QIODevice::ReadOnly));
    QCOMPARE(users.readAll(), QByteArray("my own notes\n"));
    // The data folder lies inside this one, but only files are listed, hidden ones included. The
    // user's own log must be the only one, so nothing of the program's may land here.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});
}

// The log keeps the current file and one earlier one, each within the limit,
// the newest lines in the current one.
void TestMainWindow::statusLogBounded()
{
    const QString path = QDir::current().filePath(QStringLiteral("bounded.txt"));
    StatusLog log(path, 100);
    QVERIFY(log.open(QStringLiteral("start")));
    for (int i = 0; i < 40; ++i)
        QVERIFY(log.append(QStringLiteral("line %1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1()));
    log.close();
    QCOMPARE(log.earlierFileName(), QDir::current().filePath(QStringLiteral("bounded.1.txt")));
    QFile current(path), earlier(log.earlierFileName());
    QVERIFY(current.open(QIODevice::ReadOnly));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray now = current.readAll(), before = earlier.readAll();
    QVERIFY(now.size() <= 100 && before.size() <= 100);
    QVERIFY(now.endsWith("line 39\r\n"));
    QVERIFY(before.endsWith("line " + QByteArray::number(39 - now.count('\n')) + "\r\n"));
    // However often the log turned over, two files are all that may remain.
    QCOMPARE(QDir().entryList({QStringLiteral("bounded*")}, QDir::Files).size(), 2);

    // A log found at its limit starts afresh; the full one becomes the earlier.
    StatusLog again(path, now.size());
    QVERIFY(again.open(QStringLiteral("start")));
    again.close();
    // The new file holds "start" and its line end, 5 + 2 = 7 bytes. The earlier file now has the
    // size of the one just moved, so it took the place of the older part.
    QCOMPARE(QFileInfo(path).size(), 7);
    QCOMPARE(QFileInfo(log.earlierFileName()).size(), now.size());
}

void TestMainWindow::statusLogUnwritable()
{
    // A folder where the log should go.
    QVERIFY(QDir().mkpath(app_data_file(QStringLiteral("log.txt"))));
    {
        MainWindow w;
        w.onStatusMessage(QStringLiteral("still shown"));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("still shown"));
    }
    // Clears away the folder that blocked the log, so that the next window can open a real file in
    // its place.
    QVERIFY(QDir(app_data_folder()).removeRecursively());

    // A full disk: the message is shown, and the log says once that it stops.
    MainWindow w;
    // Taken after the window has written its start line, so it is the size the log must still have
    // at the end of the test.
    const qint64 size = QFileInfo(app_data_file(QStringLiteral("log.txt"))).size();
    {
        // Leaves room for 10 bytes, which the time stamp alone uses up, so the line cannot fit.
        // The limit ends with the block, yet the next message is not written either: a log that
        // has stopped stays off.
        const FileSizeLimit limit(size + 10);
        w.onStatusMessage(QStringLiteral("a message longer than the room left"));
    }
    QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("Status log stopped, can not write ")));
    QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("log.txt")));
    QVERIFY(w.statusBar()->toolTip().startsWith(QStringLiteral("Status log off: ")));
    w.onStatusMessage(QStringLiteral("later"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("later"));
    // A write that runs out of room can leave a piece of the line behind. The size must be back to
    // what it was, so the log ends with a whole line.
    QCOMPARE(QFileInfo(app_data_file(QStringLiteral("log.txt"))).size(), size);
}

void TestMainWindow::dataFolderPrivate_data()
{
    QTest::addColumn<bool>("earlier"); // an earlier version left it readable by all
    QTest::newRow("made afresh") << false;
    QTest::newRow("found wider") << true;
}

// The data folder tells what the user did with which receiver: no other user
// may read it, whether the program makes it or finds it made wider.
void TestMainWindow::dataFolderPrivate()
{
    QFETCH(bool, earlier);
    const QString folder = app_data_place(QString());
    // Qt gives permissions as one hex digit each for owner, current user, group and others. The
    // mask drops the owner digit, so the rest reads like the usual octal mode: a file that only
    // its owner may read and write is 0x6600, and 0x0600 after the mask.
    const auto mode = [](const QString &path) { return int(QFile::permissions(path) & 0x0FFF); };
    const QFileDevice::Permissions forAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // What an earlier run could have left behind. Two of these names are not the log's, so the
    // check covers the whole folder and not just the files the log itself touches.
    const QStringList left = {"log.txt", "log.1.txt", "chipids.txt", "aid_data.eph"};
    if (earlier) {
        QVERIFY(QDir().mkpath(folder));
        // A folder needs the execute bits to be entered; without them the files below could not be
        // made in it.
        QVERIFY(QFile::setPermissions(folder, forAll | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeGroup | QFileDevice::ExeOther));
        for (const QString &name : left) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by an earlier run\n");
            file.close();
            QVERIFY(file.setPermissions(forAll));
        }
    }
    {
        // In a block of its own so that the window is gone, and its log with it, before the same
        // file is opened again with a much smaller limit.
        MainWindow w;
        w.onStatusMessage(QStringLiteral("a line"));
    }
    // The log turned over: the earlier part and the new file alike.
    StatusLog log(app_data_file(QStringLiteral("log.txt")), 40);
    QVERIFY(log.open(QStringLiteral("start")));
    for (int i = 0; i < 4; ++i)
        QVERIFY(log.append("a line of ten bytes or more\r\n"));
    log.close();

    QCOMPARE(mode(folder), 0x0700);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(files.contains(QStringLiteral("log.txt")) &&
            files.contains(QStringLiteral("log.1.txt")));
    // With all four names there from the start, the count must stay at four: the program removes
    // none of them and adds no file of another name.
    if (earlier)
        QCOMPARE(files.size(), left.size());
    // Goes through whatever is in the folder, hidden files included, so a file added to the
    // program later is held to the same rule without a change here.
    for (const QString &name : files)
        QVERIFY2(mode(folder + QLatin1Char('/') + name) == 0x0600, qPrintable(name));
}

// A log that cannot take even the start line: the window says so at once,
// and its tip no longer names the file as where the messages go.
void TestMainWindow::statusLogRefusedAtStart_data()
{
    QTest::addColumn<bool>("fullDisk"); // else a folder where the log should go
    QTest::newRow("full disk") << true;
    QTest::newRow("not a file") << false;
}

void TestMainWindow::statusLogRefusedAtStart()
{
    QFETCH(bool, fullDisk);
    const QString path = app_data_file(QStringLiteral("log.txt"));
    // With a folder in the file's place the log cannot even be opened. With the full disk it can
    // be opened but not written, so the two rows reach two different messages.
    if (!fullDisk)
        QVERIFY(QDir().mkpath(path));
    {
        // Held by pointer because only one of the rows needs a limit, and because it has to end
        // before the block does: it covers the building of the window and is lifted straight
        // after.
        std::unique_ptr<FileSizeLimit> limit;
        if (fullDisk) {
            QFile::remove(path);
            limit = std::make_unique<FileSizeLimit>(0);
        }
        MainWindow w;
        limit.reset();
        const QString said = w.statusBar()->currentMessage();
        QVERIFY2(said.startsWith(fullDisk ? QStringLiteral("Status log stopped, can not write ")
                                          : QStringLiteral("Status log off, can not open ")),
                 qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("log.txt")));
        // The tip repeats the whole message after its prefix, so the reason can still be read once
        // other messages have replaced it in the status bar.
        QCOMPARE(w.statusBar()->toolTip(), QStringLiteral("Status log off: ") + said);
        w.onStatusMessage(QStringLiteral("later"));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("later"));
    }
    // The file was made, but nothing of the start line may be left in it.
    if (fullDisk)
        QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(QDir(app_data_folder()).removeRecursively());
}

// Two instances of the program appending to one log across a rotation, in
// turns and side by side: every line of both is kept, in its order.
void TestMainWindow::statusLogSharedByTwo_data()
{
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("in turns") << false;
    QTest::newRow("side by side") << true;
}

void TestMainWindow::statusLogSharedByTwo()
{
    QFETCH(bool, sideBySide);
    const QString path = QDir::current().filePath(QStringLiteral("shared.txt"));
    QFile::remove(path);
    const int lines = 3000;
    // "A 0001\r\n": 8 bytes a line, 48,000 for both; one rotation.
    const qint64 limit = 30000;
    // Two objects on one path, as two running programs would have them. They share nothing but the
    // file, so each has to notice when the other one has turned the log over.
    StatusLog a(path, limit), b(path, limit);
    QVERIFY(a.open(QStringLiteral("A start")));
    QVERIFY(b.open(QStringLiteral("B start")));
    // Four digits keep each line at 8 bytes, for example "A 0001" and the line end, and let the
    // numbers be cut out again at a fixed place below.
    const auto line = [](char who, int i) {
        return who + QStringLiteral(" %1\r\n").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
    };
    // Results are gathered in flags, one for each writer, and checked at the end. QVERIFY only
    // returns from the function it stands in, which would be the lambda, and the second writer
    // runs in another thread.
    bool aFine = true, bFine = true;
    if (sideBySide) {
        const auto run = [&](StatusLog &log, char who, bool &fine) {
            // The append stands before the && so that it is carried out even after an earlier one
            // has failed; the other way round the first failure would end all writing.
            for (int i = 0; i < lines; ++i)
                fine = log.append(line(who, i)) && fine;
        };
        std::unique_ptr<QThread> other(QThread::create([&] { run(b, 'B', bFine); }));
        other->start();
        run(a, 'A', aFine);
        // Waiting comes before bFine is read and the logs are closed, as the other thread uses
        // both until it ends.
        QVERIFY(other->wait(time_limit(60000)));
    } else {
        for (int i = 0; i < lines; ++i) {
            aFine = a.append(line('A', i)) && aFine;
            bFine = b.append(line('B', i)) && bFine;
        }
    }
    QVERIFY(aFine && bFine);
    a.close();
    b.close();
    QFile current(path), earlier(a.earlierFileName());
    QVERIFY(current.open(QIODevice::ReadOnly));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier part goes first, so the lines stand in the order they were written. With 48,000
    // bytes, two short start lines and a limit of 30,000 there is one turnover, so these two files
    // hold everything.
    const QList<QByteArray> kept = (earlier.readAll() + current.readAll()).split('\n');
    for (const char who : {'A', 'B'}) {
        QList<int> numbers;
        // After the split a line still has its CR, so "A 0001" is 7 bytes long. "A start" is 8
        // with its CR and is left out by the size, as is the empty rest after the last LF.
        for (const QByteArray &l : kept)
            if (l.size() == 7 && l.at(0) == who)
                numbers << l.mid(2, 4).toInt();
        QCOMPARE(numbers.size(), lines);
        // With as many numbers as lines written, each in its own place, this rules out lost,
        // doubled and swapped lines. The order between A and B is left open.
        for (int i = 0; i < lines; ++i)
            QCOMPARE(numbers.at(i), i);
    }
    QVERIFY(QFileInfo(path).size() <= limit);
}

void TestMainWindow::restartRequired()
{
    // Built with theme "light" and no stored font, as init() leaves things. That makes entry 0 the
    // one in use in both the Theme and the Fonts menu.
    MainWindow w;
    QMenu *help = topMenu(w, 5);
    QMenu *languages = help->actions().at(2)->menu();
    QMenu *themes = help->actions().at(3)->menu();
    QMenu *fonts = help->actions().at(4)->menu();

    // The theme in use: nothing happens.
    themes->actions().at(0)->trigger();
    QVERIFY(boxes.isEmpty());
    themes->actions().at(1)->trigger();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Restart required"));
    QCOMPARE(boxes.last().text,
             QStringLiteral("Theme change will take effect after a restart of Orbalyx3."));
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
    // The choice is kept in the global and in the settings at once, though the box says that it
    // takes effect only after a restart.
    QCOMPARE(appTheme, QStringLiteral("dark"));
    QCOMPARE(QSettings().value(QStringLiteral("Theme")).toString(), QStringLiteral("dark"));

    // The first font is the one in use when nothing is stored, so choosing it raises no box. Entry
    // 2 does, and its place in the menu is what gets stored as the id.
    fonts->actions().at(0)->trigger();
    QCOMPARE(boxes.size(), 1);
    fonts->actions().at(2)->trigger();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().text,
             QStringLiteral("Font change will take effect after a restart of Orbalyx3."));
    QCOMPARE(QSettings().value(QStringLiteral("FontFamilyId")).toInt(), 2);

    // The language in use is stored and announced again.
    languages->actions().at(1)->trigger();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.last().text,
             QStringLiteral("The language change will take effect after a restart of Orbalyx3"));
    QCOMPARE(QSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("zh"));
    // Entry 0 stores "en" and entry 1 "zh". Other than with theme and font, each choice of a
    // language raises a box, so the count goes up both times.
    languages->actions().at(0)->trigger();
    QCOMPARE(boxes.size(), 4);
    QCOMPARE(QSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("en"));
}

void TestMainWindow::findDocument_data()
{
    // Each row puts one file into the folder and names the one to be found; an empty name means no
    // match. The name must hold the token, in the same case, before its first dot, and the suffix
    // is what follows the last dot.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    QTest::newRow("token is case-sensitive") << QStringList{"usermanual.html"} << "";
    QTest::newRow("suffix ignores case") << QStringList{"UserManual.HTML"} << "UserManual.HTML";
    QTest::newRow("base name up to first dot")
        << QStringList{"UserManual.old.html"} << "UserManual.old.html";
    // The base name is only "x" here, so the token further on does not count, though suffix and
    // token are both present in the name.
    QTest::newRow("token after the first dot") << QStringList{"x.UserManual.html"} << "";
    QTest::newRow("wrong suffix") << QStringList{"UserManual.pdf"} << "";
    QTest::newRow("token inside the name")
        << QStringList{"Orbalyx_UserManual_v3.html"} << "Orbalyx_UserManual_v3.html";
}

void TestMainWindow::findDocument()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QVERIFY(QDir().mkdir(QStringLiteral("doc")));
    QVERIFY(QDir().mkdir(QStringLiteral("doc/UserManual.html"))); // a folder never matches
    for (const QString &name : files) {
        QFile f(QStringLiteral("doc/") + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString path = MainWindow::findDocument(
        QStringLiteral("doc"), QStringLiteral("UserManual"), QStringLiteral("html"));
    // The result is an absolute path with the name as it is on disk, so "UserManual.HTML" keeps
    // its capitals although "html" was asked for.
    QCOMPARE(path,
             found.isEmpty() ? QString() : QDir(QStringLiteral("doc")).absoluteFilePath(found));
}

// Where no desktop launcher is set up (no xdg-open, no browser on the path)
// "Show Savefile" opens nothing; the status bar says so, with the folder and
// the platform's words. Before any recording it says no file is chosen.
void TestMainWindow::showSavefileWithoutLauncher()
{
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // Checks return from the function when they fail, so the restoring is left to a guard; the
    // later tests would otherwise run with the changed search path.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("BROWSER", browser);
    });
    // The temporary folder has no programs in it, so no launcher can be found there. No URL hook
    // is set at this point, so the real way of opening is tried and fails.
    qputenv("PATH", workDir->path().toLocal8Bit());
    qunsetenv("BROWSER");
    const QString folder = workDir->filePath(QStringLiteral("records"));
    // The stored path is that of a recording, "records/COM1_x" in the temporary folder; the
    // message has to name only the folder part, "records".
    QSettings().setValue(QStringLiteral("SaveFilePath"), folder + QStringLiteral("/COM1_x"));
    MainWindow w;
    entry(topMenu(w, 0), QStringLiteral("Show Savefile"))->trigger();
    const QString said = w.statusBar()->currentMessage();
    const QString head =
        QStringLiteral("Can not show the folder %1: ").arg(QDir::toNativeSeparators(folder));
    // The platform's words differ, so only their presence is checked: more than 10 characters have
    // to follow the fixed beginning.
    QVERIFY2(said.startsWith(head) && said.size() > head.size() + 10, qPrintable(said));

    // Before any recording there is no folder: the user is told so, and
    // nothing is opened.
    QSettings().remove(QStringLiteral("SaveFilePath"));
    int opened = 0;
    // With the hook in place a mistaken attempt to open something is counted and does not start a
    // program. The count has to stay at 0.
    dialog_hooks::setOpenUrlHook([&opened](const QUrl &) {
        ++opened;
        return true;
    });
    const auto unhook = qScopeGuard([] { dialog_hooks::setOpenUrlHook(nullptr); });
    // A second window, built after the stored path was removed, so that nothing the first one may
    // have read can play a part.
    MainWindow fresh;
    entry(topMenu(fresh, 0), QStringLiteral("Show Savefile"))->trigger();
    QCOMPARE(fresh.statusBar()->currentMessage(),
             QStringLiteral("No savefile chosen yet: start a recording first"));
    QCOMPARE(opened, 0);
}

void TestMainWindow::helpDocuments()
{
    QList<QUrl> opened;
    dialog_hooks::setOpenUrlHook([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // A failed check leaves no hook holding this function's list.
    const auto unhook = qScopeGuard([] { dialog_hooks::setOpenUrlHook(nullptr); });
    // Only the working directory's "doc" folder counts, not one beside the program.
    const QDir besideProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/doc"));
    QVERIFY(besideProgram.mkpath(QStringLiteral(".")));
    // The guard keeps its own copy of the folder and removes it with all its contents on any way
    // out of the test. Left behind, it would still lie beside the program in the next run.
    const auto removeBeside =
        qScopeGuard([besideProgram] { QDir(besideProgram).removeRecursively(); });
    // The name would match the search for the user manual. If the folder beside the program were
    // searched too, the URL list below would not be empty.
    QFile beside(besideProgram.filePath(QStringLiteral("Orbalyx_UserManual.html")));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    MainWindow w;
    QMenu *help = topMenu(w, 5);
    entry(help, QStringLiteral("User manual"))->trigger();
    QVERIFY(opened.isEmpty());
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Can not find user guide \"doc/*UserManual*.html\""));
    entry(help, QStringLiteral("Protocol document"))->trigger();
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Can not find document \"doc/*Pemrix*.pdf\""));

    QVERIFY(QDir().mkdir(QStringLiteral("doc")));
    QFile pdf(QStringLiteral("doc/Pemrix_KEOBIN.pdf"));
    // An empty file is enough, as documents are found by name and the hook takes the place of
    // opening them.
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    entry(help, QStringLiteral("Protocol document"))->trigger();
    const QString path = QFileInfo(pdf).absoluteFilePath();
    // Exactly one URL: the two searches that found nothing must not have opened anything either.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Open document: ") + path);

    // Read while the window still has its log open, so each message must have reached the file by
    // the time it has been shown.
    QFile log(app_data_file(QStringLiteral("log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count("\r\n"), 4); // the start line and three messages
}

void TestMainWindow::checkNmea()
{
    // The switch belongs to the whole program and not to a window. The test needs it on at the
    // start and turns it back on at the end; otherwise later tests and windows would begin with it
    // off.
    QVERIFY(nmea_checksum_check_enabled());
    MainWindow w;
    QAction *check = entry(topMenu(w, 5), QStringLiteral("Check NMEA"));
    QVERIFY(check->isChecked());
    check->trigger();
    QVERIFY(!check->isChecked());
    QVERIFY(!nmea_checksum_check_enabled());
    {
        // A second window mirrors the switch as it stands.
        MainWindow other;
        QVERIFY(!entry(topMenu(other, 5), QStringLiteral("Check NMEA"))->isChecked());
    }
    check->trigger();
    QVERIFY(nmea_checksum_check_enabled());
}

void TestMainWindow::dragEnter()
{
    MainWindow w;
    QVERIFY(w.acceptDrops());
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event starts out as not accepted in both cases, so what is read afterwards is the
    // window's answer and not a value left from its making.
    refused.setAccepted(false);
    QApplication::sendEvent(&w, &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData file;
    // The file does not have to exist: the drag carries only its URL, and a local file URL is
    // enough for the window to accept it.
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/record.dat"))});
    QDragEnterEvent accepted(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    accepted.setAccepted(false);
    QApplication::sendEvent(&w, &accepted);
    QVERIFY(accepted.isAccepted());
}

void TestMainWindow::imageCapture()
{
    MainWindow w;
    QVERIFY(!w.windowIcon().isNull());
    w.resize(640, 480);
    // Emptied first, so that the picture found below can only have come from this capture.
    QApplication::clipboard()->clear();
    QAction *capture = entry(topMenu(w, 3), QStringLiteral("Image capture"));
    QCOMPARE(capture->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    capture->trigger();
    const QPixmap copied = QApplication::clipboard()->pixmap();
    // Compared in device-independent units, because the picture has more pixels on a scaled
    // screen: at a factor of 2 it is 1280 by 960 and still counts as 640 by 480.
    QCOMPARE(copied.deviceIndependentSize().toSize(), QSize(640, 480));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Copy application image to clipboard"));
}

void TestMainWindow::aboutBox()
{
    QStringList seen;
    // Takes the place of running the dialog, which would wait for a user. The texts are copied
    // while the dialog exists, since it may be gone once the trigger has returned.
    dialog_hooks::setExecDialogHook([&seen](QDialog *dialog) {
        auto *about = qobject_cast<AboutUs *>(dialog);
        // Any other dialog is turned away and leaves the list empty, so the comparison at the end
        // fails instead of a null pointer being used.
        if (!about)
            return int(QDialog::Rejected);
        seen << about->findChild<QLabel *>(QStringLiteral("labelApplication"))->text()
             << about->findChild<QLabel *>(QStringLiteral("labelQt"))->text()
             << about->windowTitle();
        return int(QDialog::Accepted);
    });
    MainWindow w;
    entry(topMenu(w, 5), QStringLiteral("About Orbalyx3..."))->trigger();
    // The hook refers to the local list, so it is taken out before the function ends. It stands
    // before the comparison, which may return early.
    dialog_hooks::setExecDialogHook(nullptr);
    QCOMPARE(seen, (QStringList{"Orbalyx3.0.112",
                                QStringLiteral("Qt%1.%2.%3")
                                    .arg(QT_VERSION_MAJOR)
                                    .arg(QT_VERSION_MINOR)
                                    .arg(QT_VERSION_PATCH),
                                "About Orbalyx3..."}));
}

// Supplies main() with a QApplication, which the windows need. The moc file is included after it
// because a class with Q_OBJECT in a .cpp file needs its generated code in that same file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
