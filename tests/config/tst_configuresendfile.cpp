// The configuration view's file sending, from the main window over a socat
// pseudo-terminal pair to a receiver that takes the file package by package:
// package sizes and XOR bytes, progress, Timer and Ack pacing, stopping,
// failures, the 5 s reset, drops, and the view going away mid-file.
#include "ConfigureView.h"
#include "FileReceiverModel.h"
#include "HeldConnectAttempt.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "NetworkDlg.h"
#include "NmeaParser.h"
#include "PtyPair.h"
#include "ReceiverServer.h"
#include "SimulatedReceiver.h"
#include "appearance.h"
#include "tcp_ends.h"
#include "config_test_support.h"
#include "dialog_hooks.h"
#include "nmea_reader.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QMutex>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// A receiver server that reads only when the case tells it to, so it can
// be as slow as the case wants: what it has not read waits in its receive
// buffer, kept small, and then unacknowledged in the window's socket. It
// can be killed as a crashed server is: its end resets the connection and
// what it had not read is lost. What it read may be taken from a thread of
// its own (PacedReader) while the case looks at it.
class SlowServer : public QTcpServer
{
public:
    ~SlowServer() override { kill(); }
    bool listen(int room)
    {
        if (!QTcpServer::listen(QHostAddress::LocalHost))
            return false;
        // Taken over by the accepted socket.
        return ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &room,
                            sizeof room) == 0;
    }
    bool accepted() const { return m_fd >= 0; }
    // Reads at most n bytes of what has come; how many it read.
    qint64 take(qint64 n)
    {
        if (m_fd < 0 || n <= 0)
            return 0;
        QByteArray bytes(n, Qt::Uninitialized);
        const ssize_t got = ::recv(m_fd, bytes.data(), size_t(n), 0);
        if (got <= 0)
            return 0;
        const QMutexLocker lock(&m_mutex);
        m_received += bytes.left(got);
        return got;
    }
    QByteArray received() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received;
    }
    qint64 receivedSize() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received.size();
    }
    // What its end holds: read, or acknowledged and not yet read. Asked
    // from another thread while the reader reads, a take between the two
    // looks can count its bytes twice, never miss them.
    qint64 held() const
    {
        const qint64 unread = tcp_bytes_unread(m_fd);
        return receivedSize() + unread;
    }
    void answer(const QByteArray &bytes)
    {
        if (m_fd >= 0 && ::send(m_fd, bytes.constData(), size_t(bytes.size()), 0) != bytes.size())
            qWarning("the answer did not go whole");
    }
    void kill()
    {
        if (m_fd < 0)
            return;
        const linger now{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(m_fd);
        m_fd = -1;
    }
    // The window's end of the connection.
    int windowEnd() const { return tcp_end_in_process(m_fd); }

private:
    int m_fd = -1;
    mutable QMutex m_mutex;
    QByteArray m_received;

protected:
    void incomingConnection(qintptr fd) override
    {
        m_fd = int(fd);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
};

// A slow server's reading from a thread of its own, a chunk a millisecond,
// answering each whole package it has read as a receiver taking a file in
// Ack mode does. The window's waits for an answer, and its system's for
// the server's end to take bytes, run on the clock: a reader that shared
// the window's thread would read and answer only when the window's loop
// gave it a turn, and a busy machine that held that thread back would
// have the window give up on a server that had kept pace.
class PacedReader
{
public:
    struct End
    {
        qint64 read = -1;        // what the server had read when it ended
        qint64 held = -1;        // what its end held then
        qint64 acknowledged = -1; // what the window's end knew acknowledged then
    };

    // At endAt bytes read, kills the server (killed) or calls atEnd once on
    // the thread of context and reads on.
    PacedReader(SlowServer &server, int packageSize, bool answer, qint64 endAt, bool killed,
                QObject *context, std::function<void()> atEnd, qint64 chunk = 256)
        : m_server(server), m_windowEnd(server.windowEnd())
    {
        m_thread = std::thread([=, this] {
            while (!m_stop) {
                const qint64 before = m_server.receivedSize();
                m_server.take(chunk);
                const qint64 now = m_server.receivedSize();
                if (answer)
                    for (qint64 n = before / packageSize + 1; n <= now / packageSize; ++n)
                        m_server.answer(FileReceiverModel::ackSentence());
                if (!m_ended && now >= endAt) {
                    End end;
                    end.acknowledged = tcp_bytes_acknowledged(m_windowEnd);
                    end.held = m_server.held();
                    end.read = now;
                    {
                        const QMutexLocker lock(&m_mutex);
                        m_end = end;
                    }
                    m_ended = true;
                    if (killed) {
                        m_server.kill();
                        return;
                    }
                    QMetaObject::invokeMethod(context, atEnd, Qt::QueuedConnection);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PacedReader() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    End end() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_end;
    }

private:
    SlowServer &m_server;
    const int m_windowEnd;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    mutable QMutex m_mutex;
    End m_end;
};

class TestConfigureSendFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void notTakingIsSaid_data();
    void notTakingIsSaid();
    void timerModeSendsPackages_data();
    void timerModeSendsPackages();
    void ackModeWaitsForTheRightAnswer();
    void closedPortStopsTheSending();
    void connectionBeingMadeStopsTheSending_data();
    void connectionBeingMadeStopsTheSending();
    void linkCutOffSaysHowFarItGot_data();
    void linkCutOffSaysHowFarItGot();
    void fastPortCountIsWithinWhatCame_data();
    void fastPortCountIsWithinWhatCame();
    void stopOnAStalledLineCallsTheFileBack();
    void stopCallsBackAPackageHeldForARetune_data();
    void stopCallsBackAPackageHeldForARetune();
    void stopJustAfterTheEndStartsNothing();
    void sendASecondOrMoreAfterTheEndStarts_data();
    void sendASecondOrMoreAfterTheEndStarts();
    void timerFinishedOnceTheLastByteCanHaveCome_data();
    void timerFinishedOnceTheLastByteCanHaveCome();
    void networkCountIsWhatTheServerAcknowledged_data();
    void networkCountIsWhatTheServerAcknowledged();
    void serverClosingCutsTheSending_data();
    void serverClosingCutsTheSending();
    void ackWaitRunOutWaitsForTheLink_data();
    void ackWaitRunOutWaitsForTheLink();
    void packageWithoutAckStopsTheSending_data();
    void packageWithoutAckStopsTheSending();
    void sendStopsTheSendingAndTheResultClearsLater();
    void relayStartsAndStops();
    void fileShrinkingMidwayEndsTheSending();
    void failuresAreReported_data();
    void failuresAreReported();
    void viewGoingAwayEndsTheSending_data();
    void viewGoingAwayEndsTheSending();
    void dropsFillThePath();
    void pacingModeShowsItsControl();
    void looksFinished();

private:
    template <class T> T *w(const char *name) const { return view_test_child<T>(m_view, name); }
    QString writeFile(int size);
    void setUpPage(const QString &path, int packageSize, bool withXor, int mode, int intervalMs);
    void pressSend() { w<QPushButton>("pushButtonSend")->click(); }
    // Presses Send, which returns once the sending has ended; one still
    // running after ms (stretched by the time limits) is stopped: false.
    bool sendEndingWithin(int ms);
    void stepTheWait(ManualMonotonicClock &monotonic);
    // No serial port: the window's network source connected to server.
    void useServer(class SlowServer &server);
    // The count in text said as source (translated, "%1" the count, "%2"
    // total), or -1 when the text is not that.
    // The count said for %1 (and for %3 in third), -1 where text is not
    // source's translation.
    static int countSaid(const QString &text, const char *source, int total,
                         int *third = nullptr);

    QTemporaryDir m_dir;
    QByteArray m_file;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<SimulatedReceiver> m_receiver;
    std::unique_ptr<FileReceiverModel> m_device;
    std::unique_ptr<MainWindow> m_main;
    QPointer<ConfigureView> m_view;
    QString m_textOneStepBefore;
};

void TestConfigureSendFile::initTestCase()
{
    // English unless a screenshot run asks for another language.
    screenshot_appearance({});
    nmea_set_checksum_check(true);
    QCOMPARE(FileReceiverModel::ackSentence(), QByteArray("$SNDFILE,A*32\r\n"));
}

void TestConfigureSendFile::init()
{
    m_textOneStepBefore.clear();
    const QString language = QSettings().value(QStringLiteral("Language")).toString();
    const QString theme = QSettings().value(QStringLiteral("Theme")).toString();
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), language);
    QSettings().setValue(QStringLiteral("Theme"), theme);
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->start());
    m_receiver = std::make_unique<SimulatedReceiver>();
    QVERIFY(m_receiver->attachPty(m_pty->peerEnd()));
    m_device = std::make_unique<FileReceiverModel>(*m_receiver);

    QSettings().setValue(QStringLiteral("SerialPortName"), m_pty->appEnd());
    m_main = std::make_unique<MainWindow>();
    m_main->resize(1400, 900);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(m_main->serialPortObject()->isOpen());

    m_main->findChild<QButtonGroup *>()->button(6)->click();
    m_view = m_main->findChild<ConfigureView *>();
    QVERIFY(m_view);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->isVisible(), time_limit(5000));
    auto *tree = w<QTreeWidget>("treeWidget");
    tree->setCurrentItem(config_test_item(tree, ConfigureView::PageSendFile));
}

