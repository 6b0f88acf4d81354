// The NTRIP view's position upload and connection keeping: the GGA sentences
// it sends reach a real caster (rtklib's str2str on loopback, relaying what
// its clients upload back to the test's base-station feeder); a caster of
// the test's own drops a stream while it keeps listening. The receiver is a
// pseudo-terminal pair behind the real main window.
#include "NmeaParser.h"
#include "NtripView.h"
#include "StandInCaster.h"
#include "Str2strCaster.h"
#include "nmea_reader.h"
#include "ntrip_view_rig.h"
#include "time_limits.h"
#include "timer_turns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

namespace {

// 2026-12-12 08:09:10.123 UTC
const qint64 startMs =
    QDateTime(QDate(2026, 12, 12), QTime(8, 9, 10, 123), Qt::UTC).toMSecsSinceEpoch();

// Builds a complete NMEA sentence. The checksum is the XOR of the bytes between "$" and "*",
// neither of them included, written as two upper-case hex digits; the padding turns a value of 5
// into "05".
QByteArray sentence(const QByteArray &body)
{
    unsigned char x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(x, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Gives GGAs that differ only in the seconds of their time field and the checksum, so that gga(2),
// stamped 080902.00, can be told from gga(0) in what the caster received. The padding keeps the
// field at two digits for seconds 0 to 99.
QByteArray gga(int second)
{
    return sentence("GPGGA,0809" + QByteArray::number(second).rightJustified(2, '0') +
                    ".00,3000.0000000,N,12000.0000000,E,1,12,0.9,10.0,M,7.8,M,,");
}

// The combo box index is the policy number itself, so the order of its entries is part of what
// these tests rely on.
void setPolicy(QWidget *view, int policy)
{
    child<QComboBox>(view, "comboBoxLocationPloy")->setCurrentIndex(policy);
}

} // namespace

// Qt Test runs the private slots in order, init() before each data row, with a slot's rows coming
// from the function of the same name ending in _data. A typical test starts a rig, presses the
// button, waits for the caster's acceptance in the log, then compares the caster's whole upload,
// or the bytes at the receiver's end, with an exact expectation.
class TestNtripUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void mockedGgaOncePerConnection_data();
    void mockedGgaOncePerConnection();
    void policy1Interval_data();
    void policy1Interval();
    void policy2Range_data();
    void policy2Range();
    void receiverSentencesReachTheCaster_data();
    void receiverSentencesReachTheCaster();
    void switchToPolicy0SendsOnce();
    void droppedStreamReconnectsOnce();
    void killedCasterIsKeptUntilBack();
    void keptStreamPausesGrow_data();
    void keptStreamPausesGrow();
    void userStopNeverReconnects();
    void refusalNeverLoops();
    void silentStreamIsGivenUp_data();
    void silentStreamIsGivenUp();

private:
    // The rig's view (started when it is not yet) streaming from the shared
    // caster, its clock the test's.
    bool streamFromCaster(NtripRig &rig, int policy, const QString &password = "pw");

    // Shared by the tests and started once. A test that has to kill its caster or count
    // connections brings its own instead.
    Str2strCaster m_caster;
    // The view reads this through the clock set in streamFromCaster(), so a test moves the view's
    // time by assigning it, without waiting.
    qint64 m_now = startMs;
};

// The names must be set before the first default-constructed QSettings, which takes its storage
// location from them; init() clears that storage.
void TestNtripUpload::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(start_test_caster(m_caster, true));
}

// Each row starts with empty settings, the clock at startMs and no upload left over. The last
// matters because uploaded() is compared as a whole: bytes from an earlier row would fail the next
// one.
void TestNtripUpload::init()
{
    QSettings().clear();
    m_now = startMs;
    m_caster.takeUploaded();
}

// False means only that the rig did not start. True means that the button was pressed, not that
// the caster has answered, so callers wait for the acceptance in the log. A test that needs other
// widgets set before the press starts the rig itself first; a running rig is reused with those
// widgets untouched.
bool TestNtripUpload::streamFromCaster(NtripRig &rig, int policy, const QString &password)
{
    if (!rig.view && !rig.start())
        return false;
    // Captures this and not the value, so later changes of m_now reach the view.
    rig.view->setClock([this] { return m_now; });
    setServer(rig.view, QStringLiteral("127.0.0.1"), m_caster.port());
    setCredentials(rig.view, QStringLiteral("user"), password);
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    setPolicy(rig.view, policy);
    // Pressed last, once server, credentials, mount point and policy are all in place for the
    // request.
    child<QPushButton>(rig.view, "pushButtonGetRTCM")->click();
    return true;
}

