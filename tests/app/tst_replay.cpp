// Replay of recordings through the main window: chunks, pacing, pause, slider,
// seek, stop, and the guards around a running replay.
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "PtyPair.h"
#include "SeekReplayDialog.h"
#include "SimulatedReceiver.h"
#include "SimulatedStream.h"
#include "dialog_hooks.h"
#include "replay_file.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A file dragged onto the window and dropped, as the desktop delivers it:
// the window sees the drop only after it accepted the drag.
void dropFile(MainWindow &w, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
}

// A main window with its replay controls, and the chunks it publishes with
// the time each arrived.
struct Rig
{
    MainWindow w;
    QToolButton *play = window_tool_button(w, QStringLiteral("Replay"));
    QToolButton *pause = window_tool_button(w, QStringLiteral("Pause"));
    QSlider *slider = w.findChild<QSlider *>();
    QList<QByteArray> chunks;
    QList<qint64> times;
    QElapsedTimer clock;
    bool finished = false;
    int opened = 0;
    // Stops a replay that has not ended when waitFinished gives up: a wait
    // that never ends then fails the case rather than hold the suite.
    QTimer guard;
    bool stoppedByGuard = false;

    Rig()
    {
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &w, [this] {
            if (finished)
                return;
            stoppedByGuard = true;
            play->click();
        });
        QObject::connect(&w, &MainWindow::broadcastReplayData, [this](const QByteArray &c) {
            chunks += c;
            times += clock.nsecsElapsed() / 1000; // microseconds
        });
    }

    void setSpeed(const QString &text)
    {
        for (QAction *act : play->menu()->actions())
            if (act->text() == text)
                act->trigger();
    }

    // Starts replaying path from the event loop; `during` runs from the
    // replay's first round of event processing.
    void start(const QString &path, std::function<void()> during = {})
    {
        dialog_hooks::setOpenFileHook(
            [this, path](QWidget *, const QString &, const QString &, const QString &) {
                ++opened;
                return path;
            });
        QTimer::singleShot(0, &w, [this, during] {
            if (during)
                QTimer::singleShot(0, &w, during);
            clock.start();
            play->click();
            finished = true;
        });
    }

    // ms is stretched by the time limits' factor.
    bool waitFinished(int ms)
    {
        guard.start(time_limit(ms));
        const bool ended = QTest::qWaitFor([this] { return finished; }, time_limit(ms) + 1000);
        guard.stop();
        return ended && !stoppedByGuard;
    }

    QByteArray replayed() const { return chunks.join(); }

    // Replays path at "x16" and, 100 ms in, seeks from the replay's event
    // processing, with around(true) just before and around(false) just after
    // the seek; the rest of the file goes at "Maximum".
    void startWithSeek(const QString &path, std::function<void(bool)> around)
    {
        setSpeed(QStringLiteral("x16"));
        start(path, [this, around] {
            QTimer::singleShot(100, &w, [this, around] {
                around(true);
                QMetaObject::invokeMethod(&w, "seekReplay");
                around(false);
                setSpeed(QStringLiteral("Maximum"));
            });
        });
    }
};

} // namespace

class TestReplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chunksEndAtTheEpochSentence_data();
    void chunksEndAtTheEpochSentence();
    void binaryTailIsPublishedInBoundedChunks();
    void fileSizeLimits_data();
    void fileSizeLimits();
    void pacing_data();
    void pacing();
    void speedChangeDuringAWait_data();
    void speedChangeDuringAWait();
    void pauseHoldsWithoutSpinning();
    void sliderMovesTheReplay();
    void sliderOffsetBeyond2GiB();
    void seekLandsOnTheLine_data();
    void seekLandsOnTheLine();
    void seekBetweenBlocksKeepsTheBlock();
    void seekThroughALongLineKeepsTheWindowTurning();
    void longSeekShowsProgressAndCancels();
    void stopWhilePausedDoesNotStartAnother();
    void dropStartsOnceAfter200ms();
    void closingEndsTheReplay();
    void sampleRecordingReplays();
    void echoGoesToTheSerialPort();
    void echoAndCommandsArriveWhole_data();
    void echoAndCommandsArriveWhole();
    void echoKeepsPaceWithTheLine_data();
    void echoKeepsPaceWithTheLine();
    void echoGoesAtTheLineRateOnTheSteppedClock();
    void speedMenuShowsTheSpeed();

private:
    std::unique_ptr<ScratchWorkDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
    QString write(const QString &name, const QByteArray &data)
    {
        const QString p = path(name);
        if (!replay_fixture_write(p, data))
            qWarning() << "cannot write" << p;
        return p;
    }
};

void TestReplay::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestReplay::init()
{
    dir = std::make_unique<ScratchWorkDir>();
}

void TestReplay::cleanup()
{
    dialog_hooks::setOpenFileHook({});
    dialog_hooks::setExecDialogHook({});
    dir.reset();
}

void TestReplay::chunksEndAtTheEpochSentence_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("cuts");
    QTest::newRow("GGA first") << replay_fixture_epochs(50, false) << QByteArray("$GNGGA") << 50;
    QTest::newRow("RMC first") << replay_fixture_epochs(50, true) << QByteArray("$GNRMC") << 50;
    // No GGA or RMC: 8192-byte chunks, and a cut at "$VQPPS".
    const QByteArray pps = "$VQPPS,1*00\r\n";
    const QByteArray bin = replay_fixture_binary(20000) + pps + replay_fixture_binary(1000);
    QTest::newRow("binary") << bin << QByteArray() << 3;
}

