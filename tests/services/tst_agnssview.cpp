// The AGNSS view inside the real main window: a stand-in data service (a
// TCP server of the test's own on loopback) that records the request and
// serves replies of every shape, and a simulated receiver on a
// pseudo-terminal pair that answers each frame it gets with ACK-ACK or
// ACK-NACK.
#include "suite_files.h"
#include "AGNSSView.h"
#include "FileSizeLimit.h"
#include "HeldConnectAttempt.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "ReceiverServer.h"
#include "RebootTestView.h"
#include "SimulatedReceiver.h"
#include "agnss_fixtures.h"
#include "follow_probe.h"
#include "app_files.h"
#include "dialog_hooks.h"
#include "keobin_reader.h"
#include "lost_by_silence.h"
#include "tcp_ends.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "service_view_log.h"
#include "skip_reasons.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <unistd.h>

namespace {

QStringList logLines(QWidget *view)
{
    return child<QPlainTextEdit>(view, "plainTextEdit")->toPlainText().split(QLatin1Char('\n'));
}

// Bytes the view has logged as received.
qint64 loggedBytes(QWidget *view)
{
    static const QRegularExpression received(QStringLiteral("^Received data\\((\\d+) bytes\\)"));
    qint64 sum = 0;
    for (const QString &line : logLines(view)) {
        const QRegularExpressionMatch m = received.match(line);
        if (m.hasMatch())
            sum += m.captured(1).toLongLong();
    }
    return sum;
}

// The stand-in data service: keeps what its client sends and writes what
// the test gives it.
struct Service
{
    QTcpServer server;
    QPointer<QTcpSocket> client;
    // The latest client as a plain address: a socket being destroyed says
    // it disconnected when it is no QTcpSocket any more, and reading the
    // guarded pointer then would cast it to one.
    const QObject *latest = nullptr;
    QByteArray request;
    int connections = 0;
    bool clientClosed = false;

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            ++connections;
            client = s;
            latest = s;
            request.clear();
            clientClosed = false;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] { request += s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                if (s == latest)
                    clientClosed = true;
            });
        });
        return server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server.serverPort(); }
    void write(const QByteArray &bytes)
    {
        client->write(bytes);
        client->flush();
    }
};

// The main window with its serial port on a pseudo-terminal, a simulated
// receiver on the other end that acknowledges every frame, and the AGNSS
// view open and pointed at the stand-in service.
struct AgnssViewRig
{
    PtyPair pty;
    std::unique_ptr<MainWindow> main;
    SimulatedReceiver receiver;
    QList<QByteArray> frames; // what the receiver got, frame by frame
    bool refuse = false;      // answer with ACK-NACK
    bool answer = true;
    keobin_reader reader;
    AGNSSView *view = nullptr;

    bool start(bool withReceiver = true)
    {
        keobin_reader_clear(reader);
        if (!withReceiver) {
            main = std::make_unique<MainWindow>();
            main->resize(1200, 900);
            main->show();
        } else {
            if (!pty.start() || !window_on_serial_port(main, pty.appEnd()) ||
                !receiver.attachPty(pty.peerEnd()))
                return false;
            receiver.setResponder([this](SimulatedReceiver &r, const QByteArray &block) {
                for (const char c : block) {
                    if (!keobin_reader_push(reader, uint8_t(c)))
                        continue;
                    frames.append(
                        QByteArray(reinterpret_cast<const char *>(reader.buf), reader.count));
                    if (!answer)
                        continue;
                    const char ids[4] = {char(reader.buf[4]), char(reader.buf[5]), 0, 0};
                    r.send(keobin_make_frame(0x05, refuse ? 0x00 : 0x01, QByteArray(ids, 4)));
                }
            });
        }
        return openView();
    }

    bool openView()
    {
        QMetaObject::invokeMethod(main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 9));
        view = main->findChild<AGNSSView *>();
        return view != nullptr;
    }

    QByteArray receivedFrames() const
    {
        QByteArray all;
        for (const QByteArray &f : frames)
            all += f;
        return all;
    }
};

void pointAt(QWidget *view, quint16 port)
{
    child<QLineEdit>(view, "lineEditServer")->setText(QStringLiteral("127.0.0.1"));
    child<QSpinBox>(view, "spinBoxPort")->setValue(port);
}

void setDatatype(QWidget *view, const QString &type)
{
    QComboBox *combo = child<QComboBox>(view, "comboBoxDatatype");
    combo->setCurrentIndex(combo->findText(type));
}


QByteArray ltoData(int frames)
{
    QByteArray data;
    for (int i = 0; i < frames; ++i)
        data += agnss_lto_frame(i % 2, 2300, {{1, 5 + i, 100}, {3, 12, 200}});
    return data;
}

const QByteArray opening = QByteArray::fromHex("bace00000b0600000b06");
const QByteArray closing = QByteArray::fromHex("bace00000b0900000b09");

} // namespace

class TestAgnssView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartAndRestore();
    void notTakingIsSaid_data();
    void notTakingIsSaid();
    void requestBytes_data();
    void requestBytes();
    void invalidAccountConnectsNothing();
    void replyShapes_data();
    void replyShapes();
    void downloadListsSavesAndSends();
    void aidFileWholeOrNotAtAll_data();
    void aidFileWholeOrNotAtAll();
    void longTermDataStepsOnAnswers_data();
    void longTermDataStepsOnAnswers();
    void withoutReceiverTimeoutsStepToTheEnd();
    void closedPortStopsTheStepping();
    void closedPortStopsTheAidData();
    void closedServerStopsTheAidData_data();
    void closedServerStopsTheAidData();
    void connectionBeingMadeStopsTheAidData_data();
    void connectionBeingMadeStopsTheAidData();
    void lostServerSaysWhatItAcknowledged_data();
    void lostServerSaysWhatItAcknowledged();
    void sendLocalLongTermFile();
    void relayActsOnlyWhileOpen();
    void lookAfterDownload();
    void listingKeepsTheNewestLineInSight_data();
    void listingKeepsTheNewestLineInSight();

