/*
 * Drives a whole MainWindow through opening, placing, closing and tiling its views, and reads the
 * outcome back from the MDI area, the tool buttons, the stored settings and the parsers' signal
 * receivers. A view is asked for by its number through the window's own slot, then found again by
 * the class name its ViewFactory row gives. Every case starts with cleared settings and a new
 * window, so none depends on what another left behind. Closed views go away later than the close
 * call, so the cases wait for that or deliver the pending deletions before they count.
 */
#include "CN0View.h"
#include "ConstellationView.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "TesselView.h"
#include "ViewFactory.h"
#include "sate_table_fixture.h"
#include "time_limits.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <QTest>

#include <algorithm>

// QObject::receivers is protected; a pointer to it taken through a derived
// class may be applied to any object.
struct ReceiverCount : QObject
{
    // The signal has to be written with SIGNAL(), the form receivers() expects. The number covers
    // every connection to that signal, whoever made it, so callers compare it with an earlier
    // reading instead of with a fixed value.
    static int of(const QObject *o, const char *signal)
    {
        // Naming the inherited member through ReceiverCount passes the access check, yet the
        // expression has the type of a pointer to a QObject member, so it applies to a parser
        // without a cast.
        return (o->*(&ReceiverCount::receivers))(signal);
    }
};

class TestViewFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyViewOpensOnce();
    void secondRequestActivates();
    void geometryIsStoredAndRestored();
    void windowOutsideTheAreaIsPulledBack();
    void closingDisconnects();
    void connectionsReachTheViews();
    void closeAllViews();
    void idsWithoutAView();
    void plotsViewTakesNothingFromKeobin();
    void tileAndCascade();
    void oneClickTilesAfterAMaximizedView_data();
    void oneClickTilesAfterAMaximizedView();
    void positionViewsGiveBackWhatTheyTake_data();
    void positionViewsGiveBackWhatTheyTake();

private:
    // Goes through the meta-object, so the slot is called by name whatever its access. Window and
    // test share a thread, so the slot has run by the time this returns. A renamed slot still
    // compiles and shows up only in the checks that follow.
    void open(int id)
    {
        QMetaObject::invokeMethod(m_main, "onSubwndToolbtnClicked", Q_ARG(int, id));
    }
    QMdiArea *area() const { return m_main->findChild<QMdiArea *>(); }
    // The ids in the button group are the view ids. An id with no button gives null, and callers
    // use the result unchecked, so they pass only ids that have one.
    QAbstractButton *button(int id) const
    {
        return m_main->findChild<QButtonGroup *>()->button(id);
    }
    QMdiSubWindow *subWindowOf(int id) const;

    // Owned by the test: made in init(), deleted in cleanup(), null in between.
    MainWindow *m_main = nullptr;
};

