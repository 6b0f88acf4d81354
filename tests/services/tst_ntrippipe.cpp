// The RTCM pipe between running instances: NTRIP views of one test process
// as provider and consumers, and socat on the Unix socket as a real peer of
// either role. Corrections come from a caster of the test's own on
// loopback; a consumer inside the real main window passes what it receives
// to the receiver's pseudo-terminal. The socket lives in the runtime folder
// the suite runs with (XDG_RUNTIME_DIR), or in a folder made for the
// provider under a temporary folder of the test's (TMPDIR), apart from any
// running instance; the provider notes where in the data folder.
#include "NtripView.h"
#include "StandInCaster.h"
#include "Str2strCaster.h"
#include "ntrip_view_rig.h"
#include "rtcm_pipe_path.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QPushButton *button(QWidget *view, const char *name)
{
    return child<QPushButton>(view, name);
}

const int replyLength = 12; // "ICY 200 OK" and CR LF

QString socketPath()
{
    return NtripView::pipePath();
}

// The name an earlier version gave its folder, which another user can make
// first.
QString predictableFolder()
{
    return QDir::tempPath() + QStringLiteral("/Orbalyx3-%1").arg(::geteuid());
}

// Where a provider notes its socket.
QString note()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/rtcm-provider");
}

// The folders made for providers under the temporary folder.
QStringList madeFolders()
{
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("Orbalyx3-*")}, QDir::Dirs | QDir::System | QDir::Hidden);
}

QByteArray readNote()
{
    QFile file(note());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A view pointed at the stand-in caster, shown.
std::unique_ptr<NtripView> makeView(const StandInCaster *caster = nullptr)
{
    auto view = std::make_unique<NtripView>();
    if (caster) {
        setServer(view.get(), QStringLiteral("127.0.0.1"), caster->port());
        setMountPoints(view.get(), {QStringLiteral("MP1")});
    }
    view->show();
    return view;
}

// socat on the socket; ends it with the test.
struct Socat
{
    QProcess process;
    ~Socat()
    {
        process.kill();
        process.waitForFinished(time_limit(3000));
    }
    bool start(const QStringList &arguments)
    {
        process.start(QStringLiteral("socat"), arguments);
        return process.waitForStarted(time_limit(5000));
    }
};

} // namespace

class TestNtripPipe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void socatConsumerReceivesTheStream();
    void socatProviderFeedsTheReceiver();
    void closedConsumerLeavesTheList();
    void staleSocketDoesNotBlock_data();
    void staleSocketDoesNotBlock();
    void stalledConsumerIsDropped();
    void otherUsersProviderIsRefused();
    void socketOnlyThisUserReaches_data();
    void socketOnlyThisUserReaches();
    void nameTakenInTheSharedFolderDoesNotBlock();
    void notedFolderOfAnotherUserIsRefused();
    void buttonStates_data();
    void buttonStates();
    void lookOfProviderAndConsumer();
    void cleanup();

private:
    QTemporaryDir m_tmp;
    QByteArray m_runtime = qgetenv("XDG_RUNTIME_DIR");
};

void TestNtripPipe::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(),
             "socat is missing: run scripts/setup.sh");
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QCOMPARE(QDir::tempPath(), m_tmp.path());
    // For screenshots: the application's own appearance in the theme and
    // language asked for (see lookOfProviderAndConsumer).
    if (qEnvironmentVariableIsSet("ORBALYX_SCREENSHOT_DIR"))
        screenshot_appearance();
}

void TestNtripPipe::init()
{
    QSettings().clear();
    QFile::remove(socketPath());
}

void TestNtripPipe::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime);
    QFile::remove(note());
    for (const QString &name : madeFolders()) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        else
            QDir(path).removeRecursively();
    }
}

