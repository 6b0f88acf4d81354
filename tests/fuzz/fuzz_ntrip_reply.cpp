// Arbitrary caster replies through the NTRIP reply reader: the status line
// and header lines held across chunks, then the RTCM3 frame walk over the
// chunks that follow, checked against a single pass over the whole stream; also the source
// table's mount points, the request-field check and the same bytes read
// back from the settings as a stored caster profile.

#include "NtripReplyReader.h"
#include "fuzz_chunks.h"
#include "ntrip_profile.h"
#include "ntrip_request.h"
#include "rtcm3_single_pass.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzChunks chunks(data, size);
    const QByteArray &input = chunks.input();

    NtripReplyReader reader;
    QString log;
    QByteArray passed;
    QByteArray chunk;
    while (chunks.next(chunk)) {
        const QByteArray out = reader.take(chunk);
        if (!reader.streaming() && !out.isEmpty())
            abort();
        if (out.isEmpty())
            continue;
        passed += out;
        reader.scan(out, log);
        // Each frame once, however the stream was cut: what one pass over
        // the whole stream so far reports, with less than a frame held.
        qsizetype undecided = 0;
        if (log != rtcm3_single_pass(passed, &undecided) ||
            reader.scanBuffer() != passed.mid(undecided) ||
            reader.scanBuffer().size() >= rtcm3_frame_longest)
            abort();
    }
    // What goes on is the reply after its status line and header lines,
    // unchanged, or nothing at all.
    if (reader.status() == NtripReplyReader::Accepted && !input.endsWith(passed))
        abort();
    if (!passed.isEmpty() &&
        (!NtripReplyReader::isAcceptance(input.left(input.indexOf('\n')).trimmed()) ||
         passed.size() >= input.size()))
        abort();
    if (reader.status() != NtripReplyReader::Accepted && !passed.isEmpty())
        abort();
    if (reader.statusLine().size() > NtripReplyReader::StatusLineBound + 64)
        abort();

    const QString text = QString::fromUtf8(input);
    for (const QString &mount : ntrip_source_table_mounts(text))
        if (ntrip_request_field_ok(mount) && mount.contains(QLatin1Char(' ')))
            abort();

    // The stored profile's texts need not hold their zero bytes.
    QByteArray record = input.left(int(sizeof(ntrip_profile)));
    record.resize(int(sizeof(ntrip_profile)), '\xFF');
    ntrip_profile p;
    if (!ntrip_profile_from_bytes(record, p))
        abort();
    if (ntrip_profile_server(p).size() > 128 || ntrip_profile_user(p).size() > 128 ||
        ntrip_profile_password(p).size() > 128 || ntrip_profile_port(p) < 0 ||
        ntrip_profile_port(p) > 65535 || ntrip_profile_menu_text(p).isEmpty())
        abort();
    if (!ntrip_profile_same(p, p) || ntrip_profile_bytes(p) != record)
        abort();
    return 0;
}