void TestViewFactory::initTestCase()
{
    // A default-constructed QSettings takes its place of storage from these two names, so they are
    // set before init() first clears it.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestViewFactory::init()
{
    // Cleared before the window is built, so that no geometry or option stored by an earlier case
    // can shape this one.
    QSettings().clear();
    m_main = new MainWindow;
    m_main->resize(1200, 800);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestViewFactory::cleanup()
{
    // QtTest runs this after a failed case too, so a check that returns early leaves no window and
    // no open view to the next one.
    delete m_main;
    m_main = nullptr;
}

QMdiSubWindow *TestViewFactory::subWindowOf(int id) const
{
    // An id without a row gives null here and the search then matches nothing. Null therefore
    // means either an unknown id or a view that is not open, and the waits after a close rely on
    // the latter.
    const view_row *row = ViewFactory::row(id);
    const auto subs = area()->subWindowList();
    for (QMdiSubWindow *sub : subs)
        if (sub->widget() && row &&
            QByteArray(sub->widget()->metaObject()->className()) == row->className)
            return sub;
    return nullptr;
}

void TestViewFactory::everyViewOpensOnce()
{
    QVERIFY(ViewFactory::rowCount() >= 3);
    // One row per view id, each id a valid one.
    QSet<int> ids;
    for (int i = 0; i < ViewFactory::rowCount(); ++i) {
        const int id = ViewFactory::rowAt(i).id;
        QVERIFY(id >= 0 && id < MainWindow::ViewCount);
        QVERIFY2(!ids.contains(id), ViewFactory::rowAt(i).className);
        ids.insert(id);
        // Compares addresses, not contents: the lookup by id and the lookup by position must lead
        // to the same row object.
        QCOMPARE(ViewFactory::row(id), &ViewFactory::rowAt(i));
    }
    for (int i = 0; i < ViewFactory::rowCount(); ++i) {
        const view_row &row = ViewFactory::rowAt(i);
        QVERIFY2(!button(row.id)->isChecked(), row.className);
        open(row.id);
        // Views stay open from one turn to the next, so after the turn with i = 2 exactly three
        // windows must exist: each request adds one and closes none.
        QCOMPARE(area()->subWindowList().size(), i + 1);
        QMdiSubWindow *sub = subWindowOf(row.id);
        QVERIFY2(sub, row.className);
        QVERIFY(sub->isVisible());
        // With the sub-window as its parent, the view is deleted along with it.
        QVERIFY(sub->widget()->parent() == sub);
        QCOMPARE(sub->windowTitle(), sub->widget()->windowTitle());
        QVERIFY(!sub->widget()->windowIcon().isNull());
        // QIcon has no equality operator; equal cache keys show that both hold the same icon.
        QCOMPARE(sub->windowIcon().cacheKey(), sub->widget()->windowIcon().cacheKey());
        QVERIFY(button(row.id)->isChecked());
        // A zero hint means the view itself asks for no least size, which leaves a tiled or
        // cascaded window free to become small.
        QCOMPARE(sub->widget()->minimumSizeHint(), QSize(0, 0));
    }
}

void TestViewFactory::secondRequestActivates()
{
    open(4);
    open(5);
    // Remembered before the click, so that the later comparison proves the same window came
    // forward and not a replacement.
    QMdiSubWindow *cn0 = subWindowOf(4);
    QCOMPARE(area()->activeSubWindow(), subWindowOf(5));
    // A click on the button of an open view unchecks it; the factory checks
    // it again and only brings the view forward.
    button(4)->click();
    QCOMPARE(area()->subWindowList().size(), 2);
    QCOMPARE(area()->activeSubWindow(), cn0);
    QVERIFY(button(4)->isChecked());
}

void TestViewFactory::geometryIsStoredAndRestored()
{
    open(10);
    QMdiSubWindow *sub = subWindowOf(10);
    sub->setGeometry(120, 80, 333, 222);
    // Taken before closing, since the stored value is compared with it byte for byte.
    const QByteArray saved = sub->saveGeometry();
    sub->close();
    // The window outlives close() for a while; once it can no longer be found, its geometry must
    // be stored and its button unchecked.
    QTRY_VERIFY_WITH_TIMEOUT(!subWindowOf(10), time_limit(5000));
    QCOMPARE(QSettings().value("SubWindow10/Geometry").toByteArray(), saved);
    QVERIFY(!button(10)->isChecked());

    open(10);
    sub = subWindowOf(10);
    QVERIFY(sub);
    // The second opening is a new window, so this rectangle can only have come from the settings.
    QCOMPARE(sub->geometry(), QRect(120, 80, 333, 222));

    // Settings from an earlier run are used for the first opening too; an
    // unusable value leaves the area's placement.
    QSettings().setValue("SubWindow4/Geometry", QByteArray("junk"));
    // Bytes that are no saved geometry are refused by restoreGeometry(), so what counts here is
    // that the view opens all the same.
    open(4);
    QVERIFY(subWindowOf(4));
}

void TestViewFactory::windowOutsideTheAreaIsPulledBack()
{
    open(5);
    QMdiSubWindow *sub = subWindowOf(5);
    // Positions are counted back from the area's far edges. In an area 1000 wide, x = 970 leaves
    // 30 pixels in sight and x = 950 leaves 50. Each later open(5) finds the view already open and
    // only corrects its place.
    const QSize areaSize = area()->size();
    // 30 pixels wide inside the area: too little to grab.
    sub->move(areaSize.width() - 30, 50);
    open(5);
    QCOMPARE(sub->pos(), QPoint(0, 0));
    // 50 by 40 inside: left where it is.
    sub->move(areaSize.width() - 50, areaSize.height() - 40);
    open(5);
    QCOMPARE(sub->pos(), QPoint(areaSize.width() - 50, areaSize.height() - 40));
    // Entirely outside.
    sub->move(-1000, -1000);
    open(5);
    QCOMPARE(sub->pos(), QPoint(0, 0));
}

void TestViewFactory::closingDisconnects()
{
    auto *nmea = m_main->findChild<NmeaParser *>();
    auto *keobin = m_main->findChild<KeobinParser *>();
    QVERIFY(nmea && keobin);
    const char *tableSignal = SIGNAL(broadcastGnssSatellites(gnss_sate_table));
    // Baselines come first because the window may have connections of its own to these signals;
    // only the differences belong to the views.
    const int before = ReceiverCount::of(nmea, tableSignal);
    const int beforeK = ReceiverCount::of(keobin, tableSignal);
    const int beforeYaw = ReceiverCount::of(nmea, SIGNAL(broadcastGnssYaw(double)));
    open(4);
    open(5);
    open(10);
    // Three views were opened but the table signal gains two receivers on each parser, while the
    // yaw signal gains one on the NMEA parser.
    QCOMPARE(ReceiverCount::of(nmea, tableSignal), before + 2);
    QCOMPARE(ReceiverCount::of(keobin, tableSignal), beforeK + 2);
    QCOMPARE(ReceiverCount::of(nmea, SIGNAL(broadcastGnssYaw(double))), beforeYaw + 1);

    // A QPointer turns null when the view is destroyed, which is the moment its connections are
    // gone and the counts can be read.
    QPointer<QWidget> view = subWindowOf(4)->widget();
    subWindowOf(4)->close();
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), time_limit(5000));
    // The view itself was closed first and kept its options.
    QVERIFY(QSettings().contains("CN0View/Filter"));
    // One less than with both views open, not back to the baseline: the view still open must keep
    // its connection.
    QCOMPARE(ReceiverCount::of(nmea, tableSignal), before + 1);
    QCOMPARE(ReceiverCount::of(keobin, tableSignal), beforeK + 1);
    subWindowOf(10)->close();
    // Polls the count itself, since the connection lasts until the closed view is really deleted.
    QTRY_COMPARE_WITH_TIMEOUT(ReceiverCount::of(nmea, SIGNAL(broadcastGnssYaw(double))), beforeYaw,
                              time_limit(5000));
    // The parsers go on publishing without a receiver.
    gnss_sate_table table;
    sate_fixture_clear(&table);
    // Nothing is compared after these two emissions; the case passes if they return without a
    // crash on a destroyed receiver.
    Q_EMIT nmea->broadcastGnssSatellites(table);
    Q_EMIT nmea->broadcastGnssYaw(12);
}