void TestNtripPipe::socatConsumerReceivesTheStream()
{
    StandInCaster caster;
    QVERIFY(caster.listen(Str2strCaster::rtcm1005(1)));
    auto provider = makeView(&caster);
    button(provider.get(), "pushButtonProvider")->click();
    QVERIFY(logText(provider.get())
                .contains(QStringLiteral("Start RTCM Provider: Orbalyx3-RTCM-Provider")));
    QVERIFY(QFileInfo(socketPath()).exists());
    // Only this user may connect.
    QCOMPARE(QFileInfo(socketPath()).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());

    Socat consumer;
    QVERIFY(consumer.start({QStringLiteral("-u"), QStringLiteral("UNIX-CONNECT:") + socketPath(),
                            QStringLiteral("-")}));
    QTRY_COMPARE_WITH_TIMEOUT(count(provider.get(), QStringLiteral("A new Consumer connected.")), 1,
                              time_limit(5000));

    button(provider.get(), "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(caster.sent().startsWith("ICY 200 OK"), time_limit(5000));
    for (int size : {1024, 3000, 8192}) {
        QByteArray chunk;
        for (int i = 0; chunk.size() < size; ++i)
            chunk += Str2strCaster::rtcm1005(i);
        chunk.truncate(size);
        caster.send(chunk);
    }
    QByteArray received;
    // The stream without the caster's reply.
    QTRY_COMPARE_WITH_TIMEOUT((received += consumer.process.readAllStandardOutput(), received),
                              caster.sent().mid(replyLength), time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        count(provider.get(), QStringLiteral("Forwarding RTCM to 1 client(s).")) >= 2,
        time_limit(5000));
    QCOMPARE(count(provider.get(), QStringLiteral("client(s).")),
             count(provider.get(), QStringLiteral("Forwarding RTCM to 1 client(s).")));
}

void TestNtripPipe::socatProviderFeedsTheReceiver()
{
    NtripRig rig;
    QVERIFY(rig.start());
    QWidget *view = rig.view;

    // Nobody provides: the press falls back without a line of its own.
    button(view, "pushButtonConsumer")->click();
    QVERIFY(logText(view).endsWith(QStringLiteral("Connecting to RTCM Provider.")));
    rig.view->tick();
    QVERIFY(!button(view, "pushButtonConsumer")->isChecked());

    Socat provider;
    QVERIFY(provider.start({QStringLiteral("-u"), QStringLiteral("-"),
                            QStringLiteral("UNIX-LISTEN:") + socketPath()}));
    QTRY_VERIFY_WITH_TIMEOUT(unix_socket_listening(socketPath()), time_limit(5000));
    button(view, "pushButtonConsumer")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(view).contains(QStringLiteral("Connected to Provider: %1.").arg(socketPath())),
        time_limit(5000));

    QByteArray bytes;
    for (int i = 0; bytes.size() < 1024; ++i)
        bytes += Str2strCaster::rtcm1005(i);
    bytes.truncate(1024);
    provider.process.write(bytes);
    // Whole frames go on to the receiver; the cut one waits for its rest.
    const qsizetype whole = bytes.size() - bytes.size() % Str2strCaster::rtcm1005(0).size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, bytes.left(whole), time_limit(5000));
    QVERIFY(logText(view).contains(QStringLiteral("Consumer receive RTCM: ")));
    rig.view->tick();
    QVERIFY(button(view, "pushButtonConsumer")->isChecked());

    button(view, "pushButtonConsumer")->click();
    QVERIFY(logText(view).endsWith(QStringLiteral("Disconnect from RTCM Provider.")));
}

