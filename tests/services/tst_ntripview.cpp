// The NTRIP view inside the real main window: a real caster (rtklib's
// str2str on loopback), a pseudo-terminal pair as the serial port with the
// receiver's end read by the test, and real save files. Requests are also
// caught by a plain TCP server of the test's own, to check their bytes.
#include "suite_files.h"
#include "MainWindow.h"
#include "NtripView.h"
#include "PtyPair.h"
#include "ReceiverServer.h"
#include "Str2strCaster.h"
#include "cpu_time.h"
#include "HeldConnectAttempt.h"
#include "dialog_hooks.h"
#include "lost_by_silence.h"
#include "ntrip_view_rig.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "skip_reasons.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

const QString accepted = QStringLiteral("Caster accepted: ICY 200 OK");

using Rig = NtripRig;

// A TCP server that keeps what its one client sends.
struct RequestCatcher
{
    QTcpServer server;
    QByteArray request;
    int connections = 0;

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            ++connections;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] { request += s->readAll(); });
        });
        return server.listen(QHostAddress::LocalHost);
    }
};

// A row for each language the view is read in.
void languageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// The rig with its view pointed at a catcher of its own.
bool startCatching(Rig &rig, RequestCatcher &catcher, const QString &server,
                   const QStringList &mounts)
{
    if (!rig.start() || !catcher.listen())
        return false;
    setServer(rig.view, server, catcher.server.serverPort());
    setMountPoints(rig.view, mounts);
    return true;
}


} // namespace

class TestNtripView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mountPointsFromTheCaster();
    void streamRequestBytes_data();
    void streamRequestBytes();
    void invalidTargetConnectsNothing_data();
    void invalidTargetConnectsNothing();
    void streamReachesReceiverAndSaveFile();
    void saveFileThatFailsStops();
    void closedPortToldOncePerSpell();
    void closedServerToldInItsWords_data();
    void closedServerToldInItsWords();
    void connectionBeingMadeIsSaid_data();
    void connectionBeingMadeIsSaid();
    void logFollowsWithTheNoteShown();
    void notTakingIsSaid_data();
    void notTakingIsSaid();
    void refusalForwardsNothing_data();
    void refusalForwardsNothing();
    void sourceTableIsBounded();
    void profilesAndTheirMenu();
    void settingsRoundTrip();
    void suggestedSaveName();
    void lookOfARunningStream();
    void openingSizeShowsWholeTexts();

private:
    // The rig started, its view pointed at the caster's MP1 with its
    // account.
    bool startOnCaster(Rig &rig);
    // The same with the window's serial port closed.
    bool startWithoutPort(Rig &rig);
    // One station's frame from the caster, seen in the view's log.
    bool feedAndSee(QWidget *view, int station);

    Str2strCaster m_caster;
    QTemporaryDir m_dir;
    QString m_saveName;
    QStringList m_suggestions;
    QList<QUrl> m_opened;
};

void TestNtripView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(start_test_caster(m_caster));
    // For screenshots: the application's own appearance in the theme and
    // language asked for (see lookOfARunningStream).
    if (qEnvironmentVariableIsSet("ORBALYX_SCREENSHOT_DIR"))
        screenshot_appearance();
}

void TestNtripView::cleanupTestCase()
{
    m_caster.stop();
}

