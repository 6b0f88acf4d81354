// The correction and assistance services facing peers that misbehave: a
// caster of the test's own on loopback that never ends its status line,
// refuses and sends anyway or floods the stream with 0xD3; socat flooding
// the RTCM pipe as provider; a data service that sends its header a byte at
// a time or frames no receiver knows; and settings records edited by hand.
// Every case ends within seconds, forwards exactly what it must and keeps
// its log within the pane's bound.
#include "AGNSSView.h"
#include "AgnssRig.h"
#include "HostilePeer.h"
#include "MainWindow.h"
#include "NtripView.h"
#include "SimulatedReceiver.h"
#include "WholeFileWriter.h"
#include "Str2strCaster.h"
#include "agnss_fixtures.h"
#include "cpu_time.h"
#include "dialog_hooks.h"
#include "keobin_reader.h"
#include "ntrip_profile.h"
#include "ntrip_view_rig.h"
#include "rtcm3_single_pass.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_pause.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <atomic>
#include <memory>
#include <sched.h>
#include <sys/stat.h>

namespace {

QByteArray repeated(const QByteArray &unit, int size)
{
    return unit.repeated(size / unit.size() + 1).left(size);
}

QPlainTextEdit *pane(QWidget *view)
{
    return child<QPlainTextEdit>(view, "plainTextEdit");
}

// The lines a pane has been given in all, whatever it dropped from the top
// to make room for them.
struct PaneLines
{
    qint64 total = 0;
    explicit PaneLines(QPlainTextEdit *pane)
    {
        QTextDocument *doc = pane->document();
        QObject::connect(doc, &QTextDocument::contentsChange, pane,
                         [this, doc](int position, int, int added) {
                             total += doc->findBlock(position + added).blockNumber() -
                                      doc->findBlock(position).blockNumber();
                         });
    }
};

// The window-pause guards, for what a count of the work in one turn cannot
// see (a blocking call, a loop): five times and more the worst pause of the
// case on an idle machine, in the main tree and in the sanitizer tree.
int pauseLimit()
{
    return tree_limit(500, 600);
}

} // namespace

class TestHostileServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void hostileCaster_data();
    void hostileCaster();
    void sourceTableFailures_data();
    void sourceTableFailures();
    void sourceTableMegabyteLine_data();
    void sourceTableMegabyteLine();
    void providerFlood();
    void dataServiceDribble();
    void dataServiceFramesNoReceiverKnows();
    void hostileAnswersDuringInjection();
    void dataServiceLargestReply();
    void aidFileWrittenOffTheWindow();
    void longTermFilesThatNeverEnd_data();
    void longTermFilesThatNeverEnd();
    void hostileProfileRecords();
    void pauseGuardLetsGo();
};

void TestHostileServices::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestHostileServices::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

// Ten times the fastest rate the baud-rate menu lists.
constexpr int floodBaudrate = 40000000;

