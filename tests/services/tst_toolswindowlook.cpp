// The main window with every position view and every view of the services,
// test tools and exports open and tiled, while the simulated receiver
// streams a recording with time-pulse sentences, receiver figures and IF
// frames, and the NTRIP view streams corrections from rtklib's str2str on
// loopback to that receiver. With ORBALYX_SCREENSHOT_DIR set
// (scripts/view-screenshots.sh) it saves the window and the screen.
#include "NtripView.h"
#include "PPSTestView.h"
#include "PtyWindowRig.h"
#include "Str2strCaster.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "ntrip_view_rig.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_sample_stream.h"
#include "window_test_support.h"

#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtEndian>
#include <QTest>
#include <cmath>

namespace {

// The ids of the position views and of the services, tools and exports.
const int viewIds[] = {2, 3, 4, 5, 7, 10, 19, 9, 12, 13, 16, 17, 18, 20};

// The values depend on e alone, so repeated runs stream the same bytes. The two binary frames come
// only when e is a multiple of 5, so at e = 0, 5, 10.
QByteArray extras(int e)
{
    QByteArray body = "VQPPS," + QByteArray::number(1000 + e) + ",8";
    // Each group's sine is lifted by 5 * k, so the eight values centre on 0 to 35. At e = 0, k = 1
    // the value is 20 * sin(1) + 5, sent as 21.829.
    for (int k = 0; k < 8; ++k)
        body += ",1," + QByteArray::number(e + k) + "," +
                QByteArray::number(20.0 * std::sin(0.1 * e + k) + 5 * k, 'f', 3) + ",0";
    QByteArray out = nmea_make_sentence(body);
    out += nmea_make_sentence("PLOTS,1,1,1,Clock bias," + QByteArray::number(e) + "," +
                              QByteArray::number(std::cos(0.05 * e), 'f', 3) + "," +
                              QByteArray::number(std::sin(0.07 * e), 'f', 3));
    if (e % 5 == 0) {
        // Four leading bytes and 512 two-byte bins make the 1028; bytes not set below stay zero.
        QByteArray hist(1028, '\0');
        qToLittleEndian<quint16>(4092, hist.data());
        hist[3] = 1;
        // A bell that peaks at 1000 in bin 256 and is down to 367 sixty bins away, well inside 16
        // bits.
        for (int b = 0; b < 512; ++b)
            qToLittleEndian<quint16>(quint16(1000 * std::exp(-std::pow((b - 256) / 60.0, 2))),
                                     hist.data() + 4 + 2 * b);
        out += keobin_make_frame(0x0A, 0x30, hist);
        QByteArray spectrum(524, '\0');
        qToLittleEndian<quint16>(1575, spectrum.data());
        spectrum[3] = 1;
        qToLittleEndian<quint32>(1570000, spectrum.data() + 4);
        qToLittleEndian<quint32>(40, spectrum.data() + 8);
        // A bump on a floor of 300, with a ripple of 0 to 39 that shifts with e, so successive
        // frames differ. At i = 128 and e = 0 the value is 300 + 200 + 4736 % 40 = 516.
        for (int i = 0; i < 256; ++i)
            qToLittleEndian<quint16>(
                quint16(300 + 200 * std::exp(-std::pow((i - 128) / 20.0, 2)) + (i * 37 + e) % 40),
                spectrum.data() + 12 + 2 * i);
        out += keobin_make_frame(0x0A, 0x31, spectrum);
    }
    return out;
}

} // namespace

class TestToolsWindowLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyToolViewDuringReplayAndStream();

private:
    // A member, so that the working directory set in initTestCase lasts through the test.
    QTemporaryDir m_dir;
};

void TestToolsWindowLook::initTestCase()
{
    // The default-constructed QSettings below finds its store by these two names, so they are set
    // first.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    if (PtyWindowRig::looksWanted()) {
        screenshot_appearance();
    } else {
        QSettings().clear();
        QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    }
    // A failure in initTestCase keeps Qt Test from running the test function, so a missing tool is
    // told by this message.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty(),
             "str2str (Debian package rtklib) is missing: run scripts/setup.sh");
}

void TestToolsWindowLook::everyToolViewDuringReplayAndStream()
{
    PtyWindowRig rig;
    QVERIFY(rig.start());
    rig.window->resize(1600, 1000);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // Called by name through the meta-object, so the slot need not be public. The window lives in
    // this thread, so each call has returned before the count is taken.
    for (const int id : viewIds)
        QMetaObject::invokeMethod(rig.window.get(), "onSubwndToolbtnClicked", Q_ARG(int, id));
    QCOMPARE(rig.subWindowCount(), int(std::size(viewIds)));
    rig.window->findChild<QMdiArea *>()->tileSubWindows();

    Str2strCaster caster;
    // Started before the view is filled in, because setServer needs the caster's port.
    QVERIFY(caster.start(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("MP1")));
    auto *ntrip = rig.find<NtripView>();
    QVERIFY(ntrip);
    setServer(ntrip, QStringLiteral("127.0.0.1"), caster.port());
    setCredentials(ntrip, QStringLiteral("u"), QStringLiteral("p"));
    setMountPoints(ntrip, {QStringLiteral("MP1")});
    ntrip->findChild<QPushButton *>(QStringLiteral("pushButtonGetRTCM"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(logText(ntrip).contains(QStringLiteral("Connected To Server")),
                             time_limit(5000));

    // Two minutes of a 1 Hz recording, each epoch with its extras, while
    // the caster streams.
    const QByteArray recording = view_sample_stream(120);
    const QList<QByteArray> lines = recording.split('\n');
    QByteArray epoch;
    int e = 0;
    for (const QByteArray &line : lines) {
        epoch += line + '\n';
        // An RMC line closes an epoch: the lines gathered so far go out in one piece with the
        // extras. Whatever follows the last RMC line is not sent.
        if (!line.contains("RMC"))
            continue;
        epoch += extras(e);
        QVERIFY(rig.receive(epoch));
        epoch.clear();
        // The first feed comes after the tenth epoch, with e already 10, and carries rtcm1005(10)
        // and rtcm1005(11).
        if (++e % 10 == 0)
            QVERIFY(caster.feed(Str2strCaster::rtcm1005(e) + Str2strCaster::rtcm1005(e + 1)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(logText(ntrip).contains(QStringLiteral("Receive RTCM")),
                             time_limit(5000));
    auto *pps = rig.find<PPSTestView>();
    QVERIFY(pps);
    // Waits for text in this table, so that the picture is not taken while the cell is still
    // blank.
    QTRY_VERIFY_WITH_TIMEOUT(!pps->findChild<QTableWidget *>()->item(0, 1)->text().isEmpty(),
                             time_limit(5000));
    QVERIFY(let_earlier_timers_fire(300));

    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Theme and language in the name keep runs with different looks apart; with neither set the
    // files start with light-en-tools-.
    const QString stem = QStringLiteral("%1-%2-tools-")
                             .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                                  qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
    QVERIFY(rig.window->grab().save(QDir(dir).filePath(stem + QStringLiteral("window.png"))));
    // The grab above renders only the window, so import takes the root window for the whole
    // screen. execute waits for it and returns a negative number if it cannot start or crashes,
    // which fails the comparison too.
    if (qEnvironmentVariableIsSet("ORBALYX_SCREEN_GRAB"))
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    QDir(dir).filePath(stem + QStringLiteral("screen.png"))}),
                 0);
}

QTEST_MAIN(TestToolsWindowLook)
#include "tst_toolswindowlook.moc"
