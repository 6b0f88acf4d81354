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

// The frame at the start of buf was none: look for the next start among
// buf[from, count) and move it to the front. True when a good frame stands
// there whole; the bytes after it go to rest. Otherwise what is left is the
// start of a frame whose rest is still to come, or nothing.
static bool search(keobin_reader &r, int from)
{
    for (;;) {
        const int n = r.count;
        const auto *at = static_cast<const uint8_t *>(
            from < n ? std::memchr(r.buf + from, 0xBA, size_t(n - from)) : nullptr);
        if (!at) {
            wipe(r);
            return false;
        }
        const int i = int(at - r.buf);
        if (i + 1 < n && at[1] != 0xCE) {
            from = i + 1;
            continue;
        }
        const int kept = n - i;
        if (i > 0) {
            // Past a frame in progress the buffer holds zeros.
            std::memmove(r.buf, at, size_t(kept));
            std::memset(r.buf + kept, 0, size_t(i));
            r.count = kept;
        }
        if (kept < 4)
            return false;
        const int len = qFromLittleEndian<uint16_t>(r.buf + 2);
        if (len <= KEOBIN_MAX_PAYLOAD) {
            const int frame = len + KEOBIN_FRAME_OVERHEAD;
            if (kept < frame)
                return false;
            if (keobin_reader_checksum_ok(r)) {
                r.rest_count = kept - frame;
                std::memcpy(r.rest, r.buf + frame, size_t(r.rest_count));
                std::memset(r.buf + frame, 0, size_t(r.rest_count));
                r.count = frame;
                r.done = 1;
                return true;
            }
        }
        ++r.failed;
        from = 2;
    }
}

// Moves the bytes after a handled frame into buf, to be looked at.
static void takeRest(keobin_reader &r)
{
    const int n = r.rest_count;
    wipe(r);
    std::memcpy(r.buf, r.rest, size_t(n));
    r.count = n;
    r.high = n;
    r.rest_count = 0;
}

bool keobin_reader_push(keobin_reader &r, uint8_t b)
{
    if (r.done) {
        if (r.rest_count > 0) {
            // The frame was handled without asking for the next one: the
            // bytes after it come before this one. They are fewer than a
            // frame's worth, so this one fits behind them.
            takeRest(r);
            r.buf[r.count++] = b;
            r.high = r.count;
            return search(r, 0);
        }
        wipe(r);
    }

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
        ++r.failed;
        return search(r, 2);
    }
    if (r.count == len + KEOBIN_FRAME_OVERHEAD) {
        if (keobin_reader_checksum_ok(r)) {
            r.done = 1;
            return true;
        }
        ++r.failed;
        return search(r, 2);
    }
    return false;
}

bool keobin_reader_next(keobin_reader &r)
{
    if (!r.done || r.rest_count == 0)
        return false;
    takeRest(r);
    return search(r, 0);
}

bool keobin_reader_finish(keobin_reader &r)
{
    if (keobin_reader_next(r))
        return true;
    while (!r.done && r.count >= 2 && synchronised(r)) {
        ++r.failed;
        if (search(r, 2))
            return true;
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
            // The length is known and within bounds (a longer one was given
            // up at once).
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