void TestNtripPipe::closedConsumerLeavesTheList()
{
    StandInCaster caster;
    QVERIFY(caster.listen());
    auto provider = makeView(&caster);
    button(provider.get(), "pushButtonProvider")->click();

    auto stays = makeView();
    auto leaves = makeView();
    QSignalSpy staysGot(stays.get(), &NtripView::sendMessage);
    QSignalSpy leavesGot(leaves.get(), &NtripView::sendMessage);
    button(stays.get(), "pushButtonConsumer")->click();
    button(leaves.get(), "pushButtonConsumer")->click();
    QTRY_COMPARE_WITH_TIMEOUT(count(provider.get(), QStringLiteral("A new Consumer connected.")), 2,
                              time_limit(5000));
    button(leaves.get(), "pushButtonConsumer")->click();

    button(provider.get(), "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(caster.sent().startsWith("ICY 200 OK"), time_limit(5000));
    const QByteArray frame = Str2strCaster::rtcm1005(9);
    caster.send(frame);
    auto joined = [](const QSignalSpy &spy) {
        QByteArray all;
        for (const QList<QVariant> &args : spy)
            all += args.at(0).toByteArray();
        return all;
    };
    QTRY_COMPARE_WITH_TIMEOUT(joined(staysGot), caster.sent().mid(replyLength), time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(provider.get()).contains(QStringLiteral("Forwarding RTCM to 1 client(s).")),
        time_limit(5000));
    QCOMPARE(leavesGot.count(), 0);
    QCOMPARE(count(provider.get(), QStringLiteral("Forwarding RTCM to 2 client(s).")), 0);

    // A consumer of before a stop is out of the list when providing starts
    // again, though it stays connected.
    button(provider.get(), "pushButtonProvider")->click();
    QVERIFY(logText(provider.get()).endsWith(QStringLiteral("Shutdown RTCM Provider.")));
    button(provider.get(), "pushButtonProvider")->click();
    const QByteArray before = joined(staysGot);
    caster.send(frame);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(provider.get()).contains(QStringLiteral("Forwarding RTCM to 0 client(s).")),
        time_limit(5000));
    QCOMPARE(joined(staysGot), before);
}