void TestNtripUpload::mockedGgaOncePerConnection_data()
{
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QByteArray>("fields");

    // The longitude is padded with blanks on purpose: they must not keep it from being read as
    // 120.
    QTest::newRow("north east") << "30.0"
                                << " 120.0 " << QByteArray("3000.000000,N,12000.000000,E");
    // Degrees become degrees and minutes, and the sign becomes the hemisphere: -33.5 is 33 degrees
    // and 0.5 * 60 = 30 minutes south, written 3330.000000,S.
    QTest::newRow("south") << "-33.5"
                           << "0" << QByteArray("3330.000000,S,000.000000,E");
    // Minutes keep two integer digits but degrees are not padded: 5.25 gives 5 and 15.000000,
    // hence 515.000000, and -0.5 gives 0 and 30.000000, hence 030.000000,W.
    QTest::newRow("no leading zero") << "5.25"
                                     << "-0.5" << QByteArray("515.000000,N,030.000000,W");
    // 0.999999999 * 60 is 59.99999994, which six decimals would show as 60.000000. The expected
    // text carries it into the degrees, 3000.000000 instead of 2960.000000, and the longitude
    // likewise.
    QTest::newRow("rounds to 60 minutes")
        << "29.999999999"
        << "-119.9999999999" << QByteArray("3000.000000,N,12000.000000,W");
    // Text that is no number, and an empty field too, counts as 0, and 0 takes the hemispheres N
    // and E.
    QTest::newRow("not a number") << "north"
                                  << "" << QByteArray("000.000000,N,000.000000,E");
}

// Policy 0 uploads a GGA made from the two mock fields. It has to appear exactly once for the
// connection, however many chunks of corrections follow.
void TestNtripUpload::mockedGgaOncePerConnection()
{
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QByteArray, fields);

    NtripRig rig;
    // Started here and not by streamFromCaster(), so that the mock position is filled in before
    // the button is pressed.
    QVERIFY(rig.start());
    child<QLineEdit>(rig.view, "lineEditMockLat")->setText(lat);
    child<QLineEdit>(rig.view, "lineEditMockLong")->setText(lon);
    QVERIFY(streamFromCaster(rig, 0));

    // The time field is startMs in UTC with its milliseconds, 08:09:10.123, since m_now is not
    // moved in this test.
    const QByteArray expected = sentence("GNGGA,080910.123," + fields + ",1,24,1.0,9.9,M,7.8,M,,");
    QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), expected, time_limit(5000));
    QCOMPARE(count(rig.view, QStringLiteral("Using Mocked GGA.")), 1);
    // Twenty characters reach just past the time field, as in "$GNGGA,080910.123,30", so the log
    // is checked for the header, the time and the first two characters of the latitude.
    QVERIFY(logText(rig.view).contains(QStringLiteral("Send GGA: ") +
                                       QString::fromLatin1(expected.left(20))));

    // Further chunks send nothing more.
    const QByteArray frame = Str2strCaster::rtcm1005(7);
    QVERIFY(m_caster.feed(frame));
    // Waiting until the chunk has come out at the receiver's end makes the check below meaningful:
    // the view has handled the data by then, and had its chance to send again.
    QTRY_VERIFY_WITH_TIMEOUT(rig.received.endsWith(frame), time_limit(5000));
    QVERIFY(m_caster.feed(frame));
    // Looks for two frames in a row, as a single one would already match the first chunk.
    QTRY_VERIFY_WITH_TIMEOUT(rig.received.endsWith(frame + frame), time_limit(5000));
    QCOMPARE(m_caster.uploaded(), expected);
    QCOMPARE(count(rig.view, QStringLiteral("Using Mocked GGA.")), 1);
}

