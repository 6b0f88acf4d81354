// The assisted-GNSS reply assembly, request text, file names and aid message
// lines, without a window.
#include "AgnssReply.h"
#include "agnss_fixtures.h"
#include "agnss_lines.h"
#include "agnss_request.h"

#include <QTest>

namespace {

// Kept apart from any text that follows it because a hex escape takes every hex digit after it:
// written in one literal with "DataLength", the D and the first a would be read as part of the
// escape. The length of 1 is given outright.
const QByteArray ba("\xBA", 1);

// A data part of exactly n bytes that begins with the sync byte.
QByteArray dataOf(int n)
{
    // The filler differs from the sync byte, so the data part can only be found at index 0. For n
    // = 0 the array stays empty and has no first byte to set.
    QByteArray d(n, 'x');
    if (n > 0)
        d[0] = char(0xBA);
    return d;
}

} // namespace

// Each row function fills a table for the slot of the same name without the _data suffix; Qt Test
// pairs them by name, so their order here does not matter. Every reply test builds its own
// AgnssReply, as one object gathers one reply over successive take calls and keeps its state
// between them.
class TestAgnssReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyShapes_data();
    void replyShapes();
    void anyCutGivesTheSameReply();
    void requestText_data();
    void requestText();
    void maskedRequest();
    void accountCheck_data();
    void accountCheck();
    void printable();
    void savedFileNames_data();
    void closedEarly_data();
    void closedEarly();
    void savedFileNames();
    void messageLines_data();
    void messageLines();
};