void TestConfigureSendFile::cleanup()
{
    m_main.reset();
    m_device.reset();
    m_receiver.reset();
    m_pty.reset();
}

QString TestConfigureSendFile::writeFile(int size)
{
    m_file.resize(size);
    QRandomGenerator gen(size);
    for (char &c : m_file)
        c = char(gen.bounded(256));
    const QString path = m_dir.filePath(QStringLiteral("file%1.bin").arg(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_file) != size)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestConfigureSendFile::setUpPage(const QString &path, int packageSize, bool withXor, int mode,
                                      int intervalMs)
{
    w<QLineEdit>("lineEditSendFile")->setText(path);
    w<QSpinBox>("spinBoxPackageSize")->setValue(packageSize);
    w<QCheckBox>("checkBoxSendFilePackageChecksum")->setChecked(withXor);
    w<QComboBox>("comboBoxIntervalType")->setCurrentIndex(mode);
    w<QSpinBox>("spinBoxInterval")->setValue(intervalMs);
    m_device->expectFile(QFileInfo(path).size(), packageSize, withXor);
}

void TestConfigureSendFile::timerModeSendsPackages_data()
{
    QTest::addColumn<bool>("withXor");
    QTest::addColumn<int>("intervalMs");

    QTest::newRow("plain, 4 ms") << false << 4;
    QTest::newRow("XOR, 4 ms") << true << 4;
    QTest::newRow("XOR, no interval") << true << 0;
}

void TestConfigureSendFile::timerModeSendsPackages()
{
    QFETCH(bool, withXor);
    QFETCH(int, intervalMs);

    setUpPage(writeFile(1000), 256, withXor, 0, intervalMs);
    QSignalSpy progress(w<QProgressBar>("progressBarSendFile"), &QProgressBar::valueChanged);
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    bool eventsRan = false;
    QTimer::singleShot(0, this, [&] { eventsRan = true; });

    pressSend(); // the sending runs inside the press
    // Also without an interval: the last package is waited for at the
    // line's pace.
    QVERIFY(eventsRan);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    QList<int> values;
    for (const QList<QVariant> &args : std::as_const(progress))
        values << args.at(0).toInt();
    QCOMPARE(values, (QList<int>{25, 51, 76, 99, 100}));

    const int extra = withXor ? 1 : 0;
    QCOMPARE(packages.size(), 4);
    const int sizes[4] = {256, 256, 256, 232};
    for (int i = 0; i < 4; ++i) {
        const QByteArray package = packages.at(i).at(0).toByteArray();
        QCOMPARE(package.size(), sizes[i] + extra);
        QCOMPARE(package.left(sizes[i]), m_file.mid(256 * i, sizes[i]));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_device->complete(), time_limit(5000));
    QCOMPARE(m_device->data(), m_file);
    QCOMPARE(m_device->packageCount(), 4);
    QCOMPARE(m_device->badXorCount(), 0);
    QCOMPARE(m_receiver->received().size(), 1000 + 4 * extra);
    // Nothing of the sending went to the last-sent display.
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString());
}

// Only "A" with a correct checksum releases the next package.
void TestConfigureSendFile::ackModeWaitsForTheRightAnswer()
{
    setUpPage(writeFile(1000), 256, false, 1, 0);
    m_device->setAnswer(FileReceiverModel::Answer::None);
    QList<int> heldAt;
    QStringList buttonTexts;
    connect(m_device.get(), &FileReceiverModel::packageReceived, this, [&](int index) {
        m_receiver->send(nmea_make_sentence("SNDFILE,a"));
        m_device->setAnswer(FileReceiverModel::Answer::BadChecksum);
        m_device->answer();
        m_device->setAnswer(FileReceiverModel::Answer::None);
        QTimer::singleShot(150, this, [&, index] {
            heldAt << m_device->packageCount() - index;
            buttonTexts << w<QPushButton>("pushButtonSend")->text();
            m_device->setAnswer(FileReceiverModel::Answer::Ack);
            m_device->answer();
            m_device->setAnswer(FileReceiverModel::Answer::None);
        });
    });

    QElapsedTimer clock;
    clock.start();
    pressSend();
    QVERIFY(clock.elapsed() >= 4 * 150);
    QCOMPARE(heldAt, (QList<int>{1, 1, 1, 1}));
    QCOMPARE(buttonTexts, QStringList(4, QStringLiteral("Stop")));
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
    QCOMPARE(m_device->data(), m_file);
}

void TestConfigureSendFile::packageWithoutAckStopsTheSending_data()
{
    QTest::addColumn<QByteArray>("answer"); // the body of what the receiver says to package 1
    QTest::addColumn<QString>("outcome");   // what the page says
    const QString wrong =
        QStringLiteral("Stopped: the receiver answered \"%1\" in place of \"$SNDFILE,A\".");
    QTest::newRow("lower-case a") << QByteArray("SNDFILE,a") << wrong.arg("$SNDFILE,a");
    QTest::newRow("N") << QByteArray("SNDFILE,N,busy") << wrong.arg("$SNDFILE,N");
    QTest::newRow("no field") << QByteArray("SNDFILE") << wrong.arg("$SNDFILE");
    QTest::newRow("silent receiver")
        << QByteArray() << QStringLiteral("No acknowledgement from the receiver.");
}

// A receiver that answers a package with anything but "A", or not at all,
// stops the sending: the wait from that answer, or from the package, by the
// clock the page reads. The page says why; the package is not sent again.
void TestConfigureSendFile::packageWithoutAckStopsTheSending()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, outcome);
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(1000), 256, false, 1, 0);
    m_device->setAnswer(FileReceiverModel::Answer::None);
    if (answer.isEmpty()) {
        connect(m_device.get(), &FileReceiverModel::packageReceived, this,
                [&] { stepTheWait(monotonic); });
    } else {
        connect(m_device.get(), &FileReceiverModel::packageReceived, this,
                [&] { m_receiver->send(nmea_make_sentence(answer)); });
        // The page's own connection comes first: this runs once it has the
        // answer.
        connect(m_main->findChild<NmeaParser *>(), &NmeaParser::broadcastSendFileAck, this,
                [&] { stepTheWait(monotonic); });
    }
    // Bounds the test if the sending waits for good.
    bool stoppedByTest = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
        if (w<QPushButton>("pushButtonSend")->text() == QStringLiteral("Stop")) {
            stoppedByTest = true;
            pressSend();
        }
    });
    guard.start(time_limit(10000));
    pressSend();
    QCOMPARE(m_textOneStepBefore, QStringLiteral("Stop"));
    QVERIFY(!stoppedByTest);
    QCOMPARE(m_device->packageCount(), 1);
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 25);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), outcome);
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(m_device->packageCount(), 1);

    // The failure stays with the progress it got to, past the time a
    // finished sending clears itself, until the next sending.
    QVERIFY(let_earlier_timers_fire(ConfigureView::kSendFileResetMs + 200));
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), outcome);
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 25);
    w<QLineEdit>("lineEditSendFile")->clear();
    monotonic.advance(ConfigureView::kLateStopMs);
    pressSend();
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("File size(0) smaller than 0"));
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 0);
}

