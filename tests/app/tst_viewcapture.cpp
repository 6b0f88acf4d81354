#include "CN0View.h"
#include "ConstellationView.h"
#include "MainWindow.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "gnss_helpers.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTranslator>
#include <cmath>
#include <memory>

// A real receiver's capture with 43 satellites of four systems in view
// (tests/data/nmea-captures/ublox-neo-m9n-nmea.log) replayed into the seven
// position views tiled in windows of 1600 x 1000, 1280 x 800 and 1024 x 768,
// and with each view maximized, in English and Chinese: the C/N0 view draws
// every satellite inside its width, reachable by scrolling where its rows
// are taller than the view; the sky plot's markers cover neither each other
// nor the N, E, S and W; the time plots keep their lines inside their axes,
// with at least two labels on each value axis.
class TestViewCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everySatelliteAndLineInSight_data();
    void everySatelliteAndLineInSight();

private:
    std::unique_ptr<ScratchWorkDir> m_work;
    QTranslator m_translator;
};

namespace {

const char *const kPositionViews[] = {"BasicView", "FixView",    "CN0View",  "ConstellationView",
                                      "DataView",  "TesselView", "PlotsView"};

void settle()
{
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Feeds the capture as a live stream arrives, its comment lines left out.
void feedCapture(MainWindow &main)
{
    QFile file(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures/ublox-neo-m9n-nmea.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray capture;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith('#'))
            capture += line;
    }
    window_feed_recording(main, capture);
    QVERIFY(let_earlier_timers_fire(300));
}

// Every satellite the C/N0 view holds is drawn, within the view's width,
// and where it lies below the view's bottom the view scrolls that far.
QStringList cn0Faults(CN0View *v)
{
    QStringList faults;
    v->grab();
    const QScrollBar *bar = v->scrollBar();
    const int right = !bar->isHidden() ? bar->x() : v->width();
    int satellites = 0;
    bool systems[8] = {};
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        if (!v->table().sates[i].valid)
            continue;
        ++satellites;
        systems[gnss_index_to_constellation(i)] = true;
        // The capture's own: on the sky, its signals below 60 dB-Hz.
        const gnss_sate &e = v->table().sates[i];
        bool real = e.elevation <= 90 && e.azimuth >= 0 && e.azimuth < 360;
        for (const gnss_sate_signal &s : e.signals)
            real = real && (!s.valid || s.cn0 < 60);
        if (!real)
            faults << QStringLiteral("satellite %1 is not the capture's").arg(i);
        const QRect box = v->satelliteBox(i);
        const QString name = QStringLiteral("satellite %1 (%2,%3 %4x%5)")
                                 .arg(i)
                                 .arg(box.x())
                                 .arg(box.y())
                                 .arg(box.width())
                                 .arg(box.height());
        if (box.isNull())
            faults << name + QStringLiteral(" not drawn");
        else if (box.left() < 0 || box.right() >= right)
            faults << name + QStringLiteral(" past the edge at %1").arg(right);
        else if (box.top() < 0 ||
                 box.bottom() >= v->height() + (!bar->isHidden() ? bar->maximum() : 0))
            faults << name + QStringLiteral(" below what scrolls into sight");
    }
    if (satellites < 40 || satellites > 50 ||
        std::count(std::begin(systems), std::end(systems), true) < 4)
        faults << QStringLiteral("the capture gave %1 satellites").arg(satellites);
    return faults;
}

// No two satellite markers closer than a marker's diameter, none over a
// compass letter.
QStringList skyFaults(ConstellationView *v)
{
    QStringList faults;
    v->grab();
    const double d = v->markerSize();
    if (v->markCount() < 40)
        faults << QStringLiteral("%1 markers drawn").arg(v->markCount());
    for (unsigned i = 0; i < v->markCount(); ++i) {
        const sky_mark &a = v->mark(int(i));
        for (unsigned j = i + 1; j < v->markCount(); ++j) {
            const sky_mark &b = v->mark(int(j));
            const double apart = std::hypot(a.x - b.x, a.y - b.y);
            if (apart < d - 0.5)
                faults << QStringLiteral("markers %1%2 and %3%4 %5 px apart, %6 px wide")
                              .arg(QChar::fromLatin1(gnss_constellation_letter(a.constellation)))
                              .arg(a.prn)
                              .arg(QChar::fromLatin1(gnss_constellation_letter(b.constellation)))
                              .arg(b.prn)
                              .arg(apart, 0, 'f', 1)
                              .arg(d);
        }
        for (int q = 0; q < 4; ++q) {
            const QRect letter = v->compassBox(q);
            if (letter.isEmpty())
                continue;
            const double nx = std::clamp(double(a.x), double(letter.left()), letter.right() + 1.0);
            const double ny = std::clamp(double(a.y), double(letter.top()), letter.bottom() + 1.0);
            if (std::hypot(nx - a.x, ny - a.y) < d / 2)
                faults << QStringLiteral("marker %1%2 over compass letter %3")
                              .arg(QChar::fromLatin1(gnss_constellation_letter(a.constellation)))
                              .arg(a.prn)
                              .arg(q);
        }
    }
    return faults;
}

