// The receiver's firmware update through the main window's entry, over a
// pseudo-terminal to the update device model: whole updates, every fault
// the device can show, the dialog's Abort and Retry, a port that goes away,
// refused files and the entry's preconditions.
#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "appearance.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "ubf_fixtures.h"
#include "ubf_section_table.h"
#include "update_window_rig.h"
#include "vqbup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <sys/stat.h>

using Model = UpdateReceiverModel;

namespace {

// What this process has read so far through read calls, of files, pipes and
// devices alike.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A firmware image of six packages and a parameter file of one.
QByteArray receiverFile()
{
    using namespace ubf_fixture;
    return file(firmware(6000, 0x00010000, 0, 0x01020304, "gnss-fw", 3), "gnss.bin") +
           file(param(300, 4), "param.bin");
}

struct FileSections
{
    QList<QByteArray> data;
    QList<int> types;
};

FileSections sectionsOf(const QByteArray &file)
{
    FileSections out;
    ubf_section_table *table = ubf_section_table::create();
    if (ubf_section_table::parseGnss(table, file.constData(), file.size()).status == UBF_OK) {
        for (int i = 0; i < table->count; ++i) {
            const ubf_section &s = table->sections[i];
            out.data.append(QByteArray(reinterpret_cast<const char *>(s.data_begin), int(s.size)));
            out.types.append(s.type);
        }
    }
    ubf_section_table::destroy(table);
    return out;
}

const QByteArray rebootFrame("\xDB\x03\x00\x01\x06\x04\xDE", 7);

} // namespace

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wholeUpdate_data();
    void wholeUpdate();
    void faults_data();
    void faults();
    void watchdogWaitsOnItsClock_data();
    void watchdogWaitsOnItsClock();
    void closingWhileWritingAsksFirst_data();
    void closingWhileWritingAsksFirst();
    void fileCaptionsAreTranslated_data();
    void fileCaptionsAreTranslated();
    void retryStartsOver();
    void droppedPortFailsWithoutNetworkBytes();
    void refusedFile_data();
    void refusedFile();
    void entryNeedsAFreeSerialRoad_data();
    void entryNeedsAFreeSerialRoad();
    void dialogInEachState();

private:
    QTemporaryDir m_work;
};

void TestFirmwareUpdate::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestFirmwareUpdate::wholeUpdate_data()
{
    QTest::addColumn<int>("portRate");
    QTest::addColumn<int>("updateRate");
    QTest::addColumn<int>("rateIndex");
    QTest::newRow("9600 updates at 115200") << 9600 << 115200 << 5;
    QTest::newRow("460800 keeps its rate") << 460800 << 460800 << 7;
}