// Chunks as they arrive; after each the state and the count read so far.
void TestAgnssReply::replyShapes_data()
{
    // The states and announced lists need one entry per chunk, since the test body indexes them
    // with the chunk's number. An announced value of -1 means no count has been read yet.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QList<qint64>>("announced");
    QTest::addColumn<QByteArray>("data");

    const QByteArray d5120 = dataOf(5120);
    // A count at the very end of the bytes so far is not final: 512 is expected here until the
    // line end arrives, then 5120. The second chunk carries 600 data bytes, more than 512, so
    // holding on to the early count would make the reply too long. The third chunk brings the
    // remaining 4520.
    QTest::newRow("count cut after its digits")
        << QList<QByteArray>{"Server: x\r\nDataLength: 5120", "\r\n\r\n" + d5120.left(600),
                             d5120.mid(600)}
        << QList<int>{AgnssReply::Waiting, AgnssReply::Waiting, AgnssReply::Complete}
        << QList<qint64>{512, 5120, 5120} << d5120;
    // Exactly 512 data bytes follow, so a count misread as 512 would give Complete. Waiting shows
    // that all four digits were taken with a bare line feed as the end.
    QTest::newRow("line feed after the count")
        << QList<QByteArray>{"DataLength: 5120\n" + d5120.left(512)}
        << QList<int>{AgnssReply::Waiting} << QList<qint64>{5120} << QByteArray();
    // With nothing announced there is no sync byte to wait for, so the header alone completes the
    // reply.
    QTest::newRow("0 announced, no frame")
        << QList<QByteArray>{"DataLength: 0\r\n"} << QList<int>{AgnssReply::Complete}
        << QList<qint64>{0} << QByteArray();
    // The sync byte does two jobs here: it is the non-digit that ends the count, and it is the
    // first of the ten data bytes.
    QTest::newRow("count ended by the sync byte")
        << QList<QByteArray>{"DataLength: 10" + dataOf(10)} << QList<int>{AgnssReply::Complete}
        << QList<qint64>{10} << dataOf(10);
    // Data is counted from the sync byte, not from the end of the count line. These 60000 bytes
    // are therefore still header, although only 10 were announced, and their number is within the
    // header bound.
    QTest::newRow("no sync byte yet, long header")
        << QList<QByteArray>{"DataLength: 10\r\n" + QByteArray(60000, 'h')}
        << QList<int>{AgnssReply::Waiting} << QList<qint64>{10} << QByteArray();
    // The count is taken exactly.
    QTest::newRow("extra bytes after the count")
        << QList<QByteArray>{agnss_reply_header(10) + dataOf(10) + "extra"}
        << QList<int>{AgnssReply::Rejected} << QList<qint64>{10} << QByteArray();
    // The second chunk brings the six missing bytes and one more, 11 against 10. The reply is
    // refused as a whole, not cut to the announced size.
    QTest::newRow("extra bytes with the last ones")
        << QList<QByteArray>{agnss_reply_header(10) + dataOf(10).left(4), dataOf(10).mid(4) + "x"}
        << QList<int>{AgnssReply::Waiting, AgnssReply::Rejected} << QList<qint64>{10, 10}
        << QByteArray();
    // A key without digits after it does not end the search: the count stays at -1 and the later
    // key is used. That key is itself split between the chunks, so the search must cover the
    // joined bytes.
    QTest::newRow("key split over chunks, empty key first")
        << QList<QByteArray>{"DataLength: none DataLen", "gth: 4\r\n" + dataOf(4)}
        << QList<int>{AgnssReply::Waiting, AgnssReply::Complete} << QList<qint64>{-1, 4}
        << dataOf(4);
    // The whole reply is present in this one chunk, yet the header bound wins over completeness.
    QTest::newRow("header of 70 KiB")
        << QList<QByteArray>{"DataLength: 10\r\n" + QByteArray(70 * 1024, 'h') + dataOf(10)}
        << QList<int>{AgnssReply::Rejected} << QList<qint64>{-1} << QByteArray();
    // Each piece is within the bound alone; the 80 KiB they make together is not. The bound
    // applies to the gathered header, not to a single chunk.
    QTest::newRow("header grows past the bound in pieces")
        << QList<QByteArray>{QByteArray(40 * 1024, 'h'), QByteArray(40 * 1024, 'h')}
        << QList<int>{AgnssReply::Waiting, AgnssReply::Rejected} << QList<qint64>{-1, -1}
        << QByteArray();
    // The number is beyond a 32-bit integer, whose largest value is 2147483647. It must be
    // refused, not wrapped to a smaller count that might look valid.
    QTest::newRow("count does not fit")
        << QList<QByteArray>{"DataLength: 99999999999\r\n" + dataOf(10)}
        << QList<int>{AgnssReply::Rejected} << QList<qint64>{-1} << QByteArray();
    // Refused on the count alone, with only ten data bytes there, so a huge announcement does not
    // lead to a long wait. The next row shows that 16 MiB itself is still accepted.
    QTest::newRow("17 MiB announced")
        << QList<QByteArray>{agnss_reply_header(17 * 1024 * 1024) + dataOf(10)}
        << QList<int>{AgnssReply::Rejected} << QList<qint64>{-1} << QByteArray();
    QTest::newRow("16 MiB announced")
        << QList<QByteArray>{agnss_reply_header(16 * 1024 * 1024) + dataOf(10)}
        << QList<int>{AgnssReply::Waiting} << QList<qint64>{16 * 1024 * 1024} << QByteArray();
    // The sync byte closes the header. Once it is seen without a count before it, no later bytes
    // can supply one, so the reply is rejected instead of waiting.
    QTest::newRow("sync byte without a count")
        << QList<QByteArray>{"Content: x\r\n" + dataOf(10)} << QList<int>{AgnssReply::Rejected}
        << QList<qint64>{-1} << QByteArray();
    // The key is searched for in the header only. Text that looks like a count after the sync byte
    // is data.
    QTest::newRow("count only in the data part")
        << QList<QByteArray>{"x\r\n" + ba + "DataLength: 1\r\n"} << QList<int>{AgnssReply::Rejected}
        << QList<qint64>{-1} << QByteArray();
}

void TestAgnssReply::closedEarly_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("rejection"); // empty: complete all the same

    QTest::newRow("nothing") << QByteArray()
                             << QStringLiteral("connection closed before DataLength arrived");
    // The message counts data bytes from the sync byte on; header bytes are left out, hence 0 of
    // 10.
    QTest::newRow("header only") << agnss_reply_header(10)
                                 << QStringLiteral(
                                        "connection closed after 0 of 10 announced data bytes");
    QTest::newRow("one byte short")
        << agnss_reply_header(10) + dataOf(10).left(9)
        << QStringLiteral("connection closed after 9 of 10 announced data bytes");
    QTest::newRow("complete") << agnss_reply_header(10) + dataOf(10) << QString();
}

// The finish call stands for the closed connection. It turns a reply still waiting into a rejected
// one with a reason, and leaves a complete one as it is, with an empty reason. The expected text
// therefore also decides the expected state.
void TestAgnssReply::closedEarly()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, rejection);
    AgnssReply r;
    r.take(reply);
    const AgnssReply::State state = r.finish();
    QCOMPARE(int(state), int(rejection.isEmpty() ? AgnssReply::Complete : AgnssReply::Rejected));
    QCOMPARE(r.rejection(), rejection);
}

