#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "nmea_test_support.h"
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
#include <QTranslator>
#include <QtTest>
#include <cstring>

// Replays a recording into the main window with every built view open and
// checks that each view draws something. With ORBALYX_SCREENSHOT_DIR set it
// also saves the window and each view there, and with ORBALYX_SCREEN_GRAB the
// whole screen (scripts/view-screenshots.sh runs it under Xvfb in both
// themes and languages); ORBALYX_THEME and ORBALYX_LANGUAGE pick the
// appearance and ORBALYX_SAMPLE an NMEA recording to replay instead of the
// built-in one.
class TestViewScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replayWithViewsOpen();
};

void TestViewScreenshots::initTestCase()
{
    // The sky plot with its C/N0 grid and scale, to see all it draws.
    screenshot_appearance({{QStringLiteral("ConstellView/Simple"), false}});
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

void TestViewScreenshots::replayWithViewsOpen()
{
    MainWindow main;
    main.resize(1500, 950);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    auto *area = main.findChild<QMdiArea *>();
    area->tileSubWindows();

    QByteArray recording = view_sample_stream(90);
    const QByteArray samplePath = qgetenv("ORBALYX_SAMPLE");
    if (!samplePath.isEmpty()) {
        QFile f(QString::fromLocal8Bit(samplePath));
        QVERIFY2(f.open(QIODevice::ReadOnly), samplePath.constData());
        recording = f.readAll();
    }
    auto *parser = main.findChild<NmeaParser *>();
    auto *keobin = main.findChild<KeobinParser *>();
    QVERIFY(parser && keobin);
    auto *reader = new nmea_reader;
    std::memset(reader, 0, sizeof *reader);
    auto *frames = new keobin_reader;
    std::memset(frames, 0, sizeof *frames);
    // Line by line with the event loop turning, as a live stream arrives:
    // the raw block first, then every byte to both parsers.
    qsizetype start = 0;
    while (start < recording.size()) {
        qsizetype end = recording.indexOf('\n', start);
        end = end < 0 ? recording.size() : end + 1;
        const QByteArray block = recording.mid(start, end - start);
        Q_EMIT main.broadcastSerialData(block);
        for (char c : block) {
            parser->parseByte(*reader, c);
            keobin->parseByte(*frames, uchar(c));
        }
        QCoreApplication::processEvents();
        start = end;
    }
    delete reader;
    delete frames;
    // Read-outs and canvases show the latest values within 100 ms, the
    // package log its lines at its once-a-second flush.
    QTest::qWait(1100);

    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    const auto subs = area->subWindowList();
    QCOMPARE(subs.size(), ViewFactory::rowCount());
    for (QMdiSubWindow *sub : subs) {
        const QImage img = sub->widget()->grab().toImage();
        QVERIFY2(distinctColours(img) > 8, sub->widget()->metaObject()->className());
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(
                QStringLiteral("%1-%2-%3.png")
                    .arg(appTheme, language(), sub->widget()->metaObject()->className())));
    }
    if (!dir.isEmpty())
        main.grab().save(
            QDir(dir).filePath(QStringLiteral("%1-%2-window.png").arg(appTheme, language())));
    // The whole screen as the window system shows it (under Xvfb).
    const QString screen = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREEN_GRAB"));
    if (!screen.isEmpty())
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), screen}),
                 0);
}

QTEST_MAIN(TestViewScreenshots)
#include "tst_viewscreenshots.moc"