void TestFirmwareUpdate::wholeUpdate()
{
    QFETCH(int, portRate);
    QFETCH(int, updateRate);
    QFETCH(int, rateIndex);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false, portRate), "the serial rig did not start");
    const QByteArray bytes = receiverFile();
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), bytes);
    const FileSections file = sectionsOf(bytes);
    QCOMPARE(file.data.size(), 2);

    UpdateRun run;
    rig.runEntryOnQuietClock(false, path, run, 3000, 10000);
    QCOMPARE(run.fileCaption, QStringLiteral("Select gnss code file"));
    QCOMPARE(QSettings().value(QStringLiteral("UbfPath")).toString(), path);
    QVERIFY(run.dialogRan);
    QCOMPARE(run.title, QStringLiteral("Update gnss code"));
    QCOMPARE(run.finished, QList<bool>{true});
    QCOMPARE(run.button, QStringLiteral("Exit"));
    QCOMPARE(run.lastSection, QStringLiteral("Update succeed!"));
    QCOMPARE(run.resends(), 0);
    QCOMPARE(run.lastError, QString());

    // The device holds both sections as the file has them, in order, each
    // with a good check.
    const QList<Model::Section> &got = rig.device().sections();
    QCOMPARE(got.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(got[i].data, file.data[i]);
        QCOMPARE(got[i].type, file.types[i]);
        QCOMPARE(got[i].checkResult, 0);
    }
    QCOMPARE(got[1].address, quint32(file.types[1] == 3 ? 0x3E000 : 0));

    QStringList expected{QStringLiteral("$PKEO20*13"), QStringLiteral("baud %1").arg(rateIndex),
                         QStringLiteral("options %1").arg(file.types[0])};
    for (int n = 1; n <= 6; ++n)
        expected << QStringLiteral("package %1/6").arg(n);
    expected << QStringLiteral("options %1").arg(file.types[1]) << QStringLiteral("package 1/1")
             << QStringLiteral("reboot");
    QCOMPARE(update_traffic(rig.device().received()), expected);

    // Every package went at the update rate; the port has its rate back.
    QCOMPARE(run.ratesAtPackages.size(), 7);
    for (int rate : run.ratesAtPackages)
        QCOMPARE(rate, updateRate);
    QCOMPARE(rig.port()->baudRate(), portRate);
    QVERIFY(run.statuses.contains(QStringLiteral("Transfer code data: 6/6.")));
    QCOMPARE(run.statuses.count(QStringLiteral("Section done.")), 2);
    QCOMPARE(run.progress.last(), 100);
    // Texts after the start, which the dialog showed before they were recorded.
    QCOMPARE(run.sectionTexts, (QStringList{QStringLiteral("Section[1/2]: gnss.bin V1.2.3.4."),
                                            QStringLiteral("Section[2/2]: param.bin V0.0.0.0."),
                                            QStringLiteral("Update succeed!")}));
    // Both objects go once the entry has returned.
    QTRY_COMPARE_WITH_TIMEOUT(rig.updaterCount(), 0, time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rig.window()->findChildren<GnssUpdateDialog *>().isEmpty(),
                             time_limit(5000));
}

void TestFirmwareUpdate::faults_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("ack");
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<int>("resends");
    QTest::addColumn<QString>("status"); // a status the run must show
    QTest::addColumn<QString>("error");  // the error line at the end

    const QString none;
    // Replies lost or broken on the way: one resend, and the image is whole.
    QTest::newRow("update-mode answer lost")
        << int(Model::EnterUpdate) << int(Model::Lose) << 1 << 0 << true << 1 << none << none;
    QTest::newRow("options reply corrupt")
        << int(Model::Options) << int(Model::Corrupt) << 1 << 0 << true << 1 << none << none;
    QTest::newRow("package reply lost")
        << int(Model::Package) << int(Model::Lose) << 2 << 0 << true << 1 << none << none;
    QTest::newRow("package reply corrupt")
        << int(Model::Package) << int(Model::Corrupt) << 3 << 0 << true << 1 << none << none;
    QTest::newRow("last package reply lost")
        << int(Model::Package) << int(Model::Lose) << 6 << 0 << true << 1 << none << none;
    QTest::newRow("check result lost")
        << int(Model::Check) << int(Model::Lose) << 1 << 0 << true << 1 << none << none;
    // Replies that come twice skip nothing.
    QTest::newRow("update-mode answer twice")
        << int(Model::EnterUpdate) << int(Model::Duplicate) << 1 << 0 << true << 0 << none << none;
    QTest::newRow("baud-rate ack twice")
        << int(Model::Baudrate) << int(Model::Duplicate) << 1 << 0 << true << 0 << none << none;
    QTest::newRow("package reply twice")
        << int(Model::Package) << int(Model::Duplicate) << 2 << 0 << true << 0 << none << none;
    QTest::newRow("last package reply twice")
        << int(Model::Package) << int(Model::Duplicate) << 6 << 0 << true << 0 << none << none;
    QTest::newRow("check result twice")
        << int(Model::Check) << int(Model::Duplicate) << 1 << 0 << true << 0 << none << none;
    // Refusals.
    QTest::newRow("baud rate refused once")
        << int(Model::Baudrate) << int(Model::Refuse) << 1 << 3 << true << 1
        << QStringLiteral("Update baudrate ack error, ack=3")
        << QStringLiteral("CMD=0x01, ACK=0x03.");
    QTest::newRow("options refused") << int(Model::Options) << int(Model::Refuse) << 1 << 1 << false
                                     << 0 << QStringLiteral("Update options ack error, ack=1")
                                     << QStringLiteral("CMD=0x02, ACK=0x01.");
    QTest::newRow("package ack 1")
        << int(Model::Package) << int(Model::Refuse) << 3 << 1 << false << 0
        << QStringLiteral("Ubf package ack error, ack=1") << QStringLiteral("CMD=0x05, ACK=0x01.");
    QTest::newRow("package ack 2 goes on")
        << int(Model::Package) << int(Model::Refuse) << 2 << 2 << true << 0
        << QStringLiteral("Transfer code data: 2/6.") << QStringLiteral("CMD=0x05, ACK=0x02.");
    // A failure's reason stays on the error line too, unless the refused
    // frame's codes came after it.
    QTest::newRow("check error") << int(Model::Check) << int(Model::FailCheck) << 1 << 1 << false
                                 << 0 << QStringLiteral("Code data check error, ack=1")
                                 << QStringLiteral("Code data check error, ack=1");
    // A device that stops answering.
    QTest::newRow("stall") << int(Model::Package) << int(Model::Stall) << 3 << 0 << false << 2
                           << QStringLiteral("Communication timeout.")
                           << QStringLiteral("Communication timeout.");
}

