// What the receive road puts out, as one fingerprint: both parsers fed byte
// by byte as the window feeds them, every signal of either with its
// arguments, in emission order, hashed. The expected fingerprints were taken
// from the parsers as they were before their speed work; any change to what a
// listener sees (a record, a table entry, a signal more or less, the order)
// shows here. The real receivers' captures were fingerprinted with the
// byte-by-byte feed before the road took blocks.

#include "KeobinParser.h"
#include "NmeaParser.h"
#include "SignalRecorder.h"
#include "gnss_clock.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "nmea_sentences.h"
#include "receive_road.h"
#include "road_streams.h"
#include "rtcm3_mixed_streams.h"

#include <QCryptographicHash>
#include <QMap>
#include <QMetaMethod>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Set before the bytes of each clock step are fed. Satellite times in the published tables come
// from it and are hashed, so the real clock would give another fingerprint on each run.
int64_t roadNow = 0;

// A feed that stops the block road after every byte that reached a parser.
const int held = -1;
int64_t roadClock()
{
    return roadNow;
}

using Writer = std::function<void(QByteArray &out, const void *value)>;

// Copies the value's bytes as they lie in memory, so the width of T is part of the fingerprint: a
// valid flag written as int adds four bytes, as uint8_t one. Use it on types without padding,
// since padding bytes may differ from run to run.
template <typename T> void raw(QByteArray &out, const T &v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// The length goes first to keep neighbouring fields apart: without it the tokens 1 and 23 would
// hash like 12 and 3.
void token(QByteArray &out, const nmea_token &t)
{
    raw(out, nmea_token_length(t));
    out.append(t.begin, nmea_token_length(t));
}

// Records made only of tokens.
template <typename T> Writer tokens()
{
    // The record is walked as an array of tokens below, so its size must be a whole number of
    // them. A record that also holds counts or flags needs a writer of its own, as GSA and GSV
    // have.
    static_assert(sizeof(T) % sizeof(nmea_token) == 0);
    return [](QByteArray &out, const void *v) {
        const auto *t = static_cast<const nmea_token *>(v);
        for (size_t i = 0; i < sizeof(T) / sizeof(nmea_token); ++i)
            token(out, t[i]);
    };
}

// Field by field where a record has padding or spans into a buffer; the
// KEOBIN records are copies of frame bytes and go whole.
QMap<int, Writer> writers()
{
    QMap<int, Writer> w;
    // The null pointer passed as tag is not dereferenced; it carries the type, from which the
    // metatype id for the lookup is taken.
    const auto of = [&w](auto *tag, Writer f) {
        using T = std::remove_pointer_t<decltype(tag)>;
        w.insert(QMetaType::fromType<T>().id(), std::move(f));
    };
    of((gnss_time *)nullptr, [](QByteArray &o, const void *v) {
        const auto &t = *static_cast<const gnss_time *>(v);
        for (int x : {t.hour, t.minute, t.second, t.millisecond, t.valid})
            raw(o, x);
    });
    of((gnss_date *)nullptr, [](QByteArray &o, const void *v) {
        const auto &d = *static_cast<const gnss_date *>(v);
        for (int x : {d.year, d.month, d.day, d.valid})
            raw(o, x);
    });
    of((gnss_latlong *)nullptr, [](QByteArray &o, const void *v) {
        const auto &p = *static_cast<const gnss_latlong *>(v);
        raw(o, p.lat);
        raw(o, p.lon);
        raw(o, p.valid);
    });
    of((gnss_altitude *)nullptr, [](QByteArray &o, const void *v) {
        const auto &a = *static_cast<const gnss_altitude *>(v);
        raw(o, a.altitude);
        raw(o, a.valid);
    });
    of((gnss_velocity *)nullptr, [](QByteArray &o, const void *v) {
        const auto &p = *static_cast<const gnss_velocity *>(v);
        raw(o, p.speed);
        raw(o, p.course);
        raw(o, p.valid);
    });
    // Empty entries are left out and the others are led by their index, so the same satellite in
    // another slot hashes differently. An entry with one signal in use takes 56 bytes: 4 for the
    // index, 28 for seven ints, 8 for the time, then 4 for the signal id, 4 for its small fields
    // and 8 for its time.
    of((gnss_sate_table *)nullptr, [](QByteArray &o, const void *v) {
        const auto &table = *static_cast<const gnss_sate_table *>(v);
        for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
            const gnss_sate &s = table.sates[i];
            QByteArray entry;
            for (int id = 0; id < 16; ++id) {
                const gnss_sate_signal &g = s.signals[id];
                // The OR is nonzero as soon as one field is, so a signal that is no longer valid
                // but still holds a value is hashed too.
                if (g.cn0 | g.reported | g.id | g.valid | g.time) {
                    raw(entry, id);
                    for (int x : {g.cn0, g.reported, g.id, g.valid})
                        raw(entry, uint8_t(x));
                    raw(entry, g.time);
                }
            }
            // Skipped when the signals and the entry's own fields are all zero. Testing valid
            // alone would hide changes: a satellite that has aged out can still have its used flag
            // set.
            if (entry.isEmpty() &&
                !(s.prn | s.cn0 | s.azimuth | s.elevation | s.used | s.valid | s.updated | s.time))
                continue;
            raw(o, i);
            for (int x : {int(s.prn), int(s.cn0), int(s.azimuth), int(s.elevation), int(s.used),
                          int(s.valid), int(s.updated)})
                raw(o, x);
            raw(o, s.time);
            o += entry;
        }
    });
    of((pps *)nullptr, [](QByteArray &o, const void *v) {
        const auto &p = *static_cast<const pps *>(v);
        raw(o, p.key);
        for (const pps_channel &c : p.channels) {
            raw(o, c.valid);
            raw(o, c.increase);
            raw(o, c.count);
            raw(o, c.offset);
        }
    });
    of((figure_s *)nullptr,
       [](QByteArray &o, const void *v) { raw(o, *static_cast<const figure_s *>(v)); });
    of((nmea_sens_freq *)nullptr,
       [](QByteArray &o, const void *v) { raw(o, *static_cast<const nmea_sens_freq *>(v)); });
    of((nmea_gga *)nullptr, tokens<nmea_gga>());
    of((nmea_gll *)nullptr, tokens<nmea_gll>());
    of((nmea_rmc *)nullptr, tokens<nmea_rmc>());
    of((nmea_vtg *)nullptr, tokens<nmea_vtg>());
    of((nmea_zda *)nullptr, tokens<nmea_zda>());
    of((nmea_gst *)nullptr, tokens<nmea_gst>());
    of((nmea_txt *)nullptr, tokens<nmea_txt>());
    of((nmea_dhv *)nullptr, tokens<nmea_dhv>());
    of((nmea_common *)nullptr, tokens<nmea_common>());
    // All slots of sates are written, whatever sate_count says, so a token left in an unused slot
    // changes the fingerprint.
    of((nmea_gsa *)nullptr, [](QByteArray &o, const void *v) {
        const auto &g = *static_cast<const nmea_gsa *>(v);
        for (const nmea_token &t : {g.address, g.selection_mode, g.fix_type})
            token(o, t);
        raw(o, g.sate_count);
        for (const nmea_token &t : g.sates)
            token(o, t);
        for (const nmea_token &t : {g.pdop, g.hdop, g.vdop, g.system_id})
            token(o, t);
    });
    of((nmea_gsv *)nullptr, [](QByteArray &o, const void *v) {
        const auto &g = *static_cast<const nmea_gsv *>(v);
        for (const nmea_token &t : {g.address, g.total_token, g.number_token, g.in_view})
            token(o, t);
        raw(o, g.number);
        raw(o, g.total);
        raw(o, g.group_count);
        for (const nmea_gsv_group &group : g.groups)
            for (const nmea_token &t : {group.svid, group.elevation, group.azimuth, group.cn0})
                token(o, t);
    });
    // Hashes the frame up to count; what lies in buf beyond that is not part of the message.
    of((keobin_reader *)nullptr, [](QByteArray &o, const void *v) {
        const auto &r = *static_cast<const keobin_reader *>(v);
        raw(o, r.count);
        raw(o, r.done);
        o.append(reinterpret_cast<const char *>(r.buf), r.count);
    });
    of((QByteArray *)nullptr, [](QByteArray &o, const void *v) {
        const auto &b = *static_cast<const QByteArray *>(v);
        raw(o, b.size());
        o += b;
    });
    return w;
}