void TestViewFactory::connectionsReachTheViews()
{
    auto *nmea = m_main->findChild<NmeaParser *>();
    auto *keobin = m_main->findChild<KeobinParser *>();
    open(4);
    open(5);
    open(10);
    auto *cn0 = qobject_cast<CN0View *>(subWindowOf(4)->widget());
    auto *sky = qobject_cast<ConstellationView *>(subWindowOf(5)->widget());
    auto *tessel = qobject_cast<TesselView *>(subWindowOf(10)->widget());
    QVERIFY(cn0 && sky && tessel);

    gnss_sate_table table;
    sate_fixture_clear(&table);
    sate_fixture_add(&table, 7, 7, 40, 100, true, {{1, 42}});
    Q_EMIT nmea->broadcastGnssSatellites(table);
    // Checked straight after the emission with no events processed in between, so the connection
    // has to deliver at once, not through the queue.
    QVERIFY(cn0->table().sates[7].valid);
    QCOMPARE(sky->track(7).n, 1);
    // Satellite 8 is added only after the first parser has published, so finding it in the views
    // proves that the second parser reaches them as well.
    sate_fixture_add(&table, 8, 8, 41, 101, true, {{1, 42}});
    Q_EMIT keobin->broadcastGnssSatellites(table);
    QVERIFY(cn0->table().sates[8].valid);
    QCOMPARE(sky->track(8).n, 1);

    Q_EMIT nmea->broadcastGnssYaw(123.5);
    Q_EMIT nmea->broadcastTesselFixMode('E');
    QCOMPARE(tessel->yaw(), 123.5);
    QCOMPARE(tessel->fixMode(), 'E');

    // Status messages of the views reach the status bar.
    Q_EMIT cn0->showStatusMessage(QStringLiteral("from cn0"), 3000);
    QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("from cn0"));
    Q_EMIT sky->showStatusMessage(QStringLiteral("from sky"));
    QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("from sky"));
}

