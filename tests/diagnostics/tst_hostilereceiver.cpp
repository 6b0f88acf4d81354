// Hostile input from the receiver and from the settings store for the test
// tools, the services and the analysis views: the simulated receiver writes
// extreme and malformed "$VQPPS" and PLOT sentences, MON-HIST,
// MON-SPECTRUM, CFG-NAVX and ACK frames and noise into the pseudo-terminal
// that the window reads, with every view of those subsystems open; the
// reboot test reads options and commands edited by hand. Everything ends
// within seconds and the window's memory stays bounded.
#include "AGNSSView.h"
#include "ChipTdReport.h"
#include "ChipTdView.h"
#include "FigureView.h"
#include "IFChartView.h"
#include "NtripView.h"
#include "PPSTestView.h"
#include "PtyWindowRig.h"
#include "RebootTestView.h"
#include "cpu_time.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "reboot_random.h"
#include "reboot_test.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QtEndian>
#include <climits>
#include <sys/stat.h>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QByteArray sentence(const QByteArray &body)
{
    return nmea_make_sentence(body);
}

const char *const numbers[] = {
    "2147483647", "-2147483648", "99999999999999999", "-1", "1e38", "-1e39", "nan", "inf",
    "",           "0x7f",        "1234567890123456",  "3.5"};

QByteArray number(QRandomGenerator &random)
{
    return numbers[random.bounded(int(std::size(numbers)))];
}

QByteArray ppsSentence(QRandomGenerator &random)
{
    QByteArray body = "VQPPS," + number(random) + "," + number(random);
    const int fields = random.bounded(4) == 0 ? 200 : 32;
    for (int k = 0; k < fields; ++k)
        body += "," + number(random);
    return sentence(body);
}

QByteArray plotSentence(QRandomGenerator &random)
{
    QByteArray body = "PLOTS," + QByteArray::number(random.bounded(-1, 6)) + "," +
                      QByteArray::number(random.bounded(6)) + "," +
                      QByteArray::number(random.bounded(-1, 6)) + "," +
                      QByteArray(random.bounded(200), 'T');
    const int values = random.bounded(24);
    for (int k = 0; k < values; ++k)
        body += "," + number(random);
    return sentence(body);
}

QByteArray payload(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = random.bounded(3) == 0 ? char(0xFF) : char(random.bounded(256));
    return bytes;
}

QByteArray hostileFrame(QRandomGenerator &random)
{
    // The right sizes most of the time, the wrong ones now and then.
    struct kind
    {
        int cls, sub, size;
    };
    static const kind kinds[] = {{0x0A, 0x30, 1028}, {0x0A, 0x31, 524}, {0x06, 0x07, 8},
                                 {0x05, 0x01, 4},    {0x05, 0x00, 4},   {0x06, 0x07, 0}};
    const kind &k = kinds[random.bounded(int(std::size(kinds)))];
    int size = k.size;
    if (random.bounded(5) == 0)
        size = random.bounded(2) ? random.bounded(8192) : random.bounded(16);
    QByteArray p = payload(random, size);
    if (k.sub == 0x31 && size >= 12 && random.bounded(2)) {
        qToLittleEndian<quint32>(random.bounded(2) ? 0xFFFFFFFFu : 0u, p.data() + 4);
        qToLittleEndian<quint32>(random.bounded(2) ? 0xFFFFFFFFu : 1u, p.data() + 8);
    }
    return keobin_make_frame(k.cls, k.sub, p);
}

QByteArray hostileBatch(QRandomGenerator &random, int size)
{
    QByteArray out;
    while (out.size() < size) {
        switch (random.bounded(5)) {
        case 0:
            out += ppsSentence(random);
            break;
        case 1:
            out += plotSentence(random);
            break;
        case 2:
        case 3:
            out += hostileFrame(random);
            break;
        default:
            out += payload(random, random.bounded(300));
        }
    }
    return out;
}

} // namespace

class TestHostileReceiver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void everyViewUnderHostileTraffic();
    void holdingTimesOfAnyBounds_data();
    void holdingTimesOfAnyBounds();
    void hostileRebootSettings();
    void chipReportsOfFuzzInputs();
    void chipLogsThatNeverEnd_data();
    void chipLogsThatNeverEnd();