void TestHostileServices::hostileCaster_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("forwarded");
    QTest::addColumn<QString>("logged"); // a line the log must end with or hold

    const QByteArray endless(2 * 1024 * 1024, 'A');
    QTest::newRow("endless status line")
        << endless << QByteArray() << QStringLiteral("Caster refused: ") + QString(4096, 'A');
    QByteArray frames;
    for (int i = 0; frames.size() < 64 * 1024; ++i)
        frames += QByteArray("\xD3\x00\x13", 3) + QByteArray(19, char(i)) + QByteArray(3, '\0');
    QTest::newRow("401 followed by data")
        << QByteArray("HTTP/1.0 401 Unauthorized\r\n\r\n") + frames << QByteArray()
        << QStringLiteral("Caster refused: HTTP/1.0 401 Unauthorized");
    QTest::newRow("header lines without end")
        << QByteArray("HTTP/1.1 200 OK\r\n") + repeated("X-Pad: 0123456789\r\n", 2 * 1024 * 1024)
        << QByteArray()
        << QStringLiteral("Caster refused: HTTP/1.1 200 OK (header longer than 16384 bytes)");
    QTest::newRow("never-ending source table instead")
        << QByteArray("SOURCETABLE 200 OK\r\n") +
               repeated("STR;MP;;RTCM 3;;;;;;0;0;;;;;;;\r\n", 2 * 1024 * 1024)
        << QByteArray() << QStringLiteral("Caster refused: SOURCETABLE 200 OK");
    const QByteArray icy("ICY 200 OK\r\n");
    const QByteArray d3(2 * 1024 * 1024, '\xD3');
    QTest::newRow("flood of 0xD3") << icy + d3 << d3 << QString();
    // More frames than the pane holds lines.
    // The last frame of another station tells when the log has shown it all.
    const QByteArray headers =
        Str2strCaster::rtcm1005(3).repeated(2 * 1024 * 1024 / 25) + Str2strCaster::rtcm1005(7);
    QTest::newRow("flood of frames")
        << icy + headers << headers
        << QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(7)");
    // A preamble and the longest length at every second byte: each wants a
    // frame's worth of bytes checked, none is a frame.
    const QByteArray claims = repeated(QByteArray("\xD3\x03", 2), 512 * 1024);
    QTest::newRow("flood of false frame starts") << icy + claims << claims << QString();
    // Only what follows the reply's header reaches the receiver.
    QTest::newRow("http 1.1 with header lines")
        << QByteArray("HTTP/1.1 200 OK\r\nServer: NTRIP Caster\r\nContent-Type: gnss/data\r\n"
                      "Cache-Control: no-store\r\n\r\n") +
               frames
        << frames << QStringLiteral("Caster accepted: HTTP/1.1 200 OK");
    QTest::newRow("icy with header lines")
        << icy + "Server: NTRIP Caster\r\n\r\n" + frames << frames
        << QStringLiteral("Caster accepted: ICY 200 OK");
}

void TestHostileServices::hostileCaster()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, forwarded);
    QFETCH(QString, logged);

    NtripRig rig;
    QVERIFY(rig.start());
    // Floods of megabytes in a moment: a port as fast as the terminal pair
    // carries them, so that none waits long enough to be dropped as late.
    QVERIFY(rig.main->serialPortObject()->setBaudRate(floodBaudrate));
    HostilePeer caster;
    caster.script = script;
    caster.piece = 64 * 1024;
    // Spread over more than two of the log's flushes, so that one of them
    // finds the pane already full.
    caster.gapMs = 40;
    QVERIFY(caster.listen());
    setServer(rig.view, QStringLiteral("127.0.0.1"), caster.server.serverPort());
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    QPushButton *get = child<QPushButton>(rig.view, "pushButtonGetRTCM");

    const CpuStopwatch cpu(CpuStopwatch::WholeProcess);
    get->click();
    if (forwarded.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).contains(logged), time_limit(10000));
        QTRY_VERIFY_WITH_TIMEOUT(caster.clientClosed, time_limit(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!get->isChecked(), time_limit(5000));
        // The refused status line shows cut at its bound.
        QVERIFY(logText(rig.view).size() < 8192);
    } else {
        // Whatever the stream holds, the window takes it a bounded piece
        // at a time: a chunk of the caster's at most (with a frame begun in
        // the one before) and a slice of the log's lines, which a flush and
        // a line logged in the same turn may each write. Until the log holds
        // its line too, so the last flush counts. What could still begin a
        // frame waits for the bytes that tell.
        qsizetype decided = 0;
        rtcm3_single_pass(forwarded, &decided);
        forwarded.truncate(decided);
        qint64 sent = 0;
        QObject::connect(rig.view, &NtripView::sendMessage, rig.view,
                         [&sent](const QByteArray &piece) { sent += piece.size(); });
        const PaneLines lines(pane(rig.view));
        TurnCount sentInTurn([&sent] { return sent; });
        TurnCount linesInTurn([&lines] { return lines.total; });
        const WindowPause pause = longest_window_pause_until(
            [&] {
                return rig.received.size() >= forwarded.size() &&
                       (logged.isEmpty() || logText(rig.view).contains(logged));
            },
            pauseLimit(), time_limit(20000), [&] {
                sentInTurn.turn();
                linesInTurn.turn();
            });
        QVERIFY2(pause.within(), qPrintable(pause.text()));
        constexpr qint64 longestFrame = 3 + 1023 + 3;
        QVERIFY2(sentInTurn.most() <= NtripView::CasterReadBound + longestFrame,
                 qPrintable(QString::number(sentInTurn.most())));
        QVERIFY2(linesInTurn.most() <= 2 * NtripView::LogSliceLines,
                 qPrintable(QString::number(linesInTurn.most())));
        QCOMPARE(rig.received, forwarded);
        get->click();
    }
    QVERIFY2(cpu.within(20000), qPrintable(cpu.text()));
    QVERIFY(pane(rig.view)->document()->blockCount() <= NtripView::LogLines);
}

