/*
 * Feeds complete NMEA sentences through nmea_reader into NmeaParser and checks which signals come
 * out, with what arguments and in what order. The text answers run as a table that pairs a
 * sentence body with the expected signals written as strings. The PPS and plot sentences are
 * checked field by field through the structures their signals carry. Plot data builds up in the
 * reader across sentences, so in that test the order of the feeds matters.
 */
#include "NmeaParser.h"
#include "SignalRecorder.h"
#include "nmea_test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The reader is a member shared by the test functions, while each of them creates its own parser.
class TestNmeaAnswers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<nmea_reader> m_reader;
    nmea_reader &reader() { return *m_reader; }

private Q_SLOTS:
    void initTestCase() { nmea_test_register_formatters(); }
    void init()
    {
        // Runs before every test function and every data row, so a half-filled figure or an old
        // sentence id cannot leak into the next one.
        m_reader = std::make_unique<nmea_reader>();
        nmea_reader_clear(reader());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // The sensor frequency signal carries 14 values; twelve zeros fill up a sentence that
        // gives just two.
        const QString zeros12 = QString(",0").repeated(12);
        // The text signal carries only the field that starts the text, so anything after a further
        // comma is missing from it.
        const auto txt = [](const char *text) {
            return QStringLiteral("broadcastNmeaTXT(%1)").arg(text);
        };
        // Letters add up as bit flags: G, B and R together give 7.
        QTest::newRow("MO= G B R") << QByteArray("GPTXT,01,01,02,MO=GBR")
                                   << QStringList{"broadcastConstellMode(7)", txt("MO=GBR")};
        QTest::newRow("MO= alone") << QByteArray("GPTXT,01,01,02,MO=")
                                   << QStringList{"broadcastConstellMode(0)", txt("MO=")};
        // X is no known letter and adds nothing, which leaves G as 1 and E as 8, in sum 9.
        QTest::newRow("MO= G X E") << QByteArray("GPTXT,01,01,02,MO=GXE")
                                   << QStringList{"broadcastConstellMode(9)", txt("MO=GXE")};
        QTest::newRow("MO= all") << QByteArray("GPTXT,01,01,02,MO=GBREQSN")
                                 << QStringList{"broadcastConstellMode(127)", txt("MO=GBREQSN")};
        QTest::newRow("SM= hex") << QByteArray("GPTXT,01,01,02,SM=1F")
                                 << QStringList{"broadcastSignalMask(31)", txt("SM=1F")};
        // A value that is not hexadecimal suppresses the mask signal, but the text is still passed
        // on.
        QTest::newRow("SM= not hex")
            << QByteArray("GPTXT,01,01,02,SM=zz") << QStringList{txt("SM=zz")};
        QTest::newRow("ACK chip") << QByteArray("GPTXT,01,01,02,ACK,PKEO60,1")
                                  << QStringList{"broadcastChipSelected(1)", txt("ACK")};
        // A refusal of PKEO60 reports chip 0; a refusal of another command, as in the next row,
        // reports no chip.
        QTest::newRow("NACK chip") << QByteArray("GPTXT,01,01,02,NACK,PKEO60")
                                   << QStringList{"broadcastChipSelected(0)", txt("NACK")};
        QTest::newRow("NACK other")
            << QByteArray("GPTXT,01,01,02,NACK,PKEO61") << QStringList{txt("NACK")};
        // Here the value stands in the field after the key, whereas HW= and BR= carry it in the
        // same field.
        QTest::newRow("SW=") << QByteArray("GPTXT,01,01,02,SW=,V1.2.3")
                             << QStringList{"broadcastGnssCodeVersion(V1.2.3)", txt("SW=")};
        QTest::newRow("BS=") << QByteArray("GPTXT,01,01,02,BS=,B0.9")
                             << QStringList{"broadcastBootloaderVersion(B0.9)", txt("BS=")};
        QTest::newRow("HW= text after key")
            << QByteArray("GPTXT,01,01,02,HW=KX1000,other")
            << QStringList{"broadcastHardwareType(KX1000)", txt("HW=KX1000")};
        QTest::newRow("IC=") << QByteArray("GPTXT,01,01,02,IC=,0123ABCD")
                             << QStringList{"broadcastChipId(0123ABCD)", txt("IC=")};
        QTest::newRow("BR=") << QByteArray("GPTXT,01,01,02,BR=115200")
                             << QStringList{"broadcastBaudrate(115200)", txt("BR=115200")};
        // One bad character turns the whole number into -1 instead of keeping the leading 11. An
        // empty value counts as 0, as the next row shows.
        QTest::newRow("BR= non-digit") << QByteArray("GPTXT,01,01,02,BR=11a")
                                       << QStringList{"broadcastBaudrate(-1)", txt("BR=11a")};
        QTest::newRow("BR= empty")
            << QByteArray("GPTXT,01,01,02,BR=") << QStringList{"broadcastBaudrate(0)", txt("BR=")};
        QTest::newRow("DM=") << QByteArray("GPTXT,01,01,02,DM=4")
                             << QStringList{"broadcastDynamicModel(4)", txt("DM=4")};
        QTest::newRow("FR=") << QByteArray("GPTXT,01,01,02,FR=10")
                             << QStringList{"broadcastFixFreq(10)", txt("FR=10")};
        QTest::newRow("NV=") << QByteArray("GPTXT,01,01,02,NV=41")
                             << QStringList{"broadcastNmeaVersion(41)", txt("NV=41")};
        QTest::newRow("NS= six fields")
            << QByteArray("GPTXT,01,01,02,NS=1,2")
            << QStringList{"broadcastNmeaSensFreq(1,2" + zeros12 + ")", txt("NS=1")};
        // Fifteen values are given and fourteen reported: the 5 is the last one kept and the 9 is
        // dropped.
        QTest::newRow("NS= full") << QByteArray("GPTXT,01,01,02,NS=1,1,0,1,0,0,0,0,0,0,0,0,0,5,9")
                                  << QStringList{
                                         "broadcastNmeaSensFreq(1,1,0,1,0,0,0,0,0,0,0,0,0,5)",
                                         txt("NS=1")};
        QTest::newRow("no key") << QByteArray("GPTXT,01,01,02,ANTENNA OK")
                                << QStringList{txt("ANTENNA OK")};
        // The leading space keeps BR= from being recognised, since a key counts only at the very
        // start of the text.
        QTest::newRow("key not at start")
            << QByteArray("GPTXT,01,01,02, BR=9600") << QStringList{txt(" BR=9600")};
        // The recorder's ~ stands for a field the sentence did not have, as opposed to an empty
        // one.
        QTest::newRow("no text") << QByteArray("GPTXT,01,01,02") << QStringList{txt("~")};
        // The signal passes 64 fields: the address, the 3 and 62 absent ones. Only the value 3
        // after PKEO30 announces the update, and it does so before the general signal.
        QTest::newRow("PKEO30 update")
            << QByteArray("PKEO30,3")
            << QStringList{"broadcastEnterUpdate()",
                           "broadcastNmeaPKEO(PKEO30,PKEO30,3" + QString(",~").repeated(62) + ")"};
        QTest::newRow("PKEO30 other")
            << QByteArray("PKEO30,2")
            << QStringList{"broadcastNmeaPKEO(PKEO30,PKEO30,2" + QString(",~").repeated(62) + ")"};
        QTest::newRow("PKEO31") << QByteArray("PKEO31,3")
                                << QStringList{"broadcastNmeaPKEO(PKEO31,PKEO31,3" +
                                               QString(",~").repeated(62) + ")"};
        QTest::newRow("SNDFILE") << QByteArray("SNDFILE,C,1")
                                 << QStringList{"broadcastSendFileAck(C)"};
        // An empty field and a missing one both end up as the NUL character.
        QTest::newRow("SNDFILE empty")
            << QByteArray("SNDFILE,") << QStringList{"broadcastSendFileAck(NUL)"};
        QTest::newRow("SNDFILE absent")
            << QByteArray("SNDFILE") << QStringList{"broadcastSendFileAck(NUL)"};
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        NmeaParser parser;
        SignalRecorder rec(&parser);
        nmea_test_feed(parser, reader(), nmea_test_sentence(body));
        // The first two recorded signals are left out, so the table lists only what follows them.
        // The comparison covers order and number, so an extra signal fails the row.
        QCOMPARE(rec.texts().mid(2), expected);
    }

    void pps()
    {
        NmeaParser parser;
        QSignalSpy spy(&parser, &NmeaParser::broadcast1PPS);
        // After the key 12 come groups of four fields, one per channel: a field not checked here,
        // then valid, count and offset. Only three of the eight channels are given.
        nmea_test_feed(parser, reader(),
                       nmea_test_sentence("VQPPS,12,x,1,5,3.5,x,-1,6,-2.25,x,1,7,0.5"));
        QCOMPARE(spy.count(), 1);
        // The leading :: is needed because this test function is also called pps and hides the
        // type inside the class.
        const auto line = spy.at(0).at(0).value<::pps>();
        QCOMPARE(line.key, 12);
        QCOMPARE(int(line.channels[0].valid), 1);
        QCOMPARE(line.channels[0].count, 5);
        QCOMPARE(line.channels[0].offset, 3.5f);
        QCOMPARE(int(line.channels[1].valid), 255); // -1 kept in eight bits
        QCOMPARE(line.channels[1].offset, -2.25f);
        QCOMPARE(line.channels[2].count, 7);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(line.channels[k].increase, 0);
        // Channels without fields in the sentence must read as zero rather than hold leftovers.
        for (int k = 3; k < 8; ++k) {
            QCOMPARE(int(line.channels[k].valid), 0);
            QCOMPARE(line.channels[k].count, 0);
            QCOMPARE(line.channels[k].offset, 0.0f);
        }
    }

    void plotFigures()
    {
        NmeaParser parser;
        QSignalSpy figures(&parser, &NmeaParser::broadcastFigure);
        const auto feed = [&](const char *body) {
            nmea_test_feed(parser, reader(), nmea_test_sentence(body));
        };
        // The third number selects the plot. This is plot 1 of 2, so the figure is held back until
        // plot 2 arrives.
        feed("PLOTS,2,2,1,Bias,1.5,10,,30");
        QCOMPARE(figures.count(), 0);
        feed("PLOTS,2,2,2,Drift,2.5,7");
        QCOMPARE(figures.count(), 1);
        figure_s f = figures.at(0).at(0).value<figure_s>();
        QCOMPARE(f.number, 2);
        QCOMPARE(f.plots[0].valid, 1);
        QCOMPARE(QByteArray(f.plots[0].title), QByteArray("Bias"));
        QCOMPARE(f.plots[0].x, 1.5f);
        // The empty field between 10 and 30 still takes a place: the count is 3, and has_y marks
        // the gap at index 1.
        QCOMPARE(f.plots[0].count, 3);
        QCOMPARE(f.plots[0].y[0], 10.0f);
        QCOMPARE(int(f.plots[0].has_y[1]), 0);
        QCOMPARE(f.plots[0].y[2], 30.0f);
        QCOMPARE(int(f.plots[0].has_y[2]), 1);
        QCOMPARE(f.plots[1].valid, 1);
        QCOMPARE(f.plots[1].count, 1);
        QCOMPARE(f.plots[2].valid, 0);
        // Plot 2 alone publishes again with plot 1 unchanged.
        feed("PLOTS,2,2,2,Drift,3.5,8");
        QCOMPARE(figures.count(), 2);
        f = figures.at(1).at(0).value<figure_s>();
        // Plot 1 was not sent again; its values come from the figure kept in the reader.
        QCOMPARE(f.plots[0].y[2], 30.0f);
        QCOMPARE(f.plots[1].x, 3.5f);
        // Out-of-range figure or plot numbers change nothing.
        const QByteArray before(reinterpret_cast<const char *>(&reader().figure), sizeof(figure_s));
        feed("PLOTS,5,2,1,X,1,1");
        feed("PLOTS,1,2,0,X,1,1");
        feed("PLOTS,1,5,5,X,1,1");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&reader().figure), sizeof(figure_s)),
                 before);
        // Read by length, so this needs no terminator after the five characters.
        QCOMPARE(QByteArray(reader().last_id, 5), QByteArray("PLOTS"));
        // Plot 1 restarts the figure; a title is cut to 62 characters.
        const QByteArray title(70, 'T');
        // The 0 after the title is the x value and no y values follow, so the count below is 0. As
        // plot 1 of 1 it is published at once.
        feed(("PLOTS,1,1,1," + title + ",0").constData());
        QCOMPARE(figures.count(), 3);
        f = figures.at(2).at(0).value<figure_s>();
        QCOMPARE(f.number, 1);
        QCOMPARE(QByteArray(f.plots[0].title), title.left(62));
        QCOMPARE(f.plots[0].count, 0);
        // Drift from the earlier figure must be gone, since plot 1 clears the other plots.
        QCOMPARE(f.plots[1].valid, 0);
        // The address needs five characters like any other.
        QTest::ignoreMessage(QtDebugMsg, "Nmea Id too short. PLOT");
        feed("PLOT,1,1,1,X,1");
        QCOMPARE(figures.count(), 3);
    }
};

// The parser and reader need no window system, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNmeaAnswers)
#include "tst_nmeaanswers.moc"