void TestFirmwareUpdate::faults()
{
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(int, nth);
    QFETCH(int, ack);
    QFETCH(bool, succeed);
    QFETCH(int, resends);
    QFETCH(QString, status);
    QFETCH(QString, error);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    const QByteArray bytes = receiverFile();
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), bytes);
    rig.device().addFault(Model::Step(step), Model::Fault(fault), nth, 1, ack);
    UpdateRun run;
    rig.runEntryOnQuietClock(false, path, run, 700, 900);
    QCOMPARE(run.finished, QList<bool>{succeed});
    QCOMPARE(run.resends(), resends);
    if (!status.isEmpty())
        QVERIFY2(run.statuses.contains(status), qPrintable(run.statuses.join(QLatin1Char('|'))));
    QCOMPARE(run.lastError, error);
    // The last status reported is the one shown, even where it came while
    // the line's redraw was held off.
    QVERIFY(!run.statuses.isEmpty());
    QCOMPARE(run.lastStatus, run.statuses.last());
    const QList<Model::Section> &got = rig.device().sections();
    const QByteArray received = rig.device().received();
    if (succeed) {
        const FileSections file = sectionsOf(bytes);
        QCOMPARE(run.lastSection, QStringLiteral("Update succeed!"));
        QCOMPARE(run.button, QStringLiteral("Exit"));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].data, file.data[0]);
        QCOMPARE(got[1].data, file.data[1]);
        // Each section's options went once, and one baud-rate frame.
        QCOMPARE(rig.device().seen(Model::Options), 2 + (step == Model::Options ? resends : 0));
        QCOMPARE(rig.device().seen(Model::Baudrate), 1 + (step == Model::Baudrate ? resends : 0));
    } else {
        QCOMPARE(run.lastSection, QStringLiteral("Update failed."));
        QCOMPARE(run.button, QStringLiteral("Retry"));
        QVERIFY(received.endsWith(rebootFrame));
        // The reboot is reported, and then the reason is back in view until
        // the dialog closes.
        QVERIFY(run.statuses.contains(QStringLiteral("Reboot device.")));
        QCOMPARE(run.statuses.last(), status);
        QCOMPARE(run.lastStatus, status);
    }
    QCOMPARE(rig.port()->baudRate(), 9600);
}

