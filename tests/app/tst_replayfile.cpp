// The file side of a replay: the epoch probe, the chunk cutting, the echo's
// whole pieces and the forward token search, on real files.
#include "SimulatedStream.h"
#include "replay_file.h"
#include "replay_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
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

// The same cutting as the replay loop does it: runs of the data in pieces of
// `piece` bytes (a file's blocks), each searched for its next cut.
QList<QByteArray> scanCut(const QByteArray &data, const replay_probe_result &probe, int piece)
{
    replay_cutter cutter;
    replay_cutter_start(cutter, probe);
    QList<QByteArray> chunks;
    QByteArray chunk;
    for (qsizetype at = 0; at < data.size(); at += piece) {
        const QByteArray block = data.mid(at, piece);
        for (qsizetype i = 0; i < block.size();) {
            const qsizetype n = block.size() - i;
            const qsizetype cut =
                replay_cutter_scan(cutter, block.constData() + i, n, chunk.size());
            chunk += block.mid(i, std::min(cut + 1, n));
            if (cut == n)
                break;
            chunks += chunk;
            chunk.clear();
            i += cut + 1;
        }
    }
    if (!chunk.isEmpty())
        chunks += chunk;
    return chunks;
}

// The chunk sizes in order, as a short digest: the fingerprint of a cutting.
QByteArray sizesDigest(const QList<QByteArray> &chunks)
{
    QByteArray sizes;
    for (const QByteArray &c : chunks)
        sizes += QByteArray::number(c.size()) + ',';
    return QCryptographicHash::hash(sizes, QCryptographicHash::Md5).toHex().left(16);
}

qsizetype largest(const QList<QByteArray> &chunks)
{
    qsizetype most = 0;
    for (const QByteArray &c : chunks)
        most = std::max(most, c.size());
    return most;
}

const replay_probe_result ggaProbe{{'G', 'G', 'A', 0}, true};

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
    void ordinaryRecordingsCutAsBefore_data();
    void ordinaryRecordingsCutAsBefore();
    void binaryTailIsCutInBoundedChunks();
    void epochSentenceSplitByTheBoundStillCuts();
    void scanCutsWhereBytesCut_data();
    void scanCutsWhereBytesCut();
    void findToken_data();
    void findToken();
    void findTokenAcrossPieces_data();
    void findTokenAcrossPieces();
    void findTokenInALongLineReadsPieces();
    void echoHandsOnWholePieces_data();
    void echoHandsOnWholePieces();
    void echoAfterAJumpStartsAtTheNextPiece();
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

void TestReplayFile::ordinaryRecordingsCutAsBefore_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("rmc");
    QTest::addColumn<bool>("nmea");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("digest");
    // Fingerprints of the cutting before the size bound existed.
    QFile sample(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/simulated-1hz-3min.log"));
    sample.open(QIODevice::ReadOnly);
    QTest::newRow("sample recording")
        << sample.readAll() << false << true << 181 << QByteArray("2331e904f5045578");
    // Long binary stretches between RMC-led epochs, up to 600 KiB.
    QByteArray mixed;
    for (int i = 0; i < 40; ++i)
        mixed += replay_fixture_epochs(1, true) + binaryRecording(i * 15000);
    QTest::newRow("RMC epochs with binary")
        << mixed << true << true << 41 << QByteArray("ac5a2de410424590");
    QTest::newRow("binary only") << binaryRecording(3 << 20) << false << false << 385
                                 << QByteArray("302ac2521cbfe33d");
}

void TestReplayFile::ordinaryRecordingsCutAsBefore()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, rmc);
    QFETCH(bool, nmea);
    QFETCH(int, count);
    QFETCH(QByteArray, digest);
    const replay_probe_result probe{{rmc ? 'R' : 'G', rmc ? 'M' : 'G', rmc ? 'C' : 'A', 0}, nmea};
    const QList<QByteArray> chunks = cut(data, probe);
    QCOMPARE(chunks.join(), data);
    QCOMPARE(chunks.size(), count);
    QCOMPARE(sizesDigest(chunks), digest);
}

void TestReplayFile::scanCutsWhereBytesCut_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("piece");
    QByteArray captures;
    const QDir dir(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures"));
    for (const QString &name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        captures += file.readAll();
    }
    QVERIFY(captures.size() > 1000000);
    // Line starts, line ends and epoch types packed closer than any receiver
    // sends them: "$" and "\n" within the six bytes of a line's start.
    QByteArray dense;
    const char parts[][8] = {"$GNGGA", "$GP",  "GGA", "\n",     "$VQPPS",
                             "$VQP\n", "RMC,", "$",   "$GNRMC", "x"};
    for (uint32_t i = 0, x = 1; i < 40000; ++i) {
        x = x * 1103515245u + 12345u;
        dense += parts[(x >> 16) % 10];
    }
    for (const int piece : {1, 5, 8192}) {
        QTest::addRow("real captures, pieces of %d", piece) << captures << piece;
        QTest::addRow("dense starts, pieces of %d", piece) << dense << piece;
    }
    QTest::addRow("binary, pieces of 8192") << binaryRecording(3 << 20) << 8192;
    QByteArray mixed;
    for (int i = 0; i < 12; ++i)
        mixed += replay_fixture_epochs(1, true) + binaryRecording(i * 100000);
    QTest::addRow("epochs with binary, pieces of 8192") << mixed << 8192;
}

