// The main window's working set across two lifetimes of the window, with the
// settings store in a folder of the test's own.
#include "MainWindow.h"
#include "SetTagDlg.h"
#include "dialog_hooks.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <memory>

namespace {

// Builds a fresh default QSettings on each call, so it depends on the organization and application
// names set in initTestCase(). An absent key gives an invalid QVariant, which converts to an empty
// string, 0 or an empty list; comparisons with those values therefore hold for a missing key as
// well as for an empty one.
QVariant stored(const char *key)
{
    return QSettings().value(QLatin1String(key));
}

// Finds the toolbar action by its text and triggers it. Tests install the exec dialog hook first,
// since that hook supplies the text and accepts the dialog. If no action has this text, nothing
// happens.
void setTag(MainWindow &w)
{
    for (QAction *act : w.findChild<QToolBar *>()->actions())
        if (act->text() == QStringLiteral("Set Tag"))
            act->trigger();
}

} // namespace

// Each test treats one MainWindow scope as one run of the program: seed the store or act on the
// window, close it, let it be destroyed, then read the store or build a second window on it.
class TestWindowState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartDefaults();
    void workingSetSurvivesARestart();
    void rateFormatClickFromAnOddStoredValue();
    void openViewsComeBackInStackingOrder();
    void storedViewListIsCheckedAndDeduplicated();
    void tiledViewsComeBackWhereTheyWere();

private:
    // Lives from init() to cleanup(), so files and settings written by one test function don't
    // reach the next.
    std::unique_ptr<ScratchWorkDir> dir;
};

void TestWindowState::initTestCase()
{
    // Must run before the first default-constructed QSettings, which takes its location from these
    // two names. The application name is also expected at the start of the window title later on.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestWindowState::init()
{
    dir = std::make_unique<ScratchWorkDir>();
}

void TestWindowState::cleanup()
{
    // The hooks capture locals of the test function by reference, so they must not outlive it.
    // QtTest also runs cleanup() after a failed check has returned early, which makes this the
    // place to drop them.
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFileHook({});
    dir.reset();
}

void TestWindowState::firstStartDefaults()
{
    {
        MainWindow w;
        QCOMPARE(w.size(), QSize(742, 518));
        w.close();
    }
    // Nothing was seeded, so these values can only come from the window's own defaults, written to
    // the store by the time it is gone.
    QCOMPARE(stored("SerialPortName").toString(), QStringLiteral("COM1"));
    QCOMPARE(stored("SerialPortBaudrate").toInt(), 9600);
    QCOMPARE(stored("RxRateFormat").toInt(), 1);
    QCOMPARE(stored("SaveFilePath").toString(), QString());
    QCOMPARE(stored("ReplayFilePath").toString(), QString());
    QCOMPARE(stored("AppTitle").toString(), QString());
    QCOMPARE(stored("StackWindows").toList(), QVariantList());
}

void TestWindowState::workingSetSurvivesARestart()
{
    // Seeded before the window exists and different from the first-start defaults (COM1, 9600), so
    // a window that ignored the store and wrote its defaults back would fail the checks below.
    QSettings().setValue(QStringLiteral("SerialPortName"), QStringLiteral("ttyUSB7"));
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), 921600);
    QSettings().setValue(QStringLiteral("SaveFilePath"), dir->filePath(QStringLiteral("rec.dat")));
    const QString replayPath = dir->filePath(QStringLiteral("replayed.log"));
    QVERIFY(replay_fixture_write(replayPath, replay_fixture_epochs(2)));

    // Captured by reference, so assigning a new value later changes what the same hook types in
    // the second window. The quotes check that such characters survive the store.
    QString typedTag = QStringLiteral("bench 3 \"north\"");
    QString shownTag;
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("lineEditTitle"));
        // Read the offered text before overwriting it; this is how the test sees what the window
        // passed to the dialog.
        shownTag = edit->text();
        edit->setText(typedTag);
        return int(QDialog::Accepted);
    });
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return replayPath; });

    const QRect geometry(40, 50, 900, 640);
    {
        MainWindow w;
        w.show();
        w.setGeometry(geometry);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setTag(w);
        QCOMPARE(shownTag, QString());
        QToolButton *replay = window_tool_button(w, QStringLiteral("Replay"));
        // Without the waits between epochs: only the file's name matters here.
        for (QAction *speed : replay->menu()->actions())
            if (speed->text() == QStringLiteral("Maximum"))
                speed->trigger();
        replay->click(); // plays both epochs
        w.close();
    }
    QCOMPARE(stored("SerialPortName").toString(), QStringLiteral("ttyUSB7"));
    QCOMPARE(stored("SerialPortBaudrate").toInt(), 921600);
    QCOMPARE(stored("ReplayFilePath").toString(), replayPath);
    QCOMPARE(stored("AppTitle").toString(), typedTag);

    {
        MainWindow w;
        // The size is already restored before show(); the position is compared only once the
        // window is exposed.
        QCOMPARE(w.geometry().size(), geometry.size());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.geometry(), geometry);
        // Polled, because the title may not be final as soon as the window is exposed.
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Orbalyx3 - bench 3 \"north\""),
                                  time_limit(5000));
        typedTag = QStringLiteral("second");
        setTag(w);
        // The restored tag is what the dialog offers.
        QCOMPARE(shownTag, QStringLiteral("bench 3 \"north\""));
        w.close();
    }
    // The second run neither replayed nor recorded anything, so these paths must come through a
    // run that doesn't use them; only the tag changes.
    QCOMPARE(stored("SaveFilePath").toString(), dir->filePath(QStringLiteral("rec.dat")));
    QCOMPARE(stored("ReplayFilePath").toString(), replayPath);
    QCOMPARE(stored("SerialPortName").toString(), QStringLiteral("ttyUSB7"));
    QCOMPARE(stored("AppTitle").toString(), QStringLiteral("second"));
}