// Hashes every emission of the sources it watches, in order; counts them by
// signal so a difference can be traced to one.
class OutputHash : public QObject
{
public:
    // Signal ids run on from one source to the next: if the first source has 20 signals, the
    // second starts at id 20. The id is hashed with each emission, so the order of the watch calls
    // is part of the fingerprint.
    void watch(QObject *source)
    {
        const QList<QMetaMethod> added =
            SignalRecorder::connectEverySignal(source, this, int(m_signals.size()));
        // Kept in step with m_signals, so one id finds both the method and its name.
        for (const QMetaMethod &method : added)
            m_names.append(QByteArray(source->metaObject()->className()) + "::" + method.name());
        m_signals += added;
    }

    // Receives the signals without a declared slot for each. The class has no Q_OBJECT, so ids
    // left over once QObject has taken off its own methods are indices into m_signals. An emission
    // is turned into bytes in m_buffer, its id first and then its arguments, and added to the
    // hash.
    int qt_metacall(QMetaObject::Call call, int id, void **argv) override
    {
        id = QObject::qt_metacall(call, id, argv);
        // A negative id means QObject has handled the call itself.
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        // Built at the first emission and then reused, as this runs for tens of thousands of
        // emissions in a row of the test.
        static const QMap<int, Writer> byType = writers();
        const QMetaMethod &method = m_signals.at(id);
        m_buffer.clear();
        raw(m_buffer, id);
        for (int a = 0; a < method.parameterCount(); ++a) {
            const QMetaType type = method.parameterMetaType(a);
            // The arguments start at argv[1]; argv[0] is the place for a return value.
            const auto writer = byType.constFind(type.id());
            if (writer != byType.constEnd()) {
                (*writer)(m_buffer, argv[a + 1]);
            } else if ((type.flags() & QMetaType::IsPointer) ||
                       QByteArray(type.name()).startsWith("nmea_") ||
                       QByteArray(type.name()).startsWith("gnss_")) {
                // Stops the run rather than hash an address or padding, which would give a
                // fingerprint that changes by itself. A new record type in a signal therefore
                // needs an entry in writers().
                qFatal("no writer for %s", type.name());
            } else {
                // Meant for plain values such as int, bool or double. A type that holds its data
                // elsewhere, as QString does, needs a writer, because its own bytes contain an
                // address.
                m_buffer.append(static_cast<const char *>(argv[a + 1]), type.sizeOf());
            }
        }
        m_hash.addData(m_buffer);
        ++m_counts[m_names.at(id)];
        ++m_total;
        return -1;
    }