void TestFirmwareUpdate::watchdogWaitsOnItsClock_data()
{
    QTest::addColumn<int>("step"); // where the device falls silent
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("interval"); // the wait that applies there
    // Two intervals apart, so that a wait judged with the other one shows.
    QTest::newRow("package reply") << int(Model::Package) << 3 << 400;
    QTest::newRow("code data check") << int(Model::Check) << 1 << 700;
}

void TestFirmwareUpdate::watchdogWaitsOnItsClock()
{
    // A silent device: the last message goes again after each interval of
    // the updater's clock, twice, and the third expiry fails the update;
    // nothing happens a millisecond before an expiry, however long the
    // updater's timer has had.
    QFETCH(int, step);
    QFETCH(int, nth);
    QFETCH(int, interval);
    {
        const GnssUpdater fresh;
        QCOMPARE(fresh.stepTimeout(), 3000);
        QCOMPARE(fresh.checkTimeout(), 10000);
    }
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), receiverFile());
    rig.device().addFault(Model::Step(step), Model::Stall, nth);
    rig.setSteppedTimeouts(400, 700);
    ManualMonotonicClock monotonic;

    // Every message the device takes, the same one again included.
    int taken = 0;
    QObject::connect(&rig.device(), &Model::stepSeen, &rig.device(), [&] { ++taken; });

    UpdateRun run;
    QString fault;
    rig.runEntry(false, path, run, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &r) {
        const auto silent = [&] {
            return rig.device().seen(Model::Step(step)) >= nth &&
                   (step != Model::Check ||
                    r.statuses.contains(QStringLiteral("Waiting for code data check.")));
        };
        const auto judge = [&]() -> QString {
            if (!QTest::qWaitFor(silent, time_limit(10000)))
                return QStringLiteral("the device never fell silent");
            const int before = taken;
            for (int expiry = 1; expiry <= 3; ++expiry) {
                monotonic.advance(interval - 1);
                // A coarse timer may come 5 % late.
                if (!let_earlier_timers_fire(interval + interval / 10 + 50))
                    return QStringLiteral("the test's own timer never fired");
                if (r.resends() != expiry - 1 || !r.finished.isEmpty())
                    return QStringLiteral("expiry %1 came a millisecond early").arg(expiry);
                monotonic.advance(1);
                if (expiry == 3)
                    break;
                // The device takes the same message again.
                if (!QTest::qWaitFor([&] { return r.resends() == expiry && taken == before + expiry; },
                                     time_limit(5000)))
                    return QStringLiteral("expiry %1 sent nothing again: %2 resends, %3 messages")
                        .arg(expiry)
                        .arg(r.resends())
                        .arg(taken - before);
            }
            return QString();
        };
        fault = judge();
        // A wrong turn still ends the run rather than wait for good.
        for (int i = 0; fault.size() && i < 4; ++i) {
            monotonic.advance(10 * interval);
            if (QTest::qWaitFor([&] { return !r.finished.isEmpty(); }, time_limit(2 * interval)))
                break;
        }
        // The dialog shows the end at its next tick, on the same clock.
        monotonic.advance(GnssUpdateDialog::TickMs);
        UpdateWindowRig::waitForEnd(dialog, r);
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(run.finished, QList<bool>{false});
    QCOMPARE(run.resends(), 2);
    QCOMPARE(run.lastError, QStringLiteral("Communication timeout."));
}

void TestFirmwareUpdate::closingWhileWritingAsksFirst_data()
{
    QTest::addColumn<QString>("when"); // "before" the first package, "writing" or "after" the end
    QTest::addColumn<bool>("escape");  // Escape, else the Abort button
    QTest::addColumn<bool>("yes");     // the answer to the question
    QTest::newRow("Abort while writing, kept on") << "writing" << false << false;
    QTest::newRow("Abort while writing, confirmed") << "writing" << false << true;
    QTest::newRow("Escape while writing, kept on") << "writing" << true << false;
    QTest::newRow("Escape while writing, confirmed") << "writing" << true << true;
    QTest::newRow("Escape before the first package") << "before" << true << false;
    QTest::newRow("Escape after the end") << "after" << true << false;
}

