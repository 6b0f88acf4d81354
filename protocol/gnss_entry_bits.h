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

inline bool gnss_entry_bit_test(const uint32_t *words, int index)
{
    return (words[index / 32] >> (index % 32)) & 1u;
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

// One pass over src for a copy of it kept elsewhere, as gnss_sate_table_update
// keeps one: take(index) runs for every entry valid in src or in the copy,
// whose valid entries' bits copyValid holds; the bits are brought up to date.
template <typename Take>
void gnss_sate_table_walk(uint32_t *copyValid, const gnss_sate_table *src, Take take)
{
    // A word's bits are gathered in a register and stored once: a store per
    // valid entry would chain every entry of the word through memory.
    for (int w = 0; w < GNSS_ENTRY_BIT_WORDS; ++w) {
        const uint32_t had = copyValid[w];
        uint32_t now = 0;
        const int end = qMin(int(GNSS_SATE_TABLE_SIZE), (w + 1) * 32);
        for (int i = w * 32; i < end; ++i) {
            const uint32_t bit = 1u << (i % 32);
            if (src->sates[i].valid) {
                now |= bit;
                take(i);
            } else if (had & bit) {
                take(i);
            }
        }
        copyValid[w] = now;
    }
}

#endif // GNSS_ENTRY_BITS_H
