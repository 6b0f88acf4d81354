// Pathline track records: their exact text, the escaping of the tag, the
// epoch rule that decides when a record is due, and the handling of replies.
#include "pathline_track.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

gnss_time hms(int h, int m, int s, int ms = 0)
{
    return gnss_time{h, m, s, ms, 1};
}

// epochRule passes valid as 0 to build a fix that the track state has to ignore.
gnss_latlong position(double lat, double lon, int valid = 1)
{
    return gnss_latlong{lat, lon, valid};
}

// The JSON object between "$" and "#"; fails the test when the frame is wrong.
QJsonObject parseRecord(const QString &record)
{
    // A wrong frame or broken JSON gives an empty object, not a failure at this spot.
    // tagParsesBack turns that into a failure by asking for four keys, so a new caller needs a
    // check of its own.
    if (!record.startsWith(QLatin1Char('$')) || !record.endsWith(QLatin1Char('#')))
        return {};
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(record.mid(1, record.size() - 2).toLocal8Bit(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return doc.object();
}

} // namespace

// Cases work on local values alone, so they hold in whatever order they run. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestPathlineRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactText();
    void tagParsesBack_data();
    void tagParsesBack();
    void epochRule();
    void firstRecordNeedsTimeAndPosition();
    void replies_data();
    void replies();
};

void TestPathlineRecord::exactText()
{
    // Milliseconds are cut, not rounded: 8:05:09.900 stays "08:05:09". Coordinates are rounded to
    // eight decimals, so 31.123456789 ends in 679, and -121.5 is filled up with zeros. Both are
    // written as JSON strings, not numbers.
    QCOMPARE(
        formatTrackJson(hms(8, 5, 9, 900), position(31.123456789, -121.5), QStringLiteral("car A")),
        QStringLiteral("${\"name\": \"car A\", \"time\": \"08:05:09\", \"latitude\": "
                       "\"31.12345679\", \"longitude\": \"-121.50000000\"}#"));
    // Empty input still gives a complete record with its four keys.
    QCOMPARE(formatTrackJson(gnss_time{}, gnss_latlong{}, QString()),
             QStringLiteral("${\"name\": \"\", \"time\": \"00:00:00\", \"latitude\": "
                            "\"0.00000000\", \"longitude\": \"0.00000000\"}#"));
}

void TestPathlineRecord::tagParsesBack_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << QStringLiteral("rover 1") << QStringLiteral("rover 1");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QStringLiteral("say \\\"hi\\\"");
    // The tag ends in a backslash on purpose: left single, it would escape the quote that closes
    // the name.
    QTest::newRow("backslash") << QStringLiteral("C:\\logs\\") << QStringLiteral("C:\\\\logs\\\\");
    QTest::newRow("control") << QStringLiteral("a\tb\nc\x01") << QStringLiteral("a\\tb\\nc\\u0001");
    // The tag holds the record's own ending. Only its quote needs escaping; the brace and the hash
    // are plain characters inside a JSON string, and parseRecord looks at the outermost characters
    // alone.
    QTest::newRow("closing brace and hash") << QStringLiteral("x\"}#") << QStringLiteral("x\\\"}#");
    QTest::newRow("non-ascii") << QStringLiteral("测试 ü")
                               << QStringLiteral("\\u6d4b\\u8bd5 \\u00fc");
}

void TestPathlineRecord::tagParsesBack()
{
    QFETCH(QString, tag);
    QFETCH(QString, escaped);
    // The exact escape is compared first; the rest of the case then has Qt's own JSON parser read
    // the tag back, so a wrong expectation in the table would show as well.
    QCOMPARE(json_string_body(tag), escaped);

    const QString record = formatTrackJson(hms(23, 59, 59), position(-33.5, 151.25), tag);
    // Plain ASCII whatever the local encoding.
    for (const QChar c : record)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, qPrintable(record));
    const QJsonObject obj = parseRecord(record);
    // Four keys rule out both the empty object of a failed parse and a tag that broke out of its
    // string and added a key.
    QCOMPARE(obj.keys().size(), 4);
    QCOMPARE(obj.value(QStringLiteral("name")).toString(), tag);
    QCOMPARE(obj.value(QStringLiteral("time")).toString(), QStringLiteral("23:59:59"));
    QCOMPARE(obj.value(QStringLiteral("latitude")).toString(), QStringLiteral("-33.50000000"));
    QCOMPARE(obj.value(QStringLiteral("longitude")).toString(), QStringLiteral("151.25000000"));
}