void TestNtripView::init()
{
    QSettings().clear();
    m_saveName.clear();
    m_suggestions.clear();
    m_opened.clear();
    dialog_hooks::setSaveFileHook(
        [this](QWidget *, const QString &, const QString &dir, const QString &) {
            m_suggestions.append(dir);
            return m_saveName;
        });
    dialog_hooks::setOpenUrlHook([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void TestNtripView::cleanup()
{
    dialog_hooks::setSaveFileHook(nullptr);
    dialog_hooks::setOpenUrlHook(nullptr);
}

void TestNtripView::mountPointsFromTheCaster()
{
    Rig rig;
    QVERIFY(rig.start());
    QWidget *view = rig.view;
    setMountPoints(view, {QStringLiteral("old")});
    setServer(view, QStringLiteral("127.0.0.1"), m_caster.port());
    child<QPushButton>(view, "pushButtonMountPoint")->click();

    QComboBox *combo = child<QComboBox>(view, "comboBoxMountPoints");
    QTRY_COMPARE_WITH_TIMEOUT(combo->itemText(0), QStringLiteral("MP1"), time_limit(5000));
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    const QString log = logText(view);
    QVERIFY(log.contains(QStringLiteral("Connected To Server: 127.0.0.1:%1").arg(m_caster.port())));
    QVERIFY(log.contains("Req Sourcetable:\"GET / HTTP/1.1\nHost: 127.0.0.1\nUser-Agent: NTRIP "
                         "Orbalyx3-Ntrip\nConnection: close\n\n\""));
    QVERIFY(log.contains(QStringLiteral("SOURCETABLE 200 OK")));
    QVERIFY(log.contains(QStringLiteral("STR;MP1;")));
    QVERIFY(log.endsWith(QStringLiteral("ENDSOURCETABLE\n\nDisconnected From Server")));
    // Nothing of the exchange reaches the receiver.
    QCOMPARE(rig.received, QByteArray());
}

void TestNtripView::streamRequestBytes_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("authorization"); // the encoded credentials, or none

    const QStringList mp1{QStringLiteral("MP1")};
    QTest::newRow("blanks around the server")
        << " 127.0.0.1 \t"
        << ""
        << "" << mp1 << QByteArray("GET /MP1 HTTP/1.1") << QByteArray();
    QTest::newRow("blank credentials")
        << "127.0.0.1"
        << "  "
        << " " << mp1 << QByteArray("GET /MP1 HTTP/1.1") << QByteArray();
    QTest::newRow("user and password")
        << "127.0.0.1"
        << " user "
        << " pw " << mp1 << QByteArray("GET /MP1 HTTP/1.1") << QByteArray("dXNlcjpwdw==");
    QTest::newRow("user alone") << "127.0.0.1"
                                << "user"
                                << "" << mp1 << QByteArray("GET /MP1 HTTP/1.1")
                                << QByteArray("dXNlcjo=");
    QTest::newRow("password alone")
        << "127.0.0.1"
        << ""
        << "pw" << mp1 << QByteArray("GET /MP1 HTTP/1.1") << QByteArray("OnB3");
    const QString longUser(900, QLatin1Char('u'));
    QTest::newRow("long credentials, whole")
        << "127.0.0.1" << longUser << "pw" << mp1 << QByteArray("GET /MP1 HTTP/1.1")
        << (longUser.toLatin1() + ":pw").toBase64();
    QTest::newRow("empty list") << "127.0.0.1"
                                << ""
                                << "" << QStringList() << QByteArray("GET / HTTP/1.1")
                                << QByteArray();
}

void TestNtripView::streamRequestBytes()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, mounts);
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, authorization);

    Rig rig;
    RequestCatcher catcher;
    QVERIFY(startCatching(rig, catcher, server, mounts));
    QWidget *view = rig.view;
    setCredentials(view, user, password);
    QPushButton *get = child<QPushButton>(view, "pushButtonGetRTCM");
    get->click();

    QByteArray expected = firstLine + "\r\nHost: 127.0.0.1\r\nNtrip-Version: Ntrip/1.0\r\n"
                                      "User-Agent: NTRIP Orbalyx3-Ntrip\r\nConnection: close\r\n";
    if (!authorization.isEmpty())
        expected += "Authorization: Basic " + authorization + "\r\n";
    expected += "\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(catcher.request, expected, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(get->isChecked(), time_limit(5000));

    // The log shows the request with the credentials masked.
    const QString log = logText(view);
    QVERIFY(log.contains(QStringLiteral("Connecting to RTCM Server.")));
    QString shown = QString::fromLatin1(expected);
    if (!authorization.isEmpty()) {
        shown.replace(QString::fromLatin1(authorization), QStringLiteral("****"));
        QVERIFY(!log.contains(QString::fromLatin1(authorization)));
    }
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY2(log.contains(QStringLiteral("Req RTCM:\"") + shown + QLatin1Char('"')),
             qPrintable(log));
    QCOMPARE(child<QLineEdit>(view, "lineEditPassword")->echoMode(), QLineEdit::Password);

    // The user's stop closes the connection and logs it.
    get->click();
    QVERIFY(logText(view).endsWith(QStringLiteral("Disconnect from RTCM Server.")));
    QTRY_VERIFY_WITH_TIMEOUT(!get->isChecked(), time_limit(5000));
}

void TestNtripView::invalidTargetConnectsNothing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("mount");
    QTest::addColumn<bool>("sourceTable"); // "Get Mount Point", else "Get RTCM"
    QTest::newRow("blank in the server") << "127.0.0.1 evil"
                                         << "MP1" << false;
    QTest::newRow("line break in the server") << "127.0.0.1\r\nX: 1"
                                              << "MP1" << true;
    QTest::newRow("empty server") << " "
                                  << "MP1" << true;
    QTest::newRow("blank in the mount point") << "127.0.0.1"
                                              << "MP 1" << false;
    QTest::newRow("not ASCII in the mount point") << "127.0.0.1"
                                                  << "Zürich" << false;
}

void TestNtripView::invalidTargetConnectsNothing()
{
    QFETCH(QString, server);
    QFETCH(QString, mount);
    QFETCH(bool, sourceTable);

    Rig rig;
    RequestCatcher catcher;
    QVERIFY(startCatching(rig, catcher, server, {mount}));
    QWidget *view = rig.view;
    QPushButton *button =
        child<QPushButton>(view, sourceTable ? "pushButtonMountPoint" : "pushButtonGetRTCM");
    button->click();
    QVERIFY(logText(view).endsWith(QStringLiteral("Invalid server or mount point.")));
    QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), time_limit(5000));
    QVERIFY(let_earlier_timers_fire(NtripView::TickMs * 2)); // a connection that should not come
    QCOMPARE(catcher.connections, 0);
}

bool TestNtripView::startOnCaster(Rig &rig)
{
    if (!rig.start())
        return false;
    setServer(rig.view, QStringLiteral("127.0.0.1"), m_caster.port());
    setCredentials(rig.view, QStringLiteral("user"), QStringLiteral("pw"));
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    return true;
}

bool TestNtripView::startWithoutPort(Rig &rig)
{
    if (!startOnCaster(rig))
        return false;
    if (rig.main->serialPortObject()->isOpen())
        window_tool_button(*rig.main,
                           QCoreApplication::translate("MainWindow", "Select serial port"))
            ->click();
    return !rig.main->serialPortObject()->isOpen();
}

bool TestNtripView::feedAndSee(QWidget *view, int station)
{
    return m_caster.feed(Str2strCaster::rtcm1005(station)) &&
           QTest::qWaitFor(
               [&] { return logText(view).contains(QStringLiteral("Station(%1)").arg(station)); },
               time_limit(5000));
}

