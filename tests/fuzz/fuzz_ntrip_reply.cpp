// Arbitrary caster replies through the NTRIP reply reader: the status line
// held across chunks, then the RTCM3 header scan over the chunks that follow,
// checked against a plain rescan of the whole kept buffer; also the source
// table's mount points and the request-field check.
//
// The first input byte seeds the chunk sizes, so one input is tried cut in
// many ways.

#include "NtripReplyReader.h"
#include "ntrip_request.h"
#include "rtcm3_rescan.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));

    NtripReplyReader reader;
    Rtcm3Rescan model;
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