void TestPathlineRecord::epochRule()
{
    track_state s;
    track_state_clear(s);
    // Classify first, then advance, and only for a new epoch. A time judged the same must not move
    // the stored one: with 10:00:00.000 kept, .050 is the same epoch and .100 is a new one, while
    // after an advance to .050 the .100 would be just 50 ms away and its record would be lost.
    auto step = [&s](gnss_time t) {
        const track_epoch e = track_state_classify(s, t);
        if (e != TRACK_EPOCH_SAME)
            track_state_advance(s, t);
        return e;
    };

    QCOMPARE(step(hms(10, 0, 0)), TRACK_EPOCH_NEW);
    track_state_position(s, position(1, 2, 0)); // invalid: not kept
    track_state_position(s, position(10, 20));
    track_state_position(s, position(11, 21)); // second of the epoch: not kept
    QCOMPARE(s.latlong.lat, 10.0);
    // GGA, RMC and GLL of one epoch carry one time; 0.05 s apart is one epoch.
    QCOMPARE(step(hms(10, 0, 0)), TRACK_EPOCH_SAME);
    QCOMPARE(step(hms(10, 0, 0, 50)), TRACK_EPOCH_SAME);
    // 10 Hz epochs each count.
    QCOMPARE(step(hms(10, 0, 0, 100)), TRACK_EPOCH_RECORD);
    QCOMPARE(s.time.millisecond, 100);
    // Advancing clears the flag but leaves the coordinates, so the new epoch can take its own
    // first position and still has the old one to fall back on.
    QCOMPARE(s.flags & TRACK_POSITION_CACHED, 0);
    // An epoch without a position keeps the last one for its record.
    QCOMPARE(step(hms(10, 0, 1)), TRACK_EPOCH_RECORD);
    QCOMPARE(s.latlong.lat, 10.0);
    // Day change and a restarted replay both continue.
    QCOMPARE(step(hms(23, 59, 59)), TRACK_EPOCH_RECORD);
    // The clock steps back here, from 23:59:59 to 00:00:00, and a record is still due: a smaller
    // time counts as another epoch, not as a stale one.
    QCOMPARE(step(hms(0, 0, 0)), TRACK_EPOCH_RECORD);
    QCOMPARE(step(hms(9, 0, 0)), TRACK_EPOCH_RECORD);
}

void TestPathlineRecord::firstRecordNeedsTimeAndPosition()
{
    track_state s;
    track_state_clear(s);
    // Nothing accepted yet: even 00:00:00 is a new epoch, but no record.
    QCOMPARE(track_state_classify(s, hms(0, 0, 0)), TRACK_EPOCH_NEW);
    track_state_advance(s, hms(0, 0, 0));
    QCOMPARE(track_state_classify(s, hms(0, 0, 1)), TRACK_EPOCH_NEW);
    track_state_advance(s, hms(0, 0, 1));
    track_state_position(s, position(45, 7));
    // The position came during 00:00:01, but its record falls due only when 00:00:02 shows that
    // epoch to be over. Classifying does not change the state, so the record must be formatted
    // before the advance: s.time still reads 00:00:01.
    QCOMPARE(track_state_classify(s, hms(0, 0, 2)), TRACK_EPOCH_RECORD);
    QCOMPARE(formatTrackJson(s.time, s.latlong, QStringLiteral("t")),
             QStringLiteral("${\"name\": \"t\", \"time\": \"00:00:01\", \"latitude\": "
                            "\"45.00000000\", \"longitude\": \"7.00000000\"}#"));
}

void TestPathlineRecord::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ok") << QByteArray("[ok]") << false << QStringLiteral("[ok]");
    QTest::newRow("lower") << QByteArray("[error] bad json") << true
                           << QStringLiteral("[error] bad json");
    QTest::newRow("upper") << QByteArray("[ERROR]") << true << QStringLiteral("[ERROR]");
    // Control characters are dropped and the rest is kept: without CR and LF the second part can
    // not start a line of its own, and without its escape character "[2J" is mere text. The error
    // word is found in mixed case and behind other text.
    QTest::newRow("mixed, forged log line")
        << QByteArray("x[Error]\r\n[12:00:00]Replay done\x1b[2J") << true
        << QStringLiteral("x[Error][12:00:00]Replay done[2J");
    QTest::newRow("split word") << QByteArray("[err") << false << QStringLiteral("[err");
    QTest::newRow("utf-8") << QByteArray("[error] \xe9\x94\x99\xe8\xaf\xaf") << true
                           << QStringLiteral("[error] 错误");
    // These three bytes are U+2028 in UTF-8, a line break outside ASCII, so dropping the ASCII
    // control characters alone would let it through.
    QTest::newRow("unicode line separator")
        << QByteArray("a\xe2\x80\xa8z") << false << QStringLiteral("az");
}

void TestPathlineRecord::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(QString, shown);
    QCOMPARE(track_reply_is_error(reply), error);
    QCOMPARE(track_reply_text(reply), shown);
}

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPathlineRecord)
#include "tst_pathlinerecord.moc"