void TestNtripUpload::policy1Interval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<int>>("sent"); // seconds fields of the GGAs uploaded

    // GGAs at 0, 929 and 930 ms after the first, and 1859 ms (929 after the
    // third).
    QTest::newRow("interval 0 sends all") << 0 << QList<int>{0, 1, 2, 3};
    // The second GGA comes 929 ms after the first and is held back, the third at 930 ms goes and
    // starts the count anew, and the fourth is 1859 - 930 = 929 ms after it and is held back. The
    // first goes without any wait.
    QTest::newRow("interval 1: 930 ms is enough") << 1 << QList<int>{0, 2};
}

// Policy 1 uploads the receiver's GGAs no more often than the interval allows. The sentences are
// handed straight to the view's slot, so that the moment of each one is exact.
void TestNtripUpload::policy1Interval()
{
    QFETCH(int, interval);
    QFETCH(QList<int>, sent);

    NtripRig rig;
    QVERIFY(streamFromCaster(rig, 1));
    child<QSpinBox>(rig.view, "spinBoxInterval")->setValue(interval);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));

    // These times, set through m_now, are what the interval is judged by. The seconds inside the
    // sentences only label them: they lie a full second apart, so judging by them would let all
    // four through at interval 1.
    const qint64 at[] = {0, 929, 930, 1859};
    for (int i = 0; i < 4; ++i) {
        m_now = startMs + at[i];
        rig.view->onRecvNmeaMessage(gga(i));
    }
    QByteArray expected;
    for (int i : sent)
        expected += gga(i);
    QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), expected, time_limit(5000));
    // The view logs this line for each GGA it sends under this policy, so the count must agree
    // with the upload.
    QCOMPARE(count(rig.view, QStringLiteral("Location time out.")), sent.size());
    // No mocked GGA under this policy.
    QCOMPARE(count(rig.view, QStringLiteral("Using Mocked GGA.")), 0);
}

void TestNtripUpload::policy2Range_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("valid");
    QTest::addColumn<double>("step"); // degrees of latitude between positions
    QTest::addColumn<QList<int>>("sent");

    // All three positions are the same, so a distance of 0 must count as reaching a range of 0.
    QTest::newRow("range 0, every valid position") << 0 << 1 << 0.0 << QList<int>{0, 1, 2};
    // The first position sends although it is invalid. The later ones are a whole degree further
    // each time and still send nothing, so it is the validity that holds them back and not the
    // distance.
    QTest::newRow("invalid positions: the first only") << 0 << 0 << 1.0 << QList<int>{0};
    // Each step is about 11 m of latitude, so even the third position is only some 22 m from the
    // first, far below 1000.
    QTest::newRow("moved less than the range") << 1000 << 1 << 0.0001 << QList<int>{0};
    // A step of 0.01 degrees is about 1.1 km, so each position lies beyond the range from the one
    // before it.
    QTest::newRow("moved the range") << 1000 << 1 << 0.01 << QList<int>{0, 1, 2};
}

// Under policy 2 a position decides when to send and the latest GGA is what gets sent.
void TestNtripUpload::policy2Range()
{
    QFETCH(int, range);
    QFETCH(int, valid);
    QFETCH(double, step);
    QFETCH(QList<int>, sent);

    NtripRig rig;
    QVERIFY(streamFromCaster(rig, 2));
    child<QSpinBox>(rig.view, "spinBoxLocationRange")->setValue(range);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));

    // A position before any GGA sends nothing.
    rig.view->onRecvGnssLatlong(gnss_latlong{30, 120, 1});
    // The GGA has to come before its position, which triggers the upload. The early position above
    // must not count as the first one either: it equals the position of round 0, and yet gga(0) is
    // expected in the row that never moves far enough.
    for (int i = 0; i < 3; ++i) {
        rig.view->onRecvNmeaMessage(gga(i));
        rig.view->onRecvGnssLatlong(gnss_latlong{30 + step * i, 120, valid});
    }
    QByteArray expected;
    for (int i : sent)
        expected += gga(i);
    QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), expected, time_limit(5000));
    QCOMPARE(count(rig.view, QStringLiteral("Location beyond range.")), sent.size());
}