void TestViewFactory::closeAllViews()
{
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        open(ViewFactory::rowAt(i).id);
    QMetaObject::invokeMethod(m_main, "onCloseAllViews");
    // The windows disappear only once events are processed, so the buttons and the stored
    // geometries are checked after the area is empty.
    QTRY_VERIFY_WITH_TIMEOUT(area()->subWindowList().isEmpty(), time_limit(5000));
    QSettings s;
    for (int i = 0; i < ViewFactory::rowCount(); ++i) {
        const int id = ViewFactory::rowAt(i).id;
        QVERIFY(!button(id)->isChecked());
        QVERIFY(!s.value(QStringLiteral("SubWindow%1/Geometry").arg(id)).toByteArray().isEmpty());
    }
    // Reopening creates a new instance.
    open(4);
    QCOMPARE(area()->subWindowList().size(), 1);
}

void TestViewFactory::idsWithoutAView()
{
    open(-1);
    // Neither number may open anything or fail: a request without a matching row is simply
    // ignored.
    open(23);
    QVERIFY(area()->subWindowList().isEmpty());
    for (int id = 0; id < MainWindow::ViewCount; ++id) {
        if (ViewFactory::row(id))
            continue;
        // A click checks the button before the window handles it, so for a view that does not
        // exist the handler has to uncheck it again. Each id below ViewCount needs a button, as
        // the pointer is used directly.
        button(id)->click();
        QVERIFY(area()->subWindowList().isEmpty());
        QVERIFY(!button(id)->isChecked());
    }
}

void TestViewFactory::plotsViewTakesNothingFromKeobin()
{
    auto *keobin = m_main->findChild<KeobinParser *>();
    auto *nmea = m_main->findChild<NmeaParser *>();
    const char *time = SIGNAL(broadcastGnssTime(gnss_time));
    const int keobinBefore = ReceiverCount::of(keobin, time);
    const int nmeaBefore = ReceiverCount::of(nmea, time);
    open(19);
    QVERIFY(subWindowOf(19));
    QCOMPARE(ReceiverCount::of(keobin, time), keobinBefore);
    // The one new receiver here proves that the view opened and does listen to the time signal,
    // which gives the unchanged count on the other parser its meaning.
    QCOMPARE(ReceiverCount::of(nmea, time), nmeaBefore + 1);
}