void TestNtripPipe::stalledConsumerIsDropped()
{
    // One consumer reads everything, the other stops reading: what waits
    // for the second stays bounded, and past the bound it is let go while
    // the first goes on receiving every byte.
    StandInCaster caster;
    QVERIFY(caster.listen());
    auto provider = makeView(&caster);
    button(provider.get(), "pushButtonProvider")->click();
    auto reading = makeView();
    QSignalSpy got(reading.get(), &NtripView::sendMessage);
    button(reading.get(), "pushButtonConsumer")->click();
    QLocalSocket stalled;
    stalled.setReadBufferSize(4096);
    stalled.connectToServer(socketPath());
    QVERIFY(stalled.waitForConnected(time_limit(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(count(provider.get(), QStringLiteral("A new Consumer connected.")), 2,
                              time_limit(5000));

    button(provider.get(), "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(provider.get()).contains(QStringLiteral("Caster accepted: ")),
                             time_limit(5000));
    // No RTCM3 headers, so the pane keeps every line of the provider's.
    const QByteArray piece(64 * 1024, '\xAA');
    const auto received = [&] {
        qint64 n = 0;
        for (const QList<QVariant> &args : got)
            n += args.at(0).toByteArray().size();
        return n;
    };
    // Each piece reaches the reading consumer before the next is sent, as a
    // caster's pace allows, so only the stalled one falls behind.
    qint64 sent = 0;
    for (int i = 0; i < 160; ++i) { // 10 MiB
        caster.send(piece);
        sent += piece.size();
        QTRY_COMPARE_WITH_TIMEOUT(received(), sent, time_limit(5000));
    }
    QCOMPARE(count(provider.get(), QStringLiteral("Consumer dropped: ")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(provider.get()).endsWith(QStringLiteral("Forwarding RTCM to 1 client(s).")),
        time_limit(5000));
}

void TestNtripPipe::staleSocketDoesNotBlock_data()
{
    QTest::addColumn<bool>("runtime"); // a private runtime folder, or none
    QTest::newRow("in the runtime folder") << true;
    QTest::newRow("in a folder made for it") << false;
}

void TestNtripPipe::staleSocketDoesNotBlock()
{
    QFETCH(bool, runtime);
    if (!runtime)
        qunsetenv("XDG_RUNTIME_DIR");
    // A provider that was killed leaves its socket file behind, and its
    // folder and note where it made them.
    const QString stale = rtcm_pipe_new_place(NtripView::PipeName);
    QVERIFY(!stale.isEmpty());
    QVERIFY(rtcm_pipe_note(stale));
    {
        Socat killed;
        QVERIFY(killed.start({QStringLiteral("UNIX-LISTEN:") + stale, QStringLiteral("-")}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stale), time_limit(5000));
    }
    QVERIFY(QFileInfo::exists(stale));
    QCOMPARE(socketPath(), stale);

    auto provider = makeView();
    button(provider.get(), "pushButtonProvider")->click();
    provider->tick();
    QVERIFY(button(provider.get(), "pushButtonProvider")->isChecked());
    QCOMPARE(count(provider.get(), QStringLiteral("Can not start Provider")), 0);
    if (!runtime)
        QVERIFY(!QFileInfo::exists(QFileInfo(stale).path()));

    // A running provider is not pushed aside.
    auto second = makeView();
    button(second.get(), "pushButtonProvider")->click();
    QVERIFY(
        logText(second.get()).endsWith(QStringLiteral("Can not start Provider: Address in use.")));
    second->tick();
    QVERIFY(!button(second.get(), "pushButtonProvider")->isChecked());
    auto consumer = makeView();
    button(consumer.get(), "pushButtonConsumer")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(consumer.get()).contains(QStringLiteral("Connected to Provider: ")),
        time_limit(5000));
    QCOMPARE(madeFolders().size(), runtime ? 0 : 1);
}

void TestNtripPipe::otherUsersProviderIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("Needs root to give a socket to another user.");
    Socat provider;
    QVERIFY(provider.start({QStringLiteral("-u"), QStringLiteral("-"),
                            QStringLiteral("UNIX-LISTEN:") + socketPath()}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), time_limit(5000));
    QCOMPARE(::chown(QFile::encodeName(socketPath()).constData(), 65534, 65534), 0);

    NtripRig rig;
    QVERIFY(rig.start());
    button(rig.view, "pushButtonConsumer")->click();
    QVERIFY(logText(rig.view).endsWith(QStringLiteral("Provider not owned by this user.")));
    provider.process.write("unwanted");
    rig.view->tick();
    QVERIFY(!button(rig.view, "pushButtonConsumer")->isChecked());
    // socat still waits for a client: nobody connected.
    QCOMPARE(provider.process.state(), QProcess::Running);
    QCOMPARE(rig.received, QByteArray());
}

void TestNtripPipe::buttonStates_data()
{
    QTest::addColumn<QString>("role");
    // Enabled and checked of "Get RTCM", "Become a Provider", "Become a Consumer".
    QTest::addColumn<QList<bool>>("states");

    QTest::newRow("neither") << "neither" << QList<bool>{true, false, true, false, true, false};
    QTest::newRow("provider") << "provider" << QList<bool>{true, false, true, true, false, false};
    QTest::newRow("consumer") << "consumer" << QList<bool>{false, false, false, false, true, true};
    QTest::newRow("caster") << "caster" << QList<bool>{true, true, true, false, false, false};
    QTest::newRow("provider with caster")
        << "provider with caster" << QList<bool>{true, true, true, true, false, false};
}

void TestNtripPipe::buttonStates()
{
    QFETCH(QString, role);
    QFETCH(QList<bool>, states);

    StandInCaster caster;
    QVERIFY(caster.listen());
    auto view = makeView(&caster);
    auto peer = makeView();
    if (role.contains(QLatin1String("provider")))
        button(view.get(), "pushButtonProvider")->click();
    if (role.contains(QLatin1String("caster"))) {
        button(view.get(), "pushButtonGetRTCM")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!caster.sent().isEmpty(), time_limit(5000));
    }
    if (role == QLatin1String("consumer")) {
        button(peer.get(), "pushButtonProvider")->click();
        button(view.get(), "pushButtonConsumer")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            logText(view.get()).contains(QStringLiteral("Connected to Provider: ")),
            time_limit(5000));
    }
    view->tick();
    const QList<bool> actual{button(view.get(), "pushButtonGetRTCM")->isEnabled(),
                             button(view.get(), "pushButtonGetRTCM")->isChecked(),
                             button(view.get(), "pushButtonProvider")->isEnabled(),
                             button(view.get(), "pushButtonProvider")->isChecked(),
                             button(view.get(), "pushButtonConsumer")->isEnabled(),
                             button(view.get(), "pushButtonConsumer")->isChecked()};
    QCOMPARE(actual, states);
}