    // The first 32 hex digits are 128 of the 256 bits, the length of the fingerprints in the
    // table. Asking for the result again gives the same value, which sameOutput relies on when it
    // tests and then compares.
    QByteArray result() const { return m_hash.result().toHex().left(32); }
    qint64 total() const { return m_total; }
    const QMap<QByteArray, qint64> &counts() const { return m_counts; }

private:
    QList<QMetaMethod> m_signals;
    QList<QByteArray> m_names;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_buffer;
    QMap<QByteArray, qint64> m_counts;
    qint64 m_total = 0;
};

} // namespace

// Tests the receive road in three ways: its whole output against stored fingerprints, the frames
// and sentences it finds against lists that come with the stream, and the state of its readers
// against that of a byte-by-byte feed.
class TestRoadOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clock is set for the whole program, so it also serves the tests that do not move roadNow
    // themselves.
    void initTestCase() { gnss_set_clock(roadClock); }
    void cleanupTestCase() { gnss_set_clock(nullptr); }

    void sameOutput_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<qint64>("emissions");
        // 0 feeds byte by byte, a positive number is the block size, and held stops at each
        // chance.
        QTest::addColumn<int>("feed");
        // Every stream byte by byte, as the fingerprints were taken, and
        // through the block road: in blocks that split lines and frames
        // anywhere, in the blocks a port at speed hands over, and stopped
        // after every byte that reached a parser's signal code.
        const auto rows = [](const char *name, const QByteArray &stream, const QByteArray &hash,
                             qint64 emissions) {
            // The four ways of feeding share one hash and one count, which is what shows that
            // blocks change nothing. With 2 generated streams and 17 captures this makes 76 rows.
            for (const int feed : {0, 13, 4096, held})
                QTest::addRow("%s, %s", name,
                              feed == 0      ? "byte by byte"
                              : feed == held ? "held at every stop"
                                             : qPrintable(QStringLiteral("blocks of %1").arg(feed)))
                    << stream << hash << emissions << feed;
        };
        // sameOutput builds the streams called nmea and two itself; other names are taken as
        // capture files.
        rows("NMEA 10 Hz", "nmea", "5bcf89572397fd51e15ef3f580110f60", 76910);
        rows("NMEA and KEOBIN 1 Hz", "two", "ff1ed78d6bcce9d8a81b58e2fea37d3b", 34084);
        // Real receivers, recorded: the captures of tests/data/nmea-captures.
        const struct
        {
            const char *file;
            const char *hash;
            qint64 emissions;
        } captures[] = {
            {"beidou-gb.log", "119a3a56cbd05beb6979de430d53a023", 311},
            {"bu353-glonass.log", "753db37243f9024c573bead3791ed170", 724},
            {"bundg_zeus_9.log", "2252137778e735f0967c48b9af330872", 18013},
            {"ericsson-gru04-02-70sec.log", "7d6fcc40451c3ebc35629ed96a60c02d", 2803},
            {"haicom-305N.log", "530005086d93bdae61576dfc3f177674", 2070},
            {"hemi.log", "c49a0a5a2e1eaa833e2a72959433fcc6", 3981},
            {"neo-m8n.log", "3ec05e5c9acbe037ec99f931945cd158", 1473},
            {"nmea-rtk.log", "ae60df01172b34642a595f031c5944db", 2205},
            {"sirfstarv-nmea.log", "b6d8fb7173bab2c6f76b0585b782fcc2", 2728},
            {"skytraq-dgps.log", "ec6ddbb7d20dd82e473c7d04c7a74976", 5543},
            {"st-teseo-liv3f.log", "cae7fb824a05ba3d7947a7d69a8200a3", 1982},
            {"telit-he910.log", "aa32d238292f6a1723de5027a06b0ad0", 9388},
            {"ublox-8.log", "b1297d136446bc4b857cb90be5d705e7", 4907},
            {"ublox-neo-m9n-nmea.log", "bb6b043d2c6b4732c30bd3c26711fde3", 6538},
            {"ublox-zed-f9p_hpg1.11.log", "a2cb5f61fd9484fe05a2bd650c7cae2c", 27307},
            {"ublox-zed-f9r.log", "c2de5747189a25c08184dd03848817fc", 4257},
            {"unicore-um621.log", "05acaa12bcf664ea051400c4b279476f", 3443},
        };
        for (const auto &c : captures)
            rows(c.file, c.file, c.hash, c.emissions);
    }

    void sameOutput()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, hash);
        QFETCH(qint64, emissions);
        QFETCH(int, feed);
        road_stream s;
        if (stream == "nmea") {
            s = road_nmea_stream(600);
        } else if (stream == "two") {
            s = road_two_protocol_stream(300);
        } else {
            QFile file(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures/") +
                       QString::fromLatin1(stream));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            s = road_capture_stream(file.readAll());
        }

        NmeaParser nmea;
        KeobinParser keobin;
        OutputHash out;
        // The NMEA parser must be watched first, as its signals then have the lower ids that went
        // into the stored hashes.
        out.watch(&nmea);
        out.watch(&keobin);
        auto nmeaReader = std::make_unique<nmea_reader>();
        auto keobinReader = std::make_unique<keobin_reader>();
        nmea_reader_clear(*nmeaReader);
        keobin_reader_clear(*keobinReader);

        // A clock step covers the bytes from its offset up to the next step's. Blocks are cut at
        // that border because the road reads the clock once per block: one reaching across would
        // stamp later satellites with the earlier time. With steps at 0 and 1000, blocks of 13 end
        // with one of 12 bytes.
        for (int step = 0; step < s.clock.size(); ++step) {
            roadNow = s.clock[step].now_ms;
            const qsizetype end =
                step + 1 < s.clock.size() ? s.clock[step + 1].offset : s.bytes.size();
            qsizetype i = s.clock[step].offset;
            if (feed == 0) {
                // Both parsers get each byte, NMEA first; where one byte completes something in
                // both, that settles the order of the signals. The loop leaves i at end, so the
                // block loop below does not run for this feed.
                for (; i < end; ++i) {
                    const char c = s.bytes[i];
                    nmea.parseByte(*nmeaReader, c);
                    keobin.parseByte(*keobinReader, uchar(c));
                }
            }
            while (i < end) {
                // When held, all that is left of the step is offered and the callback cuts it
                // short; the next turn goes on from the first byte not taken.
                const qsizetype n = feed == held ? end - i : std::min<qsizetype>(feed, end - i);
                const qsizetype fed =
                    receive_road_feed(nmea, *nmeaReader, keobin, *keobinReader,
                                      s.bytes.constData() + i, n, [feed] { return feed == held; });
                // A call that takes nothing would repeat this loop for ever.
                QVERIFY(fed > 0 && fed <= n);
                // A short count is allowed when the callback asks for a stop, and not otherwise.
                QVERIFY(feed == held || fed == n);
                i += fed;
            }
        }

        // Prints the emissions per signal before the comparisons below leave the function. Set
        // beside the counts of a good run they name the signal that changed; if they agree, it is
        // the contents or the order that differ.
        if (out.result() != hash || out.total() != emissions) {
            for (auto it = out.counts().cbegin(); it != out.counts().cend(); ++it)
                qInfo("%s %lld", it.key().constData(), it.value());
        }
        // Compared ahead of the hash, since a difference in number says more than two unlike
        // hashes.
        QCOMPARE(out.total(), emissions);
        QCOMPARE(out.result(), hash);
    }

    // A base receiver's port: NMEA, KEOBIN and RTCM3 with false frame starts.
    // Every frame and every sentence comes out once, in order, whatever the
    // blocks.
    void everyFrameAndSentenceAmongRtcm3_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<QByteArray>>("sentences");
        for (const keobin_among_rtcm3 &c : keobin_among_rtcm3_cases(true))
            QTest::newRow(c.name) << c.bytes + c.tail << c.frames << c.sentences;
    }

    void everyFrameAndSentenceAmongRtcm3()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<QByteArray>, sentences);

        NmeaParser nmea;
        KeobinParser keobin;
        QList<QByteArray> gotFrames, gotSentences;
        // The bytes are copied out at once, because the reader passed here is used again for the
        // next frame.
        connect(&keobin, &KeobinParser::broadcastKeobinMessage, &keobin,
                [&gotFrames](const keobin_reader &r) {
                    gotFrames << QByteArray(reinterpret_cast<const char *>(r.buf), r.count);
                });
        connect(&nmea, &NmeaParser::broadcastNmeaMessage, &nmea,
                [&gotSentences](const QByteArray &s) { gotSentences << s; });
        auto nmeaReader = std::make_unique<nmea_reader>();
        auto keobinReader = std::make_unique<keobin_reader>();
        // Blocks of every size up to a sentence's and beyond, whole, and
        // stopped after every byte that reached a parser.
        for (int feed = 1; feed <= 97; ++feed) {
            // Passes 1 to 95 use their own number as block size, pass 96 takes the stream whole
            // and pass 97 stops after each byte that reached a parser. In pass 97 the size of 1 is
            // not used, as n is then all that remains.
            const qsizetype size = feed == 96 ? bytes.size() : feed == 97 ? 1 : feed;
            gotFrames.clear();
            gotSentences.clear();
            // The parsers live through all 97 passes, so clearing the readers is what keeps a
            // half-read frame or sentence from running into the next pass.
            nmea_reader_clear(*nmeaReader);
            keobin_reader_clear(*keobinReader);
            for (qsizetype at = 0; at < bytes.size();) {
                const qsizetype n = feed == 97 ? bytes.size() - at
                                               : std::min<qsizetype>(size, bytes.size() - at);
                at += receive_road_feed(nmea, *nmeaReader, keobin, *keobinReader,
                                        bytes.constData() + at, n, [feed] { return feed == 97; });
            }
            // Comparing whole lists also catches a frame that comes twice or in the wrong order.
            QCOMPARE(gotFrames, frames);
            QCOMPARE(gotSentences, sentences);
        }
    }

    // Blocks that end where a frame may start: the reader must stand where a
    // byte-by-byte feed leaves it, and take nothing past a block's end.
    void blockEndingAtASyncByte_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        // Lengths are given because some of these blocks contain zero bytes, where a plain string
        // would end. This one is ten characters, CR, LF and the sync byte, 13 in all.
        QTest::newRow("sync byte between frames")
            << QByteArray("$GPGSV,2,2\r\n\xba", 13) << QByteArray("\xce\x04\x00\x06\x01", 6);
        // 0xba stands at the start, twice in the middle and at the end, so the reader has to drop
        // several possible starts and still hold the last one.
        QTest::newRow("sync bytes after a false start")
            << QByteArray("\xba\x01\xfb\x2c\x00\x11\xba\xba\x30\x88\xba", 11)
            << QByteArray("\x01\x02", 2);
        // A complete frame with an empty payload comes first, so the sync byte meets a reader that
        // has just finished one.
        QTest::newRow("sync byte after a frame")
            << keobin_make_frame(0x0A, 0x04, {}) + QByteArray("\xba", 1) << QByteArray("x");
    }

    void blockEndingAtASyncByte()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        NmeaParser nmea;
        KeobinParser keobin;
        // One pair of parsers serves both feeds, while each feed has its own readers; it is the
        // readers that are compared.
        auto blockNmea = std::make_unique<nmea_reader>();
        auto byteNmea = std::make_unique<nmea_reader>();
        auto blockKeobin = std::make_unique<keobin_reader>();
        auto byteKeobin = std::make_unique<keobin_reader>();
        nmea_reader_clear(*blockNmea);
        nmea_reader_clear(*byteNmea);
        keobin_reader_clear(*blockKeobin);
        keobin_reader_clear(*byteKeobin);
        // The readers are not cleared between the blocks, so the second shows whether the road
        // resumes correctly from what the first left pending.
        for (const QByteArray &block : {first, second}) {
            // A block of its own, so what follows its end is not the stream.
            const QByteArray copy(block.constData(), block.size());
            QCOMPARE(receive_road_feed(nmea, *blockNmea, keobin, *blockKeobin, copy.constData(),
                                       copy.size()),
                     copy.size());
            for (const char c : copy) {
                nmea.parseByte(*byteNmea, c);
                keobin.parseByte(*byteKeobin, uchar(c));
            }
            QCOMPARE(blockKeobin->count, byteKeobin->count);
            QCOMPARE(blockKeobin->done, byteKeobin->done);
            // Covers the whole reader, including bytes in its buffer beyond count. The two
            // comparisons before it are there to name the field when one of those differs.
            QVERIFY(std::memcmp(blockKeobin.get(), byteKeobin.get(), sizeof(keobin_reader)) == 0);
            QCOMPARE(blockNmea->count, byteNmea->count);
        }
    }
};

QTEST_GUILESS_MAIN(TestRoadOutput)
#include "tst_roadoutput.moc"