// The View menu's entry and the tool button are one switch: a choice tiles
// the views, the next cascades them, and both show whether the views lie
// tiled, also after a view opens and the tiling is gone.
void TestViewFactory::tileAndCascade()
{
    // Found by its English text, as the button below is by its tool tip, so the case needs the
    // untranslated interface.
    QAction *entry = nullptr;
    for (QAction *act : m_main->findChildren<QAction *>())
        if (act->text() == QLatin1String("Tile views"))
            entry = act;
    QVERIFY(entry);
    QAbstractButton *tile = nullptr;
    for (QToolButton *b : m_main->findChildren<QToolButton *>())
        if (b->toolTip() == QLatin1String("Tile views"))
            tile = b;
    QVERIFY(tile);
    QVERIFY(entry->isCheckable());
    open(4);
    open(5);
    open(10);
    // Creation order stays put when another view is activated, so subs[0] is view 4 throughout,
    // before and after each rearrangement.
    const auto subs = area()->subWindowList(QMdiArea::CreationOrder);
    QVERIFY(!entry->isChecked() && !tile->isChecked());

    entry->trigger();
    QVERIFY(entry->isChecked() && tile->isChecked());
    // Tiled: side by side, no overlap, inside the area.
    const QRect inside = area()->viewport()->rect();
    for (int i = 0; i < subs.size(); ++i) {
        QVERIFY(inside.contains(subs[i]->geometry()));
        for (int j = i + 1; j < subs.size(); ++j)
            QVERIFY(!subs[i]->geometry().intersects(subs[j]->geometry()));
    }

    entry->trigger();
    QVERIFY(!entry->isChecked() && !tile->isChecked());
    // Cascaded: each one further down and right, overlapping the last.
    QSet<int> xs;
    // Three different values in each set mean that no two of the three windows share a left or a
    // top edge, as tiled ones would.
    QSet<int> ys;
    for (QMdiSubWindow *sub : subs) {
        xs.insert(sub->x());
        ys.insert(sub->y());
    }
    QCOMPARE(xs.size(), 3);
    QCOMPARE(ys.size(), 3);
    QVERIFY(subs[0]->geometry().intersects(subs[1]->geometry()));

    tile->click();
    QVERIFY(entry->isChecked() && tile->isChecked());
    // A new view has no tile of its own, so opening it ends the tiled state and both controls must
    // drop their check.
    open(2);
    QVERIFY(!entry->isChecked() && !tile->isChecked());
}

void TestViewFactory::oneClickTilesAfterAMaximizedView_data()
{
    QTest::addColumn<bool>("tiledBefore"); // the views were tiled before one was maximized
    QTest::addColumn<bool>("restore");     // the maximized view is restored before the click
    QTest::newRow("restored") << false << true;
    QTest::newRow("tiled, restored") << true << true;
    QTest::newRow("still maximized") << false << false;
    QTest::newRow("tiled, still maximized") << true << false;
}

// However the user left the views, one click on "Tile views" tiles every
// open one: side by side, none hidden, maximized or outside the area.
void TestViewFactory::oneClickTilesAfterAMaximizedView()
{
    QFETCH(bool, tiledBefore);
    QFETCH(bool, restore);
    // Starts from whichever tool button comes first, so the pointer can be read even if the loop
    // finds no match; the comparison after the loop then tells whether it found the right one.
    QToolButton *tile = m_main->findChild<QToolButton *>();
    for (QToolButton *b : m_main->findChildren<QToolButton *>())
        if (b->toolTip() == QLatin1String("Tile views"))
            tile = b;
    QCOMPARE(tile->toolTip(), QStringLiteral("Tile views"));
    open(4);
    open(5);
    open(10);
    const auto subs = area()->subWindowList(QMdiArea::CreationOrder);
    // In these rows the switch is already on before a view is maximized. The later click must tile
    // again, though a second click on tiled views would cascade them.
    if (tiledBefore)
        tile->click();
    const QRect inside = area()->viewport()->rect();
    QMdiSubWindow *big = subs.at(1);
    big->showMaximized();
    // A maximized sub-window fills the viewport exactly. Waiting for that makes sure the click
    // meets a finished maximize and not one still under way.
    QTRY_COMPARE_WITH_TIMEOUT(big->geometry(), inside, time_limit(5000));
    if (restore) {
        big->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(big->geometry() != inside, time_limit(5000));
    }
    tile->click();
    // Leaving the maximized state and showing the other windows again may take a few events, so
    // the geometry is measured only after both have settled.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(subs.cbegin(), subs.cend(),
                                          [](const QMdiSubWindow *sub) {
                                              return sub->isMaximized() || !sub->isVisible();
                                          }),
                             time_limit(5000));
    qint64 covered = 0;
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow *sub = subs[i];
        QVERIFY(sub->isVisible());
        QVERIFY(!sub->isMaximized() && !sub->isMinimized());
        QString where;
        // The temporary QDebug writes its text into the string by the end of this statement, so
        // the failure message below can use it.
        QDebug(&where) << sub->geometry() << "in" << inside;
        QVERIFY2(inside.contains(sub->geometry()), qPrintable(where));
        // Since every window lies inside the area and no two overlap, the plain sum of their sizes
        // is the area they really cover. An area of 1000 x 600 needs more than 540000 of its
        // 600000 pixels covered.
        covered += qint64(sub->width()) * sub->height();
        for (int j = i + 1; j < subs.size(); ++j)
            QVERIFY(!sub->geometry().intersects(subs[j]->geometry()));
    }
    // Together they fill the area.
    QVERIFY(covered > qint64(inside.width()) * inside.height() * 9 / 10);
    QVERIFY(tile->isChecked());
}