void TestReplayFile::scanCutsWhereBytesCut()
{
    QFETCH(QByteArray, data);
    QFETCH(int, piece);
    for (const bool rmc : {false, true}) {
        for (const bool nmea : {false, true}) {
            const replay_probe_result probe{{rmc ? 'R' : 'G', rmc ? 'M' : 'G', rmc ? 'C' : 'A', 0},
                                            nmea};
            const QList<QByteArray> bytewise = cut(data, probe);
            QVERIFY(bytewise.size() > 1);
            QCOMPARE(sizesDigest(scanCut(data, probe, piece)), sizesDigest(bytewise));
        }
    }
}

void TestReplayFile::binaryTailIsCutInBoundedChunks()
{
    // A receiver switched to binary output after five epochs.
    const QByteArray head = replay_fixture_epochs(5, false);
    const QByteArray data = head + binaryRecording(6 * REPLAY_CHUNK_BOUND + 1000);
    const QList<QByteArray> chunks = cut(data, ggaProbe);
    QCOMPARE(chunks.join(), data);
    QCOMPARE(largest(chunks), qsizetype(REPLAY_CHUNK_BOUND));
    // The epoch cuts stay where they were; the tail follows in whole bounds.
    for (int i = 0; i < 5; ++i)
        QVERIFY(chunks[i].endsWith("$GNGGA"));
    const qsizetype tail = data.size() - (head.lastIndexOf("$GNGGA") + 6);
    QCOMPARE(chunks.size(), 5 + (tail + REPLAY_CHUNK_BOUND - 1) / REPLAY_CHUNK_BOUND);
}

void TestReplayFile::epochSentenceSplitByTheBoundStillCuts()
{
    // The second GGA's "$GN" closes a chunk at the bound; its sixth byte
    // still ends the next one, and the epochs after it cut as before.
    const QByteArray first = replay_fixture_epochs(1, false);
    const qsizetype afterCut = first.size() - 6; // the first chunk ends at "$GNGGA"
    const QByteArray pad(REPLAY_CHUNK_BOUND - 3 - afterCut, '\0');
    const QByteArray data = first + pad + replay_fixture_epoch("080001.00", false) +
                            replay_fixture_epoch("080002.00", false);
    const QList<QByteArray> chunks = cut(data, ggaProbe);
    QCOMPARE(chunks.join(), data);
    QCOMPARE(chunks.size(), 5);
    QCOMPARE(chunks[1].size(), qsizetype(REPLAY_CHUNK_BOUND));
    QVERIFY(chunks[1].endsWith(pad.right(4) + "$GN"));
    QCOMPARE(chunks[2], QByteArray("GGA"));
    QVERIFY(chunks[3].startsWith(",080001.00") && chunks[3].endsWith("$GNGGA"));
    QVERIFY(chunks[4].startsWith(",080002.00"));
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

void TestReplayFile::findTokenAcrossPieces_data()
{
    QTest::addColumn<qint64>("tokenAt");
    QTest::addColumn<qint64>("lineAt");
    const qint64 piece = REPLAY_SEEK_PIECE;
    QTest::newRow("straddles a border") << piece - 3 << piece - 100;
    QTest::newRow("ends at a border") << piece - 13 << qint64(50);
    QTest::newRow("starts at a border") << piece << piece - 1;
    QTest::newRow("line feed ends a piece") << piece + 5 << piece;
    QTest::newRow("line begins two pieces back") << 2 * piece + 10 << piece / 2;
    QTest::newRow("in the first bytes") << qint64(9) << qint64(7);
}

void TestReplayFile::findTokenAcrossPieces()
{
    QFETCH(qint64, tokenAt);
    QFETCH(qint64, lineAt);
    const QByteArray token = "$GNRMC,080130"; // 13 bytes
    QByteArray data(3 * REPLAY_SEEK_PIECE + 1000, 'a');
    // Near misses: the token's head at the end of the first piece, and just
    // before the token itself.
    data.replace(REPLAY_SEEK_PIECE - 8, 8, token.left(8));
    data.replace(tokenAt - 7, 6, token.left(6));
    data.replace(tokenAt, token.size(), token);
    data[lineAt - 1] = '\n';
    FileFixture fixture;
    QFile *file = fixture.write(data);
    bool found = false;
    QCOMPARE(replay_find_token(*file, QString::fromLatin1(token), &found), lineAt);
    QVERIFY(found);
}

void TestReplayFile::findTokenInALongLineReadsPieces()
{
    // Five megabytes without a line feed or the token: the search goes
    // through in pieces and ends where it began.
    const QByteArray data = "$GNGGA\n" + QByteArray(5 * REPLAY_SEEK_PIECE, 'x');
    FileFixture fixture;
    QFile *file = fixture.write(data);
    file->seek(7);
    bool found = true;
    QList<qint64> done;
    const auto record = [&done](qint64 searched, qint64 total) {
        done += searched;
        return total == 5 * REPLAY_SEEK_PIECE;
    };
    QCOMPARE(replay_find_token(*file, QStringLiteral("$GNRMC"), &found, record), 7);
    QVERIFY(!found);
    const qint64 piece = REPLAY_SEEK_PIECE;
    QCOMPARE(done, (QList<qint64>{piece, 2 * piece, 3 * piece, 4 * piece, 5 * piece}));

    // A false answer abandons the search.
    done.clear();
    file->seek(7);
    QCOMPARE(replay_find_token(*file, QStringLiteral("$GNRMC"), &found,
                               [&done](qint64 searched, qint64) {
                                   done += searched;
                                   return false;
                               }),
             -1);
    QVERIFY(!found);
    QCOMPARE(done, QList<qint64>{REPLAY_SEEK_PIECE});
}

void TestReplayFile::echoHandsOnWholePieces_data()
{
    // The recording as its pieces (sentences, frames, runs of loose bytes),
    // fed to the echo in chunks of every size from 1 to 97 bytes.
    QTest::addColumn<QList<QByteArray>>("pieces");
    const QByteArray nmea = epoch("080000.00", false) + epoch("080001.00", true);
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < nmea.size();) {
        const qsizetype end = nmea.indexOf('\n', at) + 1;
        lines.append(nmea.mid(at, end - at));
        at = end;
    }
    QTest::newRow("sentences") << lines;
    // Payloads holding what would end or start a sentence, and sync bytes.
    QByteArray tricky("$GNGGA\n\xBA\xCE\x10\x00\r\n$", 14);
    tricky += QByteArray(300, '\n');
    QTest::newRow("frames") << QList<QByteArray>{
        SimulatedStream::keobinFrame(1, 3, tricky), SimulatedStream::keobinFrame(1, 3, {}),
        SimulatedStream::keobinFrame(6, 1, QByteArray(8192, '\xBA'))};
    QTest::newRow("mixed with loose bytes") << QList<QByteArray>{
        QByteArray("\x01\x02"), SimulatedStream::keobinFrame(1, 3, tricky), lines.at(0),
        QByteArray("\xBA\x00junk", 6), SimulatedStream::keobinFrame(1, 3, QByteArray(40, 'x')),
        // A length no frame has: loose bytes up to the next sync byte.
        QByteArray("\xBA\xCE\xFF\xFF$GP"), lines.at(1)};
}

