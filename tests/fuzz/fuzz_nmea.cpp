// Arbitrary bytes through the NMEA side: framing, the sentence parser with
// every token record, the satellite table, the answers and the epoch probe.
//
// Random bytes almost never carry a good checksum, so the first input byte
// picks a mode: raw bytes with checking on or off, or the input cut at line
// feeds into sentence bodies that get a good checksum, so the parser sees
// arbitrary fields behind every address.

#include "NmeaParser.h"
#include "NmeaSeeker.h"
#include "gnss_clock.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

int64_t g_now = 0;
int64_t fuzz_clock()
{
    return g_now;
}

uint64_t span_sum(nmea_token t)
{
    uint64_t sum = 0;
    for (const char *p = t.begin; p < t.end; ++p)
        sum += static_cast<unsigned char>(*p);
    return sum;
}

// Receivers read every byte of every span they are handed, so the sanitizers
// check that no span leaves the reader's buffer.
template <typename T> uint64_t record_sum(const T &r)
{
    uint64_t sum = 0;
    const auto *tokens = reinterpret_cast<const nmea_token *>(&r);
    for (size_t i = 0; i < sizeof(T) / sizeof(nmea_token); ++i)
        sum += span_sum(tokens[i]);
    return sum;
}

struct Harness
{
    std::unique_ptr<NmeaParser> parser{new NmeaParser};
    std::unique_ptr<NmeaSeeker> seeker{new NmeaSeeker};
    std::unique_ptr<nmea_reader> reader{new nmea_reader};
    uint64_t sink = 0;

    Harness()
    {
        nmea_reader_clear(*reader);
        gnss_set_clock(fuzz_clock);
        NmeaParser *p = parser.get();
        QObject::connect(p, &NmeaParser::broadcastNmeaGGA, seeker.get(), &NmeaSeeker::onNmeaGGA);
        QObject::connect(p, &NmeaParser::broadcastNmeaRMC, seeker.get(), &NmeaSeeker::onNmeaRMC);
        QObject::connect(p, &NmeaParser::broadcastNmeaGGA,
                         [this](const nmea_gga &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaGLL,
                         [this](const nmea_gll &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaRMC,
                         [this](const nmea_rmc &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaVTG,
                         [this](const nmea_vtg &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaZDA,
                         [this](const nmea_zda &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaGST,
                         [this](const nmea_gst &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaTXT,
                         [this](const nmea_txt &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaDHV,
                         [this](const nmea_dhv &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaPKEO,
                         [this](const nmea_common &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaUnknown,
                         [this](const nmea_common &r) { sink += record_sum(r); });
        QObject::connect(p, &NmeaParser::broadcastNmeaGSA, [this](const nmea_gsa &r, int c) {
            sink += c + span_sum(r.address) + span_sum(r.system_id);
            for (int i = 0; i < r.sate_count; ++i)
                sink += span_sum(r.sates[i]);
        });
        QObject::connect(p, &NmeaParser::broadcastNmeaGSV, [this](const nmea_gsv &r, int c) {
            sink += c + span_sum(r.address);
            for (int i = 0; i < r.group_count; ++i)
                sink += span_sum(r.groups[i].svid) + span_sum(r.groups[i].cn0);
        });
        QObject::connect(p, &NmeaParser::broadcastGnssSatellites, [this](const gnss_sate_table &t) {
            for (const gnss_sate &s : t.sates)
                sink += s.cn0 + s.signals[15].cn0;
        });
        QObject::connect(p, &NmeaParser::broadcastFigure,
                         [this](const figure_s &f) { sink += f.plots[3].title[63]; });
        QObject::connect(p, &NmeaParser::broadcast1PPS,
                         [this](const pps &l) { sink += l.channels[7].count; });
        QObject::connect(p, &NmeaParser::broadcastNmeaMessage,
                         [this](const QByteArray &b) { sink += b.size(); });
        QObject::connect(p, &NmeaParser::broadcastNmeaChecksumError,
                         [this](const QByteArray &b) { sink += b.size(); });
    }

    void feed(const QByteArray &bytes)
    {
        for (char c : bytes) {
            parser->parseByte(*reader, c);
            ++g_now;
        }
    }
};

QCoreApplication *app;
Harness *harness;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    app = new QCoreApplication(*argc, *argv);
    qInstallMessageHandler(quiet); // "Nmea Id too short." on every odd line
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    // The reader carries its state (table, figure, last address) from one
    // input to the next like a long-running link.
    if (mode == 2) {
        nmea_set_checksum_check(true);
        for (const QByteArray &body : input.split('\n'))
            harness->feed(nmea_make_sentence(body));
    } else {
        nmea_set_checksum_check(mode == 0);
        harness->feed(input);
    }
    return 0;
}
