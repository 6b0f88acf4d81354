#include "vqbup.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>

const int vqbup_rates[VQBUP_RATE_COUNT] = {4800,   9600,   19200,  38400,  57600,
                                           115200, 230400, 460800, 576000, 921600};

const uint8_t vqbup_reboot_frame[VQBUP_REBOOT_FRAME_SIZE] = {0xDB, 0x03, 0x00, 0x01,
                                                             0x06, 0x04, 0xDE};

namespace {

inline bool needs_escape(uint8_t b)
{
    return b == VQBUP_START || b == VQBUP_ESCAPE || b == VQBUP_END;
}

#ifndef __SSE2__
constexpr uint64_t ones = 0x0101010101010101ULL;
constexpr uint64_t highs = 0x8080808080808080ULL;

// Nonzero when some byte of w is 0xDB, 0xDC or 0xDE (it may also flag a byte
// next to one of them, which the byte loop then sorts out).
inline uint64_t word_needs_escape(uint64_t w)
{
    const uint64_t a = w ^ (ones * VQBUP_START);
    const uint64_t b = w ^ (ones * VQBUP_ESCAPE);
    const uint64_t c = w ^ (ones * VQBUP_END);
    return ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs) | ((c - ones) & ~c & highs);
}
#endif

inline uint8_t *put_escaped(uint8_t *out, uint8_t b)
{
    if (needs_escape(b)) {
        *out++ = VQBUP_ESCAPE;
        *out++ = b & 0xEF;
    } else {
        *out++ = b;
    }
    return out;
}

// Escapes n bytes into out and folds them into the checksum; returns the end
// of what it wrote. Most image bytes need no escape: sixteen at a time go
// through unchanged, and a block that holds some of the three bytes is copied
// in runs between them (eight at a time where SSE2 is missing).
uint8_t *escape_run(const uint8_t *p, int n, uint8_t *out, uint8_t &sum)
{
    uint64_t folded = 0;
#ifdef __SSE2__
    const __m128i start = _mm_set1_epi8(char(VQBUP_START));
    const __m128i escape = _mm_set1_epi8(char(VQBUP_ESCAPE));
    const __m128i end = _mm_set1_epi8(char(VQBUP_END));
    __m128i x = _mm_setzero_si128();
    // Blocks of sixteen while sixteen more follow: the copies below read and
    // write up to sixteen bytes past where they stand, which the rest of the
    // payload (and of the frame) covers.
    while (n >= 32) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        x = _mm_xor_si128(x, w);
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, start), _mm_cmpeq_epi8(w, escape)),
                         _mm_cmpeq_epi8(w, end));
        unsigned mask = unsigned(_mm_movemask_epi8(hit));
        int done = 0;
        while (mask) {
            const int i = __builtin_ctz(mask);
            mask &= mask - 1;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done)));
            out += i - done;
            out[0] = VQBUP_ESCAPE;
            out[1] = p[i] & 0xEF;
            out += 2;
            done = i + 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done)));
        out += 16 - done;
        p += 16;
        n -= 16;
    }
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), x);
    folded = lanes[0] ^ lanes[1];
#else
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        folded ^= w;
        if (word_needs_escape(w)) {
            for (int i = 0; i < 8; ++i)
                out = put_escaped(out, p[i]);
        } else {
            std::memcpy(out, &w, 8);
            out += 8;
        }
        p += 8;
        n -= 8;
    }
#endif
    // The rest without a branch per byte: the second byte is written in any
    // case and, when the byte needed no escape, overwritten by the next one
    // (a frame always goes on after its payload).
    for (; n > 0; --n, ++p) {
        const uint8_t b = *p;
        const int e = needs_escape(b);
        sum ^= b;
        out[0] = e ? uint8_t(VQBUP_ESCAPE) : b;
        out[1] = b & 0xEF;
        out += 1 + e;
    }
    folded ^= folded >> 32;
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    sum ^= static_cast<uint8_t>(folded);
    return out;
}

int escaped_size(const uint8_t *p, int n)
{
    int size = 0;
    for (int i = 0; p && i < n; ++i)
        size += needs_escape(p[i]) ? 2 : 1;
    return size;
}

} // namespace