void TestReplay::chunksEndAtTheEpochSentence()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, ending);
    QFETCH(int, cuts);
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(write(QStringLiteral("rec.log"), data));
    QVERIFY(rig.waitFinished(10000));

    // Every byte is published once, in order; the bytes after the last cut
    // come as a chunk of their own at the end of the file.
    QCOMPARE(rig.replayed(), data);
    QCOMPARE(rig.chunks.size(), cuts + 1);
    for (int i = 0; i < cuts; ++i) {
        if (ending.isEmpty())
            QVERIFY(rig.chunks[i].size() == 8192 || rig.chunks[i].endsWith("$VQPPS"));
        else
            QVERIFY2(rig.chunks[i].endsWith(ending), rig.chunks[i].right(12).constData());
    }
    QCOMPARE(rig.slider->value(), 100);
    for (QLabel *label : rig.w.findChildren<QLabel *>())
        if (label->statusTip() == QStringLiteral("Replay progress"))
            QCOMPARE(label->text(), QStringLiteral("100%"));
}

void TestReplay::binaryTailIsPublishedInBoundedChunks()
{
    // Five epochs, then a receiver switched to binary output: the rest is
    // handed out in pieces of at most 1 MiB, not collected into one chunk.
    const QByteArray head = replay_fixture_epochs(5);
    const QByteArray data = head + replay_fixture_binary(3 * REPLAY_CHUNK_BOUND + 5000);
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(write(QStringLiteral("rec.log"), data));
    QVERIFY(rig.waitFinished(20000));
    QCOMPARE(rig.replayed(), data);
    qsizetype largest = 0;
    for (const QByteArray &c : std::as_const(rig.chunks))
        largest = std::max(largest, c.size());
    QCOMPARE(largest, qsizetype(REPLAY_CHUNK_BOUND));
    QCOMPARE(rig.chunks.size(), 5 + 4);
}

void TestReplay::fileSizeLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << qint64(0) << QStringLiteral("Illegal replay file size(0bytes).");
    QTest::newRow("one byte") << qint64(1) << QString();
    QTest::newRow("above 4 GiB") << (Q_INT64_C(1) << 32) + 1
                                 << QStringLiteral("Illegal replay file size(4294967297bytes).");
}

void TestReplay::fileSizeLimits()
{
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString p = write(QStringLiteral("rec.log"), QByteArray("$"));
    {
        QFile f(p);
        QVERIFY(f.resize(size)); // sparse beyond the first byte
    }
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(p);
    QVERIFY(rig.waitFinished(5000));
    if (message.isEmpty()) {
        QCOMPARE(rig.chunks, QList<QByteArray>{QByteArray("$")});
    } else {
        QVERIFY(rig.chunks.isEmpty());
        QCOMPARE(rig.w.statusBar()->currentMessage(), message);
        // The file dialog closes with the pointer over the Replay button, whose
        // status tip, and the empty one when the pointer leaves, must not wipe
        // the message before the user has read it.
        QStatusTipEvent over(rig.play->statusTip());
        QCoreApplication::sendEvent(rig.play, &over);
        QCOMPARE(rig.w.statusBar()->currentMessage(), message);
        QStatusTipEvent left{QString()};
        QCoreApplication::sendEvent(rig.play, &left);
        QCOMPARE(rig.w.statusBar()->currentMessage(), message);
    }
}

void TestReplay::pacing_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("waitMs");
    QTest::newRow("x0.25") << QStringLiteral("x0.25") << 4000.0;
    QTest::newRow("x0.5") << QStringLiteral("x0.5") << 2000.0;
    QTest::newRow("x1") << QStringLiteral("x1") << 1000.0;
    QTest::newRow("x2") << QStringLiteral("x2") << 500.0;
    QTest::newRow("x4") << QStringLiteral("x4") << 250.0;
    QTest::newRow("x8") << QStringLiteral("x8") << 125.0;
    QTest::newRow("x16") << QStringLiteral("x16") << 62.5;
    QTest::newRow("Maximum") << QStringLiteral("Maximum") << 0.0;
}

void TestReplay::pacing()
{
    QFETCH(QString, speed);
    QFETCH(double, waitMs);
    // Chunks: "$GNGGA" at once, then one per epoch, then the tail; each cut
    // is followed by one wait, on the clock the replay reads: no chunk a
    // millisecond before the wait is up, the next one at it. "Maximum" never
    // waits: the replay ends with the clock standing still.
    const int epochs = waitMs > 0 ? 4 : 2000;
    const int stepMs = int(std::ceil(waitMs));
    ManualMonotonicClock monotonic;
    Rig rig;
    rig.setSpeed(speed);
    QList<int> before, at;
    // Passes of the event loop that did not sleep, from the first step on.
    std::unique_ptr<BusyPasses> busy;
    qint64 busyWhileStepped = -1;
    // The replay's wait returns to its loop after every event, a step's
    // timer among them, and looks at the clock: each step sees what the
    // replay made of the one before.
    std::function<void()> step = [&] {
        if (!busy)
            busy = std::make_unique<BusyPasses>();
        monotonic.advance(stepMs - 1);
        QTimer::singleShot(50, &rig.w, [&] {
            before += int(rig.chunks.size());
            monotonic.advance(1);
            QTimer::singleShot(50, &rig.w, [&] {
                at += int(rig.chunks.size());
                if (at.size() < epochs)
                    step();
                else
                    busyWhileStepped = busy->count();
            });
        });
    };
    rig.start(write(QStringLiteral("rec.log"), replay_fixture_epochs(epochs)), [&] {
        if (waitMs > 0)
            step();
    });
    QVERIFY(rig.waitFinished(10000));
    // The last step's note comes after the end.
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(rig.chunks.size(), epochs + 1);
    if (waitMs == 0)
        return;
    QList<int> expectedBefore, expectedAt;
    for (int i = 1; i <= epochs; ++i) {
        expectedBefore += i;
        expectedAt += i + 1;
    }
    QCOMPARE(before, expectedBefore);
    QCOMPARE(at, expectedAt);
    // Waiting sleeps in the event loop: of its passes only a few a step do
    // not sleep (the replay's own look at events between chunks), never
    // round after round while the clock stands still, on a fast machine or
    // a slow one.
    QVERIFY2(busyWhileStepped >= 0 && busyWhileStepped <= 4 * epochs,
             qPrintable(QString::number(busyWhileStepped)));
}