// Closing while packages go out leaves half a firmware: the dialog asks
// first. Before the first package and after the end it closes at once.
void TestFirmwareUpdate::closingWhileWritingAsksFirst()
{
    QFETCH(QString, when);
    QFETCH(bool, escape);
    QFETCH(bool, yes);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), receiverFile());
    UpdateRun run;
    int asked = 0;
    QString question;
    QMessageBox::StandardButtons offered;
    bool runningWhenClosed = false;
    bool visibleAfter = true;
    rig.runEntry(
        false, path, run, [&](GnssUpdater *updater, GnssUpdateDialog *dialog, UpdateRun &r) {
            dialog_hooks::setMessageBoxHook([&](QWidget *, QMessageBox::Icon, const QString &,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons) {
                ++asked;
                question = text;
                offered = buttons;
                return yes ? QMessageBox::Yes : QMessageBox::No;
            });
            if (when == QLatin1String("writing"))
                QTRY_VERIFY_WITH_TIMEOUT(rig.device().seen(Model::Package) >= 3, time_limit(5000));
            else if (when == QLatin1String("before"))
                QCOMPARE(rig.device().seen(Model::Package), 0);
            else
                QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
            runningWhenClosed = updater->isRunning();
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                rig.button(dialog)->click();
            visibleAfter = dialog->isVisible();
            // Kept on, the update runs to its end.
            if (visibleAfter)
                QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
        });
    const bool writing = when == QLatin1String("writing");
    QCOMPARE(asked, writing ? 1 : 0);
    if (writing)
        QCOMPARE(offered, QMessageBox::Yes | QMessageBox::No);
    if (writing)
        QVERIFY2(question.startsWith(QStringLiteral("The receiver's firmware will be incomplete")),
                 qPrintable(question));
    QCOMPARE(runningWhenClosed, when != QLatin1String("after"));
    QCOMPARE(visibleAfter, writing && !yes);
    const bool completes = when == QLatin1String("after") || (writing && !yes);
    QCOMPARE(run.finished, QList<bool>{completes});
    QCOMPARE(run.sectionTexts.last(),
             completes ? QStringLiteral("Update succeed!") : QStringLiteral("Update failed."));
    QVERIFY(rig.device().received().endsWith(rebootFrame));
    QCOMPARE(rig.port()->baudRate(), 9600);
    QTRY_COMPARE_WITH_TIMEOUT(rig.updaterCount(), 0, time_limit(5000));
}

void TestFirmwareUpdate::fileCaptionsAreTranslated_data()
{
    QTest::addColumn<bool>("module");
    QTest::addColumn<QString>("english");
    QTest::newRow("receiver") << false << "Select gnss code file";
    QTest::newRow("module") << true << "Select Korva code file";
}

void TestFirmwareUpdate::fileCaptionsAreTranslated()
{
    QFETCH(bool, module);
    QFETCH(QString, english);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/translate/zh")));
    QCoreApplication::installTranslator(&chinese);
    UpdateWindowRig rig;
    const bool started = rig.start(module);
    UpdateRun run;
    if (started)
        rig.runEntry(module, QString(), run);
    QCoreApplication::removeTranslator(&chinese);
    QVERIFY2(started, "the serial rig did not start");
    const QString translated = chinese.translate("MainWindow", qPrintable(english));
    QVERIFY(!translated.isEmpty());
    QVERIFY(translated != english);
    QCOMPARE(run.fileCaption, translated);
    QVERIFY(!run.dialogRan);
}