void TestHostileServices::sourceTableFailures_data()
{
    QTest::addColumn<QByteArray>("script"); // what the caster sends
    QTest::addColumn<bool>("closes");       // and then closes
    QTest::addColumn<bool>("listens");
    QTest::addColumn<QString>("logged");
    // The time-out: short where it is what ends the request, and where the
    // caster ends it, long enough that a busy machine never lets it come first.
    QTest::addColumn<int>("timeout");

    QTest::newRow("silent caster")
        << QByteArray() << false << true
        << QStringLiteral("Source table request timed out: no data for 0.5 s.") << 500;
    QTest::newRow("stops sending")
        << QByteArray("SOURCETABLE 200 OK\r\n\r\nSTR;MP9;;\r\n") << false << true
        << QStringLiteral("Source table request timed out: no data for 0.5 s.") << 500;
    QTest::newRow("closes without end marker")
        << QByteArray("SOURCETABLE 200 OK\r\n\r\nSTR;MP9;;\r\n") << true << true
        << QStringLiteral("Source table ended without \"ENDSOURCETABLE\": the mount points stay "
                          "as they were.")
        << 60000;
    QTest::newRow("no caster") << QByteArray() << false << false
                               << QStringLiteral("Source table request failed: Connection refused.")
                               << 60000;
}

void TestHostileServices::sourceTableFailures()
{
    // Three presses make one request; it ends with a message however the
    // caster fails, the list stays, and a press after it asks again.
    QFETCH(QByteArray, script);
    QFETCH(bool, closes);
    QFETCH(bool, listens);
    QFETCH(QString, logged);
    QFETCH(int, timeout);

    NtripRig rig;
    QVERIFY(rig.start());
    rig.view->setSourceTableTimeout(timeout);
    HostilePeer caster;
    caster.script = script;
    caster.closeAtEnd = closes;
    QVERIFY(caster.listen());
    const quint16 port = caster.server.serverPort();
    if (!listens)
        caster.server.close();
    setServer(rig.view, QStringLiteral("127.0.0.1"), port);
    setMountPoints(rig.view, {QStringLiteral("kept")});
    QPushButton *get = child<QPushButton>(rig.view, "pushButtonMountPoint");
    for (int i = 0; i < 3; ++i)
        get->click();
    QCOMPARE(logText(rig.view).count(QStringLiteral("Source table request already running.")), 2);
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).endsWith(logged), time_limit(5000));
    QCOMPARE(caster.connections, listens ? 1 : 0);
    if (listens)
        QTRY_VERIFY_WITH_TIMEOUT(caster.clientClosed, time_limit(5000));
    QCOMPARE(child<QComboBox>(rig.view, "comboBoxMountPoints")->itemText(0),
             QStringLiteral("kept"));
    QCOMPARE(child<QComboBox>(rig.view, "comboBoxMountPoints")->count(), 1);

    get->click();
    QCOMPARE(logText(rig.view).count(QStringLiteral("Source table request already running.")), 2);
    if (listens)
        QTRY_COMPARE_WITH_TIMEOUT(caster.connections, 2, time_limit(5000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(logText(rig.view).count(logged), 2, time_limit(5000));
}

void TestHostileServices::sourceTableMegabyteLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("mounts"); // as the list shows them
    QTest::addColumn<QStringList>("kept");   // as the view keeps and stores them
    QTest::addColumn<QString>("logged");

    const QByteArray mega(1000 * 1000, 'x');
    QTest::newRow("long field")
        << "STR;MP1;" + mega + ";" << QStringList{"MP1", "MP2"} << QStringList{"MP1", "MP2"}
        << QStringLiteral(" ... [%1 characters cut]").arg(1000 * 1000 + 10 - 256);
    // Listed whole, shown cut.
    QTest::newRow("long mount point")
        << "STR;" + mega + ";" << QStringList{QString(256, 'x') + "...", "MP2"}
        << QStringList{QString::fromLatin1(mega), "MP2"}
        << QStringLiteral("[%1 characters cut]").arg(1000 * 1000 + 6 - 256);
    QTest::newRow("long comment") << mega << QStringList{"MP2"} << QStringList{"MP2"}
                                  << QStringLiteral("[999745 characters cut]");
}