private:
    // Serves reply to a download the view starts and waits for the view to
    // finish with it.
    bool download(AgnssViewRig &rig, Service &service, const QByteArray &reply);

    QTemporaryDir m_dir;
    QString m_openName;
    int m_openAsked = 0;
};

void TestAgnssView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    if (qEnvironmentVariableIsSet("ORBALYX_SCREENSHOT_DIR"))
        screenshot_appearance();
}

void TestAgnssView::init()
{
    // Screenshots keep the appearance they were started with.
    if (!qEnvironmentVariableIsSet("ORBALYX_SCREENSHOT_DIR")) {
        QSettings().clear();
        QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    }
    m_openName.clear();
    m_openAsked = 0;
    dialog_hooks::setOpenFileHook(
        [this](QWidget *, const QString &, const QString &, const QString &) {
            ++m_openAsked;
            return m_openName;
        });
}

void TestAgnssView::cleanup()
{
    dialog_hooks::setOpenFileHook(nullptr);
}

bool TestAgnssView::download(AgnssViewRig &rig, Service &service, const QByteArray &reply)
{
    pointAt(rig.view, service.port());
    child<QPushButton>(rig.view, "pushButtonAGNSS")->click();
    if (!QTest::qWaitFor([&] { return service.client && !service.request.isEmpty(); },
                         time_limit(5000)))
        return false;
    service.write(reply);
    // A reply taken is done with once its aid file is in place or was
    // refused (the file is written off the window's thread).
    return QTest::qWaitFor(
        [&] {
            return logText(rig.view).contains(QStringLiteral("aid data to file: ")) ||
                   logText(rig.view).contains(QStringLiteral("Reply rejected"));
        },
        time_limit(5000));
}

void TestAgnssView::firstStartAndRestore()
{
    AgnssViewRig rig;
    QVERIFY(rig.start(false));
    QWidget *v = rig.view;
    QCOMPARE(v->windowTitle(), QStringLiteral("AGNSS View"));
    QCOMPARE(child<QLineEdit>(v, "lineEditServer")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(v, "spinBoxPort")->value(), 2621);
    QCOMPARE(child<QLineEdit>(v, "lineEditUsername")->text(), QStringLiteral("freetrial"));
    QLineEdit *password = child<QLineEdit>(v, "lineEditPassword");
    QCOMPARE(password->text(), QStringLiteral("908172"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!password->displayText().contains(QStringLiteral("908172")));
    QCOMPARE(child<QComboBox>(v, "comboBoxDatatype")->currentText(), QStringLiteral("full"));
    QCOMPARE(child<QComboBox>(v, "comboBoxConstell")->currentText(), QStringLiteral("gps+bd"));
    QCOMPARE(child<QDoubleSpinBox>(v, "doubleSpinBoxLat")->text(), QStringLiteral("30.50"));
    QCOMPARE(child<QDoubleSpinBox>(v, "doubleSpinBoxLon")->text(), QStringLiteral("120.50"));
    QCOMPARE(child<QComboBox>(v, "comboBoxDays")->currentText(), QStringLiteral("3"));
    QVERIFY(child<QLineEdit>(v, "lineEditSaveName")->text().isEmpty());
    QVERIFY(child<QCheckBox>(v, "checkBoxAutoSend")->isChecked());
    const QString request =
        QStringLiteral("user=freetrial;pwd=******;cmd=full;gnss=gps+bd;lat=30.5;lon=120.5;");
    QCOMPARE(child<QLineEdit>(v, "lineEditMessage")->text(), request);

    // Every field edited, then restored but for the save name and Auto Send.
    child<QLineEdit>(v, "lineEditServer")->setText(QStringLiteral("example.invalid"));
    child<QSpinBox>(v, "spinBoxPort")->setValue(1);
    child<QLineEdit>(v, "lineEditUsername")->setText(QStringLiteral("u"));
    password->setText(QStringLiteral("p"));
    setDatatype(v, QStringLiteral("lte"));
    child<QComboBox>(v, "comboBoxConstell")->setCurrentIndex(2);
    child<QDoubleSpinBox>(v, "doubleSpinBoxLat")->setValue(-10);
    child<QDoubleSpinBox>(v, "doubleSpinBoxLon")->setValue(10);
    child<QComboBox>(v, "comboBoxDays")->setCurrentIndex(2);
    child<QLineEdit>(v, "lineEditSaveName")->setText(QStringLiteral("kept"));
    child<QCheckBox>(v, "checkBoxAutoSend")->setChecked(false);
    QCOMPARE(child<QLineEdit>(v, "lineEditMessage")->text(),
             QStringLiteral("user=u;pwd=******;cmd=lte;days=7;"));

    // Closing stores the edited fields; a new view reads them back.
    v->parentWidget()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.main->findChild<AGNSSView *>(), time_limit(5000));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("AGnss/Password")).toString(), QStringLiteral("p"));
    QCOMPARE(settings.value(QStringLiteral("AGnss/Days")).toString(), QStringLiteral("7"));
    QCOMPARE(settings.value(QStringLiteral("AGnss/Lat")).toDouble(), -10.0);
    QVERIFY(rig.openView());
    v = rig.view;
    QCOMPARE(child<QLineEdit>(v, "lineEditSaveName")->text(), QStringLiteral("kept"));
    QCOMPARE(child<QLineEdit>(v, "lineEditMessage")->text(),
             QStringLiteral("user=u;pwd=******;cmd=lte;days=7;"));
    QVERIFY(child<QCheckBox>(v, "checkBoxAutoSend")->isChecked());
    child<QCheckBox>(v, "checkBoxAutoSend")->setChecked(false);

    child<QPushButton>(v, "pushButtonRestoreToDefault")->click();
    QCOMPARE(child<QLineEdit>(v, "lineEditServer")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(v, "spinBoxPort")->value(), 2621);
    QCOMPARE(child<QLineEdit>(v, "lineEditPassword")->text(), QStringLiteral("908172"));
    QCOMPARE(child<QComboBox>(v, "comboBoxDays")->currentText(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(v, "lineEditMessage")->text(), request);
    QCOMPARE(child<QLineEdit>(v, "lineEditSaveName")->text(), QStringLiteral("kept"));
    QVERIFY(!child<QCheckBox>(v, "checkBoxAutoSend")->isChecked());

    // Open Saved opens the folder of the aid data file.
    QList<QUrl> opened;
    dialog_hooks::setOpenUrlHook([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    child<QLineEdit>(v, "lineEditSaveName")->setText(m_dir.filePath(QStringLiteral("x")));
    child<QPushButton>(v, "pushButtonOpenSavedFolder")->click();
    // A name without a folder lives in the program's data folder.
    child<QLineEdit>(v, "lineEditSaveName")->setText(QStringLiteral("kept"));
    child<QPushButton>(v, "pushButtonOpenSavedFolder")->click();
    dialog_hooks::setOpenUrlHook(nullptr);
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(m_dir.path()),
                                  QUrl::fromLocalFile(app_data_place(QString()))}));
}

