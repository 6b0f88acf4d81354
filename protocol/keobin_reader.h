#ifndef KEOBIN_READER_H
#define KEOBIN_READER_H

// KEOBIN frame: 0xBA 0xCE, payload length L (u16 LE), class, sub id,
// L payload bytes, u32 LE checksum. The checksum is the sum modulo 2^32 of the
// little-endian words from the length field on: length + (class << 16) +
// (sub id << 24) + floor(L / 4) whole payload words; tail bytes are uncovered.

#include <QByteArray>
#include <QMetaType>
#include <cstdint>

enum
{
    KEOBIN_MAX_PAYLOAD = 8192,
    KEOBIN_FRAME_OVERHEAD = 10,
    KEOBIN_MAX_FRAME = KEOBIN_MAX_PAYLOAD + KEOBIN_FRAME_OVERHEAD
};

// One frame being assembled or just completed. Every byte source owns one by
// value; it travels whole through broadcastKeobinMessage. buf, count and done
// stay first and in this order.
//
// A sync pair inside another protocol's bytes starts a false frame. When its
// checksum fails or its length cannot be, the search goes on at the byte
// after its sync pair, so a frame among the bytes it had taken is still
// found; those bytes stay in the record meanwhile, never more than a frame's
// worth. A frame found there may end before the byte that revealed it: the
// bytes taken after it wait in `rest` until keobin_reader_next (or the next
// push) looks at them.
struct keobin_reader
{
    uint8_t buf[KEOBIN_MAX_FRAME]; // from the first sync byte on
    int32_t count;                 // bytes stored; L + 10 once a frame is complete
    int32_t done;                  // 1 after a good frame completed
    // Bytes at and past this index are zero: what earlier input wrote is
    // wiped when the next frame starts, so a record copied from a short frame
    // holds its checksum and zeros, never bytes of unrelated input.
    int32_t high;
    // Bytes taken after the completed frame in buf, not yet looked at.
    int32_t rest_count;
    // Sync pairs that began no frame: the checksum failed, the length could
    // not be, or the input ended inside it (keobin_reader_finish). Counted
    // since the last clear; never reset otherwise.
    uint32_t failed;
    uint8_t rest[KEOBIN_MAX_FRAME];
};

Q_DECLARE_METATYPE(keobin_reader)

void keobin_reader_clear(keobin_reader &reader);

// Adds one byte; true exactly when a frame with a good checksum is ready,
// which is then the first `count` bytes of `buf`. Usually this byte ended
// it; a frame found among the bytes of a false one may have ended earlier,
// `rest_count` bytes before the last byte taken.
bool keobin_reader_push(keobin_reader &reader, uint8_t byte);

// After a ready frame has been handled: true when another one is ready,
// found among the bytes taken after it. Callers repeat it until false, so
// no frame waits for bytes that may never come.
bool keobin_reader_next(keobin_reader &reader);

// At the end of the input: gives up the frame being assembled, whose bytes
// can only be searched once no more are coming. True when a frame is ready;
// callers repeat it until false.
bool keobin_reader_finish(keobin_reader &reader);

// Whether the bytes taken may still hold a frame that only keobin_reader_next
// or keobin_reader_finish would bring out.
inline bool keobin_reader_pending(const keobin_reader &r)
{
    return r.rest_count > 0 ||
           (!r.done && r.count >= 2 && r.buf[0] == 0xBA && r.buf[1] == 0xCE);
}

// True when the checksum stored after the payload of the frame in `buf`
// matches the frame.
bool keobin_reader_checksum_ok(const keobin_reader &reader);

// The checksum over the length field and payload at `p` (frame offset 2)
// for a payload of `len` bytes.
uint32_t keobin_checksum(const uint8_t *p, int len);

// Whether a reader waits for a sync byte: it is empty, has just completed a
// frame or holds a start that was no frame's, and has no bytes left to look
// at. Every other byte would be dropped at the next sync byte anyway, so such
// a reader need not see it.
inline bool keobin_reader_between_frames(const keobin_reader &r)
{
    return (r.count == 0 || r.done || (r.count >= 2 && (r.buf[0] != 0xBA || r.buf[1] != 0xCE))) &&
           r.rest_count == 0;
}

// Takes the bytes of [p, end) up to the first one that may complete a frame,
// as KeobinParser::parseByte takes them one at a time, and returns that byte
// (not taken) or end. Between frames it looks only for the sync byte, inside
// a frame of known length it copies.
const uint8_t *keobin_reader_take(keobin_reader &reader, const uint8_t *p, const uint8_t *end);

// A complete frame; class and sub id are taken as their low 8 bits.
QByteArray keobin_make_frame(int cls, int sub, const QByteArray &payload);

#endif // KEOBIN_READER_H