// Moves the page's clock to a millisecond before the Ack wait is up; once the
// page has looked at it (its wait returns to its loop after each event, this
// timer's among them), notes the Send button's text and moves the last step.
bool TestConfigureSendFile::sendEndingWithin(int ms)
{
    QObject row;
    bool letGo = false;
    QTimer::singleShot(time_limit(ms), &row, [&] {
        letGo = true;
        pressSend();
    });
    pressSend();
    return !letGo;
}

void TestConfigureSendFile::stepTheWait(ManualMonotonicClock &monotonic)
{
    monotonic.advance(ConfigureView::kWrongAckWaitMs - 1);
    QTimer::singleShot(20, this, [this, &monotonic] {
        m_textOneStepBefore = w<QPushButton>("pushButtonSend")->text();
        monotonic.advance(1);
    });
}

void TestConfigureSendFile::sendStopsTheSendingAndTheResultClearsLater()
{
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(1000), 256, false, 1, 0);
    const auto stopper =
        connect(m_device.get(), &FileReceiverModel::packageReceived, this, [&](int index) {
            if (index == 1) {
                m_device->setAnswer(FileReceiverModel::Answer::None);
                QTimer::singleShot(0, this, [&] { pressSend(); });
            }
        });
    pressSend();
    QCOMPARE(m_device->packageCount(), 2);
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    const QString stopped = QStringLiteral("Send stopped: 2 of 4 packages sent.");
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), stopped);
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 51);

    // The outcome stays until the reset 5 s later by the page's clock: not a
    // millisecond before, however long the page's timer has had.
    monotonic.advance(ConfigureView::kSendFileResetMs - 1);
    QVERIFY(let_earlier_timers_fire(ConfigureView::kSendFileResetMs + 200));
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), stopped);
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 51);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(w<QProgressBar>("progressBarSendFile")->value(), 0, time_limit(5000));
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QString());

    // A new sending starts from a clean page.
    disconnect(stopper);
    m_device->expectFile(1000, 256, false);
    m_device->setAnswer(FileReceiverModel::Answer::Ack);
    pressSend();
    QCOMPARE(m_device->data(), m_file);
}

void TestConfigureSendFile::relayStartsAndStops()
{
    setUpPage(writeFile(600), 100, false, 1, 0);
    m_device->setAnswer(FileReceiverModel::Answer::None);
    connect(m_device.get(), &FileReceiverModel::packageReceived, this,
            [&] { QTimer::singleShot(0, m_main.get(), &ShellWindow::sendConfigureMessage); });
    Q_EMIT m_main->sendConfigureMessage();
    QCOMPARE(m_device->packageCount(), 1);
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
}

void TestConfigureSendFile::fileShrinkingMidwayEndsTheSending()
{
    const QString path = writeFile(100000);
    setUpPage(path, 256, false, 0, 1);
    bool cut = false;
    connect(m_view.data(), &ConfigureView::sendMessage, this, [&] {
        if (!cut && QFile::resize(path, 1000))
            cut = true;
    });
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    QVERIFY(cut);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Failed to read file."));
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    QVERIFY(packages.size() < 100000 / 256);
    for (const QList<QVariant> &args : std::as_const(packages))
        QCOMPARE(args.at(0).toByteArray().size(), 256);
}

// With the port closed the first package finds no link: the sending stops
// there and says so instead of running through to "Send finished.".
void TestConfigureSendFile::closedPortStopsTheSending()
{
    setUpPage(writeFile(1000), 256, false, 0, 0);
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    const QString closed = QStringLiteral("The port is closed: nothing was sent.");
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), closed);
    QCOMPARE(m_main->statusBar()->currentMessage(), closed);
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    QCOMPARE(packages.size(), 1);
    QVERIFY(w<QProgressBar>("progressBarSendFile")->value() < 100);
    QVERIFY(m_receiver->received().isEmpty());
}

void TestConfigureSendFile::connectionBeingMadeStopsTheSending_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("made"); // the attempt comes up, or is refused
    QTest::newRow("made, en") << "en" << true;
    QTest::newRow("made, zh") << "zh" << true;
    QTest::newRow("refused, zh") << "zh" << false;
}

