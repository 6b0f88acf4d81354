// Arbitrary bytes through the receive road as the main window feeds it:
// every byte to the NMEA reader and parser, then to the KEOBIN reader and
// parser. Receivers read every token span and record they get, so the
// sanitizers check what the parsers hand out.
//
// The first input byte sets the NMEA checksum check (bit 0) and the decode
// option (bit 1); with bit 2 the rest is cut at line feeds and each piece
// becomes a sentence with a good checksum, so lines get past the check.
//
// The stream goes through the block road in blocks of 1 to 64 bytes, and a
// second pair of readers takes it a byte at a time: after every block both
// pairs must hold exactly the same framing state.

#include "KeobinParser.h"
#include "NmeaParser.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "nmea_sentences.h"
#include "receive_road.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

uint64_t sink;

void touch(nmea_token t)
{
    if (!t.begin)
        return;
    for (const char *p = t.begin; p < t.end; ++p)
        sink += static_cast<uint8_t>(*p);
}

template <size_t N> void touchAll(const nmea_token (&tokens)[N])
{
    for (const nmea_token &t : tokens)
        touch(t);
}

struct Road
{
    std::unique_ptr<NmeaParser> nmea{new NmeaParser};
    std::unique_ptr<KeobinParser> keobin{new KeobinParser};
    std::unique_ptr<nmea_reader> nmeaReader{new nmea_reader};
    std::unique_ptr<keobin_reader> keobinReader{new keobin_reader};

    Road()
    {
        QObject::connect(nmea.get(), &NmeaParser::broadcastNmeaUnknown,
                         [](const nmea_common &m) { touchAll(m.fields); });
        QObject::connect(nmea.get(), &NmeaParser::broadcastNmeaPKEO,
                         [](const nmea_common &m) { touchAll(m.fields); });
        QObject::connect(nmea.get(), &NmeaParser::broadcastNmeaGGA, [](const nmea_gga &m) {
            touch(m.address);
            touch(m.separation_unit);
        });
        QObject::connect(nmea.get(), &NmeaParser::broadcastNmeaGSA, [](const nmea_gsa &m, int) {
            touchAll(m.sates);
            touch(m.system_id);
        });
        QObject::connect(nmea.get(), &NmeaParser::broadcastNmeaGSV, [](const nmea_gsv &m, int) {
            touch(m.address);
            touch(m.total_token);
        });
        QObject::connect(nmea.get(), &NmeaParser::broadcastGnssSatellites,
                         [](const gnss_sate_table &t) { sink += t.sates[299].signals[15].cn0; });
        QObject::connect(keobin.get(), &KeobinParser::broadcastGnssSatellites,
                         [](const gnss_sate_table &t) { sink += t.sates[299].signals[15].cn0; });
    }

    // The readers fed a byte at a time, beside the block road's.
    NmeaParser bytewiseNmea;
    KeobinParser bytewiseKeobin;
    std::unique_ptr<nmea_reader> bytewiseNmeaReader{new nmea_reader};
    std::unique_ptr<keobin_reader> bytewiseKeobinReader{new keobin_reader};

    void reset()
    {
        nmea_reader_clear(*nmeaReader);
        keobin_reader_clear(*keobinReader);
        nmea_reader_clear(*bytewiseNmeaReader);
        keobin_reader_clear(*bytewiseKeobinReader);
    }

    void feed(const QByteArray &bytes, uint32_t seed)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype n = std::min<qsizetype>(1 + (seed >> 16) % 64, bytes.size() - at);
            receive_road_feed(*nmea, *nmeaReader, *keobin, *keobinReader, bytes.constData() + at,
                              n);
            for (qsizetype i = at; i < at + n; ++i) {
                bytewiseNmea.parseByte(*bytewiseNmeaReader, bytes[i]);
                bytewiseKeobin.parseByte(*bytewiseKeobinReader, uchar(bytes[i]));
            }
            // The satellite tables carry the clock's times: only the framing
            // is compared.
            const nmea_reader &a = *nmeaReader, &b = *bytewiseNmeaReader;
            if (std::memcmp(a.buf, b.buf, sizeof a.buf) != 0 || a.count != b.count ||
                a.complete != b.complete || std::memcmp(a.last_id, b.last_id, 5) != 0 ||
                std::memcmp(keobinReader.get(), bytewiseKeobinReader.get(),
                            sizeof(keobin_reader)) != 0)
                std::abort();
            at += n;
        }
    }
};

QCoreApplication *app;
Road *road;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    app = new QCoreApplication(*argc, *argv);
    road = new Road;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    nmea_set_checksum_check(data[0] & 1);
    road->nmea->set_decode(data[0] & 2);
    road->reset();

    if (data[0] & 4) {
        QByteArray stream;
        for (const QByteArray &line : input.split('\n'))
            stream += nmea_make_sentence(line);
        road->feed(stream, data[0]);
    } else {
        road->feed(input, data[0]);
    }
    return 0;
}