// Each shown plot's line inside its value axis, which carries a scale.
QStringList plotFaults(PlotsView *v)
{
    QStringList faults;
    v->grab();
    for (QCustomPlot *plot : v->findChildren<QCustomPlot *>()) {
        if (!plot->isVisible() || plot->graphCount() == 0 || plot->graph(0)->data()->isEmpty())
            continue;
        plot->replot();
        const QCPRange range = plot->yAxis->range();
        const auto data = plot->graph(0)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            if (!range.contains(it->value)) {
                faults << QStringLiteral("plot %1: %2 outside %3..%4")
                              .arg(plot->objectName())
                              .arg(it->value, 0, 'f', 9)
                              .arg(range.lower, 0, 'f', 9)
                              .arg(range.upper, 0, 'f', 9);
                break;
            }
        int labels = 0;
        for (double tick : plot->yAxis->tickVector())
            labels += range.contains(tick) ? 1 : 0;
        if (labels < 2)
            faults << QStringLiteral("plot %1: %2 value labels on %3 px, %4..%5, ticks %6")
                          .arg(plot->objectName())
                          .arg(labels)
                          .arg(plot->axisRect()->height())
                          .arg(range.lower, 0, 'f', 9)
                          .arg(range.upper, 0, 'f', 9)
                          .arg(plot->yAxis->tickVector().size());
    }
    return faults;
}

} // namespace

void TestViewCapture::initTestCase()
{
    m_work = std::make_unique<ScratchWorkDir>();
}

void TestViewCapture::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestViewCapture::everySatelliteAndLineInSight_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"en", "zh"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

void TestViewCapture::everySatelliteAndLineInSight()
{
    QFETCH(QString, language);
    QCoreApplication::removeTranslator(&m_translator);
    // The sky plot with its grid and scale, the fuller of its two modes.
    screenshot_appearance({{QStringLiteral("ConstellView/Simple"), false}});
    QSettings().setValue(QStringLiteral("Language"), language);
    setupAppearance(m_translator);

    MainWindow main;
    main.resize(1600, 1000);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        for (const char *name : kPositionViews)
            if (QLatin1String(ViewFactory::rowAt(i).className) == QLatin1String(name))
                QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                          Q_ARG(int, ViewFactory::rowAt(i).id));
    auto *area = main.findChild<QMdiArea *>();
    QCOMPARE(area->subWindowList().size(), 7);
    area->tileSubWindows();
    feedCapture(main);
    auto *cn0 = main.findChild<CN0View *>();
    auto *sky = main.findChild<ConstellationView *>();
    auto *plots = main.findChild<PlotsView *>();
    QVERIFY(cn0 && sky && plots);

    QStringList faults;
    const auto check = [&](const QString &at) {
        settle();
        for (const QString &f : cn0Faults(cn0) + skyFaults(sky) + plotFaults(plots))
            faults << at + QStringLiteral(": ") + f;
    };
    for (const QSize window : {QSize(1600, 1000), QSize(1280, 800), QSize(1024, 768)}) {
        main.resize(window);
        settle();
        area->tileSubWindows();
        const QString in = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        check(in + QStringLiteral(" tiled"));
        for (QMdiSubWindow *sub : area->subWindowList()) {
            QWidget *view = sub->widget();
            if (view != cn0 && view != sky && view != plots)
                continue;
            sub->showMaximized();
            check(in + QStringLiteral(" %1 maximized").arg(view->metaObject()->className()));
            sub->showNormal();
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestViewCapture)
#include "tst_viewcapture.moc"