void TestHostileServices::sourceTableMegabyteLine()
{
    // A line of a megabyte in the table: the log shows it cut with a note,
    // and the window answers within 100 ms throughout.
    QFETCH(QByteArray, line);
    QFETCH(QStringList, mounts);
    QFETCH(QStringList, kept);
    QFETCH(QString, logged);

    NtripRig rig;
    QVERIFY(rig.start());
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    HostilePeer caster;
    caster.script = "SOURCETABLE 200 OK\r\n\r\n" + line + "\r\nSTR;MP2;;\r\nENDSOURCETABLE\r\n";
    caster.piece = 64 * 1024;
    QVERIFY(caster.listen());
    setServer(rig.view, QStringLiteral("127.0.0.1"), caster.server.serverPort());
    child<QPushButton>(rig.view, "pushButtonMountPoint")->click();
    const WindowPause pause = longest_window_pause_until(
        [&] { return logText(rig.view).contains(QStringLiteral("Disconnected From Server")); },
        pauseLimit(), time_limit(10000));
    QVERIFY2(pause.within(), qPrintable(pause.text()));
    QVERIFY2(logText(rig.view).contains(logged), qPrintable(logText(rig.view).right(400)));
    QVERIFY(logText(rig.view).size() < 8192);
    QComboBox *combo = child<QComboBox>(rig.view, "comboBoxMountPoints");
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed.append(combo->itemText(i));
    QCOMPARE(listed, mounts);
    rig.view->close();
    QCOMPARE(QSettings().value(QStringLiteral("NtripView/MountPoints")).toStringList(), kept);
}

void TestHostileServices::providerFlood()
{
    NtripRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.main->serialPortObject()->setBaudRate(floodBaudrate));
    const QString socket = NtripView::pipePath();
    QFile::remove(socket);
    QTemporaryFile flood;
    QVERIFY(flood.open());
    const QByteArray bytes = repeated(QByteArray("\xD3\x00\x13\xD3", 4), 4 * 1024 * 1024);
    QCOMPARE(flood.write(bytes), bytes.size());
    flood.close();

    QProcess provider;
    provider.start(QStringLiteral("socat"),
                   {QStringLiteral("-u"), QStringLiteral("OPEN:") + flood.fileName(),
                    QStringLiteral("UNIX-LISTEN:") + socket});
    QVERIFY(provider.waitForStarted(time_limit(5000)));
    // Listening, not only bound: a press in between is refused and nothing
    // ever arrives.
    QTRY_VERIFY_WITH_TIMEOUT(unix_socket_listening(socket), time_limit(5000));
    const CpuStopwatch cpu(CpuStopwatch::WholeProcess);
    child<QPushButton>(rig.view, "pushButtonConsumer")->click();
    // All but the last bytes, which could still begin a frame.
    qsizetype decided = 0;
    rtcm3_single_pass(bytes, &decided);
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), decided, time_limit(20000));
    QCOMPARE(rig.received, bytes.left(decided));
    QVERIFY2(cpu.within(20000), qPrintable(cpu.text()));
    QVERIFY(pane(rig.view)->document()->blockCount() <= NtripView::LogLines);
    provider.kill();
    provider.waitForFinished(time_limit(3000));
}