void TestReplay::speedChangeDuringAWait_data()
{
    // Each step moves the replay's clock by the first number, chooses the
    // speed given (if any), and notes how many chunks had come before it.
    QTest::addColumn<QList<int>>("advances");
    QTest::addColumn<QStringList>("speeds");
    QTest::addColumn<QList<int>>("chunksSeen");
    // "x16" chosen 300 ms into the first wait of "x1" does not shorten it
    // (no second chunk at 999 ms, one at 1000), only the next one: 62.5 ms.
    QTest::newRow("x16") << QList<int>{300, 699, 1, 62, 1}
                         << QStringList{QStringLiteral("x16"), {}, {}, {}, {}}
                         << QList<int>{1, 1, 1, 2, 2};
    // "Maximum" ends the wait in progress at once: the clock moves no more.
    QTest::newRow("Maximum") << QList<int>{300} << QStringList{QStringLiteral("Maximum")}
                             << QList<int>{1};
}

void TestReplay::speedChangeDuringAWait()
{
    QFETCH(QList<int>, advances);
    QFETCH(QStringList, speeds);
    QFETCH(QList<int>, chunksSeen);
    ManualMonotonicClock monotonic;
    Rig rig;
    rig.setSpeed(QStringLiteral("x1"));
    // The replay's wait returns to its loop after every event, a step's
    // timer among them, and looks at the clock: each step sees what the
    // replay made of the one before.
    QList<int> seen;
    std::function<void(int)> step = [&](int i) {
        seen += int(rig.chunks.size());
        monotonic.advance(advances.at(i));
        if (!speeds.at(i).isEmpty())
            rig.setSpeed(speeds.at(i));
        if (i + 1 < advances.size())
            QTimer::singleShot(20, &rig.w, [&step, i] { step(i + 1); });
    };
    rig.start(write(QStringLiteral("rec.log"), replay_fixture_epochs(2)), [&step] { step(0); });
    // A wait that does not end when it should holds the replay until the
    // guard stops it.
    QVERIFY(rig.waitFinished(10000));
    QCOMPARE(seen, chunksSeen);
    QCOMPARE(rig.chunks.size(), 3);
}

void TestReplay::pauseHoldsWithoutSpinning()
{
    const QByteArray data = replay_fixture_epochs(20);
    Rig rig;
    rig.setSpeed(QStringLiteral("x16"));
    int chunksWhenPaused = -1;
    int chunksBeforeResume = -1;
    int sliderWhenPaused = -1;
    qint64 busyPaused = -1;
    rig.start(write(QStringLiteral("rec.log"), data), [&] {
        QTimer::singleShot(150, [&] {
            rig.pause->click();
            QCOMPARE(rig.pause->icon().pixmap(16).toImage(),
                     QIcon(QStringLiteral(":/gfx/resumex.png")).pixmap(16).toImage());
            // A view closed meanwhile leaves a deferred deletion behind that
            // this nested loop may not carry out: it must not keep the loop
            // awake.
            window_tool_button(rig.w, QStringLiteral("Select basic view"))->click();
            rig.w.findChild<QMdiArea *>()->closeAllSubWindows();
            chunksWhenPaused = int(rig.chunks.size());
            sliderWhenPaused = rig.slider->value();
            auto busy = std::make_shared<BusyPasses>();
            QTimer::singleShot(600, [&, busy] {
                busyPaused = busy->count();
                chunksBeforeResume = int(rig.chunks.size());
                QCOMPARE(rig.slider->value(), sliderWhenPaused);
                rig.pause->click();
            });
        });
    });
    QVERIFY(rig.waitFinished(10000));
    QVERIFY(chunksWhenPaused > 0 && chunksWhenPaused < 20);
    QCOMPARE(chunksBeforeResume, chunksWhenPaused);
    // Held, the replay sleeps in the event loop until an event comes: for
    // 600 ms nothing comes but the test's own timer.
    QVERIFY2(busyPaused >= 0 && busyPaused <= 2, qPrintable(QString::number(busyPaused)));
    QCOMPARE(rig.replayed(), data);
}

void TestReplay::sliderMovesTheReplay()
{
    // Lines of 64 bytes, numbered, so the landing point is plain to see.
    QByteArray data;
    for (int i = 0; data.size() < 100000; ++i)
        data += QString::asprintf("%063d\n", i).toLatin1();
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    const qint64 target = qint64(data.size()) * 50 / 100;
    rig.start(write(QStringLiteral("rec.log"), data), [&rig] {
        // Between the first two blocks: the slider takes the replay to half
        // the file, truncated to a whole byte.
        rig.slider->setSliderPosition(50);
    });
    QVERIFY(rig.waitFinished(10000));
    const QByteArray replayed = rig.replayed();
    QCOMPARE(replayed, data.left(8192) + data.mid(target));
    QCOMPARE(rig.slider->value(), 100);
}