void TestFirmwareUpdate::retryStartsOver()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    const QByteArray bytes = receiverFile();
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), bytes);
    rig.device().addFault(Model::Package, Model::Refuse, 4, 1, 1);
    UpdateRun run;
    rig.runEntryOnQuietClock(
        false, path, run, 3000, 10000, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &r) {
            QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
            QCOMPARE(r.finished, QList<bool>{false});
            QCOMPARE(rig.button(dialog)->text(), QStringLiteral("Retry"));
            rig.button(dialog)->click();
            QVERIFY(dialog->isVisible());
            // Begun again: its texts are out at once and the error line empty.
            QCOMPARE(r.sectionTexts.last(), QStringLiteral("Begin update."));
            QCOMPARE(r.errors.last(), QString());
            QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 2, time_limit(20000));
            QTRY_COMPARE_WITH_TIMEOUT(rig.button(dialog)->text(), QStringLiteral("Exit"),
                                      time_limit(5000));
        });
    QCOMPARE(run.finished, (QList<bool>{false, true}));
    QCOMPARE(rig.device().seen(Model::EnterUpdate), 2);
    // The first run's packages were refused; the second sent both sections
    // from their start.
    const QList<Model::Section> &got = rig.device().sections();
    QCOMPARE(got.size(), 2);
    const FileSections file = sectionsOf(bytes);
    QCOMPARE(got[0].data, file.data[0]);
    QCOMPARE(got[1].data, file.data[1]);
    QCOMPARE(run.lastError, QString());
}

void TestFirmwareUpdate::droppedPortFailsWithoutNetworkBytes()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    // A network source is connected as well; it must never see a byte.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray networkBytes;
    QTcpSocket *peer = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        connect(peer, &QIODevice::readyRead, this, [&] { networkBytes += peer->readAll(); });
    });
    QTcpSocket *socket = rig.window()->networkSocket;
    socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(peer && socket->state() == QAbstractSocket::ConnectedState,
                             time_limit(5000));

    rig.device().addFault(Model::Package, Model::DropLink, 3);
    QObject::connect(&rig.device(), &Model::linkDropped, &rig.device(),
                     [&rig] { rig.pty().stop(); });
    // No answer is awaited past the guards below: an update that waited for
    // one instead of ending at once would not end within them, at any load.
    rig.setTimeouts(600000, 600000);
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), receiverFile());
    UpdateRun run;
    QString firstEnd;
    bool boxOverDialog = false;
    rig.runEntry(false, path, run, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &r) {
        QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
        firstEnd = r.statuses.value(r.statuses.size() - 1);
        // The dialog says why: no box opens over it, where it could not be
        // closed before the dialog is.
        QCoreApplication::processEvents();
        for (const QMessageBox *box : rig.window()->findChildren<QMessageBox *>())
            boxOverDialog = boxOverDialog || box->isVisible();
        // Retry with the port still closed: nothing can go out, and the
        // update says so at once instead of waiting for answers.
        rig.button(dialog)->click();
        QVERIFY(UpdateWindowRig::waitForEnd(dialog, r, 2, 4000));
    });
    QCOMPARE(run.finished, (QList<bool>{false, false}));
    QCOMPARE(run.lastSection, QStringLiteral("Update failed."));
    QCOMPARE(firstEnd, QStringLiteral("Serial port resource error."));
    QCOMPARE(run.lastStatus, QStringLiteral("Port closed: update data not sent."));
    QCOMPARE(run.resends(), 0);
    QVERIFY(!rig.port()->isOpen());
    QVERIFY(!boxOverDialog);
    // Once the dialog has ended, the port's failure is kept in sight as
    // elsewhere.
    auto *box = rig.window()->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), time_limit(5000));
    QCOMPARE(box->text(), QStringLiteral("Serial port resource error."));
    QTest::qWait(200);
    QCOMPARE(networkBytes, QByteArray());
}