void TestNtripUpload::receiverSentencesReachTheCaster_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("uploaded");

    // Carries a position but is no GGA, so it can trigger policy 2 without giving it anything to
    // upload. The empty expectation in its row selects the separate branch of the test.
    const QByteArray rmc = sentence("GPRMC,080910.00,A,3000.0000000,N,12000.0000000,E,0.0,0.0,"
                                    "121226,,,A");
    QTest::newRow("policy 1, GGA") << 1 << gga(10) << gga(10);
    QTest::newRow("policy 2, GGA") << 2 << gga(11) << gga(11);
    QTest::newRow("policy 2, RMC only") << 2 << QByteArray(rmc + rmc) << QByteArray();
}

// Takes the whole way from the receiver: bytes written to the far end of the pseudo-terminal are
// read by the main window's side, parsed by its NmeaParser and uploaded by the view. The other
// tests call the view's slots directly.
void TestNtripUpload::receiverSentencesReachTheCaster()
{
    QFETCH(int, policy);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, uploaded);

    NtripRig rig;
    QVERIFY(streamFromCaster(rig, policy));
    child<QSpinBox>(rig.view, "spinBoxLocationRange")->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));

    // Set up before the write, or the signal could be missed. One emission shows that the output
    // was read and parsed.
    QSignalSpy positions(rig.main->findChild<NmeaParser *>(), &NmeaParser::broadcastGnssLatlong);
    rig.receiverEnd.write(output);
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 1, time_limit(5000));
    if (uploaded.isEmpty()) {
        // The sentences were taken; a GGA from elsewhere would still go.
        rig.view->onRecvNmeaMessage(gga(1));
        // That nothing was uploaded cannot be waited for, so a known GGA is sent after the RMCs.
        // As the whole upload is compared, an RMC passed on earlier would stand before gga(1) and
        // fail the test.
        rig.view->onRecvGnssLatlong(gnss_latlong{30, 120, 1});
        QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), gga(1), time_limit(5000));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), uploaded, time_limit(5000));
}

