/*
 * Checks how NmeaSeeker marks a new epoch from the times in GGA and RMC sentences, and when it
 * reports that NMEA is present. Sentences built from a short step notation go through a real
 * NmeaParser, whose GGA and RMC signals are connected to the seeker's slots. After each sentence
 * the seeker's epoch is compared with the row's list: 0 while no new time has come, 1 once a GGA
 * brought one, 2 once an RMC did.
 */
#include "NmeaParser.h"
#include "NmeaSeeker.h"
#include "nmea_test_support.h"

#include <QTest>

#include <memory>

class TestNmeaSeeker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step: a sentence (G = GGA, R = RMC, V = GSV) with its time, and
    // the epoch marker after it.
    void epochs_data()
    {
        QTest::addColumn<QStringList>("sentences");
        QTest::addColumn<QList<int>>("epochs");
        QTest::addColumn<bool>("nmea");
        QTest::newRow("GGA-led") << QStringList{"G 120000.00", "R 120000.00", "V", "G 120000.10",
                                                "R 120000.10"}
                                 << QList<int>{0, 0, 0, 1, 1} << true;
        QTest::newRow("RMC-led") << QStringList{"R 120000.00", "G 120000.00", "R 120001.00",
                                                "G 120001.00"}
                                 << QList<int>{0, 0, 2, 2} << true;
        QTest::newRow("RMC only") << QStringList{"R 120000", "R 120000", "R 120001"}
                                  << QList<int>{0, 0, 2} << true;
        QTest::newRow("later sentence sets again")
            << QStringList{"G 1", "G 2", "R 3"} << QList<int>{0, 1, 2} << true;
        QTest::newRow("empty time only marks NMEA")
            << QStringList{"G", "R", "G"} << QList<int>{0, 0, 0} << true;
        // Times are compared as text, so 120000 and 120000.0 are two epochs.
        QTest::newRow("decimals differ")
            << QStringList{"G 120000", "G 120000.0"} << QList<int>{0, 1} << true;
        // The seeker keeps 32 characters, so the same 40 sent again differ from what it kept and
        // mark a new epoch.
        const QString t40 = QString(40, QLatin1Char('1'));
        QTest::newRow("40 characters kept cut to 32")
            << QStringList{"G " + t40, "G " + t40} << QList<int>{0, 1} << true;
        QTest::newRow("no GGA or RMC") << QStringList{"V", "V"} << QList<int>{0, 0} << false;
    }

    void epochs()
    {
        QFETCH(QStringList, sentences);
        QFETCH(QList<int>, epochs);
        QFETCH(bool, nmea);
        NmeaParser parser;
        NmeaSeeker seeker;
        QCOMPARE(seeker.epoch, 0);
        QVERIFY(!seeker.isNmea());
        // Connections by signature text are resolved at run time, so a misspelt or changed
        // signature shows only in the returned connection.
        QVERIFY(connect(&parser, SIGNAL(broadcastNmeaGGA(nmea_gga)), &seeker,
                        SLOT(onNmeaGGA(nmea_gga))));
        QVERIFY(connect(&parser, SIGNAL(broadcastNmeaRMC(nmea_rmc)), &seeker,
                        SLOT(onNmeaRMC(nmea_rmc))));
        auto reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(*reader);
        for (int i = 0; i < sentences.size(); ++i) {
            const QString &s = sentences.at(i);
            // For a step of one letter this is past the end and gives an empty time field.
            const QByteArray time = s.mid(2).toLatin1();
            QByteArray body;
            if (s.startsWith('G'))
                body = "GNGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
            else if (s.startsWith('R'))
                body = "GNRMC," + time + ",A,4807.038,N,01131.000,E,0.1,7.5,121226,,,A,V";
            else
                body = "GPGSV,1,1,01,05,10,020,30,1";
            nmea_test_feed(parser, *reader, nmea_make_sentence(body));
            QCOMPARE(seeker.epoch, epochs.at(i));
        }
        QCOMPARE(seeker.isNmea(), nmea);
    }
};

QTEST_GUILESS_MAIN(TestNmeaSeeker)
#include "tst_nmeaseeker.moc"