void TestAgnssReply::replyShapes()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, states);
    QFETCH(QList<qint64>, announced);
    QFETCH(QByteArray, data);

    AgnssReply reply;
    QByteArray all;
    for (int i = 0; i < chunks.size(); ++i) {
        all += chunks.at(i);
        QCOMPARE(int(reply.take(chunks.at(i))), states.at(i));
        // The count is not compared once a reply is rejected, so the announced values in those
        // rows are placeholders that keep the lists equally long.
        if (reply.state() != AgnssReply::Rejected)
            QCOMPARE(reply.announced(), announced.at(i));
    }
    // A rejected reply must give a reason and stay rejected. Its buffer and data part are not
    // checked, so the data column has no effect in such rows.
    if (reply.state() == AgnssReply::Rejected) {
        QVERIFY(!reply.rejection().isEmpty());
        // Nothing more is taken.
        QCOMPARE(int(reply.take(dataOf(20))), int(AgnssReply::Rejected));
        return;
    }
    QCOMPARE(reply.buffer(), all);
    // Header and data part must split the buffer without a gap or overlap, also while the reply is
    // still waiting and may have no sync byte.
    QCOMPARE(reply.header() + reply.dataPart(), all);
    if (reply.state() == AgnssReply::Complete) {
        QCOMPARE(reply.dataPart(), data);
        // Copied before the data part is taken out, to show that taking it leaves the header
        // unchanged. The state must stay Complete as well, although the data size is then 0 and no
        // longer matches the announced count.
        const QByteArray header = reply.header();
        QCOMPARE(reply.takeDataPart(), data);
        QCOMPARE(reply.header(), header);
        QCOMPARE(reply.dataSize(), 0);
        QCOMPARE(int(reply.state()), int(AgnssReply::Complete));
    }
}

// Wherever the socket cuts a reply, the same count and data part come out.
void TestAgnssReply::anyCutGivesTheSameReply()
{
    const QByteArray data = agnss_data_part(2);
    const QByteArray reply = agnss_reply_header(data.size()) + data;
    // The cut runs from 1 to one less than the size, so neither piece is empty. It falls in turn
    // inside the key, inside the digits, between header and data, and inside the data.
    for (int cut = 1; cut < reply.size(); ++cut) {
        AgnssReply r;
        QCOMPARE(int(r.take(reply.left(cut))),
                 int(cut == reply.size() ? AgnssReply::Complete : AgnssReply::Waiting));
        QCOMPARE(int(r.take(reply.mid(cut))), int(AgnssReply::Complete));
        // Checked after the second piece only, because a cut right after the digits may leave a
        // shorter count until then.
        QCOMPARE(r.announced(), qint64(data.size()));
        QCOMPARE(r.dataPart(), data);
    }
    // The extreme case: every byte is a chunk of its own, so key, digits and data are all put
    // together across calls.
    AgnssReply bytewise;
    for (const char c : reply)
        bytewise.take(QByteArray(1, c));
    QCOMPARE(int(bytewise.state()), int(AgnssReply::Complete));
    QCOMPARE(bytewise.dataPart(), data);
}

void TestAgnssReply::requestText_data()
{
    // The type decides which fields follow cmd: full and aid send gnss, lat and lon, eph sends
    // gnss alone, lte sends days alone. Columns that a type does not use are filled in all the
    // same, to show that they stay out of the text.
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("constell");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full, defaults")
        << "full"
        << "gps+bd" << 30.5 << "3"
        << "user=freetrial;pwd=908172;cmd=full;gnss=gps+bd;lat=30.5;lon=120.5;";
    QTest::newRow("full, 30.55") << "full"
                                 << "gps+bd" << 30.55 << "3"
                                 << "user=freetrial;pwd=908172;cmd=full;gnss=gps+bd;lat=30.55;"
                                    "lon=120.5;";
    QTest::newRow("aid, -0.25") << "aid"
                                << "bd" << -0.25 << "3"
                                << "user=freetrial;pwd=908172;cmd=aid;gnss=bd;lat=-0.25;"
                                   "lon=120.5;";
    // Numbers are written without trailing zeros: 45.0 becomes 45, while 30.55 keeps both
    // decimals.
    QTest::newRow("full, 45.00") << "full"
                                 << "gps" << 45.0 << "3"
                                 << "user=freetrial;pwd=908172;cmd=full;gnss=gps;lat=45;"
                                    "lon=120.5;";
    QTest::newRow("eph") << "eph"
                         << "gps" << 30.5 << "3"
                         << "user=freetrial;pwd=908172;cmd=eph;gnss=gps;";
    QTest::newRow("lte") << "lte"
                         << "gps" << 30.5 << "7"
                         << "user=freetrial;pwd=908172;cmd=lte;days=7;";
    // Types are matched by exact case. Full is not full, so it goes out as typed with no further
    // fields.
    QTest::newRow("other type") << "Full"
                                << "gps" << 30.5 << "7"
                                << "user=freetrial;pwd=908172;cmd=Full;";
}