void TestNtripView::streamReachesReceiverAndSaveFile()
{
    Rig rig;
    QVERIFY(startOnCaster(rig));
    QWidget *view = rig.view;

    m_saveName = m_dir.filePath(QStringLiteral("stream.bin"));
    QPushButton *autoSave = child<QPushButton>(view, "pushButtonAutoSave");
    autoSave->click();
    QCOMPARE(child<QLineEdit>(view, "lineEditSaveFile")->text(), m_saveName);
    QTRY_VERIFY_WITH_TIMEOUT(autoSave->isChecked(), time_limit(5000));

    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    // The caster's reply is logged, not passed on as data.
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));

    QByteArray sent;
    for (int burst = 0; burst < 5; ++burst) {
        QByteArray frames;
        for (int i = 0; i < 4; ++i)
            frames += Str2strCaster::rtcm1005(0);
        QVERIFY(m_caster.feed(frames));
        sent += frames;
    }
    const QByteArray expected = sent;
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, expected, time_limit(5000));
    QCOMPARE(readFileOrMissing(m_saveName), expected);
    // Each frame logged once, however str2str cut the stream.
    QTRY_COMPARE_WITH_TIMEOUT(
        logText(view).count(QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(0)")), 20,
        time_limit(5000));
    QVERIFY(!logText(view).contains(QStringLiteral("Caster refused")));

    // Auto Save off closes the file; the stream goes on to the receiver only.
    autoSave->click();
    QTRY_VERIFY_WITH_TIMEOUT(!autoSave->isChecked(), time_limit(5000));
    const QByteArray more = Str2strCaster::rtcm1005(7);
    QVERIFY(m_caster.feed(more));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, expected + more, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).endsWith(QStringLiteral("Station(7)")),
                             time_limit(5000));
    QCOMPARE(readFileOrMissing(m_saveName), expected);

    // 15,000 frames, one line each, of which the pane keeps the last
    // 10,000; a preamble with a length and no frame behind it gives none,
    // and waits for the bytes that tell it. str2str passes on what its
    // buffer holds: 750 frames at a time, more than 9600 baud carry in the
    // few seconds corrections may wait, so the port goes faster. 750 frames
    // come as reads of 655 and 95 lines, so the pane's slices of a flush
    // begin and end inside them.
    rig.main->onBaudrateChanged(921600);
    qsizetype total = expected.size() + more.size();
    constexpr int perFeed = 750;
    for (int i = 0; i < 15000; i += perFeed) {
        QByteArray frames;
        for (int j = i; j < i + perFeed; ++j)
            frames += Str2strCaster::rtcm1005(j % 4096);
        const bool last = i + perFeed == 15000;
        const QByteArray noFrame =
            QByteArray("\xD3\x00\x13\x3E\xD0\x01", 6) + QByteArray(16, '\x55');
        if (last)
            frames += noFrame;
        QVERIFY(m_caster.feed(frames));
        total += frames.size();
        QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), total - (last ? noFrame.size() : 0),
                                  time_limit(5000));
    }
    QPlainTextEdit *pane = child<QPlainTextEdit>(view, "plainTextEdit");
    QTRY_VERIFY_WITH_TIMEOUT(
        pane->toPlainText().endsWith(
            QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(%1)").arg(14999 % 4096)),
        time_limit(5000));
    QCOMPARE(pane->document()->blockCount(), NtripView::LogLines);
    // The pane reaches its lines a slice at a time: none lost, none twice,
    // none out of order where one slice ends and the next begins.
    QStringList kept;
    for (int j = 15000 - NtripView::LogLines; j < 15000; ++j)
        kept << QStringLiteral("Receive RTCM: Length( 19) Type(1005) Station(%1)").arg(j % 4096);
    QCOMPARE(pane->toPlainText(), kept.join(QLatin1Char('\n')));
}

void TestNtripView::closedPortToldOncePerSpell()
{
    // Corrections from str2str while the port is closed: said once for the
    // spell, not for every chunk, and again once the port was open and is
    // closed anew.
    Rig rig;
    QVERIFY(startOnCaster(rig));
    QWidget *view = rig.view;
    QToolButton *port = window_tool_button(
        *rig.main, QCoreApplication::translate("MainWindow", "Select serial port"));
    port->click();
    QVERIFY(!rig.main->serialPortObject()->isOpen());
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));

    const QString closed = QStringLiteral("Port closed: corrections not delivered.");
    // The state stays in sight beside the log while it lasts, however far
    // the log has scrolled on.
    QLabel *state = child<QLabel>(view, "labelDelivery");
    const auto stateShown = [&] { return !state->isHidden() && state->text() == closed; };
    QVERIFY(!stateShown());
    for (int station = 1; station <= 3; ++station) {
        QVERIFY(feedAndSee(view, station));
        QVERIFY(stateShown());
    }
    QCOMPARE(logText(view).count(closed), 1);
    QCOMPARE(rig.received, QByteArray());

    QVERIFY(window_open_serial_port(*rig.main));
    QVERIFY(feedAndSee(view, 4));
    // Should the bytes not come, the message says where they stopped.
    QTRY_VERIFY2_WITH_TIMEOUT(rig.received == Str2strCaster::rtcm1005(4),
                              qPrintable(rig.whereBytesStand()), time_limit(5000));
    QCOMPARE(logText(view).count(closed), 1);
    QVERIFY(state->isHidden());
    port->click();
    QVERIFY(feedAndSee(view, 5));
    QVERIFY(feedAndSee(view, 6));
    QCOMPARE(logText(view).count(closed), 2);
    QVERIFY(stateShown());
    // Letting the stream go ends the state.
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QVERIFY(state->isHidden());
}

void TestNtripView::closedServerToldInItsWords_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<LinkEnd>("how");
    QTest::addColumn<QString>("said");
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("closed, %s", language)
            << language << LinkEnd::Closed
            << "Connection to the receiver server closed: corrections not delivered.";
        QTest::addRow("reset, %s", language)
            << language << LinkEnd::Reset
            << "Connection to the receiver server lost: corrections not delivered.";
        QTest::addRow("silent, %s", language)
            << language << LinkEnd::Silent
            << "Connection to the receiver server lost: corrections not delivered.";
        QTest::addRow("refused, %s", language)
            << language << LinkEnd::Refused
            << "The receiver server refused the connection: corrections not delivered.";
        QTest::addRow("not found, %s", language)
            << language << LinkEnd::NotFound
            << "The receiver server's address was not found: corrections not delivered.";
    }
}

