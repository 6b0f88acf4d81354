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

// A sync pair seen in the input, from the frame being assembled on.
struct keobin_start
{
    uint16_t start; // stream position (modulo 2^16) of its 0xBA
    uint16_t end;   // and of the byte after its claimed frame
    uint16_t state; // keobin_start_state
};

enum keobin_start_state : uint16_t
{
    KEOBIN_START_OPEN,   // its frame has not come whole yet
    KEOBIN_START_FAILED, // checksum failed or the length cannot be
    KEOBIN_START_SHOWN,  // its frame was good and has been reported
    KEOBIN_START_INSIDE  // lies inside a frame reported: payload, no start
};

enum
{
    // Sync pairs are two bytes at least apart, those with a length a frame
    // may have four: what a frame's worth of bytes can hold.
    KEOBIN_MAX_STARTS = KEOBIN_MAX_FRAME / 2 + 3,
    KEOBIN_MAX_OPEN = KEOBIN_MAX_FRAME / 4 + 2
};

// One frame being assembled or just completed. Every byte source owns one by
// value; it travels whole through broadcastKeobinMessage. buf, count and done
// stay first and in this order.
//
// A sync pair inside another protocol's bytes starts a false frame whose
// claimed length may hold a real frame, or many. Every sync pair from the
// frame being assembled on is therefore watched: each one's frame is checked
// when its own last byte comes, and a good one is reported at once, without
// waiting for the claim around it to fail. The claim is given up when its
// own checksum fails, and the earliest sync pair still open inside it becomes
// the frame being assembled. A frame reported from inside a claim that then
// proves good itself has been taken from that frame's payload (a payload
// holding a whole frame with its checksum): both are reported, the outer one
// as its last byte comes. Sync pairs inside a frame reported are payload and
// start nothing.
struct keobin_reader
{
    uint8_t buf[KEOBIN_MAX_FRAME]; // from the first sync byte on
    int32_t count;                 // bytes stored; L + 10 once a frame is complete
    // 1 after a good frame completed; 2 when it came from among the bytes
    // of the frame being assembled, which wait in `rest` to go on with; 3
    // when bytes pushed after it wait there.
    int32_t done;
    // Bytes at and past this index are zero: what earlier input wrote is
    // wiped when the next frame starts, so a record copied from a short frame
    // holds its checksum and zeros, never bytes of unrelated input.
    int32_t high;
    // Bytes taken after the last byte of the ready frame: 0 unless a byte
    // source pushed on without keobin_reader_next.
    int32_t rest_count;
    // Sync pairs that began no frame: the checksum failed, the length could
    // not be, or the input ended inside it (keobin_reader_finish). Counted
    // since the last clear; those that prove to lie inside a good frame are
    // its payload and are taken back.
    uint32_t failed;
    // The count at which a byte must be looked at (a watched frame ends or a
    // sync pair's length becomes known); bytes before it are only stored.
    int32_t watch;
    int32_t scan;       // buf index from which sync bytes are still to be looked at
    int32_t saved;      // bytes of the frame being assembled kept in rest (done == 2)
    uint16_t origin;    // stream position of buf[0]
    uint16_t firstStart; // ring index of the earliest start
    uint16_t startCount;
    uint16_t openCount; // entries of `open`
    keobin_start starts[KEOBIN_MAX_STARTS]; // ring, in stream order
    uint16_t open[KEOBIN_MAX_OPEN];         // heap of ring indices, the earliest end first
    uint8_t rest[KEOBIN_MAX_FRAME];
};

Q_DECLARE_METATYPE(keobin_reader)

void keobin_reader_clear(keobin_reader &reader);

// Adds one byte; true exactly when a frame with a good checksum is ready,
// which is then the first `count` bytes of `buf`: the frame this byte ended,
// or (when the previous ready frame was not followed by keobin_reader_next)
// one that ended `rest_count` bytes before it.
bool keobin_reader_push(keobin_reader &reader, uint8_t byte);

// After a ready frame has been handled: true when another one ended at the
// same byte. Callers repeat it until false.
bool keobin_reader_next(keobin_reader &reader);

// At the end of the input: gives up the frame being assembled and every sync
// pair still open (their frames can no longer come whole), so the next input
// starts afresh. True when a frame is ready; callers repeat it until false.
bool keobin_reader_finish(keobin_reader &reader);

// Whether bytes are held that keobin_reader_next or keobin_reader_finish
// would go on with or give up.
inline bool keobin_reader_pending(const keobin_reader &r)
{
    return r.done >= 2 || (!r.done && r.count >= 2 && r.buf[0] == 0xBA && r.buf[1] == 0xCE);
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
    return r.count == 0 || r.done == 1 || (r.count >= 2 && (r.buf[0] != 0xBA || r.buf[1] != 0xCE));
}

// Takes the bytes of [p, end) up to the first one that may complete a frame,
// as KeobinParser::parseByte takes them one at a time, and returns that byte
// (not taken) or end. Between frames it looks only for the sync byte, inside
// a frame of known length it copies up to the next byte to look at.
const uint8_t *keobin_reader_take(keobin_reader &reader, const uint8_t *p, const uint8_t *end);

// A complete frame; class and sub id are taken as their low 8 bits.
QByteArray keobin_make_frame(int cls, int sub, const QByteArray &payload);

#endif // KEOBIN_READER_H