void TestReplay::sliderOffsetBeyond2GiB()
{
    // A sparse file of 3 GiB and 3 bytes: half of it is 1610612737.5 bytes,
    // truncated to 1610612737, which no 32-bit product reaches.
    const qint64 size = 3 * (Q_INT64_C(1) << 30) + 3;
    const qint64 half = 1610612737;
    const QString p = write(QStringLiteral("big.log"), QByteArray("x"));
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(size));
        QVERIFY(f.seek(half));
        QVERIFY(f.write("MARK") == 4);
    }
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    // Held by Pause after the first byte; the slider then moves the replay.
    rig.pause->click();
    QObject::connect(&rig.w, &MainWindow::broadcastReplayData, &rig.w,
                     [&rig] { rig.play->click(); }); // stop after the first chunk
    rig.start(p, [&rig] {
        rig.slider->setSliderPosition(50);
        rig.pause->click();
    });
    QVERIFY(rig.waitFinished(10000));
    // No NMEA: the chunk is cut at 8192 bytes, the first byte and then the
    // file from the slider's offset on.
    QCOMPARE(rig.chunks.size(), 1);
    QCOMPARE(rig.chunks[0].size(), 8192);
    QCOMPARE(rig.chunks[0].left(5), QByteArray("xMARK"));
    QCOMPARE(rig.slider->value(), 50);
}

void TestReplay::seekLandsOnTheLine_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("found");
    QTest::newRow("after non-ASCII") << QStringLiteral("$GNRMC,080130") << true;
    QTest::newRow("only behind") << QStringLiteral("$GNRMC,080000") << false;
}

void TestReplay::seekLandsOnTheLine()
{
    QFETCH(QString, token);
    QFETCH(bool, found);
    // The search looks forward from the end of the block in hand: the line
    // lies beyond the first block.
    QByteArray data = replay_fixture_epochs(200);
    // Non-ASCII bytes in front of the line that holds the token.
    const int line = int(data.indexOf("$GNRMC,080130"));
    data.insert(line, "\xc3\xa9\xe6\xb5\x8b ");
    data =
        data.left(line) + "\r\n" + data.mid(line); // the noise on a line of its own is not wanted
    data.remove(line, 2);
    Rig rig;
    rig.setSpeed(QStringLiteral("x16"));
    QStringList messages;
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        auto *seek = qobject_cast<SeekReplayDialog *>(dlg);
        if (!seek)
            return int(QDialog::Rejected);
        dlg->findChild<QLineEdit *>()->setText(token);
        return int(QDialog::Accepted);
    });
    qint64 before = -1;
    rig.start(write(QStringLiteral("rec.log"), data), [&] {
        QTimer::singleShot(100, [&] {
            before = rig.replayed().size();
            QMetaObject::invokeMethod(&rig.w, "seekReplay");
            messages << rig.w.statusBar()->currentMessage();
            rig.setSpeed(QStringLiteral("Maximum"));
        });
    });
    QVERIFY(rig.waitFinished(20000));
    const QByteArray replayed = rig.replayed();
    if (found) {
        QCOMPARE(messages, QStringList{QStringLiteral("Seek replay file to: ") + token});
        // Everything up to the seek, then the file from the start of the line.
        QVERIFY(replayed.endsWith(data.mid(line)));
        QVERIFY(replayed.size() < data.size());
        QVERIFY(before > 0 && before < line);
    } else {
        QCOMPARE(messages, QStringList{QStringLiteral("Can't found token: ") + token});
        QCOMPARE(replayed, data);
    }
}

void TestReplay::seekBetweenBlocksKeepsTheBlock()
{
    QByteArray data;
    for (int i = 0; data.size() < 100000; ++i)
        data += QString::asprintf("line %058d\n", i).toLatin1();
    const QByteArray token = QString::asprintf("line %058d", 1000).toLatin1();
    const int target = int(data.indexOf(token));
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        dlg->findChild<QLineEdit *>()->setText(QString::fromLatin1(token));
        return int(QDialog::Accepted);
    });
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    // At "Maximum" events are handled once per block: the seek comes
    // between the first and the second block.
    rig.start(write(QStringLiteral("rec.log"), data),
              [&rig] { QMetaObject::invokeMethod(&rig.w, "seekReplay"); });
    QVERIFY(rig.waitFinished(10000));
    QCOMPARE(rig.replayed(), data.left(8192) + data.mid(target));
}

// Thirty epochs, then twelve megabytes on one line without the token the
// seek tests look for.
QByteArray longLineRecording()
{
    return replay_fixture_epochs(30) + QByteArray(12 * REPLAY_SEEK_PIECE, 'x') + "\r\n" +
           replay_fixture_epochs(2);
}

const QString absentToken = QStringLiteral("$GNRMC,235959");

void answerSeekWith(const QString &token)
{
    dialog_hooks::setExecDialogHook([token](QDialog *dlg) {
        dlg->findChild<QLineEdit *>()->setText(token);
        return int(QDialog::Accepted);
    });
}

void TestReplay::seekThroughALongLineKeepsTheWindowTurning()
{
    const QByteArray data = longLineRecording();
    answerSeekWith(absentToken);
    Rig rig;
    // A timer of the window, due at every turn of its event loop.
    QTimer ticker(&rig.w);
    int ticks = 0;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    int ticksDuringSeek = 0;
    QStringList messages;
    rig.startWithSeek(write(QStringLiteral("rec.log"), data), [&](bool before) {
        if (before) {
            ticker.start(0);
            ticksDuringSeek = -ticks;
            return;
        }
        ticksDuringSeek += ticks;
        ticker.stop();
        messages << rig.w.statusBar()->currentMessage();
    });
    QVERIFY(rig.waitFinished(30000));
    QCOMPARE(messages, QStringList{QStringLiteral("Can't found token: ") + absentToken});
    // The search went through the line in pieces, the loop turning between.
    QVERIFY2(ticksDuringSeek >= 6, qPrintable(QString::number(ticksDuringSeek)));
    QCOMPARE(rig.replayed(), data);
}

