#include "MainWindow.h"
#include "MessageView.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimerEvent>
#include <QTranslator>
#include <functional>
#include <memory>

// The seven position views open in the main window (and, in the smallest
// window, every view of the factory), a receiver's capture replayed into
// them, then the window arranged as a user does (tiled, maximized and tiled,
// cascaded, resized while a view is maximized), in windows of 1600 x 1000,
// 1280 x 800 and 1024 x 768, in English and Chinese:
// after the replay has ended and after each arrangement, with no input, what
// each view shows comes to rest and stays there. Its layout reaches one state
// for its content and size; a choice of axis labels, scroll bar or rows that
// feeds back into another would switch it between states for as long as it
// is open.
class TestViewSettling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void viewsComeToRest_data();
    void viewsComeToRest();

private:
    std::unique_ptr<ScratchWorkDir> m_work;
    QTranslator m_translator;
};

namespace {

// The SiRF capture's epochs and satellites: at 1024 x 768 in Chinese its
// tiled time plots stand where seconds labels and whole ones need about the
// room a scroll bar takes.
const char *const kCapture = "sirfstarv-nmea.log";

QByteArray captureBytes(const QString &name)
{
    QFile file(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith('#'))
            bytes += line;
    }
    return bytes;
}

// Posted layout requests, resizes and the queued replots that follow them,
// then every timer due within the view's 100 ms redraw and throttles.
bool settle()
{
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return let_earlier_timers_fire(250);
}

struct Shot
{
    QString view;
    QImage image;
};

// Counts the message view's ageing ticks. Its tree greys a name at the third
// of its once-every-five-ticks passes after the name was last seen: fifteen
// ticks see it done whatever the phase, at any load (a busy loop lets ticks
// fall behind their three seconds).
class AgeingTicks : public QObject
{
public:
    explicit AgeingTicks(MessageView *view) : m_view(view) { view->installEventFilter(this); }
    int count() const { return m_ticks; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Timer &&
            static_cast<QTimerEvent *>(event)->timerId() == m_view->ageTimerId())
            ++m_ticks;
        return false;
    }

private:
    MessageView *m_view;
    int m_ticks = 0;
};
constexpr int kTicksToGrey = 15;

QList<Shot> grabViews(QMdiArea *area)
{
    QList<Shot> shots;
    for (QMdiSubWindow *sub : area->subWindowList())
        shots.append({QLatin1String(sub->widget()->metaObject()->className()),
                      sub->widget()->grab().toImage()});
    return shots;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += p[x] != q[x];
    }
    return n;
}

} // namespace

void TestViewSettling::initTestCase()
{
    screenshot_appearance();
    m_work = std::make_unique<ScratchWorkDir>();
    QVERIFY(!captureBytes(QLatin1String(kCapture)).isEmpty());
}

void TestViewSettling::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestViewSettling::viewsComeToRest_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QStringList>("views");
    // The seven position views, as a user opens them to watch a receiver,
    // and every view the factory builds (each at a smaller tile).
    const QStringList position{"BasicView", "FixView",  "CN0View",  "ConstellationView",
                               "DataView",  "TesselView", "PlotsView"};
    // Every view only in the smallest window, where the most of them
    // scroll: each such row costs the seconds the message view's fading takes.
    for (const char *language : {"zh", "en"})
        for (const QSize window : {QSize(1024, 768), QSize(1280, 800), QSize(1600, 1000)}) {
            QTest::addRow("%s %dx%d position views", language, window.width(), window.height())
                << QString::fromLatin1(language) << window << position;
            if (window.width() == 1024)
                QTest::addRow("%s %dx%d every view", language, window.width(), window.height())
                    << QString::fromLatin1(language) << window << QStringList();
        }
}