void TestAgnssView::requestBytes_data()
{
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QString>("handEdit");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("full") << "full" << 30.5 << QString()
                          << QByteArray("user=freetrial;pwd=908172;cmd=full;gnss=gps+bd;lat=30.5;"
                                        "lon=120.5;");
    QTest::newRow("aid, -0.25") << "aid" << -0.25 << QString()
                                << QByteArray("user=freetrial;pwd=908172;cmd=aid;gnss=gps+bd;"
                                              "lat=-0.25;lon=120.5;");
    QTest::newRow("full, 30.55") << "full" << 30.55 << QString()
                                 << QByteArray("user=freetrial;pwd=908172;cmd=full;gnss=gps+bd;"
                                               "lat=30.55;lon=120.5;");
    QTest::newRow("eph") << "eph" << 30.5 << QString()
                         << QByteArray("user=freetrial;pwd=908172;cmd=eph;gnss=gps+bd;");
    QTest::newRow("lte") << "lte" << 30.5 << QString()
                         << QByteArray("user=freetrial;pwd=908172;cmd=lte;days=3;");
    QTest::newRow("hand edit, mask kept")
        << "full" << 30.5 << "user=other;pwd=******;cmd=eph;gnss=bd;"
        << QByteArray("user=other;pwd=908172;cmd=eph;gnss=bd;");
    QTest::newRow("hand edit of the password") << "full" << 30.5 << "user=other;pwd=typed;cmd=eph;"
                                               << QByteArray("user=other;pwd=typed;cmd=eph;");
}

void TestAgnssView::requestBytes()
{
    QFETCH(QString, datatype);
    QFETCH(double, lat);
    QFETCH(QString, handEdit);
    QFETCH(QByteArray, expected);

    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    QWidget *v = rig.view;
    setDatatype(v, datatype);
    child<QDoubleSpinBox>(v, "doubleSpinBoxLat")->setValue(lat);
    QLineEdit *message = child<QLineEdit>(v, "lineEditMessage");
    QVERIFY(message->text().contains(QStringLiteral("pwd=******;")));
    if (!handEdit.isEmpty())
        message->setText(handEdit);
    pointAt(v, service.port());
    child<QPushButton>(v, "pushButtonAGNSS")->click();
    QTRY_COMPARE_WITH_TIMEOUT(service.request, expected, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(logText(v).contains(QStringLiteral("Server connected.")),
                             time_limit(5000));
    QCOMPARE(logLines(v).first(),
             QStringLiteral("Try to connect server: 127.0.0.1:%1.").arg(service.port()));
    // The password never reaches the pane.
    QVERIFY(!logText(v).contains(QStringLiteral("908172")));
}

void TestAgnssView::invalidAccountConnectsNothing()
{
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    QWidget *v = rig.view;
    pointAt(v, service.port());
    const QStringList bad = {QStringLiteral("a;cmd=eph"), QStringLiteral("a=b"),
                             QStringLiteral("a\tb")};
    for (const QString &text : bad) {
        for (const char *field : {"lineEditUsername", "lineEditPassword"}) {
            child<QLineEdit>(v, "lineEditUsername")->setText(QStringLiteral("freetrial"));
            child<QLineEdit>(v, "lineEditPassword")->setText(QStringLiteral("908172"));
            child<QLineEdit>(v, field)->setText(text);
            child<QPushButton>(v, "pushButtonAGNSS")->click();
            QCOMPARE(logLines(v), QStringList{QStringLiteral("Invalid user name or password.")});
        }
    }
    // The first connection the service sees is the valid one.
    child<QLineEdit>(v, "lineEditUsername")->setText(QStringLiteral("freetrial"));
    child<QLineEdit>(v, "lineEditPassword")->setText(QStringLiteral("908172"));
    child<QPushButton>(v, "pushButtonAGNSS")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!service.request.isEmpty(), time_limit(5000));
    QCOMPARE(service.connections, 1);
    QVERIFY(service.request.startsWith("user=freetrial;pwd=908172;"));
}