// The receiver behind a network source, no serial port open: once its
// server has closed or reset the connection, has stopped answering while
// corrections wait for it, or was never reached, the log and the note
// under it say so in the link's words, not as a closed port nor as a port
// too slow.
// The note is in sight, whole, at the view's opening size, once the log's
// own line has scrolled away.
void TestNtripView::closedServerToldInItsWords()
{
    QFETCH(QString, language);
    QFETCH(LinkEnd, how);
    QFETCH(QString, said);
    if (how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    Rig rig;
    QVERIFY(startWithoutPort(rig));
    QWidget *view = rig.view;
    const ScopedLanguage shown(language);
    ReceiverServer server;
    const bool wasUp = how == LinkEnd::Closed || how == LinkEnd::Reset || how == LinkEnd::Silent;
    if (wasUp) {
        QVERIFY(server.listen());
        QVERIFY(server.connectWindow(*rig.main));
    }
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));
    if (wasUp) {
        QVERIFY(feedAndSee(view, 1));
        QTRY_VERIFY_WITH_TIMEOUT(server.received.endsWith(Str2strCaster::rtcm1005(1)),
                                 time_limit(5000));
    }

    if (how == LinkEnd::Silent) {
        // Corrections go on coming and wait for the silent end, and beyond
        // the road's wait are dropped for it; within seconds its system
        // gives the link up.
        QSignalSpy down(rig.main.get(), &ShellWindow::broadcastLinkDown);
        server.stopAnswering();
        QDeadlineTimer guard(time_limit(30000));
        for (int station = 100; down.isEmpty() && !guard.hasExpired(); ++station) {
            QVERIFY(feedAndSee(view, station));
            down.wait(200);
        }
        QCOMPARE(down.size(), 1);
        // The loop's guard stretches with the load; the silence the
        // system counted judges when it gave the link up.
        QByteArray silence;
        QVERIFY2(lost_by_silence(*rig.main, &silence), silence.constData());
    } else {
        QVERIFY(server.endLink(*rig.main, how));
    }
    QVERIFY(feedAndSee(view, 2));
    QVERIFY(feedAndSee(view, 3));
    // Enough more that the log's own line scrolls away.
    QByteArray more;
    for (int station = 4; station < 40; ++station)
        more += Str2strCaster::rtcm1005(station);
    QVERIFY(m_caster.feed(more));
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(QStringLiteral("Station(39)")),
                             time_limit(5000));
    said = QCoreApplication::translate("NtripView", qPrintable(said));
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Connection")) &&
                !said.startsWith(QStringLiteral("The")));
    QCOMPARE(logText(view).count(said), 1);
    QVERIFY(!logText(view).contains(QStringLiteral("Port closed")));
    QLabel *state = child<QLabel>(view, "labelDelivery");
    QVERIFY(!state->isHidden());
    QCOMPARE(state->text(), said);
    QVERIFY(!server.received.contains(Str2strCaster::rtcm1005(2)));

    // The log's line is out of sight by now; the note is not, nor cut.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *pane = child<QPlainTextEdit>(view, "plainTextEdit");
    QVERIFY(pane->verticalScrollBar()->maximum() > 0);
    auto *scroll = view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    const QRect at(state->mapTo(scroll->viewport(), QPoint(0, 0)), state->size());
    QVERIFY2(scroll->viewport()->rect().contains(at),
             qPrintable(QStringLiteral("at %1,%2 %3x%4 in %5x%6")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())
                            .arg(scroll->viewport()->width())
                            .arg(scroll->viewport()->height())));
    QVERIFY(state->height() >= state->heightForWidth(state->width()));
    QVERIFY(state->width() >= state->fontMetrics().horizontalAdvance(said) ||
            state->wordWrap());

    // With ORBALYX_SCREENSHOT_DIR set, the view as it opened, to look at.
    const QString prefix = ntripScreenshotPrefix();
    if (!prefix.isEmpty() && how == LinkEnd::Refused)
        QVERIFY(view->grab().save(prefix + language + QStringLiteral("-note.png")));
}

void TestNtripView::connectionBeingMadeIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("made"); // the attempt comes up, or is refused
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("made, %s", language) << language << true;
        QTest::addRow("refused, %s", language) << language << false;
    }
}

// No serial port open, and a connection to a receiver server under way that
// neither comes up nor fails: a loopback server whose queue of connections
// is full drops the window's requests unanswered. Corrections meanwhile find
// no link, and the log and the note under it say the connection is being
// made, not a port closed. Once it is made the note goes at once; an
// attempt refused is said there at once, and in the log with the next
// corrections.
void TestNtripView::connectionBeingMadeIsSaid()
{
    QFETCH(QString, language);
    QFETCH(bool, made);
    Rig rig;
    QVERIFY(startWithoutPort(rig));
    QWidget *view = rig.view;
    const ScopedLanguage shown(language);
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));

    HeldConnectAttempt server;
    QVERIFY(server.hold(*rig.main));

    const QString beingMade = QCoreApplication::translate(
        "NtripView", "Connecting to the receiver server: corrections not delivered.");
    if (language == QLatin1String("zh"))
        QVERIFY(!beingMade.startsWith(QStringLiteral("Connecting")));
    QLabel *state = child<QLabel>(view, "labelDelivery");
    for (int station = 1; station <= 3; ++station) {
        QVERIFY(feedAndSee(view, station));
        // Should the attempt have ended meanwhile, the rig did not hold it.
        QVERIFY(rig.main->serverLinkBeingMade());
        QVERIFY(!state->isHidden());
        QCOMPARE(state->text(), beingMade);
    }
    QCOMPARE(logText(view).count(beingMade), 1);
    QVERIFY(!logText(view).contains(
        QCoreApplication::translate("NtripView", "Port closed: corrections not delivered.")));

    // The system asks again within seconds, in real time.
    if (made) {
        QVERIFY(server.letIn(*rig.main));
        QVERIFY(state->isHidden());
        QVERIFY(feedAndSee(view, 4));
        QVERIFY(state->isHidden());
        QCOMPARE(logText(view).count(beingMade), 1);
        return;
    }
    QVERIFY(server.refuse(*rig.main));
    const QString refused = QCoreApplication::translate(
        "NtripView", "The receiver server refused the connection: corrections not delivered.");
    QCOMPARE(state->text(), refused);
    QVERIFY(feedAndSee(view, 4));
    QCOMPARE(state->text(), refused);
    QCOMPARE(logText(view).count(refused), 1);
    QCOMPARE(logText(view).count(beingMade), 1);
}

