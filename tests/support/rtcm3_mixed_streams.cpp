/*
 * Mixes KEOBIN frames with RTCM3 into named cases, each listing beside its bytes the frames and
 * sentences they hold. The RTCM3 comes from a recorded log, cut into frames by length and CRC, or
 * is built around a false KEOBIN start. The KEOBIN frames are the same 24 in each case; what
 * stands before them makes the difference.
 */
#include "rtcm3_mixed_streams.h"

#include "Str2strCaster.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "rtcm3_header.h"

#include <QFile>

#include <cstdio>

QList<QByteArray> rtcm3_station_frames()
{
    QFile file(QStringLiteral(ORBALYX_TEST_DATA "/rtcm3/rtcm3.2.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray log = file.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(log.constData());
    QList<QByteArray> frames;
    for (qsizetype p = 0; p + 6 <= log.size(); ++p) {
        // The upper six bits of the second byte must be zero; its lower two begin a ten-bit
        // length, at most 1023. The size adds three header and three CRC bytes.
        if (data[p] != 0xD3 || data[p + 1] >= 4)
            continue;
        const qsizetype size = (qsizetype(data[p + 1]) << 8 | data[p + 2]) + 6;
        if (p + size > log.size())
            break;
        const uint32_t crc = uint32_t(data[p + size - 3]) << 16 |
                             uint32_t(data[p + size - 2]) << 8 | data[p + size - 1];
        if (rtcm3_crc24q(data + p, size_t(size - 3)) != crc)
            continue;
        frames << log.mid(p, size);
        // With the loop's own step this lands on the byte after the frame, so a D3 inside its
        // payload is not tried.
        p += size - 1;
    }
    return frames;
}

QByteArray rtcm3_false_keobin_start(int claimed, int lead)
{
    QByteArray payload;
    // The twelve-bit type fills the first byte and a half: 1029 is 0x405, sent as 40 50.
    payload += char(1029 >> 4);
    payload += char((1029 & 0x0F) << 4);
    payload += QByteArray(lead, '\x21');
    payload += char(0xBA);
    payload += char(0xCE);
    // Low byte first: a claim of 600 is sent as 58 02.
    payload += char(claimed & 0xFF);
    payload += char(claimed >> 8 & 0xFF);
    payload += "\x03\x10\x41\x42";
    return Str2strCaster::rtcm3Frame(payload);
}

namespace {

// Frames of one receiver: measurement-sized and small, one with sync pairs
// in its payload.
QList<QByteArray> receiverFrames(int n)
{
    QList<QByteArray> frames;
    for (int i = 0; i < n; ++i) {
        const int size = (i % 4 == 0) ? 4 * (40 + 7 * i) : 4 * (i % 5);
        QByteArray payload(size, '\0');
        for (int k = 0; k < size; ++k)
            payload[k] = char(k * 7 + i * 13 + 1);
        // Frame 5 has an empty payload up to here (4 * (5 % 5) = 0), so these four bytes become
        // all of it.
        if (i == 5)
            payload.replace(0, 4, QByteArray("\xBA\xCE\x20\x00", 4));
        frames << keobin_make_frame(i % 3 == 0 ? 0x03 : 0x01, 0x10 + i % 7, payload);
    }
    return frames;
}

QByteArray gga(int i)
{
    char body[96];
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                  12, i / 60 % 60, i % 60);
    return nmea_make_sentence(body);
}

} // namespace

QList<keobin_among_rtcm3> keobin_among_rtcm3_cases(bool nmea)
{
    const QList<QByteArray> station = rtcm3_station_frames();
    const QList<QByteArray> frames = receiverFrames(24);
    const QByteArray tail(KEOBIN_MAX_FRAME, '\0');
    QList<keobin_among_rtcm3> cases;

    // Each frame i, with `before(i)` ahead of it (after the sentence).
    const auto build = [&](const char *name, int falseStarts, auto before) {
        // falseStarts is given by hand and must equal the number of false sync pairs that before()
        // adds.
        keobin_among_rtcm3 c{name, {}, frames, {}, falseStarts, tail};
        for (int i = 0; i < frames.size(); ++i) {
            if (nmea) {
                c.sentences << gga(i);
                c.bytes += c.sentences.last();
            }
            c.bytes += before(i);
            c.bytes += frames[i];
        }
        cases << c;
    };
    // Spreads the station's frames evenly and in order, each used once: of 10 frames over 24,
    // number 0 goes before i = 2 and number 1 before i = 4.
    const auto stationShare = [&](int i) {
        QByteArray bytes;
        for (int k = i * station.size() / frames.size();
             k < (i + 1) * station.size() / frames.size(); ++k)
            bytes += station[k];
        return bytes;
    };

    build("station RTCM3 between frames", 0, stationShare);
    build("false start after every frame, claim into the next", int(frames.size()) - 1,
          [](int i) { return i ? rtcm3_false_keobin_start(40) : QByteArray(); });
    build("false start after every frame, claim over several", int(frames.size()) - 1,
          [](int i) { return i ? rtcm3_false_keobin_start(600) : QByteArray(); });
    build("false start with the longest claim, over the end", 1,
          [](int i) { return i == 3 ? rtcm3_false_keobin_start(KEOBIN_MAX_PAYLOAD) : QByteArray(); });
    build("false start inside another's claim", 2, [](int i) {
        return i == 2 ? rtcm3_false_keobin_start(2000)
                      : i == 4 ? rtcm3_false_keobin_start(300, 9) : QByteArray();
    });
    build("station RTCM3 with false starts among it", int(frames.size()), [&](int i) {
        const QByteArray share = stationShare(i);
        // Halved by bytes, not by frames, so the false start may split a station frame.
        return share.left(share.size() / 2) + rtcm3_false_keobin_start(100 + 37 * i, i % 4) +
               share.mid(share.size() / 2);
    });
    // A length field that is the next frame's sync pair cannot be; a short
    // one ends inside the frame.
    build("sync pair before a frame", 2, [](int i) {
        return i == 1 ? QByteArray("\xBA\xCE", 2)
                      : i == 6 ? QByteArray("\xBA\xCE\x10\x00", 4) : QByteArray();
    });
    return cases;
}