void TestFirmwareUpdate::refusedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind"); // "file", "missing", "fifo", "device" or "large"
    QTest::addColumn<QString>("reason");
    QByteArray badCrc = receiverFile();
    badCrc[UBF_HEADER_SIZE + 100] = char(badCrc[UBF_HEADER_SIZE + 100] ^ 1);
    QTest::newRow("image fails its CRC")
        << badCrc << "file" << QStringLiteral("Section 1: the image fails its CRC-32.");
    QTest::newRow("not a UBF file") << QByteArray(600, 'x') << "file"
                                    << QStringLiteral("Not a UBF file: no \"VQ\" at its start.");
    // Names that are no regular file read as a file that does not open,
    // without holding the window or filling its memory.
    const QString cannotOpen = QStringLiteral("The file can not be opened.");
    QTest::newRow("no such file") << QByteArray() << "missing" << cannotOpen;
    QTest::newRow("named pipe without a writer") << QByteArray() << "fifo" << cannotOpen;
    QTest::newRow("endless device") << QByteArray() << "device" << cannotOpen;
    QTest::newRow("larger than any UBF file")
        << QByteArray() << "large" << QStringLiteral("The file is larger than a UBF file can be.");
}

void TestFirmwareUpdate::refusedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    QString path = rig.filePath(QStringLiteral("bad.ubf"));
    if (kind == QLatin1String("file")) {
        rig.writeFile(QStringLiteral("bad.ubf"), bytes);
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("large")) {
        // Sparse: it takes no room on the disk.
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(qint64(UBF_MAX_FILE_SIZE) + 1));
    }
    UpdateRun run;
    const qint64 readBefore = bytesReadSoFar();
    QVERIFY(readBefore >= 0);
    rig.runEntry(false, path, run);
    // A name that is no regular file, or a file larger than any UBF file, is
    // refused before any of it is read: the process reads less than a page
    // meanwhile (its own look at what it read among it).
    const qint64 read = bytesReadSoFar() - readBefore;
    if (kind != QLatin1String("file"))
        QVERIFY2(read < 4096, qPrintable(QString::number(read)));
    QVERIFY(!run.dialogRan);
    QCOMPARE(run.warnings, 1);
    QVERIFY(run.warningText.contains(QDir::toNativeSeparators(path)));
    QVERIFY2(run.warningText.contains(reason), qPrintable(run.warningText));
    QTRY_COMPARE_WITH_TIMEOUT(rig.updaterCount(), 0, time_limit(5000));
    QTest::qWait(100);
    QCOMPARE(rig.device().received(), QByteArray());
}

void TestFirmwareUpdate::entryNeedsAFreeSerialRoad_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("message");
    QTest::newRow("port closed") << "port"
                                 << "A firmware update needs the open serial port.";
    QTest::newRow("pause down") << "pause"
                                << "No firmware update while Pause is down.";
    QTest::newRow("replay open") << "replay"
                                 << "No firmware update during a replay.";
    QTest::newRow("update busy") << "busy"
                                 << "Another firmware update is still running.";
}

void TestFirmwareUpdate::entryNeedsAFreeSerialRoad()
{
    QFETCH(QString, hold);
    QFETCH(QString, message);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    MainWindow *win = rig.window();
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), receiverFile());
    QFile replay(rig.filePath(QStringLiteral("replay.txt")));
    if (hold == QLatin1String("port")) {
        win->closeSerialPort();
    } else if (hold == QLatin1String("pause")) {
        win->pauseButton->setChecked(true);
    } else if (hold == QLatin1String("replay")) {
        QVERIFY(replay.open(QIODevice::WriteOnly));
        replay.close();
        win->replayFile->setFileName(replay.fileName());
        QVERIFY(win->replayFile->open(QIODevice::ReadOnly));
    } else {
        win->updateBusy = true;
    }
    // An entry let through would otherwise sit in the update's real modal
    // dialog until the test's watchdog ends the whole suite; closed at once,
    // it fails here and the rows after it still run.
    dialog_hooks::setExecDialogHook([](QDialog *) { return int(QDialog::Rejected); });
    for (bool module : {false, true}) {
        // Called as the menu would, whether or not the entry is enabled.
        bool asked = false;
        dialog_hooks::setOpenFileHook(
            [&](QWidget *, const QString &, const QString &, const QString &) {
                asked = true;
                return path;
            });
        if (module)
            win->onUpdateKorva();
        else
            win->onUpdateGnssCode();
        dialog_hooks::setOpenFileHook({});
        QVERIFY(!asked);
        QCOMPARE(win->statusBar()->currentMessage(), message);
        QCOMPARE(rig.updaterCount(), 0);
    }
    win->updateBusy = false;
    QTest::qWait(100);
    QCOMPARE(rig.device().received(), QByteArray());
}

