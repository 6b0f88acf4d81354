#ifndef RTCM3_SINGLE_PASS_H
#define RTCM3_SINGLE_PASS_H

// The RTCM3 header lines of a whole stream at once: every position with ten
// bytes from it examined once, in order. The reply reader sees the stream a
// chunk at a time and must have logged exactly these lines for what it has
// been given so far; the unit test and the fuzz target hold it to this.
// Header only and Qt Core only, for the fuzz build.

#include "NtripReplyReader.h"
#include "rtcm3_header.h"

#include <QByteArray>
#include <QString>

// The lines separated by LF.
inline QString rtcm3_single_pass(const QByteArray &stream)
{
    QString lines;
    const auto *data = reinterpret_cast<const unsigned char *>(stream.constData());
    for (qsizetype p = 0; p < stream.size() - NtripReplyReader::ScanTail; ++p) {
        rtcm3_header h;
        rtcm3_header_decode(h, data + p);
        if (h.preamble != 0xD3 || h.reserved != 0)
            continue;
        if (!lines.isEmpty())
            lines += QLatin1Char('\n');
        lines +=
            QString::asprintf("Receive RTCM: Length(%3u) Type(%u) Station(%u)", unsigned(h.length),
                              unsigned(h.message_type), unsigned(h.station_id));
    }
    return lines;
}

#endif // RTCM3_SINGLE_PASS_H