void TestHostileServices::dataServiceDribble()
{
    // The header one byte at a time: the view waits, as it has no time-out
    // of its own, but the window stays responsive and the close ends it.
    AgnssRig rig;
    QVERIFY(rig.start());
    HostilePeer service;
    service.script = agnss_reply_header(1000).left(40);
    service.piece = 1;
    service.gapMs = 50;
    service.closeAtEnd = true;
    QVERIFY(service.listen());
    rig.download(service.server.serverPort());
    const WindowPause pause = longest_window_pause_until(
        [&] { return logText(rig.view).contains(QStringLiteral("Socket error: ")); },
        pauseLimit(), time_limit(10000));
    QVERIFY2(pause.within(), qPrintable(pause.text()));
    QCOMPARE(rig.frames, 0);
}

void TestHostileServices::dataServiceFramesNoReceiverKnows()
{
    // A data part of bytes that look like frame starts with lengths beyond
    // any frame, then real frames: the injection passes over the first and
    // steps through the second on the receiver's answers.
    AgnssRig rig;
    QVERIFY(rig.start());
    QByteArray data = repeated(QByteArray("\xBA\xCE\xFF\xFF", 4), 256 * 1024);
    data += agnss_data_part(3);
    HostilePeer service;
    service.script = agnss_reply_header(data.size()) + data;
    QVERIFY(service.listen());
    const CpuStopwatch cpu(CpuStopwatch::WholeProcess);
    rig.download(service.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Send aid data to receiver.")),
        time_limit(10000));
    // Every real frame reaches the receiver, in order.
    QByteArray expected;
    keobin_reader frames;
    keobin_reader_clear(frames);
    for (const char c : agnss_data_part(3))
        if (keobin_reader_push(frames, uint8_t(c)))
            expected += QByteArray(reinterpret_cast<const char *>(frames.buf), frames.count);
    QTRY_VERIFY_WITH_TIMEOUT(rig.receiver.received().contains(expected), time_limit(10000));
    QVERIFY2(cpu.within(20000), qPrintable(cpu.text()));
}