void TestWindowState::rateFormatClickFromAnOddStoredValue()
{
    QSettings().setValue(QStringLiteral("RxRateFormat"), 7);
    {
        MainWindow w;
        QLabel *linkText = nullptr;
        // With no port stored, the link label starts with the default name, COM1.
        for (QLabel *label : w.statusBar()->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("COM1")))
                linkText = label;
        QVERIFY(linkText);
        QTest::mouseClick(linkText, Qt::LeftButton);
        w.close();
    }
    // One click from the stored 7 must land on 2, not count on to 8.
    QCOMPARE(stored("RxRateFormat").toInt(), 2);
}

namespace {

// The class names of the views in the MDI area, bottom of the stacking order
// first.
QStringList stackedViews(MainWindow &w)
{
    QStringList names;
    const QList<QMdiSubWindow *> subs =
        w.findChild<QMdiArea *>()->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *sub : subs)
        names << QString::fromLatin1(sub->widget()->metaObject()->className());
    return names;
}

QVariantList ids(std::initializer_list<int> list)
{
    QVariantList out;
    for (int id : list)
        out << id;
    return out;
}

} // namespace

void TestWindowState::openViewsComeBackInStackingOrder()
{
    QRect cn0Geometry;
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        window_tool_button(w, QStringLiteral("Select basic view"))->click();
        window_tool_button(w, QStringLiteral("Select CN0 view"))->click();
        window_tool_button(w, QStringLiteral("Select fix view"))->click();
        // The basic view is brought back to the top.
        window_tool_button(w, QStringLiteral("Select basic view"))->click();
        // Without an argument subWindowList() is in creation order: basic 0, CN0 1, fix 2.
        // Clicking basic again changed the stacking but not these indexes.
        QMdiSubWindow *cn0 = w.findChild<QMdiArea *>()->subWindowList().at(1);
        cn0->setGeometry(QRect(20, 30, 300, 200));
        // Read back rather than reusing the requested rectangle, since the sub-window may adjust
        // it to its size limits.
        cn0Geometry = cn0->geometry();
        QCOMPARE(stackedViews(w), (QStringList{"CN0View", "FixView", "BasicView"}));
        w.close();
        QVERIFY(w.findChild<QMdiArea *>()->subWindowList().isEmpty());
    }
    // Bottom first: 4 is the CN0 view, 3 the fix view, 2 the basic view. Closing has already
    // emptied the area, so the list must be taken before the views go.
    QCOMPARE(stored("StackWindows").toList(), ids({4, 3, 2}));
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(stackedViews(w), (QStringList{"CN0View", "FixView", "BasicView"}));
        QVERIFY(window_tool_button(w, QStringLiteral("Select CN0 view"))->isChecked());
        QVERIFY(!window_tool_button(w, QStringLiteral("Select constellation view"))->isChecked());
        // Index 0 this time: views are reopened in stored order, so the CN0 view, lowest in the
        // stack, is now the first created.
        QCOMPARE(w.findChild<QMdiArea *>()->subWindowList().at(0)->geometry(), cn0Geometry);
        w.close();
    }
    QCOMPARE(stored("StackWindows").toList(), ids({4, 3, 2}));
}

void TestWindowState::storedViewListIsCheckedAndDeduplicated()
{
    // Out of range entries are skipped; a repeated id activates the open view.
    QSettings().setValue(QStringLiteral("StackWindows"), ids({5, -1, 3, 23, 5}));
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Traced: 5 opens the constellation view, -1 is skipped, 3 opens the fix view above it, 23
        // is skipped, and the second 5 raises the constellation view again. Hence 3, 5 is what
        // gets written back.
        QCOMPARE(stackedViews(w), (QStringList{"FixView", "ConstellationView"}));
        w.close();
    }
    QCOMPARE(stored("StackWindows").toList(), ids({3, 5}));
}

void TestWindowState::tiledViewsComeBackWhereTheyWere()
{
    // Tiling puts a row of sub-windows against the top of the area, where a
    // restore that treats them as top-level windows pushed them down under
    // their own title bars.
    const QStringList tips{"Select basic view",         "Select fix view",  "Select CN0 view",
                           "Select constellation view", "Select data view", "Select tessel view",
                           "Select plots view"};
    // Keyed by class name, so the comparison doesn't depend on the order in which the views are
    // reopened.
    QMap<QString, QRect> before;
    {
        MainWindow w;
        w.show();
        w.resize(1600, 1000);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QString &tip : tips)
            window_tool_button(w, tip)->click();
        window_tool_button(w, QStringLiteral("Tile views"))->click();
        for (QMdiSubWindow *sub : w.findChild<QMdiArea *>()->subWindowList())
            before[QString::fromLatin1(sub->widget()->metaObject()->className())] = sub->geometry();
        // Seven entries prove that each button opened a view and that no two views share a class
        // name, which would overwrite an entry.
        QCOMPARE(before.size(), tips.size());
        // Guards the premise: without a tile at top 0, the comparison below would not cover the
        // case described above.
        QVERIFY(std::any_of(before.cbegin(), before.cend(),
                            [](const QRect &r) { return r.top() == 0; }));
        w.close();
    }
    // Not resized here, unlike the first window, so the layout has to come entirely from the
    // store.
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMap<QString, QRect> after;
    for (QMdiSubWindow *sub : w.findChild<QMdiArea *>()->subWindowList())
        after[QString::fromLatin1(sub->widget()->metaObject()->className())] = sub->geometry();
    QCOMPARE(after, before);
    w.close();
}

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
