/*
 * Compares message names, fix mode names and the GPS week conversion with fixed expected results.
 * The three table-driven tests are pairs: a _data method declares columns and rows, and its
 * partner runs once per row, reading each column with QFETCH by the same name and type. The two
 * remaining time tests take no rows. The daylight saving test changes the process-wide TZ
 * variable, so it has to put the zone back before anything that can end it early.
 */
#include "keobin_names.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

class TestKeobinNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageName_data();
    void messageName();
    void fixModeName_data();
    void fixModeName();
    void gpsTime_data();
    void gpsTime();
    void gpsTimeIgnoresDaylightSaving();
    void gpsTimeRejectsNonNumbers();
};

void TestKeobinNames::messageName_data()
{
    QTest::addColumn<uint>("cls");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("NAV-PV") << 0x01u << 0x03 << QByteArray("NAV-PV");
    QTest::newRow("NAV-GPSINFO") << 0x01u << 0x20 << QByteArray("NAV-GPSINFO");
    QTest::newRow("NAV2 has no sub names") << 0x11u << 0x03 << QByteArray("NAV2-???");
    QTest::newRow("CFG-POLLMSG") << 0x06u << 0x0A << QByteArray("CFG-POLLMSG");
    QTest::newRow("CFG unknown sub") << 0x06u << 0x21 << QByteArray("CFG-???");
    QTest::newRow("MON unknown sub") << 0x0Au << 0x20 << QByteArray("MON-???");
    QTest::newRow("MON-CWI") << 0x0Au << 0x00 << QByteArray("MON-CWI");
    QTest::newRow("AID-HUI") << 0x0Bu << 0x03 << QByteArray("AID-HUI");
    QTest::newRow("NMEA class") << 0x4Eu << 0x01 << QByteArray("NMEA-???");
    QTest::newRow("RXM2 class") << 0x13u << 0x10 << QByteArray("RXM2-???");
    QTest::newRow("unknown class") << 0x07u << 0x00
                                   << QByteArray("??"
                                                 "?-???");
    QTest::newRow("negative sub") << 0x01u << -1 << QByteArray("NAV-???");
}

void TestKeobinNames::messageName()
{
    QFETCH(uint, cls);
    QFETCH(int, sub);
    QFETCH(QByteArray, name);

    char buffer[KEOBIN_MESSAGE_NAME_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    // QCOMPARE compares two const char pointers by their text, so the cast makes both arguments
    // that type. The fill of x makes a missing terminator show up as trailing characters in the
    // next comparison.
    QCOMPARE(keobin_message_name(cls, sub, buffer), static_cast<const char *>(buffer));
    QCOMPARE(QByteArray(buffer), name);
}

void TestKeobinNames::fixModeName_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("0") << 0u << QByteArray("Invalid");
    QTest::newRow("6") << 6u << QByteArray("2D");
    QTest::newRow("7") << 7u << QByteArray("3D");
    QTest::newRow("8") << 8u << QByteArray("GNSS+DR");
    QTest::newRow("9") << 9u << QByteArray("Unknown");
    QTest::newRow("255") << 255u << QByteArray("Unknown");
}

void TestKeobinNames::fixModeName()
{
    QFETCH(uint, mode);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray(keobin_fix_mode_name(mode)), name);
}

void TestKeobinNames::gpsTime_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("msSinceEpoch"); // since 1980-01-06 UTC

    // A week is 604800000 ms. In the rows below 0.0009 s is 0.9 ms and vanishes, and 5000 weeks
    // are 3024000000 s, above the signed 32-bit limit of 2147483647.
    QTest::newRow("epoch") << 0 << 0.0 << qint64(0);
    QTest::newRow("sub-millisecond truncated") << 1 << 0.0009 << qint64(604800000);
    QTest::newRow("negative seconds") << 1 << -1.5 << qint64(604800000 - 1500);
    // Far beyond the 32-bit product of week and seconds per week.
    QTest::newRow("large week") << 5000 << 0.0 << qint64(5000) * 604800000;
}

void TestKeobinNames::gpsTime()
{
    QFETCH(int, week);
    QFETCH(double, seconds);
    QFETCH(qint64, msSinceEpoch);

    const QDateTime epoch(QDate(1980, 1, 6), QTime(0, 0), Qt::UTC);
    const QDateTime t = gps_time_to_datetime(week, seconds);
    QCOMPARE(t.timeSpec(), Qt::UTC);
    QCOMPARE(epoch.msecsTo(t), msSinceEpoch);
}

void TestKeobinNames::gpsTimeIgnoresDaylightSaving()
{
    // In a zone with daylight saving, a summer date is still the UTC text:
    // week 2216 day 0 is 2022-06-26, 604800 s after 2022-06-19.
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library take up the new TZ value.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QString summer =
        gps_time_to_datetime(2216, 3600.0 * 12).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString winter =
        gps_time_to_datetime(2190, 0.0).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The zone goes back before the comparisons, because a failing QCOMPARE returns at once and
    // would leave later tests in Berlin time.
    qputenv("TZ", oldTz);
    tzset();
    QCOMPARE(summer, QStringLiteral("2022-06-26 12:00:00"));
    QCOMPARE(winter, QStringLiteral("2021-12-26 00:00:00"));
}

void TestKeobinNames::gpsTimeRejectsNonNumbers()
{
    QVERIFY(!gps_time_to_datetime(0, qQNaN()).isValid());
    QVERIFY(!gps_time_to_datetime(0, qInf()).isValid());
    // 1e300 is finite, but as milliseconds it is far outside 64 bits, so a check for NaN and
    // infinity alone would let it through.
    QVERIFY(!gps_time_to_datetime(0, 1e300).isValid());
}

QTEST_GUILESS_MAIN(TestKeobinNames)
#include "tst_keobin_names.moc"