// A provider inside the main window serving two consumers of its own
// stream, and one of the consumers.
void TestNtripPipe::lookOfProviderAndConsumer()
{
    StandInCaster caster;
    QVERIFY(caster.listen());
    NtripRig rig;
    QVERIFY(rig.start());
    QWidget *view = rig.view;
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    view->parentWidget()->resize(720, 640);
    setServer(view, QStringLiteral("127.0.0.1"), caster.port());
    setMountPoints(view, {QStringLiteral("MP1")});
    button(view, "pushButtonProvider")->click();
    auto first = makeView();
    auto second = makeView();
    first->resize(720, 640);
    for (NtripView *consumer : {first.get(), second.get()})
        button(consumer, "pushButtonConsumer")->click();
    QTRY_COMPARE_WITH_TIMEOUT(count(view, QStringLiteral("A new Consumer connected.")), 2,
                              time_limit(5000));
    button(view, "pushButtonGetRTCM")->click();
    QTRY_VERIFY_WITH_TIMEOUT(caster.sent().startsWith("ICY 200 OK"), time_limit(5000));
    for (int station = 1; station <= 6; ++station)
        caster.send(Str2strCaster::rtcm1005(station));
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(first.get()).count(QStringLiteral("Consumer receive RTCM")) >= 1, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(view).contains(QStringLiteral("Forwarding RTCM to 2 client(s).")),
        time_limit(5000));
    rig.view->tick();
    first->tick();
    QVERIFY(button(view, "pushButtonProvider")->isChecked());
    QVERIFY(button(first.get(), "pushButtonConsumer")->isChecked());

    const QString prefix = ntripScreenshotPrefix();
    if (prefix.isEmpty())
        return;
    QVERIFY(let_earlier_timers_fire(300));
    QVERIFY(view->grab().save(prefix + QStringLiteral("provider.png")));
    QVERIFY(first->grab().save(prefix + QStringLiteral("consumer.png")));
}

void TestNtripPipe::socketOnlyThisUserReaches_data()
{
    QTest::addColumn<QString>("runtime"); // "private", "open" or none
    QTest::addColumn<QString>("found");   // what stands at the earlier, predictable name
    QTest::addColumn<QString>("where");   // "runtime" or "made"
    QTest::newRow("runtime folder") << "private"
                                    << ""
                                    << "runtime";
    QTest::newRow("no runtime folder") << ""
                                       << ""
                                       << "made";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << ""
                                                   << "made";
    QTest::newRow("another user made the predictable folder first") << ""
                                                                    << "other user's"
                                                                    << "made";
    QTest::newRow("a link at the predictable name") << ""
                                                    << "link"
                                                    << "made";
}

