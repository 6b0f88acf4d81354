#ifndef GNSS_NUMBERING_H
#define GNSS_NUMBERING_H

// One vocabulary for constellations, satellites and signals: the constellation
// numbering, the internal satellite number that indexes gnss_sate_table, the
// display number, the NMEA signal ids with their names, frequencies and bands,
// the receiver's binary signal index and the SBAS system names. Every function
// is free of state except gnss_sate_label, which writes into the text ring.

#include "gnss_types.h"

#include <cstddef>

// Constellation number used in record fields, signal arguments and view
// filters (a filter is a mask with bit 1 << value).
typedef int gnss_constellation;

enum
{
    GNSS_GPS = 0,
    GNSS_BDS = 1,
    GNSS_GLN = 2,
    GNSS_GAL = 3,
    GNSS_QZSS = 4,
    GNSS_SBAS = 5,
    GNSS_IRNSS = 6,
    GNSS_UNKNOWN = 7
};

// Internal satellite number, the index into gnss_sate_table:
//   1-32 GPS, 33-64 SBAS (PRN 120-151), 65-96 GLONASS, 101-160 Galileo,
//   161-192 BDS (older single numbering), 193-200 QZSS, 201-264 BDS,
//   265-297 NavIC; everything else unknown.
typedef int gnss_sate_index;

// Returned by gnss_svid_to_index for a satellite that has no entry of its own
// in the table. It lies outside 0..299, so every range check skips it.
enum
{
    GNSS_SATE_INDEX_NONE = -1
};

const char *gnss_constellation_name(int constellation);
char gnss_constellation_letter(int constellation);
// "%c%02d" of a letter and a number, in the shared text ring.
const char *gnss_sate_label(char letter, int number);

gnss_sate_index gnss_svid_to_index(int constellation, int number);
gnss_constellation gnss_index_to_constellation(int index);
int gnss_index_to_prn(int index, int fallback);
int gnss_index_to_svid(int index);

const char *gnss_signal_name(int constellation, int id);
const char *gnss_gps_signal_name(int id);
const char *gnss_gln_signal_name(int id);
const char *gnss_gal_signal_name(int id);
const char *gnss_bds_signal_name(int id);
const char *gnss_qzss_signal_name(int id);
const char *gnss_navic_signal_name(int id);

int gnss_signal_frequency_mhz(int constellation, int id);
int gnss_signal_band_index(int constellation, int id);
int gnss_signal_band_bit(int constellation, int id);
const char *gnss_band_name(int band);

// Copies the valid signal slots of a satellite into out (16 slots), highest
// carrier frequency first, equal frequencies in slot order. Returns the count.
int gnss_sorted_signals(int constellation, const gnss_sate *sate, gnss_sate_signal out[16]);
int gnss_sate_max_cn0(const gnss_sate *sate);

int gnss_signal_index_to_nmea_id(int index);
const char *gnss_signal_index_name(int index);

const char *gnss_sbas_system_name(int prn);

// Appends the signal-id table to the NUL-terminated text already in buffer,
// never writing past size bytes; the result is always terminated.
void gnss_signal_id_table_text(char *buffer, size_t size);

#endif // GNSS_NUMBERING_H
