// The file side of a replay: the epoch probe, the chunk cutting and the
// forward token search, on real files.
#include "SimulatedStream.h"
#include "replay_file.h"
#include "replay_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QByteArray sentence(const QByteArray &body)
{
    return SimulatedStream::nmeaSentence(body);
}

QByteArray epoch(const QByteArray &hms, bool rmcFirst, const QByteArray &talker = "GN")
{
    return replay_fixture_epoch(hms, rmcFirst, talker);
}

QByteArray binaryRecording(int bytes)
{
    return replay_fixture_binary(bytes);
}

class FileFixture
{
public:
    QFile *write(const QByteArray &bytes)
    {
        m_file = std::make_unique<QFile>(m_dir.filePath(QStringLiteral("rec.log")));
        m_file->open(QIODevice::WriteOnly);
        m_file->write(bytes);
        m_file->close();
        m_file->open(QIODevice::ReadOnly);
        return m_file.get();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QFile> m_file;
};

// The chunks the cutting rule makes of data; the bytes after the last cut
// come last.
QList<QByteArray> cut(const QByteArray &data, const replay_probe_result &probe)
{
    auto cutter = std::make_unique<replay_cutter>();
    replay_cutter_start(*cutter, probe);
    QList<QByteArray> chunks;
    QByteArray chunk;
    for (const char b : data) {
        chunk += b;
        if (replay_cutter_push(*cutter, b, chunk.size())) {
            chunks += chunk;
            chunk.clear();
        }
    }
    if (!chunk.isEmpty())
        chunks += chunk;
    return chunks;
}

} // namespace

class TestReplayFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void probe_data();
    void probe();
    void probeLooksOnlyAtTheFirst8MiB();
    void nmeaChunksEndAtTheEpochSentence_data();
    void nmeaChunksEndAtTheEpochSentence();
    void binaryChunksAre8192BytesOrEndAtVqpps();
    void findToken_data();
    void findToken();
};

void TestReplayFile::probe_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("nmea");
    QTest::newRow("GGA first") << epoch("080000.00", false) + epoch("080001.00", false)
                               << QByteArray("GGA") << true;
    QTest::newRow("RMC first") << epoch("080000.00", true) + epoch("080001.00", true)
                               << QByteArray("RMC") << true;
    QTest::newRow("one epoch only") << epoch("080000.00", true) << QByteArray("GGA") << true;
    QTest::newRow("binary") << binaryRecording(20000) << QByteArray("GGA") << false;
    QTest::newRow("one byte") << QByteArray("$") << QByteArray("GGA") << false;
}

void TestReplayFile::probe()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, type);
    QFETCH(bool, nmea);
    FileFixture fixture;
    QFile *file = fixture.write(data);
    file->read(3);
    const replay_probe_result result = replay_probe(*file);
    QCOMPARE(QByteArray(result.epoch_type), type);
    QCOMPARE(result.nmea, nmea);
    QCOMPARE(file->pos(), 0);
}

void TestReplayFile::probeLooksOnlyAtTheFirst8MiB()
{
    // Binary data up to 8 MiB, then NMEA: the probe does not see it.
    QByteArray data = binaryRecording(8 * 1024 * 1024);
    data.truncate(8 * 1024 * 1024);
    FileFixture fixture;
    QFile *file = fixture.write(data + epoch("080000", true) + epoch("080001", true));
    replay_probe_result result = replay_probe(*file);
    QVERIFY(!result.nmea);
    // One byte less of binary data and the first RMC is inside.
    file =
        fixture.write(data.left(data.size() - 100) + epoch("080000", true) + epoch("080001", true));
    result = replay_probe(*file);
    QVERIFY(result.nmea);
}

void TestReplayFile::nmeaChunksEndAtTheEpochSentence_data()
{
    QTest::addColumn<bool>("rmcFirst");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("GGA first") << false << QByteArray("GGA");
    QTest::newRow("RMC first") << true << QByteArray("RMC");
}

