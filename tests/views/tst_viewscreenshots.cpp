#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "nmea_test_support.h"
#include "timer_turns.h"
#include "view_sample_stream.h"
#include "window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTranslator>
#include <cstring>
#include <memory>

// Replays a recording into the main window with every built view open, and
// again with the seven position views alone, and checks that each view draws
// something. With ORBALYX_SCREENSHOT_DIR set it also saves the window and
// each view there, and with ORBALYX_SCREEN_GRAB set the whole screen
// (scripts/view-screenshots.sh runs it under Xvfb in both themes and
// languages); ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance and
// ORBALYX_SAMPLE an NMEA recording to replay instead of the built-in one,
// ORBALYX_WINDOW_SIZE the window's size ("1280x800"; 1600 x 1000 unless set).
// With a folder to save in, each view is also saved maximized, alone.
class TestViewScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replayWithViewsOpen();
    void positionViewsTiled();
};

void TestViewScreenshots::initTestCase()
{
    // The sky plot with its C/N0 grid and scale, to see all it draws, and
    // the fix view's side panel, to see it at the tiled size.
    screenshot_appearance({{QStringLiteral("ConstellView/Simple"), false},
                           {QStringLiteral("FixView/GizmoVisible"), true}});
}

static QString language()
{
    return QSettings().value(QStringLiteral("Language")).toString();
}

static int distinctColours(const QImage &img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    return int(colours.size());
}

namespace {

// Feeds the recording as a live stream arrives; read-outs and canvases show
// the latest values within 100 ms, the package log its lines at its
// once-a-second flush.
void feedRecording(MainWindow &main, const QByteArray &recording)
{
    window_feed_recording(main, recording);
    QVERIFY(let_earlier_timers_fire(1100));
}

// The main window's size: ORBALYX_WINDOW_SIZE ("1280x800"), else 1600 x 1000.
QSize windowSize()
{
    const QList<QByteArray> parts = qgetenv("ORBALYX_WINDOW_SIZE").split('x');
    if (parts.size() == 2 && parts.at(0).toInt() > 0 && parts.at(1).toInt() > 0)
        return QSize(parts.at(0).toInt(), parts.at(1).toInt());
    return QSize(1600, 1000);
}

QByteArray sampleRecording()
{
    const QByteArray samplePath = qgetenv("ORBALYX_SAMPLE");
    if (samplePath.isEmpty())
        return view_sample_stream(90);
    QFile f(QString::fromLocal8Bit(samplePath));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", samplePath.constData());
    return f.readAll();
}

// Opens the views of the given class names (all the factory builds when the
// list is empty) in a 1600 x 1000 main window, tiles them, replays the
// recording and checks and saves each view and the window, their file names
// starting with prefix.
void tileReplayAndCapture(const QStringList &classes, const QString &prefix)
{
    MainWindow main;
    main.resize(windowSize());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    int opened = 0;
    for (int i = 0; i < ViewFactory::rowCount(); ++i) {
        const view_row &row = ViewFactory::rowAt(i);
        if (!classes.isEmpty() && !classes.contains(QLatin1String(row.className)))
            continue;
        QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked", Q_ARG(int, row.id));
        ++opened;
    }
    auto *area = main.findChild<QMdiArea *>();
    area->tileSubWindows();
    feedRecording(main, sampleRecording());

    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    const QString stem = QStringLiteral("%1-%2-%3").arg(appTheme, language(), prefix);
    const auto subs = area->subWindowList();
    QCOMPARE(subs.size(), opened);
    for (QMdiSubWindow *sub : subs) {
        const QImage img = sub->widget()->grab().toImage();
        QVERIFY2(distinctColours(img) > 8, sub->widget()->metaObject()->className());
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(stem +
                                        QLatin1String(sub->widget()->metaObject()->className()) +
                                        QLatin1String(".png")));
    }
    if (!dir.isEmpty())
        main.grab().save(QDir(dir).filePath(stem + QLatin1String("window.png")));
    // Each view alone, maximized in the window.
    if (!dir.isEmpty()) {
        for (QMdiSubWindow *sub : subs) {
            sub->showMaximized();
            // Layouts, and the queued replots that fit plots to them.
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            sub->widget()->grab().save(QDir(dir).filePath(
                stem + QLatin1String("alone-") +
                QLatin1String(sub->widget()->metaObject()->className()) + QLatin1String(".png")));
            sub->showNormal();
        }
        area->tileSubWindows();
    }
    // The whole screen as the window system shows it (under Xvfb).
    const QString screen = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREEN_GRAB"));
    if (!screen.isEmpty())
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    QDir(dir).filePath(stem + QLatin1String("screen.png"))}),
                 0);
}

} // namespace

void TestViewScreenshots::replayWithViewsOpen()
{
    tileReplayAndCapture({}, QString());
}

void TestViewScreenshots::positionViewsTiled()
{
    // The seven position and satellite views: the size Tile gives them in a
    // 1600 x 1000 window is the one each must stay legible at.
    tileReplayAndCapture({"BasicView", "FixView", "CN0View", "ConstellationView", "DataView",
                          "TesselView", "PlotsView"},
                         QStringLiteral("position-"));
}

QTEST_MAIN(TestViewScreenshots)
#include "tst_viewscreenshots.moc"
