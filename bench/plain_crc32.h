#ifndef PLAIN_CRC32_H
#define PLAIN_CRC32_H

// The reference the UBF benchmarks divide by: the textbook CRC-32 loop, one
// table look-up a byte, with the register a UBF file stores (not inverted).

#include <array>
#include <cstddef>
#include <cstdint>

namespace bench {

inline uint32_t plain_crc32(const uint8_t *p, size_t n)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    while (n--)
        crc = (crc >> 8) ^ table[(crc ^ *p++) & 0xFF];
    return crc;
}

} // namespace bench

#endif
