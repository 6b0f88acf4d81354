#ifndef SV_CACHES_H
#define SV_CACHES_H

// The per-satellite stores of the message view: the latest C/N0 of every
// satellite per antenna (the MEASX comparison) and the latest record of every
// satellite per message kind (the ephemeris and subframe pages). Plain
// fixed arrays: storing and ageing allocate nothing.

#include <cstdint>
#include <cstring>

// One antenna's latest report of one satellite; all zero when empty.
struct msate
{
    uint8_t cn0; // dB-Hz
    uint8_t valid;
    uint8_t svid;
    uint8_t trkStat;
    int64_t time; // whole seconds since 1970
};

enum
{
    MeasXSystems = 3, // GPS, BDS, GLN by the measurement's system byte
    MeasXSvs = 64,
    MeasXAntennas = 2
};

// [system][SV number - 1][antenna]
typedef msate measx_sates[MeasXSystems][MeasXSvs][MeasXAntennas];

// What one system's comparison shows: the satellites either antenna
// reports, and those that one antenna receives more than 1 dB-Hz better.
struct measx_summary
{
    int shown;
    int better0;
    int better1;
};

measx_summary measx_summarize(const measx_sates &table, int gnssid);

// One slot of a satellite cache: the satellite's latest record and when it
// was stored (milliseconds since 1970); all zero when empty.
template <typename Record> struct SvRecordSlot
{
    Record record;
    int64_t receivedAt;
    int32_t occupied;
};

enum
{
    SvCacheSlots = 64
};

template <typename Record> using sv_record_cache = SvRecordSlot<Record>[SvCacheSlots];

// Stores record in the slot of satellite svid (1 to 64; any other number
// stores nothing), then empties every other slot whose time differs from now
// by more than keepMs in either direction: a wall clock set back must not
// keep a satellite for good.
template <typename Record>
void sv_cache_store(sv_record_cache<Record> &cache, int svid, const Record &record, int64_t now,
                    int64_t keepMs)
{
    const int stored = svid >= 1 && svid <= SvCacheSlots ? svid - 1 : -1;
    if (stored >= 0) {
        cache[stored].record = record;
        cache[stored].receivedAt = now;
        cache[stored].occupied = 1;
    }
    for (int i = 0; i < SvCacheSlots; ++i) {
        if (i == stored || !cache[i].occupied)
            continue;
        const int64_t age = now - cache[i].receivedAt;
        if (age > keepMs || -age > keepMs)
            std::memset(static_cast<void *>(&cache[i]), 0, sizeof cache[i]);
    }
}

#endif // SV_CACHES_H