void TestAgnssReply::requestText()
{
    QFETCH(QString, datatype);
    QFETCH(QString, constell);
    QFETCH(double, lat);
    QFETCH(QString, days);
    QFETCH(QString, expected);
    agnss_request_fields f;
    f.user = QStringLiteral("freetrial");
    f.password = QStringLiteral("908172");
    f.datatype = datatype;
    f.constell = constell;
    f.lat = lat;
    f.lon = 120.5;
    f.days = days;
    QCOMPARE(agnss_request_text(f), expected);
}

void TestAgnssReply::maskedRequest()
{
    agnss_request_fields f;
    // A percent sign with a digit is a placeholder to QString::arg. If the text were built by
    // chained calls, the user name would swallow a later value; it has to come through unchanged.
    f.user = QStringLiteral("u%2");
    f.password = agnss_password_mask;
    f.datatype = QStringLiteral("eph");
    f.constell = QStringLiteral("gps");
    const QString shown = agnss_request_text(f);
    QCOMPARE(shown, QStringLiteral("user=u%2;pwd=******;cmd=eph;gnss=gps;"));
    // The real password enters only at this step, in place of the mask; the text on show never
    // holds it.
    QCOMPARE(agnss_request_unmasked(shown, QStringLiteral("s3cret")),
             QStringLiteral("user=u%2;pwd=s3cret;cmd=eph;gnss=gps;"));
    // A hand edit goes as edited, the mask still standing for the password.
    QCOMPARE(agnss_request_unmasked(QStringLiteral("user=x;pwd=******;cmd=aid;extra=1;"),
                                    QStringLiteral("pw")),
             QStringLiteral("user=x;pwd=pw;cmd=aid;extra=1;"));
    // Without the mask in the text there is nothing to replace, so a password typed by hand wins
    // over the stored one.
    QCOMPARE(
        agnss_request_unmasked(QStringLiteral("user=x;pwd=typed;cmd=aid;"), QStringLiteral("pw")),
        QStringLiteral("user=x;pwd=typed;cmd=aid;"));
}

void TestAgnssReply::accountCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "freetrial" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("symbols") << "a-b_c.d@e!%" << true;
    // Semicolon and equals sign are the separators of the request text. Let through, this value
    // would add a second cmd field to the request.
    QTest::newRow("semicolon") << "a;cmd=eph" << false;
    QTest::newRow("equals") << "a=b" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    // Built from a QChar because a plain literal would end at the nul and turn this into a second
    // empty row, which is accepted.
    QTest::newRow("nul") << QString(QChar(0)) << false;
    // Delete is a control character that lies above the printable ASCII range, so a check for
    // codes below the space alone would miss it.
    QTest::newRow("delete") << QString(QChar(0x7F)) << false;
}

void TestAgnssReply::accountCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(agnss_account_ok(text), ok);
}

void TestAgnssReply::printable()
{
    // The length of 12 is needed because the text holds a nul; without it the array would end
    // there and lose the tilde. Bytes outside printable ASCII come out as two upper-case hex
    // digits in brackets.
    QCOMPARE(printableText(QByteArray("Len: 5\r\n\xBA\xCE\x00~", 12)),
             QByteArray("Len: 5[0D][0A][BA][CE][00]~"));
    QCOMPARE(printableText(QByteArray()), QByteArray());
}

void TestAgnssReply::savedFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("file");
    QTest::newRow("empty, eph") << ""
                                << "eph"
                                << "aid_data.eph";
    QTest::newRow("empty, lte") << ""
                                << "lte"
                                << "aid_data.lte";
    QTest::newRow("empty, aid") << ""
                                << "aid"
                                << "aid_data.aid";
    // A name without a dot gets the first three letters of the type as its extension, so full
    // gives ful. An empty name becomes aid_data first.
    QTest::newRow("gps_today, full") << "gps_today"
                                     << "full"
                                     << "gps_today.ful";
    QTest::newRow("today.bin") << "today.bin"
                               << "lte"
                               << "today.bin";
    // Names that contain a dot come back unchanged, this one too, although its last part has no
    // extension.
    QTest::newRow("parent folder") << "../aid/x"
                                   << "eph"
                                   << "../aid/x";
}

