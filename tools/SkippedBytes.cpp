/*
 * Keeps log bytes in a buffer until a good frame's place or the end of the log settles them, then
 * splits the skipped ones into RTCM3 frames, text and damage. Sorting and releasing move one
 * window forward: `first` is its start in the buffer and `heldFrom` the same byte's place in the
 * log, so both must advance together.
 */
#include "SkippedBytes.h"

#include <algorithm>

namespace k2rnx {

namespace {

uint32_t crc24q(const uint8_t *p, size_t n)
{
    // The polynomial's own bit 24 cancels the bit just shifted out, which keeps the remainder
    // within 24 bits.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

bool isText(uint8_t b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\t';
}

} // namespace

size_t SkippedBytes::rtcm3At(const uint8_t *p, size_t available)
{
    if (available < 6 || p[0] != 0xD3 || (p[1] & 0xFC) != 0)
        return 0;
    // Ten bits of length: 0x01 0x2C gives 300, a frame of 306 bytes with header and CRC.
    const size_t length = size_t(p[1] & 0x03) << 8 | p[2];
    const size_t total = 3 + length + 3;
    if (total > available)
        return 0;
    const uint32_t crc =
        uint32_t(p[3 + length]) << 16 | uint32_t(p[4 + length]) << 8 | p[5 + length];
    return crc24q(p, 3 + length) == crc ? total : 0;
}

void SkippedBytes::closeStretch()
{
    if (stretchDamaged || stretchSyncs > 0)
        damaged(std::max<long long>(1, stretchSyncs), stretchBytes);
    stretchBytes = stretchSyncs = 0;
    stretchDamaged = false;
    // Forgotten so that no sync pair is made of bytes from two stretches.
    last = 0;
}

void SkippedBytes::add(const uint8_t *bytes, size_t n)
{
    // Most bytes are frames, let go as they are told: the held bytes move
    // down only once those let go outweigh them.
    if (first > 0 && first >= held.size() - first) {
        held.erase(held.begin(), held.begin() + ptrdiff_t(first));
        first = 0;
    }
    held.insert(held.end(), bytes, bytes + n);
    // At least 256 KiB are held here, so the subtraction cannot wrap.
    if (held.size() - first >= k_sortAt)
        sortUpTo(seen() - k_keep);
}

void SkippedBytes::release(uint64_t to)
{
    if (to <= heldFrom)
        return;
    const size_t n = std::min<size_t>(size_t(to - heldFrom), held.size() - first);
    first += n;
    heldFrom += n;
}

void SkippedBytes::sortUpTo(uint64_t to)
{
    if (to <= heldFrom)
        return;
    const size_t end = first + size_t(to - heldFrom);
    size_t i = first;
    while (i < end) {
        const size_t rtcm3 = rtcm3At(held.data() + i, held.size() - i);
        if (rtcm3 > 0) {
            closeStretch();
            other += (long long)rtcm3;
            i += rtcm3;
            continue;
        }
        const uint8_t b = held[i++];
        ++stretchBytes;
        // A sync pair begins a frame that was damaged.
        if (last == 0xBA && b == 0xCE)
            ++stretchSyncs;
        stretchDamaged |= !isText(b);
        last = b;
    }
    // An RTCM3 frame may run past `to`.
    release(heldFrom + (std::min(i, held.size()) - first));
}

void SkippedBytes::frame(uint64_t start, uint64_t end)
{
    // Sorting comes first, since release(end) also drops whatever is still held before `start`.
    sortUpTo(start);
    closeStretch();
    release(end);
}

void SkippedBytes::finish()
{
    sortUpTo(seen());
    closeStretch();
}

} // namespace k2rnx