private:
    QTemporaryDir m_dir;
};

void TestHostileReceiver::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestHostileReceiver::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

void TestHostileReceiver::everyViewUnderHostileTraffic()
{
    PtyWindowRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open<AGNSSView>(9));
    QVERIFY(rig.open<RebootTestView>(12));
    PPSTestView *pps = rig.open<PPSTestView>(13);
    QVERIFY(pps);
    QVERIFY(rig.open<ChipTdView>(16));
    QVERIFY(rig.open<NtripView>(17));
    QVERIFY(rig.open<IFChartView>(18));
    QVERIFY(rig.open<FigureView>(20));
    QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "onWNRollOver"));
    nmea_set_checksum_check(true);

    // Warm-up: the plots and tables reach their working size first.
    QRandomGenerator random(40);
    QVERIFY(rig.receive(hostileBatch(random, 256 * 1024)));
    const qint64 before = residentKiB();

    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    const int seconds = qEnvironmentVariableIntValue("ORBALYX_HOSTILE_SECONDS");
    while (clock.elapsed() < 1000 * (seconds > 0 ? seconds : 4)) {
        const QByteArray batch = hostileBatch(random, 64 * 1024);
        QVERIFY2(rig.receive(batch), "the window stopped reading");
        bytes += batch.size();
    }
    const qint64 after = residentKiB();
    qInfo("Hostile traffic: %lld bytes in %lld ms, resident %lld KiB -> %lld KiB", bytes,
          clock.elapsed(), before, after);

    // Still reading: after a reset, a good sentence reaches the 1PPS table.
    pps->findChild<QPushButton *>(QStringLiteral("pushButtonReset"))->click();
    QVERIFY(rig.receive(sentence("VQPPS,77,8,1,5,12.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                 "0,0,0,0,0,0,0,0")));
    QTRY_VERIFY_WITH_TIMEOUT(!pps->findChild<QTableWidget *>()
                                  ->findItems(QStringLiteral("12.5"), Qt::MatchContains)
                                  .isEmpty(),
                             time_limit(5000));
    // Growth stays well below the views' caps for the few megabytes sent.
    QVERIFY2(after - before < 256 * 1024, qPrintable(QString::number(after - before)));
}

void TestHostileReceiver::holdingTimesOfAnyBounds_data()
{
    QTest::addColumn<int>("minHolding");
    QTest::addColumn<int>("maxHolding");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("expected");
    QTest::newRow("widest span") << INT_MIN << INT_MAX << 32767 << INT_MIN;
    QTest::newRow("largest equal") << INT_MAX << INT_MAX << 0 << INT_MAX;
    QTest::newRow("smallest equal") << INT_MIN << INT_MIN << 0 << INT_MIN;
    QTest::newRow("negative") << -3 << -1 << 2500 << -2500;
    QTest::newRow("span of a thousandth of the range") << 0 << 2147484 << 32767 << 32767;
}

void TestHostileReceiver::holdingTimesOfAnyBounds()
{
    QFETCH(int, minHolding);
    QFETCH(int, maxHolding);
    QFETCH(int, r);
    QFETCH(int, expected);
    QCOMPARE(reboot_holding_ms(minHolding, maxHolding, r), expected);
}

void TestHostileReceiver::hostileRebootSettings()
{
    const QString group = QStringLiteral("RebootTestView/");
    QSettings s;
    s.setValue(group + "TestCount", INT_MAX);
    s.setValue(group + "MinHolding", INT_MIN);
    s.setValue(group + "MaxHolding", INT_MAX);
    s.setValue(group + "TestTimeout", INT_MAX);
    s.setValue(group + "AutoCfg", -7);
    s.setValue(group + "RebootProtectionTime", QStringLiteral("nan"));
    s.setValue(group + "RebootButton", 9);
    s.setValue(group + "TypeAcc", INT_MIN);
    s.setValue(group + "TimePloy", -1);
    s.setValue(group + "Keywords", QByteArray(4096, '\0') + "boot");
    s.setValue(group + "UserDefinedCommand", QByteArray("A5 ").repeated(100000));
    s.sync();

    RebootTestView view;
    const reboot_test_option &o = view.option();
    QCOMPARE(o.TestCount, 99999);
    QCOMPARE(o.MinHolding, 1);
    QCOMPARE(o.MaxHolding, 99);
    QCOMPARE(o.TestTimeout, 999999);
    QCOMPARE(o.AutoCfg, 0);
    QCOMPARE(o.RebootProtectionTime, 1.0f);
    QCOMPARE(qstrlen(o.Keywords), size_t(0));

    // Tasks made from them hold their times in milliseconds without
    // overflowing.
    reboot_random random(1);
    const reboot_test_task t = reboot_test_make_task(o, random);
    QCOMPARE(t.TestTimeout, 999999000);
    QVERIFY(t.Holding >= 1000 && t.Holding < 99000);

    // The commands of modes the store may name: none for an unknown mode,
    // one byte per hexadecimal part for the user's.
    QCOMPARE(reboot_command_bytes(o.RebootMode, QByteArray("X")), QByteArray());
    QCOMPARE(reboot_command_bytes(2, QByteArray("A5 ").repeated(100000)),
             QByteArray(100000, '\xA5'));
    const QByteArray lines = QByteArray("CCSIR\r\n$BAD*FF\r\n").repeated(1000);
    const QByteArray framed = reboot_command_bytes(2, lines);
    QCOMPARE(framed.size(), lines.size() + 6);
}

void TestHostileReceiver::chipReportsOfFuzzInputs()
{
    // The chip log fuzz target's inputs (its first byte only cuts the input
    // into chunks) made into reports as the view makes them: each within
    // seconds, each a PDF poppler reads. With ORBALYX_SCREENSHOT_DIR set the
    // reports are kept there.
    const QString keep = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    QDirIterator inputs(QStringLiteral(ORBALYX_SOURCE_DIR "/tests/fuzz/corpus/chip_log"),
                        QDir::Files);
    int reports = 0;
    while (inputs.hasNext()) {
        const QString input = inputs.next();
        QFile in(input);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString log = m_dir.filePath(QFileInfo(input).fileName() + QStringLiteral(".xls"));
        QFile out(log);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().mid(1));
        out.close();

        const CpuStopwatch cpu;
        ChipTdReport report;
        QVERIFY(report.read(log));
        if (!report.hasDataColumn())
            continue;
        const QString pdf =
            keep.isEmpty()
                ? ChipTdReport::pdfPathFor(log)
                : QDir(keep).filePath(QFileInfo(log).baseName() + QStringLiteral("-chip.pdf"));
        QVERIFY(report.write(pdf, QFileInfo(log).completeBaseName()));
        QVERIFY2(cpu.within(10000), qPrintable(input + QLatin1Char(' ') + cpu.text()));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(time_limit(10000)));
        QVERIFY2(info.exitCode() == 0 && info.readAllStandardOutput().contains("Pages:"),
                 qPrintable(input));
        ++reports;
    }
    QVERIFY(reports >= 3);
}

void TestHostileReceiver::chipLogsThatNeverEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a device without end") << QStringLiteral("/dev/zero");
    QTest::newRow("a pipe without a writer") << QStringLiteral("fifo.xls");
    QTest::newRow("a folder") << QStringLiteral(".");
}

void TestHostileReceiver::chipLogsThatNeverEnd()
{
    // Such a name in the file list is a log that does not open: the pass
    // marks it failed and goes on, instead of holding the window for good.
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = name;
    if (name == QLatin1String("fifo.xls")) {
        path = dir.filePath(name);
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (name == QLatin1String(".")) {
        path = dir.path();
    }
    const CpuStopwatch cpu;
    ChipTdReport report;
    QVERIFY(!report.read(path));
    QVERIFY(!report.hasDataColumn());
    QVERIFY2(cpu.within(2000), qPrintable(cpu.text()));
}

QTEST_MAIN(TestHostileReceiver)
#include "tst_hostilereceiver.moc"