void TestHostileServices::hostileAnswersDuringInjection()
{
    // Each frame answered by empty, short, long and foreign ACK frames, a
    // frame cut short, then the right answer twice: every frame still
    // reaches the receiver once, in order, within seconds.
    AgnssRig rig;
    QVERIFY(rig.start());
    rig.hostileAnswers = true;
    const QByteArray data = agnss_data_part(20);
    HostilePeer service;
    service.script = agnss_reply_header(data.size()) + data;
    QVERIFY(service.listen());
    const CpuStopwatch cpu(CpuStopwatch::WholeProcess);
    rig.download(service.server.serverPort());
    QByteArray expected;
    int count = 0;
    keobin_reader frames;
    keobin_reader_clear(frames);
    for (const char c : data) {
        if (keobin_reader_push(frames, uint8_t(c))) {
            expected += QByteArray(reinterpret_cast<const char *>(frames.buf), frames.count);
            ++count;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.receiver.received().contains(expected), time_limit(15000));
    QTest::qWait(200);
    QCOMPARE(rig.receiver.received().count(expected), 1);
    QVERIFY(rig.frames >= count);
    QVERIFY2(cpu.within(20000), qPrintable(cpu.text()));
}

void TestHostileServices::dataServiceLargestReply()
{
    // A reply of 16 MiB, the most the view takes, sent on to the receiver
    // behind the window's serial port: its first frames are listed with a
    // count of the rest, and the window answers within 100 ms from the
    // request through the last byte the receiver gets. No step takes in
    // more than its bound of the reply, nor hands the port more than a
    // slice.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AgnssRig rig;
    rig.answers = false;
    QVERIFY(rig.start());
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    AGNSSView *view = rig.view;
    child<QLineEdit>(view, "lineEditSaveName")->setText(dir.filePath(QStringLiteral("big.ful")));
    QVERIFY(child<QCheckBox>(view, "checkBoxAutoSend")->isChecked());
    const QByteArray frame = agnss_gps_eph_frame(5, 300, 225);
    const int frames = int(AgnssReply::LengthBound / frame.size());
    const QByteArray data = frame.repeated(frames);
    HostilePeer service;
    service.script = agnss_reply_header(data.size()) + data;
    service.piece = 256 * 1024;
    QVERIFY(service.listen());
    qsizetype largestSlice = 0;
    qint64 sent = 0;
    QObject::connect(view, &AGNSSView::sendMessage, view, [&](const QByteArray &bytes) {
        largestSlice = std::max(largestSlice, bytes.size());
        sent += bytes.size();
    });
    rig.receiver.reserveReceived(data.size());
    TurnCount listedInTurn([view] { return view->bytesListed(); });
    TurnCount sentInTurn([&sent] { return sent; });
    rig.download(service.server.serverPort());
    const WindowPause pause = longest_window_pause_until(
        [&] { return rig.receiver.received().size() >= data.size(); }, pauseLimit(),
        time_limit(60000), [&] {
            listedInTurn.turn();
            sentInTurn.turn();
        });
    QVERIFY2(pause.within(), qPrintable(pause.text()));
    // The listing went through the whole reply, a slice in each turn; the
    // port got slices until the link held its bound.
    QCOMPARE(view->bytesListed(), qint64(data.size()));
    QVERIFY2(listedInTurn.most() > 0 && listedInTurn.most() <= AGNSSView::ListSliceBytes,
             qPrintable(QString::number(listedInTurn.most())));
    QVERIFY2(sentInTurn.most() <= AGNSSView::LinkBacklogBound + AGNSSView::SendSlice,
             qPrintable(QString::number(sentInTurn.most())));
    QVERIFY(rig.receiver.received() == data);
    QVERIFY2(largestSlice <= AGNSSView::SendSlice, qPrintable(QString::number(largestSlice)));
    QFile saved(dir.filePath(QStringLiteral("big.ful")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == data);
    const QString log = logText(view);
    QCOMPARE(log.count(QStringLiteral("GPS-EPH G5 ")), AGNSSView::ListedFrames);
    QVERIFY(log.contains(QStringLiteral("... and %1 more frames, not listed.")
                             .arg(frames - AGNSSView::ListedFrames)));
    static const QRegularExpression chunk(QStringLiteral("^Received data\\((\\d+) bytes\\)"),
                                          QRegularExpression::MultilineOption);
    qint64 largestChunk = 0;
    for (auto it = chunk.globalMatch(log); it.hasNext();)
        largestChunk = std::max(largestChunk, it.next().captured(1).toLongLong());
    QVERIFY2(largestChunk > 0 && largestChunk <= AGNSSView::ReadBound,
             qPrintable(QString::number(largestChunk)));
}

namespace {

// A disk that takes the aid file's bytes only when the test lets it: each
// write waits for the release, at most 3 s.
std::atomic<bool> s_diskReleased{false};
std::atomic<int> s_diskWaits{0};

void slowDisk()
{
    ++s_diskWaits;
    QElapsedTimer waited;
    waited.start();
    while (!s_diskReleased && waited.elapsed() < 3000)
        QThread::msleep(1);
}

} // namespace

void TestHostileServices::aidFileWrittenOffTheWindow()
{
    // The aid file of a reply goes to a disk that blocks each write: the
    // window answers meanwhile and says nothing of the file until it is in
    // place, whole.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AgnssRig rig;
    QVERIFY(rig.start());
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    const QString target = dir.filePath(QStringLiteral("slow.ful"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(target);
    const QByteArray data = agnss_data_part(20);
    HostilePeer service;
    service.script = agnss_reply_header(data.size()) + data;
    QVERIFY(service.listen());
    s_diskReleased = false;
    s_diskWaits = 0;
    WholeFileWriter::setWriteHook(slowDisk);
    const auto unhook = qScopeGuard([] {
        s_diskReleased = true;
        WholeFileWriter::setWriteHook(nullptr);
    });
    rig.download(service.server.serverPort());
    const WindowPause pause = longest_window_pause_until(
        [&] { return s_diskWaits > 0 && logText(rig.view).contains(QStringLiteral("All data(")); },
        pauseLimit(), time_limit(20000));
    QVERIFY2(pause.within(), qPrintable(pause.text()));
    QVERIFY(!logText(rig.view).contains(QStringLiteral("aid data to file")));
    QVERIFY(!QFileInfo::exists(target));
    s_diskReleased = true;
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Save aid data to file: \"%1\"").arg(target)),
        time_limit(10000));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == data);
}

void TestHostileServices::longTermFilesThatNeverEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a device without end") << QStringLiteral("/dev/zero");
    QTest::newRow("a pipe without a writer") << QStringLiteral("fifo");
    QTest::newRow("a folder") << QStringLiteral(".");
}