// No serial port open, a connection to a receiver server still being made:
// the first package finds no link, and the sending stops saying the
// connection is being made, not that a port is closed. Once it is made
// that is no longer said; an attempt refused says that in its place.
void TestConfigureSendFile::connectionBeingMadeStopsTheSending()
{
    QFETCH(QString, language);
    QFETCH(bool, made);
    setUpPage(writeFile(1000), 256, false, 0, 0);
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    const ScopedLanguage shown(language);
    HeldConnectAttempt server;
    QVERIFY(server.hold(*m_main));
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(m_main->serverLinkBeingMade());
    const QString connecting = QCoreApplication::translate(
        "ConfigureView", "Connecting to the receiver server: nothing was sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    auto *log = w<QLabel>("labelSendFileLog");
    QCOMPARE(log->text(), connecting);
    QCOMPARE(m_main->statusBar()->currentMessage(), connecting);
    QCOMPARE(packages.size(), 1);

    QVERIFY(made ? server.letIn(*m_main) : server.refuse(*m_main));
    QCOMPARE(log->text(),
             made ? QString()
                  : QCoreApplication::translate(
                        "ConfigureView",
                        "The receiver server refused the connection: nothing was sent."));
    QCOMPARE(packages.size(), 1);
}

void TestConfigureSendFile::linkCutOffSaysHowFarItGot_data()
{
    QTest::addColumn<int>("mode");     // 0 Timer, 1 Ack
    QTest::addColumn<bool>("gone");    // the device goes away, or the user closes the port
    QTest::addColumn<bool>("stalled"); // the line takes nothing for a while before
    // The line carries 960 bytes a second (the port's 9600 baud) on a clock
    // the case steps, and the cut comes right after the road took this
    // package (counted from 1), or 0: when the receiver has its second.
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<QString>("said"); // with the count as %1 and the packages of the file as %2
    QTest::addColumn<int>("count");    // the count where the receiver's pace fixes it
    const QString closed = QStringLiteral("The port is closed: %1 of %2 packages sent.");
    const QString gone = QStringLiteral("The port went away: %1 of %2 packages sent.");
    const QString goneAtLeast =
        QStringLiteral("The port went away: at least %1 of %2 packages sent.");
    QTest::newRow("Ack, device gone") << 1 << true << false << 0 << gone << 2;
    // A package still on the line when the device goes may never arrive:
    // the count is what surely did.
    QTest::newRow("Ack, device gone with a package on the line")
        << 1 << true << false << 3 << goneAtLeast << 2;
    QTest::newRow("Timer, device gone with packages on the line")
        << 0 << true << false << 0 << goneAtLeast << 2;
    QTest::newRow("Ack, port closed") << 1 << false << false << 0 << closed << 2;
    QTest::newRow("Timer, port closed") << 0 << false << false << 0 << closed << -1;
    // Bytes wait for the stalled line in the window when the port closes:
    // their packages never reach the receiver and are not counted.
    QTest::newRow("Timer, port closed on a stalled line")
        << 0 << false << true << 0 << closed << -1;
}

// A sending cut off by the port stops at once and says how many of its
// packages reached the receiver, exactly the number the receiver got; a
// device gone is said as such, not as a silent receiver, and takes along
// what was still on the line.
void TestConfigureSendFile::linkCutOffSaysHowFarItGot()
{
    QFETCH(int, mode);
    QFETCH(bool, gone);
    QFETCH(bool, stalled);
    QFETCH(int, cutAfter);
    QFETCH(QString, said);
    QFETCH(int, count);
    const int packages = stalled ? 800 : gone ? 400 : 4;
    setUpPage(writeFile(256 * packages), 256, false, mode, stalled || gone ? 1 : 300);
    // The hooks below reach this row's locals: they end with the row.
    QObject row;
    // A device going away takes what is on the line with it: the line's
    // pace shows, on a clock stepped 10 ms at a time, and stops with the
    // cut. The clock moves only once the receiver has taken all the port
    // was handed, so that the bytes start crossing when the window wrote
    // them, by either clock.
    std::unique_ptr<ManualMonotonicClock> monotonic;
    QTimer stepper;
    qint64 portTook = 0;
    if (gone) {
        QCOMPARE(m_main->sendRate(), 960);
        m_receiver->setInboundRate(960);
        connect(m_main.get(), &MainWindow::broadcastSendToReceiver, &row,
                [&](const QByteArray &block) { portTook += block.size(); });
        monotonic = std::make_unique<ManualMonotonicClock>();
        stepper.setTimerType(Qt::PreciseTimer);
        connect(&stepper, &QTimer::timeout, &row, [&] {
            if (m_receiver->bytesTaken() >= portTook)
                ManualMonotonicClock::advance(10);
        });
        stepper.start(2);
    }
    auto cut = [&] {
        stepper.stop();
        if (gone) {
            m_receiver->detach();
            m_pty->stop();
        } else {
            window_tool_button(*m_main,
                               QCoreApplication::translate("MainWindow", "Select serial port"))
                ->click();
        }
    };
    int handed = 0;
    if (stalled) {
        // Cut once the line below the port is full and the port itself
        // holds what it could not take.
        connect(m_device.get(), &FileReceiverModel::packageReceived, &row, [&](int index) {
            if (index == 0)
                m_pty->pause();
        });
        bool cutQueued = false;
        connect(m_view.data(), &ConfigureView::sendMessage, &row, [&, cutQueued]() mutable {
            ++handed;
            if (!cutQueued && m_main->serialPortObject()->bytesToWrite() > 0) {
                cutQueued = true;
                QTimer::singleShot(0, &row, cut);
            }
        });
    } else if (cutAfter > 0) {
        connect(m_view.data(), &ConfigureView::sendMessage, &row, [&] {
            if (++handed == cutAfter) {
                stepper.stop();
                QTimer::singleShot(0, &row, cut);
            }
        });
    } else {
        connect(m_device.get(), &FileReceiverModel::packageReceived, &row, [&](int index) {
            if (index == 1) {
                stepper.stop();
                if (mode == 1)
                    m_device->setAnswer(FileReceiverModel::Answer::None);
                QTimer::singleShot(0, &row, cut);
            }
        });
    }
    // An Ack sending stops at the cut, not when the answer's time is up: its
    // clock stands still meanwhile (but for the line's pace of a device
    // going away), and only a guard against a hang moves it past that time.
    bool waitedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &row, [&] {
        waitedOut = true;
        ManualMonotonicClock::advance(ConfigureView::kWrongAckWaitMs);
    });
    if (mode == 1) {
        if (!monotonic)
            monotonic = std::make_unique<ManualMonotonicClock>();
        guard.start(time_limit(10000));
    }
    pressSend();
    stepper.stop();
    guard.stop();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    const QString text = w<QLabel>("labelSendFileLog")->text();
    QVERIFY2(!waitedOut, qPrintable(text));
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(
                               QRegularExpression::escape(said)
                                   .replace(QStringLiteral("\\%1"), QStringLiteral("(\\d+)"))
                                   .replace(QStringLiteral("\\%2"), QString::number(packages))))
            .match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    const int sent = match.captured(1).toInt();
    if (count >= 0)
        QCOMPARE(sent, count);
    if (stalled) {
        QVERIFY2(sent > 0 && sent < handed, qPrintable(text));
        m_pty->resume();
    }
    if (!gone) {
        QTRY_VERIFY_WITH_TIMEOUT(m_device->packageCount() >= sent, time_limit(5000));
        QVERIFY(let_earlier_timers_fire());
    }
    QCOMPARE(m_device->packageCount(), sent);
    // The device may go while a package crosses the line: part of it came.
    if (gone)
        QVERIFY(m_receiver->received().size() < (sent + 1) * 256);
    else
        QCOMPARE(m_receiver->received().size(), sent * 256);
    if (gone) {
        // More went to the line than arrived: the count is not that of the
        // packages handed over.
        if (cutAfter > 0)
            QCOMPARE(handed, cutAfter);
        QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("Serial port resource error."));
    }
}

int TestConfigureSendFile::countSaid(const QString &text, const char *source, int total,
                                     int *third)
{
    const QString said = QCoreApplication::translate("ConfigureView", source);
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(
                               QRegularExpression::escape(said)
                                   .replace(QStringLiteral("\\%1"), QStringLiteral("(?<first>\\d+)"))
                                   .replace(QStringLiteral("\\%2"), QString::number(total))
                                   .replace(QStringLiteral("\\%3"), QStringLiteral("(?<third>\\d+)"))))
            .match(text);
    if (third)
        *third = match.hasMatch() ? match.captured(QStringLiteral("third")).toInt() : -1;
    return match.hasMatch() ? match.captured(QStringLiteral("first")).toInt() : -1;
}

void TestConfigureSendFile::fastPortCountIsWithinWhatCame_data()
{
    QTest::addColumn<int>("mode"); // 0 Timer, 1 Ack
    QTest::addColumn<QString>("language");
    // When the device goes: "midway", after "Send finished." or after a stop.
    QTest::addColumn<QString>("end");
    QTest::newRow("Ack, midway") << 1 << "en" << "midway";
    QTest::newRow("Timer, midway") << 0 << "en" << "midway";
    QTest::newRow("Timer, midway, zh") << 0 << "zh" << "midway";
    QTest::newRow("Timer, after Send finished") << 0 << "en" << "finished";
    QTest::newRow("Ack, after Send finished, zh") << 1 << "zh" << "finished";
    QTest::newRow("Timer, after Stop") << 0 << "en" << "stopped";
    QTest::newRow("Ack, after Stop, zh") << 1 << "zh" << "stopped";
}