int16_t vqbup_make_frame2(int command, const uint8_t *head, int headLength, const uint8_t *data,
                          int dataLength, uint8_t *out)
{
    if (!head)
        headLength = 0;
    if (!data)
        dataLength = 0;
    const int n = headLength + dataLength;
    const int raw = n + 5;
    if (headLength < 0 || dataLength < 0 || raw > INT16_MAX) {
        out[0] = VQBUP_START;
        out[1] = VQBUP_END;
        return 2;
    }
    const uint8_t lead[4] = {static_cast<uint8_t>((n + 3) & 0xFF),
                             static_cast<uint8_t>(((n + 3) >> 8) & 0xFF), 0x01,
                             static_cast<uint8_t>(command & 0xFF)};
    // A wire form past 32767 bytes has no 16-bit length to return.
    if (2 * raw + 2 > INT16_MAX) {
        int wire = 2 + escaped_size(lead, 4) + escaped_size(head, headLength) +
                   escaped_size(data, dataLength) + 1;
        uint8_t sum = 0;
        for (uint8_t b : lead)
            sum ^= b;
        for (int i = 0; i < headLength; ++i)
            sum ^= head[i];
        for (int i = 0; i < dataLength; ++i)
            sum ^= data[i];
        wire += needs_escape(sum) ? 2 : 1;
        if (wire > INT16_MAX) {
            out[0] = VQBUP_START;
            out[1] = VQBUP_END;
            return 2;
        }
    }
    uint8_t sum = 0;
    uint8_t *o = out;
    *o++ = VQBUP_START;
    o = escape_run(lead, 4, o, sum);
    o = escape_run(head, headLength, o, sum);
    o = escape_run(data, dataLength, o, sum);
    o = put_escaped(o, sum);
    *o++ = VQBUP_END;
    return static_cast<int16_t>(o - out);
}

int16_t vqbup_make_frame(int command, const uint8_t *payload, int length, uint8_t *out)
{
    // The count is a signed 16-bit one.
    const int n = payload ? static_cast<int16_t>(length) : 0;
    return vqbup_make_frame2(command, payload, n, nullptr, 0, out);
}

void vqbup_receiver::clear()
{
    std::memset(this, 0, sizeof *this);
}

int16_t vqbup_receiver::push(uint8_t byte)
{
    if (byte == VQBUP_START) {
        clear();
        buffer[0] = byte;
        count = 1;
        return count;
    }
    // A stray count (the record is plain data) must not write past the
    // buffer either.
    if (count < 0 || count >= VQBUP_RECEIVER_WRAP)
        count = 0;
    buffer[count] = byte;
    count = static_cast<int16_t>((count + 1) % VQBUP_RECEIVER_WRAP);
    return count;
}

void vqbup_receiver::unescape()
{
    const int n = std::clamp(int(count), 0, int(VQBUP_RECEIVER_WRAP));
    int w = 0;
    for (int r = 0; r < n; ++r) {
        // An escape byte with nothing after it stays as it is.
        if (buffer[r] == VQBUP_ESCAPE && r + 1 < n)
            buffer[w++] = buffer[++r] | 0x10;
        else
            buffer[w++] = buffer[r];
    }
    count = static_cast<int16_t>(w);
}

bool vqbup_receiver::checksumOk() const
{
    if (count < 4 || count > VQBUP_RECEIVER_WRAP)
        return false;
    uint8_t sum = 0;
    for (int i = 1; i <= count - 3; ++i)
        sum ^= buffer[i];
    return buffer[count - 2] == sum;
}

namespace {

// The last position each reply's fields use; the command itself sits at 4.
int last_field(int command)
{
    switch (command) {
    case VQBUP_CMD_BAUDRATE:
        return 6;
    case VQBUP_CMD_OPTIONS:
    case VQBUP_CMD_PACKAGE:
        return 7;
    case VQBUP_CMD_REBOOT:
    case VQBUP_CMD_CHECK:
        return 5;
    default:
        return 4;
    }
}

} // namespace

bool vqbup_receiver::reply(vqbup_reply &out) const
{
    // The checksum sits at count - 2: every field must lie before it.
    if (!checksumOk() || count - 2 <= 4)
        return false;
    const int command = buffer[4];
    if (count - 2 <= last_field(command))
        return false;
    out.command = command;
    out.value = 0;
    out.ack = 0;
    switch (command) {
    case VQBUP_CMD_BAUDRATE:
        out.value = static_cast<int8_t>(buffer[5]);
        out.ack = buffer[6];
        break;
    case VQBUP_CMD_OPTIONS:
        out.ack = buffer[7];
        break;
    case VQBUP_CMD_PACKAGE:
        out.value = static_cast<int16_t>(buffer[5] | buffer[6] << 8);
        out.ack = buffer[7];
        break;
    case VQBUP_CMD_REBOOT:
        out.ack = buffer[5];
        break;
    case VQBUP_CMD_CHECK:
        out.value = static_cast<int8_t>(buffer[5]);
        out.ack = out.value;
        break;
    default:
        break;
    }
    return true;
}
