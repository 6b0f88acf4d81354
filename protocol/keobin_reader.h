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
struct keobin_reader
{
    uint8_t buf[KEOBIN_MAX_FRAME]; // from the first sync byte on
    int32_t count;                 // bytes stored; L + 10 once a frame is complete
    int32_t done;                  // 1 after a frame completed or was refused for its length
    // Bytes at and past this index are zero: what earlier input wrote is
    // wiped when the next frame starts, so a record copied from a short frame
    // holds its checksum and zeros, never bytes of unrelated input.
    int32_t high;
};

Q_DECLARE_METATYPE(keobin_reader)

void keobin_reader_clear(keobin_reader &reader);

// Adds one byte; true exactly when it completed a frame with a good checksum,
// which is then the first `count` bytes of `buf`.
bool keobin_reader_push(keobin_reader &reader, uint8_t byte);

// True when the checksum stored after the payload of the frame in `buf`
// matches the frame.
bool keobin_reader_checksum_ok(const keobin_reader &reader);

// The checksum over the length field and payload at `p` (frame offset 2)
// for a payload of `len` bytes.
uint32_t keobin_checksum(const uint8_t *p, int len);

// A complete frame; class and sub id are taken as their low 8 bits.
QByteArray keobin_make_frame(int cls, int sub, const QByteArray &payload);

#endif // KEOBIN_READER_H