// The dialog failed, running and succeeded in one update with a Retry.
// With ORBALYX_SCREENSHOT_DIR set it applies the theme and language that
// ORBALYX_THEME and ORBALYX_LANGUAGE name and saves each state there
// (scripts/update-screenshots.sh runs it under Xvfb).
void TestFirmwareUpdate::dialogInEachState()
{
    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QSettings settings;
        settings.setValue(QStringLiteral("Theme"), qEnvironmentVariable("ORBALYX_THEME", "light"));
        settings.setValue(QStringLiteral("Language"),
                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
        static QTranslator translator;
        setupAppearance(translator);
    }
    const QString prefix = QStringLiteral("%1-%2-GnssUpdateDialog-")
                               .arg(appTheme.isEmpty() ? QStringLiteral("light") : appTheme,
                                    qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false), "the serial rig did not start");
    rig.window()->show();
    const QString path = rig.writeFile(QStringLiteral("gnss.ubf"), receiverFile());
    // Refused options first; after Retry the device stops at the fourth
    // package until the faults are cleared.
    rig.device().addFault(Model::Options, Model::Refuse, 1, 1, 1);
    rig.device().addFault(Model::Package, Model::Stall, 4);
    const QRgb blue = qRgb(0x34, 0x98, 0xdb);
    const auto shoot = [&](GnssUpdateDialog *dialog, const QString &state) {
        const QImage image = dialog->grab().toImage();
        if (!dir.isEmpty() && !image.save(QDir(dir).filePath(prefix + state + ".png")))
            qWarning() << "Cannot save" << state;
        return image;
    };
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("GnssUpdateDialog", text);
    };
    UpdateRun run;
    rig.runEntryOnQuietClock(
        false, path, run, 1500, 3000, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &r) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
            QCOMPARE(rig.button(dialog)->text(), tr("Retry"));
            shoot(dialog, QStringLiteral("failed"));

            rig.button(dialog)->click();
            QTRY_VERIFY_WITH_TIMEOUT(rig.device().stalled(), time_limit(5000));
            QTRY_COMPARE_WITH_TIMEOUT(rig.button(dialog)->text(), tr("Abort"), time_limit(5000));
            auto *status = dialog->findChild<QLabel *>(QStringLiteral("labelStatus"));
            const QImage running = shoot(dialog, QStringLiteral("running"));
            // Half the bar is drawn under the status text.
            const QPoint at =
                status->mapTo(dialog, QPoint(status->width() / 4, status->height() / 2));
            QCOMPARE(running.pixel(at * running.devicePixelRatio()) | 0xFF000000u, blue);

            rig.device().clearFaults();
            QVERIFY(UpdateWindowRig::waitForEnd(dialog, r, 2));
            QCOMPARE(rig.button(dialog)->text(), tr("Exit"));
            shoot(dialog, QStringLiteral("succeeded"));
        });
    QCOMPARE(run.finished, (QList<bool>{false, true}));
    // The stalled package alone went again, once the device answered anew.
    QCOMPARE(run.resends(), 1);
}

QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