// The log shows its last line as lines go on arriving while the note under
// it is shown, as it does without the note.
void TestNtripView::logFollowsWithTheNoteShown()
{
    Rig rig;
    QVERIFY(startOnCaster(rig));
    QWidget *view = rig.view;
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    // Room to spare, as in a view the user made large: the note then takes
    // its height from the pane.
    view->parentWidget()->showMaximized();
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));
    auto *pane = child<QPlainTextEdit>(view, "plainTextEdit");
    QScrollBar *bar = pane->verticalScrollBar();
    QLabel *state = child<QLabel>(view, "labelDelivery");
    QToolButton *port = window_tool_button(
        *rig.main, QCoreApplication::translate("MainWindow", "Select serial port"));
    // Batches of lines, each more than the pane shows: the first with the
    // port open, the next ones with it closed, so that the note comes when
    // the pane has already scrolled and takes its room under the pane
    // before the next lines arrive.
    int station = 0;
    int paneHeight = 0;
    for (int batch = 0; batch < 3; ++batch) {
        if (batch == 1) {
            port->click();
            QVERIFY(!rig.main->serialPortObject()->isOpen());
        }
        QByteArray frames;
        for (int i = 0; i < 40; ++i)
            frames += Str2strCaster::rtcm1005(++station);
        QVERIFY(m_caster.feed(frames));
        const QString last = QStringLiteral("Station(%1)").arg(station);
        QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(last), time_limit(5000));
        QCOMPARE(state->isHidden(), batch == 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (batch == 0)
            paneHeight = pane->height();
        else
            QVERIFY(pane->height() < paneHeight);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }
    // The user's own scrolling up is kept: the pane no longer follows.
    bar->setValue(0);
    QByteArray more;
    for (int i = 0; i < 10; ++i)
        more += Str2strCaster::rtcm1005(++station);
    QVERIFY(m_caster.feed(more));
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(QStringLiteral("Station(%1)").arg(station)),
                             time_limit(5000));
    QCOMPARE(bar->value(), 0);
}

// A save file that cannot take the stream (a full disk) is closed at the
// first failed write and the log pane says so; the stream goes on to the
// receiver. One that cannot be opened is said at once.
void TestNtripView::saveFileThatFailsStops()
{
    QSKIP_WITHOUT_DEV_FULL();
    Rig rig;
    QVERIFY(startOnCaster(rig));
    QWidget *view = rig.view;
    QPushButton *autoSave = child<QPushButton>(view, "pushButtonAutoSave");

    m_saveName = m_dir.filePath(QStringLiteral("no/such/folder.bin"));
    autoSave->click();
    QVERIFY(!autoSave->isChecked());
    QVERIFY(logText(view).contains(
        QStringLiteral("Can not open save file %1: ").arg(QDir::toNativeSeparators(m_saveName))));

    m_saveName = QStringLiteral("/dev/full");
    autoSave->click();
    QTRY_VERIFY_WITH_TIMEOUT(autoSave->isChecked(), time_limit(5000));
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));
    // The first data the file cannot take stops the saving; the stream goes
    // on to the receiver.
    const QByteArray frame = Str2strCaster::rtcm1005(0);
    QVERIFY(m_caster.feed(frame));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, frame, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!autoSave->isChecked(), time_limit(5000));
    QVERIFY(logText(view).contains(QStringLiteral("Save data stopped, can not write /dev/full: ")));
    const QByteArray more = Str2strCaster::rtcm1005(7);
    QVERIFY(m_caster.feed(more));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, frame + more, time_limit(5000));
    QCOMPARE(logText(view).count(QStringLiteral("Save data stopped")), 1);
}

void TestNtripView::refusalForwardsNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("mount");
    QTest::addColumn<QString>("status");
    QTest::newRow("no credentials") << ""
                                    << ""
                                    << "MP1"
                                    << "HTTP/1.0 401 Unauthorized";
    QTest::newRow("wrong password") << "user"
                                    << "wrong"
                                    << "MP1"
                                    << "HTTP/1.0 401 Unauthorized";
    QTest::newRow("unknown mount point") << "user"
                                         << "pw"
                                         << "MP2"
                                         << "SOURCETABLE 200 OK";
    QTest::newRow("empty list") << "user"
                                << "pw"
                                << ""
                                << "SOURCETABLE 200 OK";
}

