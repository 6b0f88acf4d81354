#ifndef VQBUP_H
#define VQBUP_H

// The VQBUP frame protocol the receiver's update firmware speaks: a raw frame
// (length, 0x01, command, payload, XOR checksum) sent between 0xDB and 0xDE
// with 0xDB, 0xDC and 0xDE escaped. Plain functions over caller buffers, no
// allocation, so a fuzzer or a benchmark can use them without the rest of
// the update code.

#include <cstdint>

enum : int
{
    VQBUP_START = 0xDB,
    VQBUP_ESCAPE = 0xDC,
    VQBUP_END = 0xDE,
    // The largest package payload: count, number and length, then 1024 data
    // bytes.
    VQBUP_PACKAGE_DATA_MAX = 1024,
    VQBUP_PACKAGE_PAYLOAD_MAX = 6 + VQBUP_PACKAGE_DATA_MAX,
    // A package frame whose every raw byte is escaped: 2 × (1030 + 5) + 2.
    // Every buffer a frame is built into holds this much.
    VQBUP_FRAME_MAX = 2 * (VQBUP_PACKAGE_PAYLOAD_MAX + 5) + 2,
    VQBUP_RECEIVER_SIZE = 2050,
    VQBUP_RECEIVER_WRAP = 2048,
};

enum : int
{
    VQBUP_CMD_BAUDRATE = 0x01,
    VQBUP_CMD_OPTIONS = 0x02,
    VQBUP_CMD_PACKAGE = 0x05,
    VQBUP_CMD_REBOOT = 0x06,
    VQBUP_CMD_CHECK = 0x86,
};

static_assert(VQBUP_FRAME_MAX == 2072, "a package frame escaped throughout");

// Baud rates of command 0x01, by the index the frame carries.
constexpr int VQBUP_RATE_COUNT = 10;
extern const int vqbup_rates[VQBUP_RATE_COUNT];

// The reboot frame, as the host always sends it.
constexpr int VQBUP_REBOOT_FRAME_SIZE = 7;
extern const uint8_t vqbup_reboot_frame[VQBUP_REBOOT_FRAME_SIZE];

// Builds the wire frame of command's low byte with length payload bytes (a
// null payload gives none) into out and returns its length. out must hold
// 2 × (length + 5) + 2 bytes; a raw frame of 32768 bytes or more (or a
// negative length) gives the two bytes DB DE.
int16_t vqbup_make_frame(int command, const uint8_t *payload, int length, uint8_t *out);

// The same frame with its payload given in two pieces, head then data, so a
// package frame is escaped straight from the file copy.
int16_t vqbup_make_frame2(int command, const uint8_t *head, int headLength, const uint8_t *data,
                          int dataLength, uint8_t *out);

// One reply as the host reads it, from the positions of the unescaped buffer.
struct vqbup_reply
{
    int command; // position 4
    // Command 0x01: the signed byte at 5; 0x05: the signed 16-bit package
    // number at 5; 0x86: the signed check result at 5; otherwise 0.
    int value;
    // 0x01: 6; 0x02: 7; 0x05: 7; 0x06: 5; 0x86: the check result again;
    // otherwise 0.
    int ack;
};

// Collects one reply from the bytes the receiver sends.
struct vqbup_receiver
{
    uint8_t buffer[VQBUP_RECEIVER_SIZE];
    int16_t count;

    void clear();
    int16_t push(uint8_t byte);
    void unescape();
    bool checksumOk() const;
    // True when the checksum holds and the bytes before it cover every field
    // the reply's command uses; fills reply then. A frame cut short (noise
    // such as DB 00 00 05 05 DE passes the checksum) is no reply.
    bool reply(vqbup_reply &out) const;
};

#endif
