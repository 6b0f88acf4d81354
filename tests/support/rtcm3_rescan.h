#ifndef RTCM3_RESCAN_H
#define RTCM3_RESCAN_H

// The RTCM3 header scan as first described: every position of the whole kept
// buffer examined again with every chunk. The reply reader skips what it has
// seen and must log exactly the same; the unit test and the fuzz target hold
// it to this. Header only and Qt Core only, for the fuzz build.

#include "NtripReplyReader.h"
#include "rtcm3_header.h"

#include <QByteArray>
#include <QString>

struct Rtcm3Rescan
{
    QByteArray buffer;
    QString log; // every line so far, separated by LF

    // Returns the lines of this chunk, separated by LF.
    QString scan(const QByteArray &chunk)
    {
        QString lines;
        buffer += chunk;
        if (buffer.size() <= NtripReplyReader::ScanTail)
            return lines;
        const auto *data = reinterpret_cast<const unsigned char *>(buffer.constData());
        int last = -1;
        for (int p = 0; p < buffer.size() - NtripReplyReader::ScanTail; ++p) {
            rtcm3_header h;
            rtcm3_header_decode(h, data + p);
            if (h.preamble != 0xD3 || h.reserved != 0)
                continue;
            if (!lines.isEmpty())
                lines += QLatin1Char('\n');
            lines += QString::asprintf("Receive RTCM: Length(%3u) Type(%u) Station(%u)",
                                       unsigned(h.length), unsigned(h.message_type),
                                       unsigned(h.station_id));
            last = p;
        }
        if (last > 0)
            buffer.remove(0, last);
        if (buffer.size() > NtripReplyReader::ScanBound)
            buffer = buffer.right(NtripReplyReader::ScanTail);
        if (!lines.isEmpty())
            log += (log.isEmpty() ? QString() : QStringLiteral("\n")) + lines;
        return lines;
    }
};

#endif // RTCM3_RESCAN_H