// The policy changes in the middle of a stream. Policy 1 has no GGA to send here, so the upload
// stays empty until the switch, and the corrections that follow must bring out one mocked GGA and
// no second.
void TestNtripUpload::switchToPolicy0SendsOnce()
{
    NtripRig rig;
    QVERIFY(streamFromCaster(rig, 1));
    child<QLineEdit>(rig.view, "lineEditMockLat")->setText(QStringLiteral("30"));
    child<QLineEdit>(rig.view, "lineEditMockLong")->setText(QStringLiteral("120"));
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));
    const QByteArray frame = Str2strCaster::rtcm1005(1);
    QVERIFY(m_caster.feed(frame));
    QTRY_VERIFY_WITH_TIMEOUT(rig.received.endsWith(frame), time_limit(5000));
    QCOMPARE(m_caster.uploaded(), QByteArray());

    setPolicy(rig.view, 0);
    const QByteArray mocked =
        sentence("GNGGA,080910.123,3000.000000,N,12000.000000,E,1,24,1.0,9.9,M,7.8,M,,");
    for (int i = 0; i < 2; ++i) {
        QVERIFY(m_caster.feed(frame));
        // One frame went through before the switch, so the two rounds wait for a total of 2 and
        // then 3. Each chunk has thus passed the view before the next is fed.
        QTRY_COMPARE_WITH_TIMEOUT(rig.received.count(frame), qsizetype(i + 2), time_limit(5000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_caster.uploaded(), mocked, time_limit(5000));
    QCOMPARE(count(rig.view, QStringLiteral("Using Mocked GGA.")), 1);
}

void TestNtripUpload::droppedStreamReconnectsOnce()
{
    const QByteArray frame = Str2strCaster::rtcm1005(5);
    StandInCaster caster;
    QVERIFY(caster.listen(frame));
    NtripRig rig;
    QVERIFY(rig.start());
    setServer(rig.view, QStringLiteral("127.0.0.1"), caster.port());
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    setPolicy(rig.view, 1);
    child<QCheckBox>(rig.view, "checkBoxKeepConnection")->setChecked(true);
    auto *getRtcm = child<QPushButton>(rig.view, "pushButtonGetRTCM");
    getRtcm->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.count(frame), qsizetype(1), time_limit(5000));
    // A tick sees the stream up (the press alone checks the button).
    rig.view->tick();
    QVERIFY(getRtcm->isChecked());

    // The caster ends the stream; the one attempt asks for it alike.
    caster.drop();
    // Counts the original connection too: 2 means a single reconnect.
    QTRY_COMPARE_WITH_TIMEOUT(caster.connections(), 2, time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(caster.received().count("GET /MP1 HTTP/1.1\r\n"), qsizetype(2),
                              time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received.count(frame), qsizetype(2), time_limit(5000));
    // One line for the press and one for the reconnect.
    QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")), 2);
    QTRY_VERIFY_WITH_TIMEOUT(getRtcm->isChecked(), time_limit(5000));
}

void TestNtripUpload::killedCasterIsKeptUntilBack()
{
    // str2str killed while it streams and started again a moment later: the
    // view keeps asking, tells each attempt and how it went, and the stream
    // goes on to the receiver once the caster is back.
    Str2strCaster own;
    // A caster of this test's own, because killing the shared one would take it from the tests
    // that follow.
    QVERIFY(own.start(QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("MP1")));
    NtripRig rig;
    QVERIFY(rig.start());
    // Makes a second of the pauses last 100 ms. The log goes on naming the nominal seconds, which
    // is why the lines below speak of 1, 2 and 8 s.
    rig.view->setRetrySecond(100);
    setServer(rig.view, QStringLiteral("127.0.0.1"), own.port());
    setCredentials(rig.view, QStringLiteral("user"), QStringLiteral("pw"));
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    setPolicy(rig.view, 1);
    child<QCheckBox>(rig.view, "checkBoxKeepConnection")->setChecked(true);
    auto *getRtcm = child<QPushButton>(rig.view, "pushButtonGetRTCM");
    getRtcm->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));
    const QByteArray before = Str2strCaster::rtcm1005(1);
    QVERIFY(own.feed(before));
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, before, time_limit(5000));

    own.kill();
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(
            QStringLiteral("RTCM Server connection lost: The remote host closed the connection.")),
        time_limit(5000));
    // Attempts after 0.1, 0.2 and 0.4 s fail while the caster is down.
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Keep Connection: next attempt in 8 s.")),
        time_limit(5000));
    // The attempt just announced is 0.8 s away, which leaves time to look at the button and
    // restart the caster. The button must stay down although there is no connection at present.
    rig.view->tick();
    QVERIFY(getRtcm->isChecked());
    QVERIFY(own.restart());
    // Accepted is not yet resumed: that is the first data byte.
    const QString resumed = QStringLiteral("Keep Connection: stream resumed.");
    QTRY_COMPARE_WITH_TIMEOUT(count(rig.view, QStringLiteral("Caster accepted: ICY 200 OK")), 2,
                              time_limit(5000));
    QCOMPARE(count(rig.view, resumed), 0);
    const QByteArray after = Str2strCaster::rtcm1005(2);
    QVERIFY(own.feed(after));
    // Compares everything received since the start, so a frame lost or repeated across the outage
    // would show.
    QTRY_COMPARE_WITH_TIMEOUT(rig.received, before + after, time_limit(5000));
    QCOMPARE(count(rig.view, resumed), 1);
    QVERIFY(logText(rig.view).indexOf(resumed) >
            logText(rig.view).lastIndexOf(QStringLiteral("Caster accepted")));

    // Each attempt is told, then its outcome.
    const QStringList lines = logText(rig.view).split(QLatin1Char('\n'));
    // Skips to the loss of the connection, so that the acceptance of the first connection is not
    // taken for an outcome of the retries.
    qsizetype lost = 0;
    while (lost < lines.size() &&
           !lines.at(lost).startsWith(QLatin1String("RTCM Server connection lost")))
        ++lost;
    QStringList attempts;
    for (qsizetype i = lost + 1; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("Keep Connection: next attempt")) ||
            lines.at(i).startsWith(QLatin1String("RTCM Server connection failed")) ||
            lines.at(i).startsWith(QLatin1String("Caster accepted")))
            attempts.append(lines.at(i));
    // Four lines are compared at the start and one at the end. The number between them is left
    // open, since it depends on how soon the restarted caster answers.
    QVERIFY2(attempts.size() >= 5, qPrintable(attempts.join('|')));
    QCOMPARE(attempts.mid(0, 4),
             (QStringList{"Keep Connection: next attempt in 1 s.",
                          "RTCM Server connection failed: Connection refused.",
                          "Keep Connection: next attempt in 2 s.",
                          "RTCM Server connection failed: Connection refused."}));
    QCOMPARE(attempts.last(), QStringLiteral("Caster accepted: ICY 200 OK"));
    // Each announced pause must lead to exactly one connection attempt; the 1 added is the user's
    // own press.
    QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")),
             int(std::count_if(attempts.begin(), attempts.end(),
                               [](const QString &l) {
                                   return l.startsWith(QLatin1String("Keep Connection: next"));
                               })) +
                 1);
}