// A pseudo-terminal takes bytes far faster than its 9600 baud, as a USB
// serial port does, and its receiver here reads them at once: by the line's
// pace, on a clock that stands still, nothing has left it. When the device
// goes midway, the count said is what is known: never more than the
// packages the receiver has, never fewer than it acknowledged, and "at
// least" where it may have more. Gone after the end, it takes back neither
// "Send finished." nor a stop's count: the receiver has them.
void TestConfigureSendFile::fastPortCountIsWithinWhatCame()
{
    QFETCH(int, mode);
    QFETCH(QString, language);
    QFETCH(QString, end);
    const bool midway = end == QLatin1String("midway");
    const int packages = end == QLatin1String("finished") ? 4 : 400;
    const int cutAt = 200; // the package (from 0) whose arrival cuts or stops a sending
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(256 * packages), 256, false, mode, 0);
    const ScopedLanguage shown(language);
    QObject row;
    auto cut = [&] {
        m_receiver->detach();
        m_pty->stop();
    };
    if (packages > cutAt) {
        connect(m_device.get(), &FileReceiverModel::packageReceived, &row, [&](int index) {
            if (index == cutAt) {
                m_device->setAnswer(FileReceiverModel::Answer::None);
                QTimer::singleShot(0, &row, midway ? std::function<void()>(cut)
                                                   : std::function<void()>([&] { pressSend(); }));
            }
        });
    }
    // The last package of a Timer sending waits for the line's pace.
    QTimer stepper;
    connect(&stepper, &QTimer::timeout, &row, [] { ManualMonotonicClock::advance(10); });
    if (end == QLatin1String("finished") && mode == 0)
        stepper.start(2);
    pressSend();
    stepper.stop();
    QString said = w<QLabel>("labelSendFileLog")->text();
    if (!midway) {
        if (end == QLatin1String("finished"))
            QCOMPARE(said, QStringLiteral("Send finished."));
        const int stopped = countSaid(said, "Send stopped: %1 of %2 packages sent.", packages);
        if (end == QLatin1String("stopped"))
            QVERIFY2(stopped > cutAt, qPrintable(said));
        const int all = stopped >= 0 ? stopped : packages;
        // All came, but the line's pace has not yet said so.
        QTRY_VERIFY_WITH_TIMEOUT(m_device->packageCount() == all && m_main->sendBacklog() == 0,
                                 time_limit(5000));
        cut();
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->serialPortObject()->isOpen(), time_limit(5000));
        QVERIFY(let_earlier_timers_fire());
        QCOMPARE(w<QLabel>("labelSendFileLog")->text(), said);
        QCOMPARE(m_device->packageCount(), all);
        return;
    }
    QVERIFY(!m_main->serialPortObject()->isOpen());
    const char *atLeast = "The port went away: at least %1 of %2 packages sent.";
    const char *exact = "The port went away: %1 of %2 packages sent.";
    if (language == QLatin1String("zh"))
        QVERIFY(QCoreApplication::translate("ConfigureView", atLeast) != QLatin1String(atLeast));
    const int lower = countSaid(said, atLeast, packages);
    const int sent = lower >= 0 ? lower : countSaid(said, exact, packages);
    QVERIFY2(sent >= 0, qPrintable(said));
    const int came = m_device->packageCount();
    QVERIFY2(sent <= came, qPrintable(QStringLiteral("%1; %2 came").arg(said).arg(came)));
    if (lower < 0)
        QCOMPARE(sent, came);
    if (mode == 1)
        QVERIFY2(sent >= cutAt, qPrintable(said));
}

// The page's default pace is far faster than a 9600-baud line: the line
// sets the pace, so the file does not pile up in the program. Stopped while
// the line takes nothing, the sending calls back what of it still waits,
// says how many packages go, and exactly those reach the receiver once the
// line moves again.
void TestConfigureSendFile::stopOnAStalledLineCallsTheFileBack()
{
    const int packages = 2000;
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(256 * packages), 256, false, 0, 4);
    QObject row;
    connect(m_device.get(), &FileReceiverModel::packageReceived, &row, [&](int index) {
        if (index == 0)
            m_pty->pause();
    });
    // The page's clock moves by its interval at every step; once the line
    // is full, 50 more steps, then Stop.
    int stepsWhileFull = 0;
    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    connect(&stepper, &QTimer::timeout, &row, [&] {
        ManualMonotonicClock::advance(4);
        if (m_main->serialPortObject()->bytesToWrite() > 0 && ++stepsWhileFull == 50) {
            stepper.stop();
            QTimer::singleShot(0, &row, [&] { pressSend(); });
        }
    });
    stepper.start(2);
    pressSend();
    stepper.stop();
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    const QString text = w<QLabel>("labelSendFileLog")->text();
    const int sent = countSaid(text, "Send stopped: %1 of %2 packages sent.", packages);
    QVERIFY2(sent > 0 && sent < packages, qPrintable(text));
    // No more than the port was handed ahead, and the rest of a package it
    // had begun, waits in the window: the rest of the file never left the
    // page.
    const qint64 backlog = m_main->sendBacklog();
    QVERIFY2(backlog <= m_main->sendRate() * MainWindow::HandAheadMs / 1000 + 256,
             qPrintable(QString::number(backlog)));

    m_pty->resume();
    QTRY_VERIFY_WITH_TIMEOUT(m_device->packageCount() >= sent && m_main->sendBacklog() == 0,
                             time_limit(10000));
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(m_device->packageCount(), sent);
    QCOMPARE(m_device->data(), m_file.left(256 * sent));
}

void TestConfigureSendFile::stopCallsBackAPackageHeldForARetune_data()
{
    QTest::addColumn<int>("mode"); // 0 Timer, 1 Ack
    QTest::newRow("Timer") << 0;
    QTest::newRow("Ack") << 1;
}

// The receiver was just told to change its rate: what is handed to the
// window now waits, none of it begun, until the port follows. A stop then
// calls the package back: it is not counted, and it never goes.
void TestConfigureSendFile::stopCallsBackAPackageHeldForARetune()
{
    QFETCH(int, mode);
    setUpPage(writeFile(256 * 4), 256, false, mode, 0);
    m_device->setAnswer(FileReceiverModel::Answer::None);
    // As a baud-rate command sent from another page does.
    m_main->onRetuneStarted();
    QObject row;
    connect(m_view.data(), &ConfigureView::sendMessage, &row,
            [&] { QTimer::singleShot(0, &row, [&] { pressSend(); }); });
    pressSend();
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(),
             QStringLiteral("Send stopped: 0 of 4 packages sent."));
    // The port follows; nothing of the file is left to go.
    m_main->onBaudrateChanged(9600);
    QTRY_COMPARE_WITH_TIMEOUT(m_main->sendBacklog(), 0, time_limit(5000));
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(m_receiver->received(), QByteArray());
}

// A click that meant Stop, come a moment after a fast sending ended, meets
// the button that reads Send again: it starts nothing. A click later on
// starts the next sending.
void TestConfigureSendFile::stopJustAfterTheEndStartsNothing()
{
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(256 * 4), 256, false, 1, 0);
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
    QCOMPARE(packages.size(), 4);
    monotonic.advance(ConfigureView::kLateStopMs - 1);
    QTest::mouseClick(w<QPushButton>("pushButtonSend"), Qt::LeftButton);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(packages.size(), 4);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));

    monotonic.advance(1);
    m_device->expectFile(256 * 4, 256, false);
    QTest::mouseClick(w<QPushButton>("pushButtonSend"), Qt::LeftButton);
    QCOMPARE(packages.size(), 8);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
}

void TestConfigureSendFile::sendASecondOrMoreAfterTheEndStarts_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("1 s") << 1000;
    QTest::newRow("6 s") << 6000;
}

// Only a click that came with the Stop still in sight is taken for one: a
// Send a second or more after a sending ended starts the next, whatever
// the guard's own figure.
void TestConfigureSendFile::sendASecondOrMoreAfterTheEndStarts()
{
    QFETCH(int, afterMs);
    ManualMonotonicClock monotonic;
    setUpPage(writeFile(256 * 4), 256, false, 1, 0);
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
    monotonic.advance(afterMs);
    m_device->expectFile(256 * 4, 256, false);
    QTest::mouseClick(w<QPushButton>("pushButtonSend"), Qt::LeftButton);
    QCOMPARE(packages.size(), 8);
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
}

void TestConfigureSendFile::useServer(SlowServer &server)
{
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    // Small: what the server has not read soon holds the window's bytes.
    QVERIFY(server.listen(2048));
    const quint16 port = server.serverPort();
    dialog_hooks::setExecDialogHook([port](QDialog *dialog) {
        auto *network = qobject_cast<NetworkDlg *>(dialog);
        if (!network)
            return int(QDialog::Rejected);
        network->setServer(QStringLiteral("127.0.0.1"), port);
        return int(QDialog::Accepted);
    });
    QToolButton *button = window_tool_button(
        *m_main, QCoreApplication::translate("MainWindow", "Setup receiver server"));
    QVERIFY(button);
    button->click();
    dialog_hooks::setExecDialogHook({});
    QTRY_VERIFY_WITH_TIMEOUT(server.accepted() && button->isChecked(), time_limit(5000));
}

void TestConfigureSendFile::timerFinishedOnceTheLastByteCanHaveCome_data()
{
    QTest::addColumn<bool>("network");
    QTest::newRow("port at 9600 baud") << false;
    QTest::newRow("server that reads slowly") << true;
}