void TestReplayFile::echoHandsOnWholePieces()
{
    QFETCH(QList<QByteArray>, pieces);
    const QByteArray stream = pieces.join();
    QList<qsizetype> ends;
    qsizetype end = 0;
    for (const QByteArray &piece : pieces)
        ends.append(end += piece.size());
    for (int chunk = 1; chunk <= 97; ++chunk) {
        replay_echo echo;
        replay_echo_start(echo);
        QByteArray out;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            const QByteArray whole = replay_echo_take(echo, stream.mid(at, chunk));
            out += whole;
            // Nothing handed on ends inside a piece.
            QVERIFY2(whole.isEmpty() || ends.contains(out.size()),
                     qPrintable(QStringLiteral("chunk %1 at %2").arg(chunk).arg(out.size())));
        }
        // Whole pieces are not held back: the last one went with its chunk.
        QVERIFY(echo.held.isEmpty());
        QCOMPARE(out + replay_echo_rest(echo), stream);
    }
}

void TestReplayFile::echoAfterAJumpStartsAtTheNextPiece()
{
    const QByteArray frame = SimulatedStream::keobinFrame(1, 3, QByteArray(60, 'p'));
    const QByteArray gga = sentence("GNGGA,080000.00,,,,,0,00,,,,,,,");
    const QByteArray rmc = sentence("GNRMC,080000.00,V,,,,,,,,,,N");
    replay_echo echo;
    replay_echo_start(echo);
    QCOMPARE(replay_echo_take(echo, gga + rmc.left(10)), gga);
    // The rest of the file lies elsewhere: what was held and the tail of the
    // line landed in are not echoed; the next sentence or frame is.
    replay_echo_jump(echo);
    QCOMPARE(replay_echo_take(echo, gga.mid(20)), QByteArray());
    QCOMPARE(replay_echo_take(echo, frame.mid(5) + rmc + frame), rmc + frame);
    replay_echo_jump(echo);
    QCOMPARE(replay_echo_take(echo, gga.mid(3) + frame.left(7)), QByteArray());
    QCOMPARE(replay_echo_take(echo, frame.mid(7) + gga), frame + gga);
    // At the end of the recording its last bytes go as they are.
    QCOMPARE(replay_echo_take(echo, rmc.left(12)), QByteArray());
    QCOMPARE(replay_echo_rest(echo), rmc.left(12));
    QVERIFY(replay_echo_rest(echo).isEmpty());
}

QTEST_GUILESS_MAIN(TestReplayFile)
#include "tst_replayfile.moc"
