#ifndef SATE_TABLE_FIXTURE_H
#define SATE_TABLE_FIXTURE_H

// Satellite tables built by hand for the view tests, as the parsers would
// publish them.

#include "gnss_types.h"

#include <initializer_list>

struct fixture_signal
{
    int id;
    int cn0;
};

// Clears the table.
void sate_fixture_clear(gnss_sate_table *table);
// Fills entry index as valid and updated, with one valid slot per signal
// (slot = NMEA signal id); the entry's own C/N0 is the highest of them.
gnss_sate &sate_fixture_add(gnss_sate_table *table, int index, int prn, int elevation, int azimuth,
                            bool used, std::initializer_list<fixture_signal> signals);

#endif // SATE_TABLE_FIXTURE_H