void TestNtripView::refusalForwardsNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, mount);
    QFETCH(QString, status);

    Rig rig;
    QVERIFY(rig.start());
    QWidget *view = rig.view;
    setServer(view, QStringLiteral("127.0.0.1"), m_caster.port());
    setCredentials(view, user, password);
    setMountPoints(view, mount.isEmpty() ? QStringList() : QStringList{mount});
    m_saveName = m_dir.filePath(QStringLiteral("refused.bin"));
    child<QPushButton>(view, "pushButtonAutoSave")->click();

    QPushButton *get = child<QPushButton>(view, "pushButtonGetRTCM");
    get->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(QStringLiteral("Caster refused: ") + status),
                             time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!get->isChecked(), time_limit(5000));
    // Data the caster has meanwhile goes nowhere.
    QVERIFY(m_caster.feed(Str2strCaster::rtcm1005(3)));
    QTest::qWait(300);
    QCOMPARE(rig.received, QByteArray());
    QCOMPARE(readFileOrMissing(m_saveName), QByteArray());
    QVERIFY(!logText(view).contains(QStringLiteral("Receive RTCM")));
}

void TestNtripView::sourceTableIsBounded()
{
    Rig rig;
    QVERIFY(rig.start());
    QTcpServer endless;
    QVERIFY(endless.listen(QHostAddress::LocalHost));
    bool closed = false;
    connect(&endless, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = endless.nextPendingConnection();
        connect(s, &QTcpSocket::disconnected, this, [&] { closed = true; });
        QByteArray line("STR;MP;;RTCM 3;;;;;;0;0;;;;;;;\r\n");
        s->write("SOURCETABLE 200 OK\r\n\r\n");
        for (int i = 0; i < 1100 * 1024 / line.size(); ++i)
            s->write(line);
    });
    QWidget *view = rig.view;
    setMountPoints(view, {QStringLiteral("kept")});
    setServer(view, QStringLiteral("127.0.0.1"), endless.serverPort());
    child<QPushButton>(view, "pushButtonMountPoint")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).endsWith(QStringLiteral("Source table too long.")),
                             time_limit(10000));
    QTRY_VERIFY_WITH_TIMEOUT(closed, time_limit(5000));
    QComboBox *combo = child<QComboBox>(view, "comboBoxMountPoints");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("kept"));
}

void TestNtripView::profilesAndTheirMenu()
{
    NtripView view;
    QPushButton *save = child<QPushButton>(&view, "pushButtonSaveProfile");
    QMenu *menu = child<QPushButton>(&view, "pushButtonProfiles")->menu();
    QVERIFY(menu);
    auto texts = [&] {
        Q_EMIT menu->aboutToShow();
        QStringList t;
        for (QAction *a : menu->actions())
            t.append(a->isSeparator() ? QStringLiteral("--") : a->text());
        return t;
    };
    auto trigger = [&](const QString &text) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions())
            if (a->text() == text)
                a->trigger();
    };

    // An empty server stores nothing.
    setServer(&view, QStringLiteral("  "), 2101);
    save->click();
    QCOMPARE(texts(), (QStringList{"--", "Remove profiles"}));

    setServer(&view, QStringLiteral(" caster.example "), 2101);
    setCredentials(&view, QString(), QStringLiteral("secret"));
    save->click();
    setCredentials(&view, QStringLiteral("alice"), QStringLiteral("a1"));
    save->click();
    // Same server and user: replaced in place, port and password updated.
    setServer(&view, QStringLiteral("caster.example"), 2102);
    setCredentials(&view, QStringLiteral("alice"), QStringLiteral("a2"));
    save->click();
    QCOMPARE(texts(), (QStringList{"anonymous@caster.example:2101", "alice@caster.example:2102",
                                   "--", "Remove profiles"}));

    // Choosing a profile fills server, user, password and port only.
    setMountPoints(&view, {QStringLiteral("MP9")});
    trigger(QStringLiteral("anonymous@caster.example:2101"));
    QCOMPARE(child<QLineEdit>(&view, "lineEditServer")->text(), QStringLiteral("caster.example"));
    QCOMPARE(child<QLineEdit>(&view, "lineEditUser")->text(), QString());
    QCOMPARE(child<QLineEdit>(&view, "lineEditPassword")->text(), QStringLiteral("secret"));
    QCOMPARE(child<QSpinBox>(&view, "spinBoxPort")->value(), 2101);
    QCOMPARE(child<QComboBox>(&view, "comboBoxMountPoints")->currentText(), QStringLiteral("MP9"));
    trigger(QStringLiteral("alice@caster.example:2102"));
    QCOMPARE(child<QLineEdit>(&view, "lineEditPassword")->text(), QStringLiteral("a2"));
    QCOMPARE(child<QSpinBox>(&view, "spinBoxPort")->value(), 2102);

    trigger(QStringLiteral("Remove profiles"));
    QCOMPARE(texts(), (QStringList{"--", "Remove profiles"}));
}