// Chunks written one at a time, each read by the view before the next.
void TestAgnssView::replyShapes_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("serviceCloses");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QByteArray>("saved"); // empty: no file

    const QByteArray data = agnss_data_part(40);
    const QByteArray header = agnss_reply_header(data.size());
    const int cut = header.indexOf("\r\n\r\n");
    // The count's digits but the last would already be complete here.
    const int early = int(data.size()) / 10 + 50;
    QTest::newRow("count cut after its digits")
        << QList<QByteArray>{header.left(cut), header.mid(cut) + data.left(early), data.mid(early)}
        << false << "All aid data has gone out to the receiver." << data;
    QTest::newRow("no sync byte, service closes")
        << QList<QByteArray>{header} << true
        << QStringLiteral("Reply rejected: connection closed after 0 of %1 announced data bytes")
               .arg(data.size())
        << QByteArray();
    QTest::newRow("0 announced") << QList<QByteArray>{agnss_reply_header(0)} << false << "}"
                                 << QByteArray();
    // The count is taken exactly: more or fewer bytes reject the reply.
    QTest::newRow("extra bytes after the count")
        << QList<QByteArray>{header + data + "tail"} << false
        << QStringLiteral("Reply rejected: %1 data bytes where %2 were announced")
               .arg(data.size() + 4)
               .arg(data.size())
        << QByteArray();
    QTest::newRow("extra bytes with the last ones")
        << QList<QByteArray>{header + data.left(100), data.mid(100) + QByteArray(1, '\xBA')}
        << false
        << QStringLiteral("Reply rejected: %1 data bytes where %2 were announced")
               .arg(data.size() + 1)
               .arg(data.size())
        << QByteArray();
    QTest::newRow("50 announced, all sent")
        << QList<QByteArray>{agnss_reply_header(50) + data} << false
        << QStringLiteral("Reply rejected: %1 data bytes "
                          "where 50 were announced")
               .arg(data.size())
        << QByteArray();
    QTest::newRow("early close")
        << QList<QByteArray>{header + data.left(data.size() - 1)} << true
        << QStringLiteral("Reply rejected: connection closed after %1 of %2 announced data bytes")
               .arg(data.size() - 1)
               .arg(data.size())
        << QByteArray();
    QTest::newRow("70 KiB header")
        << QList<QByteArray>{QByteArray(70 * 1024, 'h') + header + data} << false
        << "Reply rejected: header longer than 65536 bytes" << QByteArray();
    QTest::newRow("count does not fit")
        << QList<QByteArray>{agnss_reply_header(99999999999) + data} << false
        << "Reply rejected: announced length 99999999999 beyond 16777216 bytes" << QByteArray();
    QTest::newRow("17 MiB") << QList<QByteArray>{agnss_reply_header(17 * 1024 * 1024) + data}
                            << false
                            << "Reply rejected: announced length 17825792 beyond 16777216 bytes"
                            << QByteArray();
}

void TestAgnssView::replyShapes()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, serviceCloses);
    QFETCH(QString, lastLine);
    QFETCH(QByteArray, saved);

    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    QWidget *v = rig.view;
    const QString file = m_dir.filePath(QStringLiteral("shape.ful"));
    QFile::remove(file);
    child<QLineEdit>(v, "lineEditSaveName")->setText(file);
    pointAt(v, service.port());
    child<QPushButton>(v, "pushButtonAGNSS")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!service.request.isEmpty(), time_limit(5000));

    qint64 written = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        service.write(chunks.at(i));
        written += chunks.at(i).size();
        QTRY_VERIFY_WITH_TIMEOUT(loggedBytes(v) >= written || service.clientClosed,
                                 time_limit(5000));
        // Not complete before the last chunk.
        if (i + 1 < chunks.size())
            QVERIFY(!logText(v).contains(QStringLiteral("All data(")));
    }
    if (serviceCloses)
        service.client->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(logLines(v).last(), lastLine, time_limit(5000));
    // The view lets go of the connection once done with the reply.
    if (!serviceCloses)
        QTRY_VERIFY_WITH_TIMEOUT(service.clientClosed, time_limit(5000));

    if (saved.isEmpty()) {
        QVERIFY(!QFile::exists(file));
        QVERIFY(!logText(v).contains(QStringLiteral("Send aid data")));
        QVERIFY(rig.frames.isEmpty());
        return;
    }
    QCOMPARE(readFileOrMissing(file), saved);
    // Auto Send, data type "full": the whole data part in one piece.
    QTRY_COMPARE_WITH_TIMEOUT(rig.receiver.received(), saved, time_limit(5000));
    const QStringList lines = logLines(v);
    QCOMPARE(lines.count(QStringLiteral("AGnss message header:")), 1);
    QVERIFY(lines.contains(QStringLiteral("Save aid data to file: \"%1\"").arg(file)));
    QVERIFY(lines.contains(QStringLiteral("Send aid data to receiver.")));
}

// The data part's frames listed between the two markers, in order; saved
// under the default name in the program's data folder, not the working folder,
// readable by the user alone.
void TestAgnssView::downloadListsSavesAndSends()
{
    ScratchWorkDir work;
    const QString saved = app_data_place(QStringLiteral("aid_data.aid"));
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    setDatatype(rig.view, QStringLiteral("aid"));
    const QByteArray data = agnss_data_part(2);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QCOMPARE(readFileOrMissing(saved), data);
    QCOMPARE(int(QFile::permissions(saved) & 0x0FFF), 0x0600);
    QVERIFY(!QFile::exists(QStringLiteral("aid_data.aid")));
    QVERIFY(child<QLineEdit>(rig.view, "lineEditSaveName")
                ->toolTip()
                .contains(QDir::toNativeSeparators(app_data_place(QString()))));
    QTRY_COMPARE_WITH_TIMEOUT(rig.receivedFrames(), data, time_limit(5000));
    // Said once the last byte has left for the receiver.
    QTRY_COMPARE_WITH_TIMEOUT(logLines(rig.view).last(),
                              QStringLiteral("All aid data has gone out to the receiver."),
                              time_limit(5000));

    const QStringList lines = logLines(rig.view);
    const int from = int(lines.indexOf(QStringLiteral("---- Try display by packages. ----")));
    QVERIFY(from > 0);
    const QStringList expected = {
        QStringLiteral("---- Try display by packages. ----"),
        QStringLiteral("GPS-UTC 44 144"),
        QStringLiteral("GPS-ION"),
        QStringLiteral("GPS-EPH G1  2025-01-05 01:00:00 UTC(2348 3600)"),
        QStringLiteral("GPS-EPH G2  2025-01-05 01:00:00 UTC(2348 3600)"),
        QStringLiteral("BDS-EPH B7  2025-03-02 01:00:00 UTC(2356 3600)"),
        QStringLiteral("AID-INI 2025-01-05 01:00:00 UTC (2348 3600.500000) lat=30.500000, "
                       "lon=120.500000, alt=12.250000"),
        QStringLiteral("---- Display by packages end. ----"),
        QStringLiteral("Send aid data to receiver."),
        QStringLiteral("All aid data has gone out to the receiver."),
    };
    QCOMPARE(lines.mid(from), expected);
    QCOMPARE(lines.at(from - 1), QStringLiteral("Save aid data to file: \"%1\"").arg(saved));
    QCOMPARE(lines.at(from - 2), QStringLiteral("}"));
    QVERIFY(lines.first().startsWith(QStringLiteral("Try to connect server: ")));
    // The first chunk's preview: its first 32 bytes, CR LF shown by code.
    QVERIFY(lines.at(2).startsWith(QStringLiteral("Received data(")));
    QVERIFY2(lines.at(2).endsWith(
                 QStringLiteral(" bytes): \"HTTP/1.1 200 OK[0D][0A]Content-Type: a\".")),
             qPrintable(lines.at(2)));
}