void TestViewFactory::positionViewsGiveBackWhatTheyTake_data()
{
    QTest::addColumn<int>("id");
    // The class name serves as the name of the data row, so every id listed must have a row in the
    // factory.
    for (const int id : {2, 3, 4, 5, 7, 10, 19})
        QTest::newRow(ViewFactory::row(id)->className) << id;
}

namespace {

// Fonts registered with the font database so far: a probe registration
// takes the first free slot, so the id it gets moves with every
// registration in between.
int fontRegistrations()
{
    // With slots 0 to 4 taken the probe gets 5; if a view then leaves a font registered, the next
    // probe gets 6. Removing the probe at once frees its slot, so measuring changes nothing.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/gfx/NimbusMonoPS-Bold.otf"));
    QFontDatabase::removeApplicationFont(id);
    return id;
}

} // namespace

void TestViewFactory::positionViewsGiveBackWhatTheyTake()
{
    QFETCH(int, id);
    auto *nmea = m_main->findChild<NmeaParser *>();
    auto *keobin = m_main->findChild<KeobinParser *>();
    const char *latlong = SIGNAL(broadcastGnssLatlong(gnss_latlong));
    const char *table = SIGNAL(broadcastGnssSatellites(gnss_sate_table));
    const auto cycle = [this, id] {
        open(id);
        QMdiSubWindow *sub = subWindowOf(id);
        QVERIFY(sub);
        sub->close();
        // Delivers the pending deletions at once, without waiting for the event loop, so each
        // cycle ends with the view destroyed and not merely closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!subWindowOf(id));
    };
    // The first opening may set up what a process needs once.
    cycle();
    // Both lists hold the same measures in the same order: font families, next font slot, widgets,
    // the window's direct children, then receivers of the position and satellite signals summed
    // over both parsers. A mismatch is reported by index, which tells what was kept.
    const QList<int> before = {int(QFontDatabase::families().size()),
                               fontRegistrations(),
                               int(QApplication::allWidgets().size()),
                               int(m_main->children().size()),
                               ReceiverCount::of(nmea, latlong) +
                                   ReceiverCount::of(keobin, latlong),
                               ReceiverCount::of(nmea, table) + ReceiverCount::of(keobin, table)};
    // Anything left behind once per opening adds up to 30 here and cannot be missed in the exact
    // comparison.
    for (int i = 0; i < 30; ++i)
        cycle();
    const QList<int> after = {int(QFontDatabase::families().size()),
                              fontRegistrations(),
                              int(QApplication::allWidgets().size()),
                              int(m_main->children().size()),
                              ReceiverCount::of(nmea, latlong) + ReceiverCount::of(keobin, latlong),
                              ReceiverCount::of(nmea, table) + ReceiverCount::of(keobin, table)};
    QCOMPARE(after, before);
}

QTEST_MAIN(TestViewFactory)
#include "tst_viewfactory.moc"