void TestNtripView::settingsRoundTrip()
{
    QSettings settings;
    // Left from an earlier, longer list: removed on closing with its password.
    settings.setValue(QStringLiteral("NtripView/Profile5"),
                      QByteArray(ntrip_profile_bytes(ntrip_profile_make("old", 1, "u", "pw5"))));
    {
        auto view = std::make_unique<NtripView>();
        QCOMPARE(child<QLineEdit>(view.get(), "lineEditServer")->text(), QString());
        QCOMPARE(child<QLineEdit>(view.get(), "lineEditMockLat")->text(), QString());
        QCOMPARE(child<QSpinBox>(view.get(), "spinBoxPort")->value(), 2101);
        setServer(view.get(), QStringLiteral(" a.example "), 2105);
        setCredentials(view.get(), QStringLiteral("bob "), QStringLiteral(" pw"));
        child<QPushButton>(view.get(), "pushButtonSaveProfile")->click();
        setServer(view.get(), QStringLiteral("b.example"), 2106);
        child<QPushButton>(view.get(), "pushButtonSaveProfile")->click();
        child<QComboBox>(view.get(), "comboBoxLocationPloy")->setCurrentIndex(2);
        child<QLineEdit>(view.get(), "lineEditMockLat")->setText(QStringLiteral(" -33.5 "));
        child<QLineEdit>(view.get(), "lineEditMockLong")->setText(QStringLiteral("151.2"));
        setMountPoints(view.get(), {QStringLiteral("M1"), QStringLiteral("M2")});
        child<QComboBox>(view.get(), "comboBoxMountPoints")->setCurrentIndex(1);
        view->close();
    }
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("NtripView/ProfileCount")).toLongLong(), 2);
    QCOMPARE(settings.value(QStringLiteral("NtripView/Profile0")).toByteArray(),
             ntrip_profile_bytes(ntrip_profile_make("a.example", 2105, "bob", "pw")));
    QCOMPARE(settings.value(QStringLiteral("NtripView/Profile1")).toByteArray(),
             ntrip_profile_bytes(ntrip_profile_make("b.example", 2106, "bob", "pw")));
    QVERIFY(!settings.contains(QStringLiteral("NtripView/Profile5")));
    QCOMPARE(settings.value(QStringLiteral("NtripView/Server")).toString(), "b.example");
    QCOMPARE(settings.value(QStringLiteral("NtripView/Port")).toInt(), 2106);
    QCOMPARE(settings.value(QStringLiteral("NtripView/User")).toString(), "bob");
    QCOMPARE(settings.value(QStringLiteral("NtripView/Password")).toString(), "pw");
    QCOMPARE(settings.value(QStringLiteral("NtripView/LocationPloy")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("NtripView/MockLat")).toString(), "-33.5");
    QCOMPARE(settings.value(QStringLiteral("NtripView/MountPoints")).toStringList(),
             (QStringList{"M1", "M2"}));
    QCOMPARE(settings.value(QStringLiteral("NtripView/MountPointIndex")).toInt(), 1);

    // A stored profile too short to be one is skipped.
    settings.setValue(QStringLiteral("NtripView/Profile0"), QByteArray(385, 'x'));
    settings.sync();
    NtripView view;
    QCOMPARE(child<QLineEdit>(&view, "lineEditServer")->text(), QStringLiteral("b.example"));
    QCOMPARE(child<QSpinBox>(&view, "spinBoxPort")->value(), 2106);
    QCOMPARE(child<QLineEdit>(&view, "lineEditUser")->text(), QStringLiteral("bob"));
    QCOMPARE(child<QLineEdit>(&view, "lineEditPassword")->text(), QStringLiteral("pw"));
    QCOMPARE(child<QComboBox>(&view, "comboBoxLocationPloy")->currentIndex(), 2);
    QCOMPARE(child<QLineEdit>(&view, "lineEditMockLong")->text(), QStringLiteral("151.2"));
    QCOMPARE(child<QComboBox>(&view, "comboBoxMountPoints")->currentText(), QStringLiteral("M2"));
    QMenu *menu = child<QPushButton>(&view, "pushButtonProfiles")->menu();
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("bob@b.example:2106"));
    QCOMPARE(menu->actions().size(), 3);
}

void TestNtripView::suggestedSaveName()
{
    const QRegularExpression stamp(QStringLiteral("-\\d{6}_\\d{6}\\.bin$"));
    {
        NtripView view;
        child<QLineEdit>(&view, "lineEditServer")->setText(QStringLiteral("caster.example "));
        setMountPoints(&view, {QStringLiteral("../MP/1")});
        QPushButton *autoSave = child<QPushButton>(&view, "pushButtonAutoSave");

        // Cancelled: nothing opened, the button falls back. With no folder
        // used yet the dialog starts in the home folder, not wherever the
        // program was started.
        autoSave->click();
        QCOMPARE(m_suggestions.size(), 1);
        QVERIFY2(m_suggestions.last().startsWith(QDir::homePath() +
                                                 QStringLiteral("/RTCM-caster.example [.._MP_1]-")),
                 qPrintable(m_suggestions.last()));
        QVERIFY(stamp.match(m_suggestions.last()).hasMatch());
        QTRY_VERIFY_WITH_TIMEOUT(!autoSave->isChecked(), time_limit(5000));

        // A mount point longer than a file name may be is cut so the name
        // fits, its time stamp and suffix whole.
        const QString longMount = QStringLiteral("M").repeated(400);
        setMountPoints(&view, {longMount});
        autoSave->click();
        const QString longName = QFileInfo(m_suggestions.last()).fileName();
        QCOMPARE(QFile::encodeName(longName).size(), qsizetype(255));
        QVERIFY2(longName.startsWith(QStringLiteral("RTCM-caster.example [MMMM")),
                 qPrintable(longName));
        QVERIFY(stamp.match(longName).hasMatch());
        QTRY_VERIFY_WITH_TIMEOUT(!autoSave->isChecked(), time_limit(5000));
        // A mount point of 64 K characters from a caster is cut as quickly.
        setMountPoints(&view, {QStringLiteral("\u00e9").repeated(64 * 1024)});
        const CpuStopwatch cutting;
        autoSave->click();
        QVERIFY2(cutting.within(200), qPrintable(cutting.text()));
        // Two bytes a character: 255 or one short of it.
        const qsizetype cut = QFile::encodeName(QFileInfo(m_suggestions.last()).fileName()).size();
        QVERIFY2(cut == 254 || cut == 255, qPrintable(QString::number(cut)));
        QTRY_VERIFY_WITH_TIMEOUT(!autoSave->isChecked(), time_limit(5000));
        setMountPoints(&view, {QStringLiteral("../MP/1")});

        m_saveName = m_dir.filePath(QStringLiteral("chosen.bin"));
        autoSave->click();
        QTRY_VERIFY_WITH_TIMEOUT(autoSave->isChecked(), time_limit(5000));
        QVERIFY(QFileInfo::exists(m_saveName));

        // The field's context menu: its standard entries, then the two that
        // open what the field names.
        QLineEdit *field = child<QLineEdit>(&view, "lineEditSaveFile");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto chooseFromMenu = [&](const QString &entry) {
            QStringList texts;
            QTimer::singleShot(50, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *a : menu->actions())
                    texts.append(a->text());
                for (QAction *a : menu->actions())
                    if (a->text() == entry)
                        menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    field->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(field, &event);
            return texts;
        };
        const QStringList entries = chooseFromMenu(QStringLiteral("Open Save Folder"));
        QVERIFY2(entries.size() > 3, qPrintable(entries.join(',')));
        QCOMPARE(entries.mid(entries.size() - 2),
                 (QStringList{"Open Save Folder", "Open Save File"}));
        chooseFromMenu(QStringLiteral("Open Save File"));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(QFileInfo(m_saveName).absolutePath()),
                                        QUrl::fromLocalFile(m_saveName)}));
        view.close();
    }
    // After a restart: the folder is remembered, the file is not open.
    NtripView view;
    QCOMPARE(child<QLineEdit>(&view, "lineEditSaveFile")->text(), QString());
    QVERIFY(let_earlier_timers_fire(NtripView::TickMs + 50));
    QVERIFY(!child<QPushButton>(&view, "pushButtonAutoSave")->isChecked());
    child<QLineEdit>(&view, "lineEditServer")->setText(QStringLiteral("h"));
    setMountPoints(&view, {});
    m_saveName.clear();
    child<QPushButton>(&view, "pushButtonAutoSave")->click();
    QVERIFY2(m_suggestions.last().startsWith(m_dir.path() + QStringLiteral("/RTCM-h[]-")),
             qPrintable(m_suggestions.last()));
}

