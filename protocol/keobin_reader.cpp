#include "keobin_reader.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

static bool synchronised(const keobin_reader &r)
{
    return r.buf[0] == 0xBA && r.buf[1] == 0xCE;
}

// The buf index of a stream position at or after buf[0].
static int at(const keobin_reader &r, uint16_t pos)
{
    return uint16_t(pos - r.origin);
}

static keobin_start &ring(keobin_reader &r, int i)
{
    return r.starts[(r.firstStart + i) % KEOBIN_MAX_STARTS];
}

static int ringPlace(const keobin_reader &r, int slot)
{
    return (slot - r.firstStart + KEOBIN_MAX_STARTS) % KEOBIN_MAX_STARTS;
}

// Clears only what input has dirtied since the last clear: bytes past the
// high-water mark are zero already.
static void wipe(keobin_reader &r)
{
    std::memset(r.buf, 0, static_cast<size_t>(r.high));
    r.count = 0;
    r.done = 0;
    r.high = 0;
    r.rest_count = 0;
    r.watch = 0;
    r.scan = 0;
    r.saved = 0;
    r.origin = 0;
    r.firstStart = 0;
    r.startCount = 0;
    r.openCount = 0;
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

// The frame whose sync pair is at `frame`, all of it at hand.
static bool frameGood(const uint8_t *frame)
{
    const int len = qFromLittleEndian<uint16_t>(frame + 2);
    if (len > KEOBIN_MAX_PAYLOAD)
        return false;
    return keobin_checksum(frame + 2, len) == qFromLittleEndian<uint32_t>(frame + 6 + len);
}

bool keobin_reader_checksum_ok(const keobin_reader &reader)
{
    return frameGood(reader.buf);
}

// Open starts by their end, the earliest first; of two that end together,
// the one that starts first.
static bool endsBefore(const keobin_reader &r, uint16_t a, uint16_t b)
{
    const keobin_start &x = r.starts[a];
    const keobin_start &y = r.starts[b];
    const int ex = at(r, x.end);
    const int ey = at(r, y.end);
    return ex != ey ? ex < ey : at(r, x.start) < at(r, y.start);
}

// The open starts are a heap in the reader's own array, the earliest end at
// open[0]: the record stays one fixed block that is cleared by memset and
// copied whole from one byte source to the next, so no container that
// allocates can hold them. The standard heap wants the greatest on top.
static auto laterEnd(const keobin_reader &r)
{
    return [&r](uint16_t a, uint16_t b) { return endsBefore(r, b, a); };
}

static void openPush(keobin_reader &r, uint16_t slot)
{
    r.open[r.openCount++] = slot;
    std::push_heap(r.open, r.open + r.openCount, laterEnd(r));
}

static uint16_t openPop(keobin_reader &r)
{
    std::pop_heap(r.open, r.open + r.openCount, laterEnd(r));
    return r.open[--r.openCount];
}

// Notes every sync pair whose length has come since the last look.
static void noteStarts(keobin_reader &r)
{
    while (r.scan < r.count) {
        const auto *p = static_cast<const uint8_t *>(
            std::memchr(r.buf + r.scan, 0xBA, size_t(r.count - r.scan)));
        if (!p) {
            r.scan = r.count;
            return;
        }
        const int i = int(p - r.buf);
        if (i + 1 < r.count && p[1] != 0xCE) {
            r.scan = i + 1;
            continue;
        }
        if (i + 4 > r.count) {
            r.scan = i;
            return;
        }
        const int len = qFromLittleEndian<uint16_t>(p + 2);
        const auto slot = uint16_t((r.firstStart + r.startCount++) % KEOBIN_MAX_STARTS);
        keobin_start &s = r.starts[slot];
        s.start = uint16_t(r.origin + i);
        if (len > KEOBIN_MAX_PAYLOAD) {
            s.end = uint16_t(r.origin + i + 4);
            s.state = KEOBIN_START_FAILED;
            ++r.failed;
        } else {
            s.end = uint16_t(r.origin + i + len + KEOBIN_FRAME_OVERHEAD);
            s.state = KEOBIN_START_OPEN;
            openPush(r, slot);
        }
        r.scan = i + 2;
    }
}

// The frame being assembled was none: the earliest start still open takes
// its place, or a sync byte whose length is still to come, or nothing.
static void giveUpFront(keobin_reader &r)
{
    while (r.startCount && r.starts[r.firstStart].state != KEOBIN_START_OPEN) {
        r.firstStart = uint16_t((r.firstStart + 1) % KEOBIN_MAX_STARTS);
        --r.startCount;
    }
    const int to = r.startCount ? at(r, r.starts[r.firstStart].start) : r.scan;
    if (to >= r.count) {
        wipe(r);
        return;
    }
    const int kept = r.count - to;
    std::memmove(r.buf, r.buf + to, size_t(kept));
    // Past a frame in progress the buffer holds zeros.
    std::memset(r.buf + kept, 0, size_t(to));
    r.count = kept;
    r.origin = uint16_t(r.origin + to);
    r.scan -= to;
    // Counts moved: the next byte is looked at, whatever follows now.
    r.watch = 0;
}

// The sync pairs inside a frame reported are its payload.
static void bury(keobin_reader &r, int slot, int end)
{
    for (int i = ringPlace(r, slot) + 1; i < r.startCount; ++i) {
        keobin_start &s = ring(r, i);
        if (at(r, s.start) >= end)
            break;
        if (s.state == KEOBIN_START_FAILED)
            --r.failed;
        if (s.state != KEOBIN_START_SHOWN)
            s.state = KEOBIN_START_INSIDE;
    }
}

// Puts the good frame at buf[from, to) where its readers look for it.
static void present(keobin_reader &r, int from, int to)
{
    r.rest_count = r.count - to;
    if (from == 0) {
        if (r.rest_count == 0) {
            r.done = 1;
            return;
        }
        // Bytes pushed after it without a look for the frames before them:
        // they start afresh.
        r.saved = r.rest_count;
        std::memcpy(r.rest, r.buf + to, size_t(r.saved));
        std::memset(r.buf + to, 0, size_t(r.saved));
        r.count = to;
        r.done = 3;
        return;
    }
    // From inside the frame being assembled, which waits in rest meanwhile.
    const int n = to - from;
    r.saved = r.count;
    std::memcpy(r.rest, r.buf, size_t(r.count));
    std::memmove(r.buf, r.buf + from, size_t(n));
    std::memset(r.buf + n, 0, size_t(r.high - n));
    r.count = n;
    r.high = n;
    r.done = 2;
}

// Looks at what the bytes stored tell: sync pairs whose length has come,
// frames whose last byte has. True when a good frame is ready in buf.
static bool advance(keobin_reader &r)
{
    for (;;) {
        if (r.count < 2 || !synchronised(r))
            return false;
        noteStarts(r);
        if (r.startCount && r.starts[r.firstStart].state != KEOBIN_START_OPEN) {
            giveUpFront(r); // its length cannot be
            continue;
        }
        bool frontFailed = false;
        while (r.openCount && at(r, r.starts[r.open[0]].end) <= r.count) {
            const uint16_t slot = openPop(r);
            keobin_start &s = r.starts[slot];
            if (ringPlace(r, slot) >= r.startCount || s.state != KEOBIN_START_OPEN)
                continue; // inside a frame reported, or before the frame being assembled
            const int from = at(r, s.start);
            const int to = at(r, s.end);
            if (!frameGood(r.buf + from)) {
                s.state = KEOBIN_START_FAILED;
                ++r.failed;
                if (from == 0) {
                    frontFailed = true;
                    break;
                }
                continue;
            }
            s.state = KEOBIN_START_SHOWN;
            bury(r, slot, to);
            present(r, from, to);
            return true;
        }
        if (!frontFailed)
            break;
        giveUpFront(r);
    }
    int watch = KEOBIN_MAX_FRAME + 1;
    if (r.openCount)
        watch = at(r, r.starts[r.open[0]].end);
    if (r.scan < r.count)
        watch = std::min(watch, r.scan + 4);
    r.watch = watch;
    return false;
}

// One byte into a reader that holds no ready frame.
static bool take(keobin_reader &r, uint8_t b)
{
    if (b == 0xBA && !synchronised(r)) {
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

    if (!synchronised(r)) {
        if (r.count >= KEOBIN_MAX_FRAME)
            r.count = 0;
        return false;
    }
    // Before the next byte to look at, a byte other than a sync byte starts
    // nothing and ends nothing: it is only stored, as keobin_reader_take
    // stores a run of them. A caller pushing a byte at a time would
    // otherwise look at every byte of every frame it is given.
    if (r.count < r.watch && b != 0xBA)
        return false;
    return advance(r);
}

// After a ready frame: back to the bytes held behind it.
static bool goOn(keobin_reader &r)
{
    if (r.done == 2) {
        std::memcpy(r.buf, r.rest, size_t(r.saved));
        r.count = r.saved;
        r.high = std::max(r.high, r.saved);
        r.done = 0;
        r.saved = 0;
        r.rest_count = 0;
        return advance(r);
    }
    // done == 3: a byte or two pushed after the frame, fewer than any frame
    // has, so none of them can end one.
    uint8_t held[KEOBIN_FRAME_OVERHEAD];
    const int n = std::min(r.saved, int(sizeof held));
    std::memcpy(held, r.rest, size_t(n));
    wipe(r);
    for (int i = 0; i < n; ++i)
        take(r, held[i]);
    return false;
}

bool keobin_reader_push(keobin_reader &r, uint8_t b)
{
    if (r.done >= 2) {
        if (goOn(r)) {
            // Another frame ended before this byte: the byte waits behind it.
            if (r.done == 1) {
                r.done = 3;
                r.saved = 0;
            }
            r.rest[r.saved++] = b;
            ++r.rest_count;
            return true;
        }
    } else if (r.done) {
        wipe(r);
    }
    return take(r, b);
}

bool keobin_reader_next(keobin_reader &r)
{
    return r.done >= 2 && goOn(r);
}

bool keobin_reader_finish(keobin_reader &r)
{
    if (keobin_reader_next(r))
        return true;
    if (!r.done && r.count >= 2 && synchronised(r)) {
        for (int i = 0; i < r.startCount; ++i)
            if (ring(r, i).state == KEOBIN_START_OPEN)
                ++r.failed;
        // A sync pair whose length has not come.
        if (r.scan + 1 < r.count)
            ++r.failed;
        wipe(r);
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
        } else if (r.done) {
            return p; // what the ready frame held back goes first
        } else if (r.count >= 4 && synchronised(r)) {
            // Every byte before the next one to look at, and before the next
            // sync byte, is only stored.
            ptrdiff_t quiet = std::min<ptrdiff_t>(r.watch - 1 - r.count, end - p);
            if (quiet > 0)
                if (const void *sync = std::memchr(p, 0xBA, size_t(quiet)))
                    quiet = static_cast<const uint8_t *>(sync) - p;
            if (quiet <= 0)
                return p;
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