void TestHostileServices::longTermFilesThatNeverEnd()
{
    // "SendLTO" given a path that is no file returns at once and sends
    // nothing, as for a file that does not open.
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (path == QLatin1String("fifo")) {
        path = dir.filePath(path);
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (path == QLatin1String(".")) {
        path = dir.path();
    }
    AgnssRig rig;
    QVERIFY(rig.start());
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    bool returned = false;
    QTimer::singleShot(0, rig.view, [&] {
        child<QPushButton>(rig.view, "pushButtonSendLTO")->click();
        returned = true;
    });
    const WindowPause pause =
        longest_window_pause_until([&] { return returned; }, pauseLimit(), time_limit(10000));
    dialog_hooks::setOpenFileHook(nullptr);
    QVERIFY2(pause.within(), qPrintable(pause.text()));
    QTest::qWait(200);
    QCOMPARE(rig.frames, 0);
    QVERIFY(!logText(rig.view).contains(QStringLiteral("Send AGNSS data")));
}

void TestHostileServices::hostileProfileRecords()
{
    // A count near the largest integer, records with no zero byte, of the
    // wrong type or too short, and a good one far up the numbers.
    QSettings settings;
    settings.setValue(QStringLiteral("NtripView/ProfileCount"), 2147483647);
    settings.setValue(QStringLiteral("NtripView/Profile0"), QByteArray(386, '\xFF'));
    settings.setValue(QStringLiteral("NtripView/Profile1"), QStringLiteral("text"));
    settings.setValue(QStringLiteral("NtripView/Profile2"), QByteArray(385, 'x'));
    settings.setValue(QStringLiteral("NtripView/Profile02"),
                      ntrip_profile_bytes(ntrip_profile_make("not.read", 1, "u", "p")));
    settings.setValue(QStringLiteral("NtripView/Profile900000"),
                      ntrip_profile_bytes(ntrip_profile_make("far.example", 2101, "u", "p")));
    settings.setValue(QStringLiteral("NtripView/Port"), QStringLiteral("huge"));
    settings.setValue(QStringLiteral("NtripView/LocationPloy"), 99);
    settings.setValue(QStringLiteral("NtripView/MountPointIndex"), -5);
    settings.sync();

    const CpuStopwatch cpu;
    NtripView view;
    QVERIFY2(cpu.within(5000), qPrintable(cpu.text()));
    QMenu *menu = child<QPushButton>(&view, "pushButtonProfiles")->menu();
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts.size(), 4);
    // The texts without their zero bytes end at the record's fields.
    QVERIFY(texts.at(0).endsWith(QStringLiteral(":65535")));
    QVERIFY(texts.at(0).size() <= 2 * 128 + 7);
    QCOMPARE(texts.at(1), QStringLiteral("u@far.example:2101"));
}

void TestHostileServices::pauseGuardLetsGo()
{
    // A loop on the window's thread that outlasts the limit: the guard
    // counts it whole, the kernel's throttle of real-time work included, and
    // its watchdog puts the thread back in its own class while the loop
    // still runs, so that a stuck product does not hold a core at real-time
    // priority until the suite's time-out.
    const int ordinary = sched_getscheduler(0);
    const int loopMs = 3 * pauseLimit();
    int classAtEnd = -1;
    bool done = false;
    QTimer::singleShot(0, [&] {
        QElapsedTimer spin;
        spin.start();
        while (spin.elapsed() < loopMs) {
        }
        classAtEnd = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
        done = true;
    });
    const WindowPause pause =
        longest_window_pause_until([&] { return done; }, pauseLimit(), time_limit(10000));
    if (!pause.raised)
        QSKIP("needs scheduling rights: this process may not run a thread in the real-time class");
    QVERIFY(!pause.within());
    QVERIFY2(pause.longestMs >= loopMs, qPrintable(pause.text()));
    QVERIFY(pause.lowered);
    QCOMPARE(classAtEnd, ordinary);
    QCOMPARE(sched_getscheduler(0), ordinary);
}

QTEST_MAIN(TestHostileServices)
#include "tst_hostileservices.moc"