void TestReplay::longSeekShowsProgressAndCancels()
{
    const QByteArray data = longLineRecording();
    answerSeekWith(absentToken);
    Rig rig;
    // Holds the search after its first piece until the progress shows, then
    // cancels it.
    QTimer holder(&rig.w);
    holder.setSingleShot(true);
    QString label;
    int value = -1;
    connect(&holder, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = rig.w.findChild<QProgressDialog *>()) &&
                                     progress->isVisible(),
                                 time_limit(5000));
        label = progress->labelText();
        value = progress->value();
        progress->findChild<QPushButton *>()->click();
    });
    QStringList messages;
    rig.startWithSeek(write(QStringLiteral("rec.log"), data), [&](bool before) {
        if (before)
            holder.start(0);
        messages << rig.w.statusBar()->currentMessage();
    });
    QVERIFY(rig.waitFinished(30000));
    QCOMPARE(label, QStringLiteral("Seeking ") + absentToken + QStringLiteral("..."));
    QVERIFY2(value > 0 && value < 1000, qPrintable(QString::number(value)));
    // Cancelled: nothing said, and the replay goes on from where it was.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1], messages[0]);
    QVERIFY(rig.w.findChild<QProgressDialog *>() == nullptr);
    QCOMPARE(rig.replayed(), data);
}

void TestReplay::stopWhilePausedDoesNotStartAnother()
{
    const QString first = write(QStringLiteral("a.log"), replay_fixture_epochs(20));
    // The replay's clock stands still: a wait would hold it for good.
    ManualMonotonicClock monotonic;
    Rig rig;
    rig.setSpeed(QStringLiteral("x16"));
    QStringList status;
    rig.start(first, [&] {
        rig.pause->click();
        rig.play->click(); // stops: the file closes, the loop is held by Pause
        rig.play->click(); // must not open a second replay inside the first
        dropFile(rig.w, first);
        status << rig.w.statusBar()->currentMessage();
        QTimer::singleShot(100, [&] { rig.pause->click(); });
    });
    QVERIFY(rig.waitFinished(5000));
    QCOMPARE(rig.opened, 1);
    QCOMPARE(status, QStringList{QStringLiteral("Please stop the current replay.")});
    // Stopped: the block in hand is finished without waits.
}

void TestReplay::dropStartsOnceAfter200ms()
{
    const QByteArray data = replay_fixture_epochs(3);
    const QString p = write(QStringLiteral("drop.log"), data);
    ManualMonotonicClock monotonic;
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.clock.start();
    dropFile(rig.w, p);
    QVERIFY(rig.chunks.isEmpty());
    // By the window's clock: nothing a millisecond before the delay, however
    // long its timer has had; the replay at the delay.
    monotonic.advance(MainWindow::ReplayDropDelayMs - 1);
    QVERIFY(let_earlier_timers_fire(MainWindow::ReplayDropDelayMs + 200));
    QVERIFY(rig.chunks.isEmpty());
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.replayed(), data, time_limit(3000));
    QVERIFY(let_earlier_timers_fire(400));
    QCOMPARE(rig.replayed(), data);
    QCOMPARE(rig.opened, 0);
}

void TestReplay::closingEndsTheReplay()
{
    const QString p = write(QStringLiteral("rec.log"), replay_fixture_epochs(30));
    // The replay's clock stands still: only the close can end its wait.
    ManualMonotonicClock monotonic;
    Rig rig;
    rig.setSpeed(QStringLiteral("x0.25"));
    rig.w.show();
    rig.start(p, [&rig] { QTimer::singleShot(100, [&rig] { rig.w.close(); }); });
    QVERIFY(rig.waitFinished(3000));
    // The block in hand (here the whole file) is finished without waits, up
    // to its last cut; the replay file's name is still stored.
    const QByteArray data = replay_fixture_epochs(30);
    QCOMPARE(rig.replayed(), data.left(data.lastIndexOf("$GNGGA") + 6));
    QCOMPARE(QSettings().value(QStringLiteral("ReplayFilePath")).toString(), p);
}

void TestReplay::sampleRecordingReplays()
{
    QFile sample(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/simulated-1hz-3min.log"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray data = sample.readAll();
    Rig rig;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(sample.fileName());
    QVERIFY(rig.waitFinished(10000));
    QCOMPARE(rig.replayed(), data);
    // One cut per epoch at its GGA, and the last epoch's tail.
    QCOMPARE(rig.chunks.size(), 181);
}

void TestReplay::echoGoesToTheSerialPort()
{
    PtyPair pty;
    SimulatedReceiver receiver;
    QVERIFY(pty.start());
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    // The echo keeps pace with the line: a fast one keeps the case short.
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), 460800);
    const QByteArray data = replay_fixture_epochs(40) + replay_fixture_binary(3000);

    Rig rig;
    QList<QByteArray> sent;
    connect(&rig.w, &MainWindow::broadcastSendToReceiver, this,
            [&sent](const QByteArray &bytes) { sent += bytes; });
    // Without a link the echo goes nowhere, silently.
    window_menu_entry(rig.w, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(write(QStringLiteral("rec.log"), data));
    QVERIFY(rig.waitFinished(5000));
    QVERIFY(sent.isEmpty());

    window_tool_button(rig.w, QStringLiteral("Select serial port"))->click();
    rig.chunks.clear();
    rig.finished = false;
    rig.start(path(QStringLiteral("rec.log")));
    QVERIFY(rig.waitFinished(5000));
    // Every byte went to the receiver as it was published, tail included;
    // the last second of it after the replay's end.
    QTRY_COMPARE_WITH_TIMEOUT(sent.join(), data, time_limit(5000));
    QVERIFY(receiver.waitForReceived(int(data.size())));
    QCOMPARE(receiver.received(), data);

    // A recording that ends inside a frame (of 210 bytes), where a chunk is
    // cut: the frame's start still reaches the receiver, the last of the
    // recording.
    const QByteArray cut =
        replay_fixture_binary(3 * REPLAY_CHUNK_LIMIT).left(2 * REPLAY_CHUNK_LIMIT);
    receiver.clearReceived();
    sent.clear();
    rig.chunks.clear();
    rig.finished = false;
    rig.start(write(QStringLiteral("cut.log"), cut));
    QVERIFY(rig.waitFinished(5000));
    QCOMPARE(rig.chunks.size(), 2);
    QVERIFY(receiver.waitForReceived(int(cut.size())));
    QCOMPARE(receiver.received(), cut);
}