// Timer mode says "Send finished." and shows 100 % only once the last byte
// can have reached the receiver: on a port once the line can have carried
// it at its rate (here a receiver at the other end of a 9600-baud line, on
// a clock that moves only once it has taken what the port was handed); on
// a network link once the server's end has acknowledged it.
void TestConfigureSendFile::timerFinishedOnceTheLastByteCanHaveCome()
{
    QFETCH(bool, network);
    const int packages = network ? 256 : 8;
    setUpPage(writeFile(256 * packages), 256, false, 0, 0);
    QObject row;
    SlowServer server;
    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    std::optional<ManualMonotonicClock> monotonic;
    std::optional<PacedReader> reader;
    qint64 portTook = 0;
    if (network) {
        useServer(server);
        reader.emplace(server, 256, false, std::numeric_limits<qint64>::max(), false, &row,
                       [] {}, 64);
    } else {
        m_receiver->setInboundRate(960);
        monotonic.emplace();
        connect(m_main.get(), &MainWindow::broadcastSendToReceiver, &row,
                [&](const QByteArray &block) { portTook += block.size(); });
        connect(&stepper, &QTimer::timeout, &row, [&] {
            if (m_receiver->bytesTaken() >= portTook)
                ManualMonotonicClock::advance(10);
        });
    }
    if (!network)
        stepper.start(1);
    pressSend();
    stepper.stop();
    if (reader)
        reader->stop();
    // Over the network, finished is what the server's end acknowledged.
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(),
             network ? QCoreApplication::translate(
                           "ConfigureView",
                           "Send finished: every package acknowledged by the receiver server.")
                     : QStringLiteral("Send finished."));
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 100);
    if (network) {
        QCOMPARE(server.held(), qint64(m_file.size()));
    } else {
        // The clock stands still: what has not crossed the line by now
        // never does.
        QTRY_VERIFY_WITH_TIMEOUT(m_device->complete(), time_limit(5000));
        QCOMPARE(m_device->data(), m_file);
    }
}

void TestConfigureSendFile::networkCountIsWhatTheServerAcknowledged_data()
{
    QTest::addColumn<int>("mode"); // 0 Timer, 1 Ack
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("killed"); // or stopped by the user
    QTest::newRow("Timer, killed") << 0 << "en" << true;
    QTest::newRow("Ack, killed") << 1 << "en" << true;
    QTest::newRow("Timer, killed, zh") << 0 << "zh" << true;
    QTest::newRow("Ack, killed, zh") << 1 << "zh" << true;
    QTest::newRow("Timer, stopped") << 0 << "en" << false;
    QTest::newRow("Ack, stopped") << 1 << "en" << false;
}

// A receiver server that reads slowly (in Ack mode it answers each package
// once it has read it), killed or stopped midway. Killed, the count said is
// what its end had acknowledged, and said so: never more than its end had,
// never less than the window's end knew acknowledged when it was killed
// (what it had read may not all have been acknowledged yet: its system
// acknowledges late). Stopped, the count is what then arrives, and no more
// than a few KB of it go after the stop.
void TestConfigureSendFile::networkCountIsWhatTheServerAcknowledged()
{
    QFETCH(int, mode);
    QFETCH(QString, language);
    QFETCH(bool, killed);
    const int packages = 1600;
    const int size = 256;
    const qint64 endAt = 200 * size; // read by the server when it is killed or stopped
    // The page's wait for each answer is not what this row judges: it runs
    // on the clock the product reads, which stands still here, so that a
    // reader or a window held up for seconds on a busy machine does not end
    // the sending before the server is killed or stopped.
    std::optional<ManualMonotonicClock> monotonic;
    if (mode == 1)
        monotonic.emplace();
    setUpPage(writeFile(size * packages), size, false, mode, 0);
    SlowServer server;
    useServer(server);
    const ScopedLanguage shown(language);
    QObject row;
    // Read on the window's thread with the Stop: what the server's end
    // held then, and what the link was let hold beyond it.
    qint64 heldAtStop = -1;
    qint64 aheadAtStop = -1;
    // What the link held beyond the server's end, at its most as blocks
    // went: the Stop can take none of that back.
    qint64 mostAhead = 0;
    connect(m_main.get(), &ShellWindow::broadcastSendToReceiver, &row,
            [&] { mostAhead = std::max(mostAhead, m_main->sendBacklog()); });
    PacedReader reader(server, size, mode == 1, endAt, killed, &row, [&] {
        heldAtStop = server.held();
        aheadAtStop = std::max(mostAhead, m_main->sendBacklog());
        pressSend();
    });
    pressSend();
    const QString said = w<QLabel>("labelSendFileLog")->text();
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(),
             QCoreApplication::translate("ConfigureView", "Send"));
    const PacedReader::End end = reader.end();
    QVERIFY2(end.held >= 0, qPrintable(said));
    if (killed) {
        reader.stop();
        const char *lost = "Connection to the receiver server lost: %1 of %2 packages "
                           "acknowledged by the server.";
        if (language == QLatin1String("zh"))
            QVERIFY(QCoreApplication::translate("ConfigureView", lost) != QLatin1String(lost));
        const int count = countSaid(said, lost, packages);
        qInfo("said %d packages; the server had read %lld and held %lld bytes, %lld known "
              "acknowledged",
              count, end.read, end.held, end.acknowledged);
        QVERIFY(end.acknowledged >= 0);
        QVERIFY2(count >= end.acknowledged / size && count <= end.held / size,
                 qPrintable(QStringLiteral("%1; the server read %2 bytes and held %3, %4 known "
                                           "acknowledged")
                                .arg(said)
                                .arg(end.read)
                                .arg(end.held)
                                .arg(end.acknowledged)));
        return;
    }
    // Over the network the Stop says what the server's end had
    // acknowledged of what went.
    int acknowledged = -1;
    const int count = countSaid(said,
                                "Send stopped: %1 of %2 packages sent, %3 acknowledged by the "
                                "receiver server so far.",
                                packages, &acknowledged);
    QVERIFY2(count > 0 && acknowledged >= endAt / size && acknowledged <= count,
             qPrintable(said));
    // The server reads on to the end of what comes.
    QTRY_VERIFY_WITH_TIMEOUT(m_main->sendBacklog() == 0 && server.held() == server.receivedSize(),
                             time_limit(10000));
    reader.stop();
    server.take(size * packages);
    QVERIFY(heldAtStop >= end.held);
    const qint64 after = server.receivedSize() - heldAtStop;
    qInfo("stopped at %d packages; the server held %lld bytes then, %lld came after", count,
          heldAtStop, after);
    QCOMPARE(server.receivedSize(), qint64(count) * size);
    // No more goes on than the link was let hold ahead when stopped.
    QVERIFY2(after <= aheadAtStop + size,
             qPrintable(QStringLiteral("%1 after, %2 ahead").arg(after).arg(aheadAtStop)));
}

void TestConfigureSendFile::serverClosingCutsTheSending_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<LinkEnd>("how");
    QTest::addColumn<int>("mode"); // 0 Timer, 1 Ack
    QTest::addColumn<QString>("said");
    const char *const closed = "Connection to the receiver server closed: %1 of %2 packages "
                               "acknowledged by the server.";
    const char *const lost = "Connection to the receiver server lost: %1 of %2 packages "
                             "acknowledged by the server.";
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("closed, Ack, %s", language) << language << LinkEnd::Closed << 1 << closed;
        QTest::addRow("silent, Timer, %s", language) << language << LinkEnd::Silent << 0 << lost;
    }
    // The page's answer wait runs out while the silent link is not yet
    // judged: it waits for the verdict, and says the link's loss.
    QTest::newRow("silent, Ack") << "en" << LinkEnd::Silent << 1 << lost;
}

