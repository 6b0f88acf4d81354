#ifndef GNSS_ENTRY_BITS_H
#define GNSS_ENTRY_BITS_H

// A set of satellite-table entries as bit words, one bit per entry: the
// parsers keep one of the entries that may hold something, so the passes
// over a table visit only those.

#include "gnss_types.h"

#include <QtAlgorithms>
#include <cstdint>

enum
{
    GNSS_ENTRY_BIT_WORDS = (GNSS_SATE_TABLE_SIZE + 31) / 32
};

inline void gnss_entry_bit_set(uint32_t *words, int index)
{
    words[index / 32] |= 1u << (index % 32);
}

inline void gnss_entry_bit_clear(uint32_t *words, int index)
{
    words[index / 32] &= ~(1u << (index % 32));
}

// Calls f(index) for every entry in the set, in ascending order; f may clear
// the bit of the entry it is given.
template <typename F> void gnss_for_each_entry_bit(const uint32_t *words, F f)
{
    for (int w = 0; w < GNSS_ENTRY_BIT_WORDS; ++w) {
        for (uint32_t bits = words[w]; bits; bits &= bits - 1) {
            const int index = w * 32 + int(qCountTrailingZeroBits(bits));
            if (index < GNSS_SATE_TABLE_SIZE)
                f(index);
        }
    }
}

// Brings dst up to date with src as gnss_sate_table_update does, in one pass
// over src only: dstValid holds one bit per valid entry of dst and is kept
// so. visit(index) runs for every entry valid in src, once it is copied.
template <typename F>
void gnss_sate_table_follow(gnss_sate_table *dst, uint32_t *dstValid, const gnss_sate_table *src,
                            F visit)
{
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &s = src->sates[i];
        if (s.valid) {
            dst->sates[i] = s;
            gnss_entry_bit_set(dstValid, i);
            visit(i);
        } else if (dstValid[i / 32] & (1u << (i % 32))) {
            dst->sates[i] = s;
            gnss_entry_bit_clear(dstValid, i);
        }
    }
}

#endif // GNSS_ENTRY_BITS_H