void TestAgnssView::aidFileWholeOrNotAtAll_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("full disk") << false;
    QTest::newRow("folder not writable") << true;
}

// A full disk or a folder that cannot be written leaves an earlier aid file
// as it was, no temporary file beside it, and a line that says so; nothing
// claims the file was saved.
void TestAgnssView::aidFileWholeOrNotAtAll()
{
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && geteuid() == 0)
        QSKIP(qPrintable(QString::fromLatin1(kNotAsRoot) +
                         QStringLiteral("permissions do not bind the superuser")));
    ScratchWorkDir work;
    const QString folder = work.filePath(QStringLiteral("aid"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/today.aid");
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier aid data");
    }
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    setDatatype(rig.view, QStringLiteral("aid"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(file);
    const QByteArray data = agnss_data_part(2);
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    } else {
        const FileSizeLimit full(64);
        QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    }
    QCOMPARE(readFileOrMissing(file), QByteArray("earlier aid data"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"today.aid"});
    const QString lines = logText(rig.view);
    QVERIFY(lines.contains(QStringLiteral("Can not save aid data to file: \"%1\": ").arg(file)));
    QVERIFY(!lines.contains(QStringLiteral("Save aid data to file")));
}

void TestAgnssView::longTermDataStepsOnAnswers_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::newRow("ACK-ACK") << false;
    QTest::newRow("ACK-NACK") << true;
}

void TestAgnssView::longTermDataStepsOnAnswers()
{
    QFETCH(bool, refuse);
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    rig.refuse = refuse;
    setDatatype(rig.view, QStringLiteral("lte"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("steps.lte"));
    const QByteArray data = ltoData(3);
    const int n = int(data.size());
    QVERIFY(download(rig, service, agnss_reply_header(n) + data));

    QTRY_VERIFY_WITH_TIMEOUT(logLines(rig.view).last() ==
                                 QStringLiteral("All aid data has gone out to the receiver."),
                             time_limit(5000));
    // Opening frame, the three long-term frames, closing frame: one each,
    // each released by the answer to the one before. The closing frame may
    // still be on its way through the terminal.
    QTRY_COMPARE_WITH_TIMEOUT(rig.frames.size(), 5, time_limit(5000));
    QCOMPARE(rig.frames.first(), opening);
    QCOMPARE(rig.frames.last(), closing);
    QCOMPARE(rig.receivedFrames(), opening + data + closing);
    QCOMPARE(readFileOrMissing(m_dir.filePath("steps.lte")), data);
    QStringList progress;
    for (const QString &line : logLines(rig.view))
        if (line.startsWith(QStringLiteral("Send AGNSS data")))
            progress.append(line);
    const int lto = n / 3;
    QCOMPARE(
        progress,
        (QStringList{
            QStringLiteral("Send AGNSS data to receiver: 10/%1.").arg(n + 20),
            QStringLiteral("Send AGNSS data to receiver: %1/%2.").arg(10 + lto).arg(n + 20),
            QStringLiteral("Send AGNSS data to receiver: %1/%2.").arg(10 + 2 * lto).arg(n + 20),
            QStringLiteral("Send AGNSS data to receiver: %1/%2.").arg(10 + n).arg(n + 20),
            QStringLiteral("Send AGNSS data to receiver: %1/%1.").arg(n + 20),
            QStringLiteral("Send AGNSS data finished.")}));
}

// A receiver that never answers: each frame goes once the wait for its
// answer is over, to the end.
void TestAgnssView::withoutReceiverTimeoutsStepToTheEnd()
{
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    rig.answer = false;
    rig.view->aidSender().setTimeoutInterval(30);
    setDatatype(rig.view, QStringLiteral("lte"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("alone.lte"));
    const QByteArray data = ltoData(4);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QTRY_VERIFY_WITH_TIMEOUT(
        logLines(rig.view).contains(QStringLiteral("Send AGNSS data finished.")),
        time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(rig.frames.size(), 6, time_limit(5000));
    QCOMPARE(rig.receivedFrames(), opening + data + closing);
    QCOMPARE(logText(rig.view).count(QStringLiteral("Send AGNSS data to receiver:")), 6);
}

// With the port closed the first frame finds no link: that is said once,
// and the stepping ends there, neither counting on nor saying it finished
// with nothing sent.
void TestAgnssView::closedPortStopsTheStepping()
{
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    rig.view->aidSender().setTimeoutInterval(30);
    setDatatype(rig.view, QStringLiteral("lte"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("alone.lte"));
    QSignalSpy sent(rig.view, &AGNSSView::sendMessage);
    const QByteArray data = ltoData(4);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).endsWith(QStringLiteral(
                                 "Send aid data to receiver.\nPort closed: aid data not sent.")),
                             time_limit(5000));
    // A stepping still under way would send its next frame now.
    rig.view->aidSender().sendNextPackage();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toByteArray(), opening);
    QVERIFY(!logText(rig.view).contains(QStringLiteral("Send AGNSS data")));
}

void TestAgnssView::closedPortStopsTheAidData()
{
    // Data sent in one piece (not "lte"), with the port closed: the first
    // slice finds no link, the rest is not handed on, and the log says so.
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    window_tool_button(*rig.main, QCoreApplication::translate("MainWindow", "Select serial port"))
        ->click();
    QVERIFY(!rig.main->serialPortObject()->isOpen());
    setDatatype(rig.view, QStringLiteral("full"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("closed.ful"));
    QSignalSpy sent(rig.view, &AGNSSView::sendMessage);
    QByteArray data;
    while (data.size() < 3 * AGNSSView::SendSlice)
        data += agnss_data_part(2);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).endsWith(QStringLiteral(
                                 "Send aid data to receiver.\nPort closed: aid data not sent.")),
                             time_limit(5000));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(readFileOrMissing(m_dir.filePath("closed.ful")), data);
}