void TestNtripPipe::socketOnlyThisUserReaches()
{
    // Where no other user can make the place first, nor reach the socket:
    // the runtime folder when it is private, else a folder made for the
    // provider with a name no one can know beforehand, noted for the
    // consumers in the data folder. Both go when the provider stops.
    QFETCH(QString, runtime);
    QFETCH(QString, found);
    QFETCH(QString, where);
    if (found == QLatin1String("other user's") && ::geteuid() != 0)
        QSKIP("Needs root to give a folder to another user.");
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    if (runtime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        QVERIFY(::chmod(QFile::encodeName(runtimeDir.path()).constData(),
                        runtime == QLatin1String("open") ? 0755 : 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    QTemporaryDir elsewhere;
    if (found == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere.path(), predictableFolder()));
    } else if (found == QLatin1String("other user's")) {
        QVERIFY(QDir().mkdir(predictableFolder()));
        QVERIFY(::chmod(QFile::encodeName(predictableFolder()).constData(), 0700) == 0);
        QCOMPARE(::chown(QFile::encodeName(predictableFolder()).constData(), 65534, 65534), 0);
    }

    auto provider = makeView();
    button(provider.get(), "pushButtonProvider")->click();
    provider->tick();
    QVERIFY2(button(provider.get(), "pushButtonProvider")->isChecked(),
             qPrintable(logText(provider.get())));
    auto consumer = makeView();
    button(consumer.get(), "pushButtonConsumer")->click();
    const QString path = socketPath();
    const QString folder = QFileInfo(path).path();
    if (where == QLatin1String("runtime")) {
        QCOMPARE(folder, runtimeDir.path());
    } else {
        QCOMPARE(QFileInfo(folder).path(), QDir::tempPath());
        QVERIFY2(QFileInfo(folder).fileName().startsWith(QLatin1String("Orbalyx3-")) &&
                     folder != predictableFolder(),
                 qPrintable(folder));
        QCOMPARE(modeOf(folder), 0700);
    }
    QCOMPARE(QFileInfo(path).fileName(), NtripView::PipeName);
    QVERIFY(QFileInfo(path).exists());
    QCOMPARE(readNote(), QFile::encodeName(path) + '\n');
    QCOMPARE(modeOf(note()), 0600);
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + QLatin1Char('/') + NtripView::PipeName));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(consumer.get()).contains(QStringLiteral("Connected to Provider: %1.").arg(path)),
        time_limit(5000));

    button(provider.get(), "pushButtonProvider")->click();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(note()));
    if (where == QLatin1String("made"))
        QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QFileInfo::exists(predictableFolder()) || QFileInfo(predictableFolder()).isSymLink(),
             !found.isEmpty());
}

void TestNtripPipe::nameTakenInTheSharedFolderDoesNotBlock()
{
    // Another program listens under the name in the shared temporary folder,
    // as another user could: the provider neither minds nor touches it.
    const QString shared = QDir::tempPath() + QLatin1Char('/') + NtripView::PipeName;
    Socat squatter;
    QVERIFY(squatter.start({QStringLiteral("UNIX-LISTEN:") + shared, QStringLiteral("-")}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(shared), time_limit(5000));

    auto provider = makeView();
    button(provider.get(), "pushButtonProvider")->click();
    provider->tick();
    QVERIFY2(button(provider.get(), "pushButtonProvider")->isChecked(),
             qPrintable(logText(provider.get())));
    auto consumer = makeView();
    button(consumer.get(), "pushButtonConsumer")->click();
    QTRY_COMPARE_WITH_TIMEOUT(count(provider.get(), QStringLiteral("A new Consumer connected.")), 1,
                              time_limit(5000));
    QVERIFY(QFileInfo::exists(shared));
    QCOMPARE(squatter.process.state(), QProcess::Running);
}

void TestNtripPipe::notedFolderOfAnotherUserIsRefused()
{
    // What the note names is checked as the consumer's own: a folder that
    // another user holds is refused, and a provider starting then makes a
    // place of its own.
    if (::geteuid() != 0)
        QSKIP("Needs root to give a folder to another user.");
    QTemporaryDir held;
    QVERIFY(held.isValid());
    QCOMPARE(::chown(QFile::encodeName(held.path()).constData(), 65534, 65534), 0);
    const QString noted = held.path() + QLatin1Char('/') + NtripView::PipeName;
    QVERIFY(rtcm_pipe_note(noted));

    auto consumer = makeView();
    button(consumer.get(), "pushButtonConsumer")->click();
    QCOMPARE(logText(consumer.get()).section(QLatin1Char('\n'), -1),
             QStringLiteral("Can not reach Provider: %1: owned by another user.").arg(held.path()));
    consumer->tick();
    QVERIFY(!button(consumer.get(), "pushButtonConsumer")->isChecked());

    auto provider = makeView();
    button(provider.get(), "pushButtonProvider")->click();
    provider->tick();
    QVERIFY2(button(provider.get(), "pushButtonProvider")->isChecked(),
             qPrintable(logText(provider.get())));
    QVERIFY(socketPath() != noted);
    button(consumer.get(), "pushButtonConsumer")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(consumer.get())
            .contains(QStringLiteral("Connected to Provider: %1.").arg(socketPath())),
        time_limit(5000));
}

QTEST_MAIN(TestNtripPipe)
#include "tst_ntrippipe.moc"
