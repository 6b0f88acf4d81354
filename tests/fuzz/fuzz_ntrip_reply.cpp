// Arbitrary caster replies through the NTRIP reply reader: the status line
// held across chunks, then the RTCM3 header scan over the chunks that follow,
// checked against a plain rescan of the whole kept buffer; also the source
// table's mount points and the request-field check.
//
// The first input byte seeds the chunk sizes, so one input is tried cut in
// many ways.

#include "NtripReplyReader.h"
#include "ntrip_request.h"
#include "rtcm3_header.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every position of the whole buffer, every time, as first described.
struct RescanModel
{
    QByteArray buffer;
    QString log;

    void scan(const QByteArray &chunk)
    {
        buffer += chunk;
        if (buffer.size() <= NtripReplyReader::ScanTail)
            return;
        const auto *data = reinterpret_cast<const unsigned char *>(buffer.constData());
        int last = -1;
        for (int p = 0; p < buffer.size() - NtripReplyReader::ScanTail; ++p) {
            rtcm3_header h;
            rtcm3_header_decode(h, data + p);
            if (h.preamble != 0xD3 || h.reserved != 0)
                continue;
            if (!log.isEmpty())
                log += QLatin1Char('\n');
            log += QString::asprintf("Receive RTCM: Length(%3u) Type(%u) Station(%u)",
                                     unsigned(h.length), unsigned(h.message_type),
                                     unsigned(h.station_id));
            last = p;
        }
        if (last > 0)
            buffer.remove(0, last);
        if (buffer.size() > NtripReplyReader::ScanBound)
            buffer = buffer.right(NtripReplyReader::ScanTail);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));

    NtripReplyReader reader;
    RescanModel model;
    QString log;
    QByteArray passed;
    int i = 0;
    while (i < input.size()) {
        seed = seed * 1103515245u + 12345u;
        const int len = 1 + int((seed >> 16) % 64);
        const QByteArray chunk = input.mid(i, len);
        i += len;
        const QByteArray out = reader.take(chunk);
        if (reader.status() == NtripReplyReader::Waiting && !out.isEmpty())
            abort();
        if (out.isEmpty())
            continue;
        passed += out;
        reader.scan(out, log);
        model.scan(out);
        if (log != model.log || reader.scanBuffer() != model.buffer)
            abort();
    }
    // What goes on is the reply unchanged, or nothing at all.
    if (reader.status() == NtripReplyReader::Accepted && passed != input)
        abort();
    if (reader.status() != NtripReplyReader::Accepted && !passed.isEmpty())
        abort();
    if (reader.refusal().size() > NtripReplyReader::StatusLineBound)
        abort();

    const QString text = QString::fromUtf8(input);
    for (const QString &mount : ntrip_source_table_mounts(text))
        if (ntrip_request_field_ok(mount) && mount.contains(QLatin1Char(' ')))
            abort();
    return 0;
}