namespace {

// Where in the recording a sentence or frame begins.
QSet<qsizetype> pieceStarts(const QByteArray &data)
{
    QSet<qsizetype> starts{0};
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    for (qsizetype p = 0; p < data.size();) {
        p += bytes[p] == 0xBA ? 10 + (bytes[p + 2] | bytes[p + 3] << 8)
                              : data.indexOf('\n', p) + 1 - p;
        starts.insert(p);
    }
    return starts;
}

} // namespace

void TestReplay::echoAndCommandsArriveWhole_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QByteArray>("data");
    // Chunks end inside the epoch's first sentence, or every 8192 bytes
    // inside a frame.
    QTest::newRow("NMEA at x1") << QStringLiteral("x1") << replay_fixture_epochs(4);
    QTest::newRow("KEOBIN at x1") << QStringLiteral("x1") << replay_fixture_binary(4 * 8192);
    QTest::newRow("NMEA at Maximum") << QStringLiteral("Maximum") << replay_fixture_epochs(60);
    QTest::newRow("KEOBIN at Maximum")
        << QStringLiteral("Maximum") << replay_fixture_binary(40 * 8192);
}

void TestReplay::echoAndCommandsArriveWhole()
{
    // A command sent while the echo runs, after every chunk, reaches the
    // receiver between two of the echoed sentences or frames, whole; the
    // echo arrives whole and in its order around them.
    QFETCH(QString, speed);
    QFETCH(QByteArray, data);
    PtyPair pty;
    SimulatedReceiver receiver;
    QVERIFY(pty.start());
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    // The echo keeps pace with the line: a fast one keeps the case short.
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), 460800);
    const QByteArray nmeaCommand("$PKEO02,1000*3E\r\n");
    const QByteArray binaryCommand =
        SimulatedStream::keobinFrame(0x06, 0x01, QByteArray::fromHex("f0050100"));

    Rig rig;
    window_tool_button(rig.w, QStringLiteral("Select serial port"))->click();
    QVERIFY(rig.w.serialPortObject()->isOpen());
    window_menu_entry(rig.w, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    int commands = 0;
    int sentCommands = 0;
    connect(&rig.w, &MainWindow::broadcastReplayData, this, [&] {
        const QByteArray command = commands++ % 2 ? binaryCommand : nmeaCommand;
        QTimer::singleShot(0, &rig.w, [&rig, &sentCommands, command] {
            rig.w.onSendSerialData(command);
            ++sentCommands;
        });
    });
    qint64 handed = 0;
    connect(&rig.w, &MainWindow::broadcastSendToReceiver, this,
            [&handed](const QByteArray &block) { handed += block.size(); });
    rig.setSpeed(speed);
    rig.start(write(QStringLiteral("rec.log"), data));
    QVERIFY(rig.waitFinished(20000));
    QVERIFY(commands >= 4);
    // The last command may go after the replay ended, and a pseudo-terminal
    // may hand the receiver a write in pieces: it has everything only once
    // every command went and it holds all the port took.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return sentCommands == commands && rig.w.sendBacklog() == 0 &&
                   receiver.received().size() >= handed;
        },
        time_limit(10000)));
    QCOMPARE(receiver.received().size(), handed);

    const QSet<qsizetype> starts = pieceStarts(data);
    // Take the commands out of what arrived: each lay where a sentence or
    // frame of the recording begins, and the rest is the recording.
    QByteArray got = receiver.received();
    QByteArray echoed;
    int found = 0;
    for (qsizetype p = 0; p < got.size();) {
        const qsizetype nmea = got.indexOf(nmeaCommand, p);
        const qsizetype binary = got.indexOf(binaryCommand, p);
        qsizetype at = nmea < 0 ? binary : binary < 0 ? nmea : std::min(nmea, binary);
        if (at < 0)
            at = got.size();
        echoed += got.mid(p, at - p);
        if (at == got.size())
            break;
        QVERIFY2(starts.contains(echoed.size()),
                 qPrintable(QStringLiteral("command %1 inside the echo at %2: %3")
                                .arg(found)
                                .arg(echoed.size())
                                .arg(QString::fromLatin1(got.mid(at - 20, 60).toHex()))));
        ++found;
        p = at + (at == nmea ? nmeaCommand.size() : binaryCommand.size());
    }
    QCOMPARE(echoed, data);
    QCOMPARE(found, commands);
}

