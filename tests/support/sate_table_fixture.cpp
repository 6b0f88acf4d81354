/*
 * Zeroes a table, then writes entries in place by index; adding twice at one index replaces the
 * entry.
 */
#include "sate_table_fixture.h"

#include <cstring>

void sate_fixture_clear(gnss_sate_table *table)
{
    std::memset(table, 0, sizeof *table);
}

gnss_sate &sate_fixture_add(gnss_sate_table *table, int index, int prn, int elevation, int azimuth,
                            bool used, std::initializer_list<fixture_signal> signals)
{
    gnss_sate &s = table->sates[index];
    std::memset(&s, 0, sizeof s);
    s.prn = uint8_t(prn);
    s.elevation = uint8_t(elevation);
    s.azimuth = int16_t(azimuth);
    s.used = used;
    s.valid = 1;
    s.updated = 1;
    s.time = 1773475200000;
    for (const fixture_signal &sig : signals) {
        // The id is the array index, so it must lie within signals.
        gnss_sate_signal &slot = s.signals[sig.id];
        slot.cn0 = uint8_t(sig.cn0);
        slot.reported = 1;
        slot.id = uint8_t(sig.id);
        slot.valid = 1;
        slot.time = s.time;
        // Signals of 30, 45 and 40 leave 45 here; no signals leave 0.
        if (sig.cn0 > s.cn0)
            s.cn0 = uint8_t(sig.cn0);
    }
    return s;
}