void TestReplayFile::nmeaChunksEndAtTheEpochSentence()
{
    QFETCH(bool, rmcFirst);
    QFETCH(QByteArray, type);
    // Talkers change between epochs; a PPS line cuts as well; the stretch
    // of binary data between them is far longer than 8192 bytes but, with
    // NMEA found, never cut by size.
    const QByteArray pps = sentence("VQPPS,1,2,3");
    const QByteArray bin = binaryRecording(20000);
    const QByteArray data = epoch("080000", rmcFirst, "GN") + bin +
                            epoch("080001", rmcFirst, "GP") + pps + epoch("080002", rmcFirst, "BD");
    const replay_probe_result probe{{type[0], type[1], type[2], 0}, true};
    const QList<QByteArray> chunks = cut(data, probe);

    QCOMPARE(chunks.join(), data);
    // Every sentence of the epoch type cuts, whatever its time: GGA and RMC
    // each appear once per epoch here, so three cuts, plus the PPS line.
    QCOMPARE(chunks.size(), 5);
    const QByteArray ending[] = {"$GN" + type, "$GP" + type, "$VQPPS", "$BD" + type};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(chunks[i].endsWith(ending[i]), chunks[i].right(10).constData());
    // The next chunk begins with the rest of the cut line.
    QVERIFY(chunks[1].startsWith(",080000"));
    QVERIFY(chunks[3].startsWith(",1,2,3*"));
    QVERIFY(chunks[1].size() > 20000);
}

void TestReplayFile::binaryChunksAre8192BytesOrEndAtVqpps()
{
    const QByteArray pps = sentence("VQPPS,1");
    const QByteArray data = binaryRecording(20000) + pps + binaryRecording(10000);
    const replay_probe_result probe{{'G', 'G', 'A', 0}, false};
    const QList<QByteArray> chunks = cut(data, probe);
    QCOMPARE(chunks.join(), data);
    QList<int> sizes;
    for (const QByteArray &c : chunks)
        sizes += int(c.size());
    const int beforePps = data.indexOf("$VQPPS") + 6;
    const int tail = int(data.size()) - beforePps;
    QCOMPARE(sizes, (QList<int>{8192, 8192, beforePps - 16384, 8192, tail - 8192}));
    QVERIFY(chunks[2].endsWith("$VQPPS"));
}

void TestReplayFile::findToken_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("target");
    const QByteArray lines = "$GNGGA,080000\r\n"
                             "\xc3\xa9\xe6\xb5\x8b $GNRMC,080001,A\r\n"
                             "$GNGGA,080002\r\n"
                             "$GNTXT,last,no newline";
    QTest::newRow("non-ASCII before the token")
        << lines << qint64(0) << QStringLiteral("$GNRMC,0800") << true << qint64(15);
    QTest::newRow("first match wins")
        << lines << qint64(0) << QStringLiteral("$GNGGA") << true << qint64(0);
    QTest::newRow("from the middle of a line")
        << lines << qint64(3) << QStringLiteral("080000") << true << qint64(3);
    QTest::newRow("only before the position")
        << lines << qint64(20) << QStringLiteral("080000") << false << qint64(20);
    QTest::newRow("last line without newline") << lines << qint64(0) << QStringLiteral("no newline")
                                               << true << qint64(lines.indexOf("$GNTXT"));
    QTest::newRow("case-sensitive")
        << lines << qint64(0) << QStringLiteral("$gngga") << false << qint64(0);
    QTest::newRow("non-ASCII token")
        << lines << qint64(0) << QStringLiteral("é测") << true << qint64(15);
}

void TestReplayFile::findToken()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, from);
    QFETCH(QString, token);
    QFETCH(bool, found);
    QFETCH(qint64, target);
    FileFixture fixture;
    QFile *file = fixture.write(data);
    file->seek(from);
    bool hit = !found;
    QCOMPARE(replay_find_token(*file, token, &hit), target);
    QCOMPARE(hit, found);
}

QTEST_GUILESS_MAIN(TestReplayFile)
#include "tst_replayfile.moc"