void TestAgnssReply::savedFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, datatype);
    QFETCH(QString, file);
    QCOMPARE(agnss_saved_file_name(name, datatype), file);
}

void TestAgnssReply::messageLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // The message holds a shortened week and a scaled time: 300 + 2048 = week 2348, and 225 * 16 =
    // 3600 seconds, which is one hour into that week.
    QTest::newRow("GPS ephemeris") << agnss_gps_eph_line(agnss_gps_eph(5, 300, 225))
                                   << "GPS-EPH G5  2025-01-05 01:00:00 UTC(2348 3600)";
    // The satellite number is padded to two places, so the dates line up below each other for G5
    // and G12.
    QTest::newRow("GPS ephemeris, two digits") << agnss_gps_eph_line(agnss_gps_eph(12, 300, 0))
                                               << "GPS-EPH G12 2025-01-05 00:00:00 UTC(2348 0)";
    // BDS weeks start 1356 weeks after GPS weeks and the time unit is 8 seconds: 1000 + 1356 =
    // 2356, and 450 * 8 = 3600.
    QTest::newRow("BDS ephemeris") << agnss_bds_eph_line(agnss_bds_eph(7, 1000, 450))
                                   << "BDS-EPH B7  2025-03-02 01:00:00 UTC(2356 3600)";
    MsgGnssUtc utc;
    // Cleared first because only two fields are set below; both are printed raw, week before time.
    std::memset(&utc, 0, sizeof utc);
    utc.Tot = 144;
    utc.Wnt = 44;
    QTest::newRow("GPS UTC") << agnss_gps_utc_line(utc) << "GPS-UTC 44 144";
    QTest::newRow("BDS UTC") << agnss_bds_utc_line(utc) << "BDS-UTC 44 144";
    AidIni ini;
    std::memset(&ini, 0, sizeof ini);
    ini.EcefXorLat = 30.5;
    ini.EcefYorLon = -120.25;
    ini.EcefZorAlt = 12;
    // The half second shows only in the brackets, with six decimals; the clock time is in whole
    // seconds. The week is used as it stands, with nothing added.
    ini.Tow = 3600.5;
    ini.WN = 2348;
    QTest::newRow("AID-INI") << agnss_aid_ini_line(ini)
                             << "AID-INI 2025-01-05 01:00:00 UTC (2348 3600.500000) lat=30.500000, "
                                "lon=-120.250000, alt=12.000000";

    // A filled slot prints its satellite and a space, an empty one its own slot number and a star.
    // Slot 1 holds satellite 5, slot 2 is empty and slot 3 holds satellite 12; slots 4 to 32 are
    // added by the loop. The line's time comes from slot 3: 100 * 16 = 1600 seconds, or 00:26:40.
    QString gpsSlots = QStringLiteral(" G5  G2* G12 ");
    for (int i = 4; i <= 32; ++i)
        gpsSlots += QStringLiteral(" G%1*").arg(i);
    QTest::newRow("LTO, GPS slots 1 and 3")
        << agnss_lto_line(agnss_lto(0, 2300, {{1, 5, 200}, {3, 12, 100}}))
        << "LTO GPS 2024-02-04 00:26:40 UTC(2300   1600)" + gpsSlots;
    QString bdsSlots;
    for (int i = 1; i <= 32; ++i)
        bdsSlots += i == 2 ? QStringLiteral(" B30 ") : QStringLiteral(" B%1*").arg(i);
    // A time of 0 in a filled slot is a real time and prints as 0, unlike the -1 of a line with no
    // filled slot.
    QTest::newRow("LTO, BDS") << agnss_lto_line(agnss_lto(1, 2300, {{2, 30, 0}}))
                              << "LTO BDS 2024-02-04 00:00:00 UTC(2300      0)" + bdsSlots;
    const QString empty = agnss_lto_line(agnss_lto(0, 2300, {}));
    // Only the 20 characters from the week to the first slot are compared. The date in front is
    // left out, as no slot gives it a time.
    QTest::newRow("LTO, every slot empty")
        << empty.mid(empty.indexOf(QLatin1String("UTC(")), 20) << "UTC(2300     -1) G1*";
}

void TestAgnssReply::messageLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

// Runs without an application object, so nothing tested here may need an event loop or a window.
QTEST_APPLESS_MAIN(TestAgnssReply)
#include "tst_agnssreply.moc"