void TestAgnssView::closedServerStopsTheAidData_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("waiting"); // ended while the data waits for the server, or before
    QTest::addColumn<LinkEnd>("how");
    QTest::addColumn<QString>("said");
    const char *const closed = "Connection to the receiver server closed: aid data not sent.";
    const char *const lost = "Connection to the receiver server lost: aid data not sent.";
    const char *const lostPart = "Connection to the receiver server lost: %1 of %2 bytes of aid "
                                 "data acknowledged by the server.";
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("closed before, %s", language) << language << false << LinkEnd::Closed << closed;
        QTest::addRow("reset before, %s", language) << language << false << LinkEnd::Reset << lost;
        QTest::addRow("refused, %s", language)
            << language << false << LinkEnd::Refused
            << "The receiver server refused the connection: aid data not sent.";
        QTest::addRow("not found, %s", language)
            << language << false << LinkEnd::NotFound
            << "The receiver server's address was not found: aid data not sent.";
    }
    // A server that closes with the window's bytes unread in its buffer
    // resets the connection: what waited is lost, and said so, with what
    // of it the server acknowledged (less than a slice here).
    QTest::newRow("closed while the data waits") << "en" << true << LinkEnd::Closed << lostPart;
    QTest::newRow("reset while the data waits") << "en" << true << LinkEnd::Reset << lostPart;
    // One that stops answering without closing, as a box powered off.
    for (const char *language : {"en", "zh"})
        QTest::addRow("silent while the data waits, %s", language)
            << language << true << LinkEnd::Silent << lostPart;
}

// The receiver behind a network source, no serial port open: a server that
// closed or reset its connection before the data was sent, or while the
// data still waited for it to take it, that stopped answering while it
// waited, or that was never reached, is said
// in the link's words, never as a closed port nor as all data gone out.
void TestAgnssView::closedServerStopsTheAidData()
{
    QFETCH(QString, language);
    QFETCH(bool, waiting);
    QFETCH(LinkEnd, how);
    QFETCH(QString, said);
    if (how == LinkEnd::Silent)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    const ScopedLanguage shown(language);
    ReceiverServer server;
    // One that takes nothing, with little room: the data waits in the window.
    QVERIFY(server.listen(waiting ? 1024 : 0, !waiting));
    if (waiting)
        QVERIFY(server.connectWindow(*rig.main));
    else
        QVERIFY(server.endLink(*rig.main, how));
    setDatatype(rig.view, QStringLiteral("full"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("server.ful"));
    QByteArray data;
    while (data.size() < 2 * AGNSSView::SendSlice)
        data += agnss_data_part(2);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).contains(QStringLiteral("Send aid data to receiver.")),
                             time_limit(5000));
    if (waiting) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.main->sendBacklog() > 0, time_limit(5000));
        QVERIFY(server.endLink(*rig.main, how));
    }
    said = QCoreApplication::translate("AGNSSView", qPrintable(said));
    if (said.contains(QLatin1String("%2")))
        said = said.arg(0).arg(data.size());
    if (language == QLatin1String("zh"))
        QVERIFY(!said.startsWith(QStringLiteral("Connection")) &&
                !said.startsWith(QStringLiteral("The")));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).endsWith(said), time_limit(5000));
    QCOMPARE(logText(rig.view).count(said), 1);
    QVERIFY(!logText(rig.view).contains(QStringLiteral("All aid data has gone out")));
    QVERIFY(!logText(rig.view).contains(QStringLiteral("Port closed")));
}

void TestAgnssView::connectionBeingMadeStopsTheAidData_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("datatype"); // stepped frame by frame, or in slices
    for (const char *language : {"en", "zh"}) {
        QTest::addRow("stepped, %s", language) << language << "lte";
        QTest::addRow("sliced, %s", language) << language << "full";
    }
}

// No serial port open, a connection to a receiver server still being made:
// the aid data finds no link, which is said as the connection being made,
// not as a port closed, and nothing after it claims any of it went.
void TestAgnssView::connectionBeingMadeStopsTheAidData()
{
    QFETCH(QString, language);
    QFETCH(QString, datatype);
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    const ScopedLanguage shown(language);
    rig.view->aidSender().setTimeoutInterval(30);
    HeldConnectAttempt server;
    QVERIFY(server.hold(*rig.main));
    setDatatype(rig.view, datatype);
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("connecting.aid"));
    QSignalSpy sent(rig.view, &AGNSSView::sendMessage);
    QByteArray data = datatype == QLatin1String("lte") ? ltoData(4) : QByteArray();
    while (datatype == QLatin1String("full") && data.size() < 2 * AGNSSView::SendSlice)
        data += agnss_data_part(2);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    const QString connecting = QCoreApplication::translate(
        "AGNSSView", "Connecting to the receiver server: aid data not sent.");
    if (language == QLatin1String("zh"))
        QVERIFY(!connecting.startsWith(QStringLiteral("Connecting")));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).endsWith(connecting), time_limit(5000));
    // Should the attempt have ended meanwhile, the rig did not hold it.
    QVERIFY(rig.main->serverLinkBeingMade());
    // A stepping still under way would send its next frame now.
    rig.view->aidSender().sendNextPackage();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(logText(rig.view).count(connecting), 1);
    const QString text = logText(rig.view);
    for (const char *said : {"Port closed", "Send AGNSS data", "All aid data"})
        QVERIFY2(!text.contains(QLatin1String(said)), said);
    QVERIFY(!text.contains(
        QCoreApplication::translate("AGNSSView", "All aid data acknowledged by the receiver server.")));
}