// The receiver behind a network source, no serial port open: its server
// closing the connection cuts a sending off at once, as a closed port does,
// in the link's words; no answer is awaited any more. A server that has
// stopped answering without closing is found gone by the system within
// seconds while the packages wait for it: the sending ends in the link's
// words, and the status bar says the link lost.
void TestConfigureSendFile::serverClosingCutsTheSending()
{
    QFETCH(QString, language);
    QFETCH(LinkEnd, how);
    QFETCH(int, mode);
    QFETCH(QString, said);
    if (how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    const int total = how == LinkEnd::Silent ? 64 : 4;
    setUpPage(writeFile(256 * total), 256, false, mode, 0);
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    // The window is put in the row's language before the server goes
    // silent: the change holds the window's loop, seconds long on a busy
    // machine, and a silence that began before it could outlast the
    // system's own probes of the quiet connection unlooked at.
    const ScopedLanguage shown(language);
    const QByteArray source = said.toUtf8();
    if (language == QLatin1String("zh"))
        QVERIFY(QCoreApplication::translate("ConfigureView", source) != said);
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*m_main));
    if (how == LinkEnd::Closed) {
        server.onData = [&server] {
            if (server.received.size() >= 256)
                server.closeNow();
        };
    } else {
        server.stopAnswering();
    }
    QSignalSpy down(m_main.get(), &ShellWindow::broadcastLinkDown);
    QElapsedTimer clock;
    clock.start();
    // A link never found gone would hold the sending, and the case, for
    // good: let go after a while, which fails the case.
    QVERIFY2(sendEndingWithin(30000), "the sending was still waiting for the link");
    const QString text = w<QLabel>("labelSendFileLog")->text();
    // A server that closes after the first package has acknowledged just
    // that one; a silent one nothing.
    const int count = countSaid(text, source.constData(), total);
    QVERIFY2(how == LinkEnd::Closed ? count == 1 : count == 0, qPrintable(text));
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(),
             QCoreApplication::translate("ConfigureView", "Send"));
    if (how == LinkEnd::Closed) {
        QCOMPARE(server.received.size(), 256);
        QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(5000));
        QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerClosed);
        return;
    }
    // The system's timers are real time: a guard against a link never
    // found gone, not a measure.
    QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(30000));
    qDebug() << "link found lost after" << clock.elapsed() << "ms";
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    // Found gone by the silence itself, as the system counts it from the
    // server's last answer: the pace's limit, and a look or two past it on
    // a busy machine, whatever the wait's guard stretched to.
    const qint64 quiet = m_main->serverConnection().quietMs();
    QVERIFY2(quiet >= ReceiverServerConnection::SilenceMs &&
                 quiet < 2 * ReceiverServerConnection::SilenceMs,
             qPrintable(QString::number(quiet)));
    const QString lost = QCoreApplication::translate(
        "MainWindow", "Connection lost to the receiver server %1.");
    const QString status = m_main->statusBar()->currentMessage();
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                    QRegularExpression::escape(lost).replace(
                                        QStringLiteral("\\%1"), QStringLiteral("127\\.0\\.0\\.1:\\d+"))))
                 .match(status)
                 .hasMatch(),
             qPrintable(status));
}

void TestConfigureSendFile::ackWaitRunOutWaitsForTheLink_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("serverSilenced"); // else the receiver alone is silent
    QTest::addColumn<QString>("said");
    const char *const lost = "Connection to the receiver server lost: %1 of %2 packages "
                             "acknowledged by the server.";
    QTest::newRow("server silenced, en") << "en" << true << lost;
    QTest::newRow("server silenced, zh") << "zh" << true << lost;
    QTest::newRow("receiver silent, en")
        << "en" << false << "No acknowledgement from the receiver.";
}

// Ack mode through a receiver server, the page's answer wait on a clock the
// case steps. A server that answers three packages and then goes silent
// owes the window an answer for the fourth: the wait, run out only once the
// window has found the answer overdue, says nothing until the link is
// judged, then says it lost with the three packages the server
// acknowledged, never blaming the receiver. A server that takes every
// package while the receiver behind it never answers has a live link: the
// wait run out blames the receiver once the server is heard from (its
// system's probe of the quiet connection answered).
void TestConfigureSendFile::ackWaitRunOutWaitsForTheLink()
{
    QFETCH(QString, language);
    QFETCH(bool, serverSilenced);
    QFETCH(QString, said);
    if (serverSilenced)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    const int total = 8;
    const int answered = 3;
    setUpPage(writeFile(256 * total), 256, false, 1, 0);
    window_tool_button(*m_main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!m_main->serialPortObject()->isOpen());
    const ScopedLanguage shown(language);
    if (language == QLatin1String("zh"))
        QVERIFY(QCoreApplication::translate("ConfigureView", qPrintable(said)) != said);
    ManualMonotonicClock monotonic;
    ReceiverServer server;
    QVERIFY(server.listen());
    QVERIFY(server.connectWindow(*m_main));

    int answers = 0;
    bool silenced = false;
    bool stepped = false;
    server.onData = [&] {
        if (!serverSilenced) {
            // The first package taken and acknowledged: its answer is due
            // once the page has seen it acknowledged, which the look below
            // steps past.
            stepped = server.received.size() >= 256;
            return;
        }
        for (; answers < answered && answers < server.received.size() / 256; ++answers) {
            const QByteArray ack = FileReceiverModel::ackSentence();
            QCOMPARE(::send(server.handle(), ack.constData(), size_t(ack.size()), 0),
                     ssize_t(ack.size()));
        }
        if (answers < answered || silenced)
            return;
        // Silent only once the window's end has acknowledged the last
        // answer: a server that sent again what was not acknowledged would
        // still be heard. The window cannot send the fourth package before
        // this returns: it reads the answer on this thread.
        QDeadlineTimer guard(time_limit(5000));
        int unacknowledged = -1;
        while ((::ioctl(server.handle(), SIOCOUTQ, &unacknowledged) != 0 || unacknowledged > 0) &&
               !guard.hasExpired())
            QThread::usleep(500);
        QCOMPARE(unacknowledged, 0);
        server.stopAnswering();
        silenced = true;
    };

    // Steps the page's answer wait past its end once the window finds the
    // silent server's answer overdue; notes what the page said before the
    // link was judged.
    QSignalSpy down(m_main.get(), &ShellWindow::broadcastLinkDown);
    QString saidBeforeTheVerdict;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!serverSilenced && stepped)
            ManualMonotonicClock::advance(ConfigureView::kWrongAckWaitMs);
        if (silenced && !stepped && m_main->linkVerdictPending()) {
            stepped = true;
            ManualMonotonicClock::advance(ConfigureView::kWrongAckWaitMs);
        }
        const QString text = w<QLabel>("labelSendFileLog")->text();
        if (down.isEmpty() && !text.isEmpty() && saidBeforeTheVerdict.isEmpty())
            saidBeforeTheVerdict = text;
    });
    look.start(10);
    const bool ended = sendEndingWithin(30000);
    look.stop();
    QVERIFY2(ended, "the sending was still waiting");
    QVERIFY(stepped);
    const QString text = w<QLabel>("labelSendFileLog")->text();
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(),
             QCoreApplication::translate("ConfigureView", "Send"));
    if (!serverSilenced) {
        QCOMPARE(text, QCoreApplication::translate("ConfigureView", qPrintable(said)));
        QCOMPARE(server.received.size(), 256);
        QVERIFY(down.isEmpty());
        QVERIFY(m_main->roadToServer());
        return;
    }
    QVERIFY2(saidBeforeTheVerdict.isEmpty(), qPrintable(saidBeforeTheVerdict));
    QVERIFY2(down.size() == 1,
             qPrintable(QStringLiteral("the sending ended before the link was judged: ") + text));
    QCOMPARE(down.at(0).at(0).value<LinkDown>(), LinkDown::ServerLost);
    QCOMPARE(server.received.size(), 256 * answered);
    QVERIFY2(countSaid(text, qPrintable(said), total) == answered, qPrintable(text));
}