// A stream running with credentials: header lines in the log, the password
// shown masked in its field and as "****" in the request line. With
// ORBALYX_SCREENSHOT_DIR set (scripts/view-screenshots.sh runs it under Xvfb
// with ORBALYX_THEME and ORBALYX_LANGUAGE) the view and the screen are saved
// there as PNG files to look at.
void TestNtripView::lookOfARunningStream()
{
    Rig rig;
    QVERIFY(rig.start());
    QWidget *view = rig.view;
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    view->parentWidget()->resize(720, 640);
    setServer(view, QStringLiteral("127.0.0.1"), m_caster.port());
    setCredentials(view, QStringLiteral("user"), QStringLiteral("pw"));
    child<QPushButton>(view, "pushButtonMountPoint")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(view, "comboBoxMountPoints")->count(), 1,
                              time_limit(5000));
    m_saveName = m_dir.filePath(QStringLiteral("look.bin"));
    child<QPushButton>(view, "pushButtonAutoSave")->click();
    child<QPushButton>(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).contains(accepted), time_limit(5000));
    for (int station = 1; station <= 12; ++station)
        QVERIFY(m_caster.feed(Str2strCaster::rtcm1005(station)));
    QTRY_VERIFY_WITH_TIMEOUT(logText(view).endsWith(QStringLiteral("Station(12)")),
                             time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(view, "pushButtonGetRTCM")->isChecked(),
                             time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(view, "pushButtonAutoSave")->isChecked(),
                             time_limit(5000));

    QLineEdit *password = child<QLineEdit>(view, "lineEditPassword");
    QVERIFY(!password->displayText().contains(QStringLiteral("pw")));
    QCOMPARE(password->displayText().size(), 2);
    QVERIFY(logText(view).contains(QStringLiteral("Authorization: Basic ****")));
    QVERIFY(!logText(view).contains(QStringLiteral("dXNlcjpwdw==")));

    const QString prefix = ntripScreenshotPrefix();
    if (prefix.isEmpty())
        return;
    QVERIFY(let_earlier_timers_fire(300));
    QVERIFY(view->grab().save(prefix + QStringLiteral("stream.png")));
    QVERIFY(rig.main->screen()->grabWindow(0).save(prefix + QStringLiteral("screen.png")));
}

void TestNtripView::openingSizeShowsWholeTexts()
{
    // Opened for the first time in the window at its first-start size, the
    // view shows every button and box whole, without scrolling to them.
    Rig rig;
    QVERIFY(rig.start());
    rig.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    QVERIFY(let_earlier_timers_fire(200));
    auto *scroll = rig.view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const QRect shown = scroll->viewport()->rect();
    const QList<QAbstractButton *> buttons = rig.view->findChildren<QAbstractButton *>();
    QVERIFY(buttons.size() >= 8);
    for (QAbstractButton *b : buttons) {
        if (!b->isVisible())
            continue;
        const QRect at(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
        QVERIFY2(shown.contains(at) && b->width() >= b->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(b->text())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())
                                .arg(shown.width())
                                .arg(shown.height())));
    }
}

void TestNtripView::notTakingIsSaid_data()
{
    languageRows();
}

// A receiver server that answers but takes nothing is said on the delivery
// line while it is so, and no more once it reads again.
void TestNtripView::notTakingIsSaid()
{
    QFETCH(QString, language);
    Rig rig;
    QVERIFY(startOnCaster(rig));
    const ScopedLanguage shown(language);
    const QString note =
        QCoreApplication::translate("LinkNotTakingNote", "The receiver server is not taking data.");
    if (language == QLatin1String("zh"))
        QVERIFY(!note.startsWith(QStringLiteral("The")));
    QLabel *state = child<QLabel>(rig.view, "labelDelivery");
    Q_EMIT rig.main->broadcastLinkNotTaking(true);
    QCOMPARE(state->text(), note);
    QVERIFY(!state->isHidden());
    Q_EMIT rig.main->broadcastLinkNotTaking(false);
    QCOMPARE(state->text(), QString());
    QVERIFY(state->isHidden());
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestNtripView)
#include "tst_ntripview.moc"