void TestAgnssView::lostServerSaysWhatItAcknowledged_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<LinkEnd>("how");
    QTest::newRow("reset, en") << "en" << LinkEnd::Reset;
    QTest::newRow("silent, en") << "en" << LinkEnd::Silent;
    QTest::newRow("silent, zh") << "zh" << LinkEnd::Silent;
}

// A receiver server that has read a third of the aid data when it resets
// its connection or stops answering: the view says how much of the data
// the server acknowledged, to within a slice, never more than its end
// held, never "not sent" nor "gone out".
void TestAgnssView::lostServerSaysWhatItAcknowledged()
{
    QFETCH(QString, language);
    QFETCH(LinkEnd, how);
    if (how != LinkEnd::Reset)
        QSKIP_WITHOUT_NETWORK_RIGHTS();
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    const ScopedLanguage shown(language);
    ReceiverServer server;
    // Little room: what it has not read soon waits in the window.
    QVERIFY(server.listen(4096));
    QVERIFY(server.connectWindow(*rig.main));
    const int windowEnd = tcp_end_in_process(server.handle());
    QVERIFY(windowEnd >= 0);
    QByteArray data;
    while (data.size() < 8 * AGNSSView::SendSlice)
        data += agnss_data_part(2);
    qint64 acknowledged = -1;
    qint64 held = -1;
    server.onData = [&] {
        if (held >= 0 || server.received.size() < data.size() / 3)
            return;
        acknowledged = tcp_bytes_acknowledged(windowEnd);
        held = server.held();
        if (how == LinkEnd::Reset)
            server.resetNow();
        else
            server.stopAnswering();
    };
    QSignalSpy down(rig.main.get(), &ShellWindow::broadcastLinkDown);
    setDatatype(rig.view, QStringLiteral("full"));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("part.ful"));
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    // The system's timers find a silent server gone in real time: the wait
    // only guards against a link never given up; the silence the system
    // counted judges when.
    QTRY_VERIFY_WITH_TIMEOUT(!down.isEmpty(), time_limit(30000));
    QByteArray silence;
    QVERIFY2(how != LinkEnd::Silent || lost_by_silence(*rig.main, &silence), silence.constData());
    QVERIFY(held >= 0);
    QVERIFY(acknowledged >= 0);
    const QString source = QCoreApplication::translate(
        "AGNSSView", "Connection to the receiver server lost: %1 of %2 bytes of aid data "
                     "acknowledged by the server.");
    if (language == QLatin1String("zh"))
        QVERIFY(!source.startsWith(QStringLiteral("Connection")));
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(source)
            .replace(QStringLiteral("\\%1"), QStringLiteral("(\\d+)"))
            .replace(QStringLiteral("\\%2"), QString::number(data.size()))));
    QTRY_VERIFY_WITH_TIMEOUT(pattern.match(logLines(rig.view).last()).hasMatch(), time_limit(5000));
    const qint64 count = pattern.match(logLines(rig.view).last()).captured(1).toLongLong();
    qInfo("said %lld of %lld bytes; the window's end knew %lld acknowledged, the server held %lld",
          count, qint64(data.size()), acknowledged, held);
    QVERIFY2(count > acknowledged - AGNSSView::SendSlice && count <= held,
             qPrintable(logLines(rig.view).last()));
    QVERIFY(!logText(rig.view).contains(QStringLiteral("All aid data has gone out")));
    QVERIFY(!logText(rig.view).contains(QCoreApplication::translate(
        "AGNSSView", "Connection to the receiver server lost: aid data not sent.")));
}

void TestAgnssView::sendLocalLongTermFile()
{
    AgnssViewRig rig;
    QVERIFY(rig.start());
    QWidget *v = rig.view;
    // Cancelled: nothing happens.
    child<QPushButton>(v, "pushButtonSendLTO")->click();
    QCOMPARE(m_openAsked, 1);
    QVERIFY(logText(v).isEmpty());

    // A file, whatever the data type and Auto Send say; what forms no frame
    // is passed over.
    const QByteArray data = ltoData(2);
    m_openName = m_dir.filePath(QStringLiteral("local.lte"));
    QFile f(m_openName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("junk" + data);
    f.close();
    setDatatype(v, QStringLiteral("eph"));
    child<QCheckBox>(v, "checkBoxAutoSend")->setChecked(false);
    child<QPushButton>(v, "pushButtonSendLTO")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(v).endsWith(QStringLiteral(
            "Send AGNSS data finished.\nAll aid data has gone out to the receiver.")),
        time_limit(5000));
    // The closing frame may still be on its way through the terminal.
    QTRY_COMPARE_WITH_TIMEOUT(rig.receivedFrames(), opening + data + closing, time_limit(5000));
    QCOMPARE(logLines(v).first(),
             QStringLiteral("Send AGNSS data to receiver: 10/%1.").arg(data.size() + 24));
}

