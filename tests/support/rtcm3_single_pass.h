#ifndef RTCM3_SINGLE_PASS_H
#define RTCM3_SINGLE_PASS_H

// The RTCM3 frame lines of a whole stream at once: the frames walked from
// the start by their lengths, a position that holds no whole frame with a
// good CRC passed over by one byte. The reply reader sees the stream a chunk
// at a time and must have logged exactly these lines for what it has been
// given so far, and kept exactly the bytes from `undecided` on; the unit
// test and the fuzz target hold it to this. Header only and Qt Core only,
// for the fuzz build.

#include "rtcm3_header.h"

#include <QByteArray>
#include <QString>

// The lines separated by LF; undecided, when given, is where the first
// position begins that wants more bytes to be told.
inline QString rtcm3_single_pass(const QByteArray &stream, qsizetype *undecided = nullptr)
{
    QString lines;
    const auto *data = reinterpret_cast<const unsigned char *>(stream.constData());
    const qsizetype size = stream.size();
    qsizetype p = 0;
    for (; p < size; ++p) {
        if (data[p] != 0xD3)
            continue;
        if (size - p < 3)
            break;
        if (data[p + 1] >= 4)
            continue;
        const qsizetype frame = (qsizetype(data[p + 1]) << 8 | data[p + 2]) + 6;
        if (size - p < frame)
            break;
        const qsizetype body = frame - 3;
        const uint32_t crc =
            uint32_t(data[p + body]) << 16 | uint32_t(data[p + body + 1]) << 8 | data[p + body + 2];
        if (rtcm3_crc24q(data + p, size_t(body)) != crc)
            continue;
        rtcm3_header h;
        rtcm3_header_decode(h, data + p);
        if (h.length >= 2) {
            if (!lines.isEmpty())
                lines += QLatin1Char('\n');
            lines += rtcm3_log_line(h);
        }
        p += frame - 1;
    }
    if (undecided)
        *undecided = p;
    return lines;
}

#endif // RTCM3_SINGLE_PASS_H