void TestViewSettling::viewsComeToRest()
{
    QFETCH(QString, language);
    QFETCH(QSize, window);
    QFETCH(QStringList, views);
    QCoreApplication::removeTranslator(&m_translator);
    QSettings settings;
    settings.setValue(QStringLiteral("Language"), language);
    for (int id = 0; id < 23; ++id)
        settings.remove(QStringLiteral("SubWindow%1").arg(id));
    setupAppearance(m_translator);

    MainWindow main;
    main.resize(window);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    int opened = 0;
    for (int i = 0; i < ViewFactory::rowCount(); ++i) {
        if (!views.isEmpty() && !views.contains(QLatin1String(ViewFactory::rowAt(i).className)))
            continue;
        ++opened;
        QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    }
    auto *area = main.findChild<QMdiArea *>();
    QCOMPARE(area->subWindowList().size(), opened);
    area->tileSubWindows();
    QVERIFY(settle());
    std::unique_ptr<AgeingTicks> ageing;
    if (auto *messages = main.findChild<MessageView *>())
        ageing = std::make_unique<AgeingTicks>(messages);
    window_feed_recording(main, captureBytes(QLatin1String(kCapture)));
    // Content still coming is not a view that moves on its own: the package
    // log shows its lines at its once-a-second flush, and the message view's
    // tree fades the names of the messages last seen a second at a time, to
    // grey after three seconds without one.
    if (ageing) {
        const int fed = ageing->count();
        QVERIFY(QTest::qWaitFor([&] { return ageing->count() - fed >= kTicksToGrey; },
                                time_limit(3300 * 5)));
    }
    QVERIFY(let_earlier_timers_fire(1100));

    QMdiSubWindow *plots = nullptr;
    for (QMdiSubWindow *s : area->subWindowList())
        if (QLatin1String(s->widget()->metaObject()->className()) == "PlotsView")
            plots = s;
    QVERIFY(plots);

    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    QStringList faults;
    // Once at rest, a view looks the same at every later look: pictures over
    // a second and more, each after the redraw timers (100 ms) had several
    // turns. A view whose choices feed back into each other switches within
    // that (the time plots did at each relayout).
    const auto watch = [&](const QString &after) {
        if (!settle()) {
            faults << after + QStringLiteral(": the event loop never came round");
            return;
        }
        const QList<Shot> first = grabViews(area);
        for (int look = 1; look <= 3; ++look) {
            if (!let_earlier_timers_fire(400)) {
                faults << after + QStringLiteral(": the event loop never came round");
                return;
            }
            const QList<Shot> later = grabViews(area);
            for (int i = 0; i < first.size() && i < later.size(); ++i) {
                const int changed = differingPixels(first.at(i).image, later.at(i).image);
                if (changed == 0)
                    continue;
                faults << QStringLiteral("%1: %2 changed on its own at look %3 (%4)")
                              .arg(after, first.at(i).view)
                              .arg(look)
                              .arg(changed < 0 ? QStringLiteral("%1x%2 to %3x%4")
                                                     .arg(first.at(i).image.width())
                                                     .arg(first.at(i).image.height())
                                                     .arg(later.at(i).image.width())
                                                     .arg(later.at(i).image.height())
                                               : QStringLiteral("%1 pixels").arg(changed));
                if (!dir.isEmpty()) {
                    const QString stem = QStringLiteral("%1-%2x%3-%4-%5")
                                             .arg(language)
                                             .arg(window.width())
                                             .arg(window.height())
                                             .arg(QString(after).replace(QLatin1Char(' '),
                                                                         QLatin1Char('-')),
                                                  first.at(i).view);
                    first.at(i).image.save(QDir(dir).filePath(stem + QLatin1String("-0.png")));
                    later.at(i).image.save(
                        QDir(dir).filePath(stem + QStringLiteral("-%1.png").arg(look)));
                }
            }
            if (!faults.isEmpty())
                return;
        }
    };

    watch(QStringLiteral("the replay ended"));
    const std::pair<const char *, std::function<void()>> arrangements[] = {
        {"tiled", [&] { area->tileSubWindows(); }},
        {"maximized then tiled",
         [&] {
             plots->showMaximized();
             QVERIFY(settle());
             area->tileSubWindows();
         }},
        {"cascaded", [&] { area->cascadeSubWindows(); }},
        {"resized while maximized",
         [&] {
             area->tileSubWindows();
             plots->showMaximized();
             QVERIFY(settle());
             main.resize(window - QSize(97, 61));
             QVERIFY(settle());
             main.resize(window);
         }},
    };
    for (const auto &arrangement : arrangements) {
        if (!faults.isEmpty())
            break;
        arrangement.second();
        watch(QLatin1String(arrangement.first));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestViewSettling)
#include "tst_viewsettling.moc"