namespace {

// About `bytes` of one-second epochs as a receiver tracking every signal
// of four systems sends them, over two kilobytes each.
QByteArray fullEpochs(int bytes)
{
    QByteArray out;
    for (int i = 0; out.size() < bytes; ++i) {
        const int s = 8 * 3600 + i;
        out += replay_fixture_epoch(
            QString::asprintf("%02d%02d%02d.00", s / 3600 % 24, s / 60 % 60, s % 60).toLatin1(),
            false);
        for (int n = 0; n < 32; ++n)
            out += SimulatedStream::nmeaSentence(
                QString::asprintf("GPGSV,32,%d,128,%02d,45,090,40,%02d,30,180,35,%02d,60,270,"
                                  "42,%02d,15,010,30",
                                  n + 1, 4 * n + 1, 4 * n + 2, 4 * n + 3, 4 * n + 4)
                    .toLatin1());
    }
    return out;
}

} // namespace

void TestReplay::echoKeepsPaceWithTheLine_data()
{
    QTest::addColumn<int>("baudrate");
    QTest::addColumn<bool>("binary");
    QTest::newRow("NMEA at 115200") << 115200 << false;
    QTest::newRow("NMEA at 9600") << 9600 << false;
    QTest::newRow("KEOBIN at 115200") << 115200 << true;
    QTest::newRow("KEOBIN at 9600") << 9600 << true;
}

// A megabyte recording echoed at "Maximum" with a command every second:
// what waits for the line stays within about a second at its rate plus a
// chunk, so each command has at most two seconds of the line's bytes ahead
// of it and arrives whole between two sentences or frames; after Stop at
// most a chunk more arrives. The receiver takes the bytes at the line's
// rate; judged by bytes, not by the clock: what lay ahead of a command is
// what arrived between its sending and itself.
void TestReplay::echoKeepsPaceWithTheLine()
{
    QFETCH(int, baudrate);
    QFETCH(bool, binary);
    const QByteArray data = binary ? replay_fixture_binary(1 << 20) : fullEpochs(1 << 20);
    const qint64 rate = baudrate / 10;
    PtyPair pty;
    SimulatedReceiver receiver;
    QVERIFY(pty.start());
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    receiver.setInboundRate(int(rate));
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), baudrate);
    const QByteArray command("$PKEO02,1000*3E\r\n");

    Rig rig;
    window_tool_button(rig.w, QStringLiteral("Select serial port"))->click();
    QVERIFY(rig.w.serialPortObject()->isOpen());
    QCOMPARE(rig.w.sendRate(), rate);
    window_menu_entry(rig.w, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    qsizetype largestChunk = 0;
    qint64 mostWaiting = 0;
    qint64 handed = 0;
    connect(&rig.w, &MainWindow::broadcastReplayData, this, [&](const QByteArray &chunk) {
        largestChunk = std::max(largestChunk, chunk.size());
        mostWaiting = std::max(mostWaiting, rig.w.sendBacklog());
    });
    connect(&rig.w, &MainWindow::broadcastSendToReceiver, this,
            [&](const QByteArray &block) { handed += block.size(); });
    QList<qsizetype> receivedAtCommand;
    qsizetype receivedAtStop = -1;
    qint64 handedAtStop = -1;
    QTimer commands;
    commands.setInterval(1000);
    connect(&commands, &QTimer::timeout, this, [&] {
        mostWaiting = std::max(mostWaiting, rig.w.sendBacklog());
        if (receivedAtCommand.size() == 4 || rig.finished) {
            commands.stop();
            receivedAtStop = receiver.receivedByNow().size();
            handedAtStop = handed;
            if (!rig.finished)
                rig.play->click();
            return;
        }
        receivedAtCommand << receiver.receivedByNow().size();
        rig.w.onSendSerialData(command);
    });
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(write(QStringLiteral("rec.log"), data), [&] { commands.start(); });
    QVERIFY(rig.waitFinished(30000));
    QVERIFY(QTest::qWaitFor([&] { return receivedAtStop >= 0; }, time_limit(10000)));
    // Everything the port took reaches the receiver.
    QVERIFY(QTest::qWaitFor(
        [&] { return rig.w.sendBacklog() == 0 && receiver.received().size() >= handed; },
        time_limit(10000)));
    QCOMPARE(receiver.received().size(), handed);
    QCOMPARE(receivedAtCommand.size(), 4);

    // Take the commands out of what arrived: each lay where a sentence or
    // frame begins, with at most two seconds of the line ahead of it.
    const QSet<qsizetype> starts = pieceStarts(data);
    const QByteArray got = receiver.received();
    QByteArray echoed;
    int found = 0;
    for (qsizetype p = 0; p < got.size();) {
        qsizetype at = got.indexOf(command, p);
        if (at < 0)
            at = got.size();
        echoed += got.mid(p, at - p);
        if (at == got.size())
            break;
        QVERIFY2(found < receivedAtCommand.size(), "a command more than was sent");
        const qsizetype ahead = at - receivedAtCommand.at(found);
        QVERIFY2(ahead <= 2 * rate,
                 qPrintable(QStringLiteral("command %1 behind %2 bytes").arg(found).arg(ahead)));
        QVERIFY2(starts.contains(echoed.size()),
                 qPrintable(QStringLiteral("command %1 inside the echo at %2").arg(found).arg(
                     echoed.size())));
        ++found;
        p = at + command.size();
    }
    QCOMPARE(found, 4);
    {
        qsizetype i = 0;
        while (i < echoed.size() && i < data.size() && echoed.at(i) == data.at(i))
            ++i;
        QVERIFY2(i == echoed.size(),
                 qPrintable(QStringLiteral("echo differs at %1 of %2: %3 / %4")
                                .arg(i)
                                .arg(echoed.size())
                                .arg(QString::fromLatin1(echoed.mid(i, 24).toHex()))
                                .arg(QString::fromLatin1(data.mid(i, 24).toHex()))));
    }
    // The echo went on meanwhile, not stopped by its waits.
    QVERIFY2(echoed.size() >= 2 * rate, qPrintable(QString::number(echoed.size())));
    // Nothing piled up: at most a second at the line's rate, and a chunk.
    QVERIFY2(mostWaiting <= rate * MainWindow::EchoWaitMs / 1000 + largestChunk +
                                MainWindow::HandLeast,
             qPrintable(QStringLiteral("%1 bytes waited").arg(mostWaiting)));
    // After Stop the window hands the line at most a chunk more. What the
    // line already held then is the tenth of a second it is handed ahead
    // (the stepped-clock case), and how much of it this receiver had read
    // by then depends on its turns on a busy machine.
    QVERIFY2(handed - handedAtStop <= largestChunk,
             qPrintable(QStringLiteral("%1 bytes handed after Stop (%2 arrived), chunks of at "
                                       "most %3")
                            .arg(handed - handedAtStop)
                            .arg(got.size() - receivedAtStop)
                            .arg(largestChunk)));
}

