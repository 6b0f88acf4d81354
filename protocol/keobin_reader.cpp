#include "keobin_reader.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

static bool synchronised(const keobin_reader &r)
{
    return r.buf[0] == 0xBA && r.buf[1] == 0xCE;
}

// Clears only what input has dirtied since the last clear: bytes past the
// high-water mark are zero already.
static void wipe(keobin_reader &r)
{
    std::memset(r.buf, 0, static_cast<size_t>(r.high));
    r.count = 0;
    r.done = 0;
    r.high = 0;
}

void keobin_reader_clear(keobin_reader &reader)
{
    std::memset(&reader, 0, sizeof reader);
}

uint32_t keobin_checksum(const uint8_t *p, int len)
{
    uint32_t sum = qFromLittleEndian<uint32_t>(p);
    const uint8_t *payload = p + 4;
    for (int i = 0; i + 4 <= len; i += 4)
        sum += qFromLittleEndian<uint32_t>(payload + i);
    return sum;
}

bool keobin_reader_checksum_ok(const keobin_reader &reader)
{
    const int len = qFromLittleEndian<uint16_t>(reader.buf + 2);
    if (len > KEOBIN_MAX_PAYLOAD)
        return false;
    return keobin_checksum(reader.buf + 2, len) ==
           qFromLittleEndian<uint32_t>(reader.buf + 6 + len);
}

bool keobin_reader_push(keobin_reader &r, uint8_t b)
{
    if (r.done)
        wipe(r);

    const bool sync = synchronised(r);
    if (b == 0xBA && !sync) {
        // A new frame may start here: drop what unsynchronised input left.
        wipe(r);
        r.buf[0] = 0xBA;
        r.count = 1;
        r.high = 1;
        return false;
    }

    r.buf[r.count++] = b;
    if (r.count > r.high)
        r.high = r.count;

    if (!sync) {
        if (r.count >= KEOBIN_MAX_FRAME)
            r.count = 0;
        return false;
    }
    if (r.count <= 3)
        return false;

    const int len = qFromLittleEndian<uint16_t>(r.buf + 2);
    if (len > KEOBIN_MAX_PAYLOAD) {
        r.done = 1;
        return false;
    }
    if (r.count == len + KEOBIN_FRAME_OVERHEAD) {
        r.done = 1;
        return keobin_reader_checksum_ok(r);
    }
    return false;
}

QByteArray keobin_make_frame(int cls, int sub, const QByteArray &payload)
{
    const int len = payload.size();
    QByteArray frame(len + KEOBIN_FRAME_OVERHEAD, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(frame.data());
    p[0] = 0xBA;
    p[1] = 0xCE;
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(len), p + 2);
    p[4] = static_cast<uint8_t>(cls);
    p[5] = static_cast<uint8_t>(sub);
    if (len > 0)
        std::memcpy(p + 6, payload.constData(), static_cast<size_t>(len));
    // The length field is truncated to 16 bits, but the words summed are
    // those of the payload actually written.
    qToLittleEndian<uint32_t>(keobin_checksum(p + 2, len), p + 6 + len);
    return frame;
}

const uint8_t *keobin_reader_take(keobin_reader &r, const uint8_t *p, const uint8_t *end)
{
    while (p < end) {
        if (keobin_reader_between_frames(r)) {
            p = static_cast<const uint8_t *>(std::memchr(p, 0xBA, size_t(end - p)));
            if (!p)
                return end;
            keobin_reader_push(r, *p++);
            continue;
        } else if (r.count >= 4 && synchronised(r)) {
            // The length is known and within bounds (a longer one set done).
            const int frame = qFromLittleEndian<uint16_t>(r.buf + 2) + KEOBIN_FRAME_OVERHEAD;
            const ptrdiff_t quiet = std::min<ptrdiff_t>(frame - 1 - r.count, end - p);
            if (quiet <= 0)
                return p; // the frame's last byte
            std::memcpy(r.buf + r.count, p, size_t(quiet));
            r.count += int32_t(quiet);
            if (r.count > r.high)
                r.high = r.count;
            p += quiet;
            continue;
        }
        // A sync byte, or a byte of a frame's first four: neither completes
        // a frame (the shortest has ten bytes).
        keobin_reader_push(r, *p++);
    }
    return end;
}