// The reboot test's download request reaches the view through the main
// window's relay, only while the view is open.
void TestAgnssView::relayActsOnlyWhileOpen()
{
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    QMetaObject::invokeMethod(rig.main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 12));
    auto *reboot = rig.main->findChild<RebootTestView *>();
    QVERIFY(reboot);
    rig.view->parentWidget()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.main->findChild<AGNSSView *>(), time_limit(5000));
    QSettings().setValue(QStringLiteral("AGnss/Port"), service.port());

    // Closed: the request opens nothing and connects nothing.
    Q_EMIT reboot->requestAGNSS();
    QVERIFY(!rig.main->findChild<AGNSSView *>());

    QVERIFY(rig.openView());
    Q_EMIT reboot->requestAGNSS();
    QTRY_VERIFY_WITH_TIMEOUT(!service.request.isEmpty(), time_limit(5000));
    QCOMPARE(service.connections, 1);
    QVERIFY(logText(rig.view).startsWith(QStringLiteral("Try to connect server: 127.0.0.1:")));

    rig.view->parentWidget()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.main->findChild<AGNSSView *>(), time_limit(5000));
    Q_EMIT reboot->requestAGNSS();
    QTRY_VERIFY_WITH_TIMEOUT(service.clientClosed, time_limit(5000));
    QCOMPARE(service.connections, 1);
}

// After a download: the listing shown, the password masked. With
// ORBALYX_SCREENSHOT_DIR set (scripts/view-screenshots.sh runs it under Xvfb
// with ORBALYX_THEME and ORBALYX_LANGUAGE) the view and the screen are saved
// there as PNG files to look at.
void TestAgnssView::lookAfterDownload()
{
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start() && service.listen());
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    rig.view->parentWidget()->resize(900, 640);
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("look"));
    const QByteArray data = agnss_data_part(8);
    QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).endsWith(QStringLiteral(
            "Send aid data to receiver.\nAll aid data has gone out to the receiver.")),
        time_limit(5000));
    QVERIFY(!child<QLineEdit>(rig.view, "lineEditPassword")
                 ->displayText()
                 .contains(QStringLiteral("908172")));
    QVERIFY(child<QLineEdit>(rig.view, "lineEditMessage")
                ->displayText()
                .contains(QStringLiteral("pwd=******;")));

    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QVERIFY(let_earlier_timers_fire(300));
    const QString prefix = dir + QStringLiteral("/%1-%2-AGNSSView-")
                                     .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
    QVERIFY(rig.view->grab().save(prefix + QStringLiteral("download.png")));
    QVERIFY(rig.main->screen()->grabWindow(0).save(prefix + QStringLiteral("screen.png")));
}

void TestAgnssView::notTakingIsSaid_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// A receiver server that answers but takes nothing is said as the log's last
// line while it is so; the line goes once it reads again, what came before
// it stays.
void TestAgnssView::notTakingIsSaid()
{
    QFETCH(QString, language);
    AgnssViewRig rig;
    QVERIFY(rig.start(false));
    const ScopedLanguage shown(language);
    const QString note =
        QCoreApplication::translate("LinkNotTakingNote", "The receiver server is not taking data.");
    if (language == QLatin1String("zh"))
        QVERIFY(!note.startsWith(QStringLiteral("The")));
    auto *pane = rig.view->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    pane->appendPlainText(QStringLiteral("before"));
    Q_EMIT rig.main->broadcastLinkNotTaking(true);
    QCOMPARE(logText(rig.view), QStringLiteral("before\n") + note);
    Q_EMIT rig.main->broadcastLinkNotTaking(false);
    QCOMPARE(logText(rig.view), QStringLiteral("before"));
}

void TestAgnssView::listingKeepsTheNewestLineInSight_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("zh") << "zh";
}

// Downloads of 400 KB, each listed a thousand frames long and sent to a
// closed port, with the view at its opening size and at every other pixel
// up to two rows higher: the pane shows the last line, the data not sent,
// at the end. Its last row is cut at some of those heights, where the
// listing's long lines bring the horizontal scroll bar just as the pane
// fills; a pane judged at its end by that row alone stayed near the top.
void TestAgnssView::listingKeepsTheNewestLineInSight()
{
    QFETCH(QString, language);
    // The window and the view made in the language, as a user starts them.
    const ScopedLanguage shown(language);
    AgnssViewRig rig;
    Service service;
    QVERIFY(rig.start(false) && service.listen());
    QVERIFY(QTest::qWaitForWindowExposed(rig.main.get()));
    child<QLineEdit>(rig.view, "lineEditSaveName")->setText(m_dir.filePath("large"));
    QByteArray data;
    while (data.size() < 400 * 1024)
        data += agnss_data_part(3);
    const QString notSent =
        QCoreApplication::translate("AGNSSView", "Port closed: aid data not sent.");
    auto *pane = child<QPlainTextEdit>(rig.view, "plainTextEdit");
    QWidget *sub = rig.view->parentWidget();
    const QSize opening = sub->size();
    const int rows = 2 * pane->fontMetrics().lineSpacing();
    for (int higher = 0; higher <= rows; higher += 2) {
        sub->resize(opening.width(), opening.height() + higher);
        child<QPushButton>(rig.view, "pushButtonClear")->click();
        service.client.clear();
        service.request.clear();
        QVERIFY(download(rig, service, agnss_reply_header(data.size()) + data));
        QTRY_VERIFY_WITH_TIMEOUT(logLines(rig.view).last() == notSent, time_limit(10000));
        QVERIFY(logText(rig.view).contains(QStringLiteral("Send aid data to receiver.")));
        QVERIFY(pane->document()->blockCount() > 1000);
        QVERIFY2(follow_text_newest_in_sight(pane),
                 qPrintable(QStringLiteral("%1 px higher: scrolled to %2 of %3")
                                .arg(higher)
                                .arg(pane->verticalScrollBar()->value())
                                .arg(pane->verticalScrollBar()->maximum())));
    }
}

ORBALYX_SUITE_OWN_NETWORK
QTEST_MAIN(TestAgnssView)
#include "tst_agnssview.moc"