// The echo at "Maximum" on a clock the case steps: while it stands still
// the line gets only what it is handed ahead and the replay holds once about
// a second of the line waits, saying that the line sets its pace; as the
// clock moves on, the line gets no more than its rate, and no more than
// about a second waits. The receiver reads whatever the line is handed at
// once.
void TestReplay::echoGoesAtTheLineRateOnTheSteppedClock()
{
    PtyPair pty;
    SimulatedReceiver receiver;
    QVERIFY(pty.start());
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    QSettings().setValue(QStringLiteral("SerialPortBaudrate"), 9600);
    const qint64 rate = 960;
    const qint64 lineAhead =
        std::max(MainWindow::HandLeast, rate * MainWindow::EchoLineAheadMs / 1000);
    const qint64 block = std::max(MainWindow::HandLeast, rate * MainWindow::EchoBlockMs / 1000);
    // A frame of the recording: a block of whole frames may be one frame.
    const qint64 frame = 210;

    ManualMonotonicClock monotonic;
    Rig rig;
    window_tool_button(rig.w, QStringLiteral("Select serial port"))->click();
    QVERIFY(rig.w.serialPortObject()->isOpen());
    window_menu_entry(rig.w, QStringLiteral("&Replay"), QStringLiteral("Echo to serialport"))
        ->setChecked(true);
    qint64 mostWaiting = 0;
    qsizetype atHold = -1;   // bytes at the receiver once the replay held
    qsizetype chunksAtHold = 0;
    int stillTurns = 0;      // checks with the clock still and nothing moving
    int heldTurns = 0;       // checks with the clock still
    bool moved = true;       // whether anything moved with the clock still
    int steps = 0;           // steps of 10 ms taken
    qsizetype afterSteps = -1;
    QString saidAtHold;
    rig.setSpeed(QStringLiteral("Maximum"));
    rig.start(write(QStringLiteral("rec.log"), replay_fixture_binary(1 << 20)), [&] {
        // From the replay's own waits.
        auto *checks = new QTimer(&rig.w);
        checks->start(5);
        connect(checks, &QTimer::timeout, &rig.w, [&, checks] {
            const qsizetype got = receiver.received().size();
            mostWaiting = std::max(mostWaiting, rig.w.sendBacklog());
            if (atHold < 0) {
                // About a second of the line waits: the replay holds.
                if (got + rig.w.sendBacklog() < rate)
                    return;
                atHold = got;
                chunksAtHold = rig.chunks.size();
                return;
            }
            if (stillTurns < 20) {
                // What the line was handed before the hold may still be on
                // its way through socat: it counts as handed ahead once it
                // has come. The replay going on, or bytes that keep coming,
                // is the echo moving.
                moved = rig.chunks.size() != chunksAtHold || ++heldTurns > 200;
                if (moved) {
                    stillTurns = 20;
                    return;
                }
                stillTurns = got == atHold ? stillTurns + 1 : 0;
                atHold = got;
                return;
            }
            if (steps < 100 && !moved) {
                if (steps == 0)
                    saidAtHold = rig.w.statusBar()->currentMessage();
                ManualMonotonicClock::advance(10);
                ++steps;
                return;
            }
            afterSteps = got;
            checks->stop();
            rig.play->click();
        });
    });
    QVERIFY(rig.waitFinished(30000));
    QVERIFY2(atHold >= 0, "the replay never held");
    QVERIFY2(atHold <= lineAhead + frame, qPrintable(QString::number(atHold)));
    QVERIFY2(!moved, "the echo went on with the clock still");
    QCOMPARE(steps, 100);
    QVERIFY2(afterSteps > atHold, "the echo stood still as the clock moved");
    QVERIFY2(afterSteps - atHold <= rate + lineAhead + frame,
             qPrintable(QString::number(afterSteps - atHold)));
    QVERIFY2(mostWaiting <= rate + block + frame, qPrintable(QString::number(mostWaiting)));
    const QString paced = QStringLiteral("Echo: the replay goes at the pace of %1 at 9600 baud.")
                              .arg(rig.w.serialPortObject()->portName());
    QCOMPARE(saidAtHold, paced);
    // Ended, the replay no longer says so.
    QVERIFY(rig.w.statusBar()->currentMessage() != paced);
}

void TestReplay::speedMenuShowsTheSpeed()
{
    Rig rig;
    QMenu *menu = rig.play->menu();
    auto checked = [menu] {
        QStringList texts;
        for (QAction *act : menu->actions())
            if (act->isChecked())
                texts << act->text();
        return texts;
    };
    Q_EMIT menu->aboutToShow();
    QCOMPARE(checked(), QStringList{QStringLiteral("x1")});
    rig.setSpeed(QStringLiteral("x0.25"));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(checked(), QStringList{QStringLiteral("x0.25")});
}

QTEST_MAIN(TestReplay)
#include "tst_replay.moc"