void TestConfigureSendFile::failuresAreReported_data()
{
    QTest::addColumn<QString>("path"); // "empty", "missing", "folder", "" or a size
    QTest::addColumn<QString>("text");

    QTest::newRow("no path") << ""
                             << "File size(0) smaller than 0";
    QTest::newRow("missing") << "missing"
                             << "File size(0) smaller than 0";
    QTest::newRow("empty") << "empty"
                           << "File size(0) smaller than 0";
    QTest::newRow("unreadable") << "folder"
                                << "Failed to open file.";
}

void TestConfigureSendFile::failuresAreReported()
{
    QFETCH(QString, path);
    QFETCH(QString, text);

    std::optional<ManualMonotonicClock> monotonic;
    if (path == "empty") {
        // A finished sending before it leaves its reset pending.
        setUpPage(writeFile(300), 256, false, 0, 0);
        pressSend();
        QCOMPARE(w<QLabel>("labelSendFileLog")->text(), QStringLiteral("Send finished."));
        // A click as soon after would be a stop come late.
        monotonic.emplace();
        monotonic->advance(ConfigureView::kLateStopMs);
    }
    QString file;
    if (path == "missing")
        file = m_dir.filePath("missing.bin");
    else if (path == "empty")
        file = writeFile(0);
    else if (path == "folder")
        file = m_dir.path();
    setUpPage(file, 256, false, 0, 0);
    QSignalSpy packages(m_view.data(), &ConfigureView::sendMessage);
    pressSend();
    QCOMPARE(w<QLabel>("labelSendFileLog")->text(), text);
    QCOMPARE(w<QPushButton>("pushButtonSend")->text(), QStringLiteral("Send"));
    QVERIFY(packages.isEmpty());
    // A failure stays until the next sending, also when a finished one
    // left its reset pending; one row waits past it.
    if (QTest::currentDataTag() == QLatin1String("empty")) {
        monotonic->advance(ConfigureView::kSendFileResetMs);
        QVERIFY(let_earlier_timers_fire(ConfigureView::kSendFileResetMs + 200));
        QCOMPARE(w<QLabel>("labelSendFileLog")->text(), text);
    }
}

void TestConfigureSendFile::viewGoingAwayEndsTheSending_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("closed") << false;
    QTest::newRow("destroyed") << true;
}

void TestConfigureSendFile::viewGoingAwayEndsTheSending()
{
    QFETCH(bool, destroy);

    setUpPage(writeFile(1000), 256, false, 1, 0);
    m_device->setAnswer(FileReceiverModel::Answer::None);
    connect(m_device.get(), &FileReceiverModel::packageReceived, this, [&] {
        QTimer::singleShot(0, this, [&] {
            if (destroy)
                delete m_view.data();
            else
                m_view->close();
        });
    });
    pressSend();
    QCOMPARE(m_device->packageCount(), 1);
    QCOMPARE(m_view.isNull(), destroy);
    // The window carries on.
    m_receiver->send(FileReceiverModel::ackSentence());
    QTest::qWait(50);
    QCOMPARE(m_device->packageCount(), 1);
    QVERIFY(m_main->isVisible());
}

void TestConfigureSendFile::dropsFillThePath()
{
    QWidget *page = w<QWidget>("pageSendFile");
    QVERIFY(page->acceptDrops());
    const QString path = writeFile(10);

    auto drop = [page](QMimeData *data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &dropped);
        return enter.isAccepted();
    };
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile("/tmp/second")});
    urls.setText(QStringLiteral("not this"));
    QVERIFY(drop(&urls));
    QCOMPARE(w<QLineEdit>("lineEditSendFile")->text(), path);

    QMimeData text;
    text.setText(QStringLiteral(" some text "));
    QVERIFY(drop(&text));
    QCOMPARE(w<QLineEdit>("lineEditSendFile")->text(), QStringLiteral(" some text "));

    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "x");
    QVERIFY(!drop(&other));
    QCOMPARE(w<QLineEdit>("lineEditSendFile")->text(), QStringLiteral(" some text "));
    // A drop only fills the path.
    QVERIFY(m_receiver->received().isEmpty());
}

void TestConfigureSendFile::pacingModeShowsItsControl()
{
    QString caption, start, filter;
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &c, const QString &d, const QString &f) {
            caption = c;
            start = d;
            filter = f;
            return QStringLiteral("/tmp/picked.bin");
        });
    w<QLineEdit>("lineEditSendFile")->setText(QStringLiteral("/tmp/before.bin"));
    w<QPushButton>("pushButtonBrowseSendFile")->click();
    dialog_hooks::setOpenFileHook(nullptr);
    QCOMPARE(caption, QStringLiteral("Choose a file to send"));
    QCOMPARE(start, QStringLiteral("/tmp/before.bin"));
    QCOMPARE(filter, QStringLiteral("All Files(*.*)"));
    QCOMPARE(w<QLineEdit>("lineEditSendFile")->text(), QStringLiteral("/tmp/picked.bin"));

    QWidget *page = w<QWidget>("pageSendFile");
    QVERIFY(w<QSpinBox>("spinBoxInterval")->isVisibleTo(page));
    QVERIFY(!w<QLabel>("labelAckCmdText")->isVisibleTo(page));
    w<QComboBox>("comboBoxIntervalType")->setCurrentIndex(1);
    QVERIFY(!w<QSpinBox>("spinBoxInterval")->isVisibleTo(page));
    QVERIFY(w<QLabel>("labelAckCmdText")->isVisibleTo(page));
    m_view->close();

    ConfigureView again;
    QWidget *againPage = view_test_child<QWidget>(&again, "pageSendFile");
    QVERIFY(!view_test_child<QSpinBox>(&again, "spinBoxInterval")->isVisibleTo(againPage));
    QVERIFY(view_test_child<QLabel>(&again, "labelAckCmdText")->isVisibleTo(againPage));
    QCOMPARE(view_test_child<QLineEdit>(&again, "lineEditSendFile")->text(),
             QStringLiteral("/tmp/picked.bin"));
}

// The page mid-file in Ack mode with the XOR option on; saved under
// ORBALYX_SCREENSHOT_DIR when that is set.
void TestConfigureSendFile::looksFinished()
{
    setUpPage(writeFile(1000), 256, true, 1, 0);
    QImage shot;
    connect(m_device.get(), &FileReceiverModel::packageReceived, this, [&](int index) {
        if (index != 1)
            return;
        m_device->setAnswer(FileReceiverModel::Answer::None);
        QTimer::singleShot(100, this, [&] {
            shot = m_view->grab().toImage();
            pressSend();
        });
    });
    pressSend();
    QVERIFY(!shot.isNull());
    QCOMPARE(w<QProgressBar>("progressBarSendFile")->value(), 51);
    QVERIFY(w<QLabel>("labelAckCmdText")->isVisible());
    QVERIFY(!w<QSpinBox>("spinBoxInterval")->isVisible());
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("%1-%2-ConfigureView-27-pageSendFile.png")
                                         .arg(appTheme, QSettings().value("Language").toString())));
}

void TestConfigureSendFile::notTakingIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// A receiver server that answers but takes nothing is said on the send-file
// line after what it said before, and no more once it reads again.
void TestConfigureSendFile::notTakingIsSaid()
{
    QFETCH(QString, language);
    const ScopedLanguage shown(language);
    const QString note =
        QCoreApplication::translate("LinkNotTakingNote", "The receiver server is not taking data.");
    if (language == QLatin1String("zh"))
        QVERIFY(!note.startsWith(QStringLiteral("The")));
    QLabel *line = w<QLabel>("labelSendFileLog");
    line->setText(QStringLiteral("before"));
    Q_EMIT m_main->broadcastLinkNotTaking(true);
    QCOMPARE(line->text(), QStringLiteral("before ") + note);
    Q_EMIT m_main->broadcastLinkNotTaking(false);
    QCOMPARE(line->text(), QStringLiteral("before"));
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestConfigureSendFile)
#include "tst_configuresendfile.moc"