void TestNtripUpload::keptStreamPausesGrow_data()
{
    QTest::addColumn<bool>("userStops"); // else Keep Connection is turned off
    QTest::newRow("user stops") << true;
    QTest::newRow("option off") << false;
}

void TestNtripUpload::keptStreamPausesGrow()
{
    // No caster at all: the pause doubles from 1 s to 30 s and stays there,
    // every attempt fails with its reason, until the user ends it.
    QFETCH(bool, userStops);
    // Listening without a port number lets the system choose a free one. The probe closes at the
    // end of the block, so that connections to this port are refused.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    NtripRig rig;
    QVERIFY(rig.start());
    // Five milliseconds for each second of pause: the second pause of 30 s is announced after 1 +
    // 2 + 4 + 8 + 16 + 30 = 61 nominal seconds, about 0.3 s of waiting.
    rig.view->setRetrySecond(5);
    setServer(rig.view, QStringLiteral("127.0.0.1"), port);
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    auto *keep = child<QCheckBox>(rig.view, "checkBoxKeepConnection");
    keep->setChecked(true);
    auto *getRtcm = child<QPushButton>(rig.view, "pushButtonGetRTCM");
    getRtcm->click();
    QTRY_VERIFY_WITH_TIMEOUT(count(rig.view, QStringLiteral("next attempt in 30 s.")) >= 2,
                             time_limit(10000));
    QStringList pauses;
    // The prefix is 33 characters long, so mid(33) leaves just the length of the pause, such as
    // "16 s.".
    for (const QString &line : logText(rig.view).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Keep Connection: next attempt in ")))
            pauses.append(line.mid(33));
    QCOMPARE(pauses.mid(0, 7),
             (QStringList{"1 s.", "2 s.", "4 s.", "8 s.", "16 s.", "30 s.", "30 s."}));
    // Holds for the press as well as the retries: as many refusals as connection attempts.
    QCOMPARE(count(rig.view, QStringLiteral("RTCM Server connection failed: Connection refused.")),
             count(rig.view, QStringLiteral("Connecting to RTCM Server.")));

    // The button stays down while the stream is kept, so a press stops it.
    rig.view->tick();
    QVERIFY(getRtcm->isChecked());
    if (userStops)
        getRtcm->click();
    else
        keep->setChecked(false);
    rig.view->tick();
    QVERIFY(logText(rig.view).contains(
        userStops ? QStringLiteral("Disconnect from RTCM Server.")
                  : QStringLiteral("Keep Connection off: no further attempt.")));
    const int attempts = count(rig.view, QStringLiteral("Connecting to RTCM Server."));
    // The longest pause lasts 30 * 5 = 150 ms here, so an attempt still pending would start well
    // within these 400 ms and raise the count.
    QVERIFY(let_earlier_timers_fire(400));
    QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")), attempts);
    QVERIFY(!getRtcm->isChecked());
}

// With Keep Connection on, the user's own stop must still be final: it must not be taken for a
// lost stream.
void TestNtripUpload::userStopNeverReconnects()
{
    NtripRig rig;
    QVERIFY(rig.start());
    // Set before the press, so that the option holds for the stream from its start.
    child<QCheckBox>(rig.view, "checkBoxKeepConnection")->setChecked(true);
    QVERIFY(streamFromCaster(rig, 1));
    auto *getRtcm = child<QPushButton>(rig.view, "pushButtonGetRTCM");
    QTRY_VERIFY_WITH_TIMEOUT(
        logText(rig.view).contains(QStringLiteral("Caster accepted: ICY 200 OK")),
        time_limit(5000));
    rig.view->tick();
    QVERIFY(getRtcm->isChecked());

    // The button is down, so this press is the stop.
    getRtcm->click();
    QVERIFY(logText(rig.view).contains(QStringLiteral("Disconnect from RTCM Server.")));
    QTRY_VERIFY_WITH_TIMEOUT(!getRtcm->isChecked(), time_limit(5000));
    for (int i = 0; i < 5; ++i)
        rig.view->tick();
    QVERIFY(let_earlier_timers_fire(300));
    // The only connection is the one the user asked for; neither the ticks nor the timers added
    // another.
    QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")), 1);
}

// A refusal is an answer and not a loss, so Keep Connection must not repeat the request, and the
// button comes up without the user.
void TestNtripUpload::refusalNeverLoops()
{
    NtripRig rig;
    QVERIFY(rig.start());
    child<QCheckBox>(rig.view, "checkBoxKeepConnection")->setChecked(true);
    // Policy 0 would upload a mocked GGA without any receiver, so the empty upload checked at the
    // end shows that a refused stream really sends nothing.
    QVERIFY(streamFromCaster(rig, 0, QStringLiteral("wrong")));
    QTRY_VERIFY_WITH_TIMEOUT(logText(rig.view).contains(QStringLiteral("Caster refused: ")),
                             time_limit(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!child<QPushButton>(rig.view, "pushButtonGetRTCM")->isChecked(),
                             time_limit(5000));
    for (int i = 0; i < 5; ++i)
        rig.view->tick();
    QVERIFY(let_earlier_timers_fire(300));
    QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")), 1);
    // A refused stream gets no position either.
    QCOMPARE(m_caster.uploaded(), QByteArray());
}

void TestNtripUpload::silentStreamIsGivenUp_data()
{
    QTest::addColumn<bool>("str2str"); // else a caster of the test's own
    QTest::addColumn<bool>("keep");
    QTest::newRow("own caster, kept") << false << true;
    QTest::newRow("own caster, not kept") << false << false;
    QTest::newRow("str2str, kept") << true << true;
    QTest::newRow("str2str, not kept") << true << false;
}

void TestNtripUpload::silentStreamIsGivenUp()
{
    // The caster keeps the connection open and sends nothing: str2str whose
    // base station stopped, or a caster of the test's own that goes quiet.
    // The stream's own bytes keep it; 30 s without one, judged on the
    // test's clock at each tick, give it up.
    QFETCH(bool, str2str);
    QFETCH(bool, keep);
    StandInCaster own;
    QVERIFY(own.listen());
    NtripRig rig;
    QVERIFY(rig.start());
    // The silence is measured on this clock, apart from m_now, and it moves only where the test
    // adds to it. Real waiting therefore never counts as silence.
    qint64 steady = 0;
    rig.view->setSteadyClock([&steady] { return steady; });
    rig.view->setRetrySecond(20);
    setServer(rig.view, QStringLiteral("127.0.0.1"), str2str ? m_caster.port() : own.port());
    setCredentials(rig.view, QStringLiteral("user"), QStringLiteral("pw"));
    setMountPoints(rig.view, {QStringLiteral("MP1")});
    setPolicy(rig.view, 1);
    child<QCheckBox>(rig.view, "checkBoxKeepConnection")->setChecked(keep);
    const auto feed = [&](const QByteArray &bytes) {
        if (str2str)
            return m_caster.feed(bytes);
        own.send(bytes);
        return true;
    };
    auto *getRtcm = child<QPushButton>(rig.view, "pushButtonGetRTCM");
    getRtcm->click();
    QTRY_COMPARE_WITH_TIMEOUT(count(rig.view, QStringLiteral("Caster accepted: ICY 200 OK")), 1,
                              time_limit(5000));

    const QString silent = QStringLiteral("No data from the caster for 30 s.");
    QByteArray sent;
    // Each frame comes one second before the limit, so the stream lasts about 87 s in all without
    // being given up. Waiting for the frame before the clock moves on ties its arrival to the
    // current time.
    for (int i = 0; i < 3; ++i) {
        steady += NtripView::DataTimeoutMs - 1000;
        const QByteArray frame = Str2strCaster::rtcm1005(i);
        QVERIFY(feed(frame));
        sent += frame;
        QTRY_COMPARE_WITH_TIMEOUT(rig.received, sent, time_limit(5000));
        rig.view->tick();
    }
    // Tries the limit from both sides: one millisecond short of it nothing happens, and at exactly
    // 30 s the stream is given up.
    steady += NtripView::DataTimeoutMs - 1;
    rig.view->tick();
    QCOMPARE(count(rig.view, silent), 0);
    steady += 1;
    rig.view->tick();
    QCOMPARE(count(rig.view, silent), 1);
    // The log scrolls past its line with the attempts that follow; the note
    // under it says that no corrections come until they come again.
    QLabel *note = child<QLabel>(rig.view, "labelDelivery");
    // Goes through the translation context of the view, so the expected text is looked up in the
    // same way as the label's own.
    const auto quiet = [](int seconds) {
        return QCoreApplication::translate("NtripView",
                                           "No data from the caster for %1 s: no corrections.")
            .arg(seconds);
    };
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), quiet(NtripView::DataTimeoutMs / 1000));

    if (keep) {
        // Asked for again as after a close, and the stream goes on.
        QVERIFY(logText(rig.view).endsWith(silent + "\nKeep Connection: next attempt in 1 s."));
        QTRY_COMPARE_WITH_TIMEOUT(count(rig.view, QStringLiteral("Caster accepted: ICY 200 OK")), 2,
                                  time_limit(5000));
        // Accepted but silent again: the pause grows on, as for a caster
        // that refuses; a live caster with a dead mount point is not asked
        // at the first pause forever.
        steady += NtripView::DataTimeoutMs;
        // The caster has accepted again but sent nothing, so a second full timeout gives this
        // stream up as well.
        rig.view->tick();
        QVERIFY(logText(rig.view).endsWith(silent + "\nKeep Connection: next attempt in 2 s."));
        QCOMPARE(count(rig.view, QStringLiteral("Keep Connection: stream resumed.")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(count(rig.view, QStringLiteral("Caster accepted: ICY 200 OK")), 3,
                                  time_limit(5000));
        // Through the attempts and their answers, with the quiet counted on.
        rig.view->tick();
        QVERIFY(!note->isHidden());
        // The note counts from the last data byte and not from the last connection, so two
        // timeouts show as 60 s. The stream accepted last is nevertheless left standing by the
        // tick, as the frame fed next arrives over it.
        QCOMPARE(note->text(), quiet(2 * NtripView::DataTimeoutMs / 1000));
        const QByteArray after = Str2strCaster::rtcm1005(9);
        QVERIFY(feed(after));
        QTRY_COMPARE_WITH_TIMEOUT(rig.received, sent + after, time_limit(5000));
        QVERIFY(note->isHidden());
        // Only data resumes the stream and sets the pause back.
        QCOMPARE(count(rig.view, QStringLiteral("Keep Connection: stream resumed.")), 1);
        // The press and two retries. Had the tick above given up the third stream, there would be
        // a further connection.
        if (!str2str)
            QCOMPARE(own.connections(), 3);
    } else {
        // Without Keep Connection the silence ends the stream for good, with the same log line as
        // a stop by the user.
        QVERIFY(logText(rig.view).endsWith(silent + "\nDisconnect from RTCM Server."));
        rig.view->tick();
        QVERIFY(!getRtcm->isChecked());
        // Ten more timeouts pass with no stream left to give up: no new attempt and no second line
        // about the silence may follow, while the note counts on from the last byte, 30 + 300 =
        // 330 s.
        steady += 10 * NtripView::DataTimeoutMs;
        rig.view->tick();
        rig.view->tick();
        QCOMPARE(count(rig.view, QStringLiteral("Connecting to RTCM Server.")), 1);
        QCOMPARE(count(rig.view, silent), 1);
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), quiet(11 * NtripView::DataTimeoutMs / 1000));
    }
}

// Supplies main() with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNtripUpload)
#include "tst_ntripupload.moc"
