#include "gnss_numbering.h"

#include "gnss_format.h"

#include <cstdio>
#include <cstring>

namespace {

const char *const constellation_names[] = {"GPS",  "BDS",  "GLN",   "GAL",
                                           "QZSS", "SBAS", "IRNSS", "Unknown"};
const char constellation_letters[] = "GBREQSI?";

bool known_constellation(int constellation)
{
    return constellation >= GNSS_GPS && constellation <= GNSS_IRNSS;
}

// Signal names by NMEA signal id; id 0 names no single signal.
const char *const gps_signals[] = {"", "L1I", "L1P", "L1M", "L2P", "L2M", "L2L", "L5I", "L5Q"};
const char *const gln_signals[] = {"", "R1F", "R1P", "R2F", "R2P", "R1C", "R2C", "R3C"};
const char *const gal_signals[] = {"", "E5a", "E5b", "E5", "E6a", "E6b", "E1a", "E1b"};
const char *const bds_signals[] = {"",   "B1I", "B1Q", "B1C", "B1A", "B2a", "B2b",
                                   "B2", "B3I", "B3Q", "B3A", "B2I", "B2Q"};
const char *const qzss_signals[] = {"",    "L1I", "L1P", "L1M", "L2P",
                                    "L2M", "L2L", "L5I", "L5Q", "Q1S"};
const char *const navic_signals[] = {"", "N5I"};

template <size_t N> const char *signal_from(const char *const (&names)[N], int id)
{
    if (id < 0 || id >= static_cast<int>(N))
        return "RES";
    return names[id];
}

// Carrier frequencies in MHz by NMEA signal id 0 to 15.
const int gps_freqs[16] = {0, 1575, 1575, 1575, 1227, 1227, 1227, 1176, 1176, 1575};
const int bds_freqs[16] = {0, 1561, 1561, 1575, 0, 1176, 1176, 0, 1268, 1268, 0, 1207, 1207};
const int gln_freqs[16] = {0, 1602, 1602, 1246, 1246, 1575, 1246, 1207};
const int gal_freqs[16] = {0, 1176, 1207, 1207, 1268, 1268, 1575, 1575};
const int navic_freqs[16] = {0, 1176};

struct binary_signal
{
    const char *name;
    int nmea_id;
};

const binary_signal binary_signals[] = {
    {"GPS L1 C/A", 1},  {"GPS L2C", 5},      {"GPS L5", 8},       {"SBAS S1I", 1},
    {"SBAS S5I", 8},    {"GLN R1F", 1},      {"GLN R2F", 3},      {"GAL E1B", 7},
    {"GAL E5A", 1},     {"GAL E5B", 2},      {"BDS B1I GEO", 1},  {"BDS B1I MEO", 1},
    {"BDS B3I GEO", 8}, {"BDS B3I MEO", 8},  {"BDS B1C", 3},      {"BDS B2A", 5},
    {"BDS B2B", 6},     {"BDS B2I GEO", 11}, {"BDS B2I MEO", 11}, {"QZSS L1 C/A", 1},
    {"QZSS L2C", 5},    {"QZSS L5", 8},      {"QZSS Q1S", 9},     {"IRNSS N5I", 1},
};
const int binary_signal_count = sizeof(binary_signals) / sizeof(binary_signals[0]);

// Appends text to a terminated buffer, keeping at most size - 1 characters.
void append_bounded(char *buffer, size_t size, const char *text)
{
    const size_t length = strnlen(buffer, size);
    if (length + 1 >= size)
        return;
    strncat(buffer, text, size - 1 - length);
}

} // namespace

const char *gnss_constellation_name(int constellation)
{
    return constellation_names[known_constellation(constellation) ? constellation : GNSS_UNKNOWN];
}

char gnss_constellation_letter(int constellation)
{
    return constellation_letters[known_constellation(constellation) ? constellation : GNSS_UNKNOWN];
}

const char *gnss_sate_label(char letter, int number)
{
    char *text = gnss_next_text_buffer();
    snprintf(text, GNSS_TEXT_BUFFER_SIZE, "%c%02d", letter, number);
    return text;
}

gnss_sate_index gnss_svid_to_index(int constellation, int number)
{
    switch (constellation) {
    case GNSS_BDS:
        return number >= 1 && number <= 64 ? number + 200 : number;
    case GNSS_GLN:
        return number >= 1 && number <= 32 ? number + 64 : number;
    case GNSS_GAL:
        return number >= 1 && number <= 60 ? number + 100 : number;
    case GNSS_QZSS:
        // The table holds eight QZSS entries, 193 to 200. A QZSS talker's
        // number lands there (1 to 8, or 193 to 200 in the older single
        // numbering) or nowhere: anything else would overwrite a BDS or other
        // constellation's satellite.
        if (number >= 1 && number <= 8)
            return number + 192;
        if (number >= 193 && number <= 200)
            return number;
        return GNSS_SATE_INDEX_NONE;
    case GNSS_IRNSS:
        return number >= 1 && number <= 32 ? number + 265 : number;
    default:
        return number;
    }
}

gnss_constellation gnss_index_to_constellation(int index)
{
    if (index >= 1 && index <= 32)
        return GNSS_GPS;
    if (index >= 33 && index <= 64)
        return GNSS_SBAS;
    if (index >= 65 && index <= 96)
        return GNSS_GLN;
    if (index >= 101 && index <= 160)
        return GNSS_GAL;
    if (index >= 161 && index <= 192)
        return GNSS_BDS;
    if (index >= 193 && index <= 200)
        return GNSS_QZSS;
    if (index >= 201 && index <= 264)
        return GNSS_BDS;
    if (index >= 265 && index <= 297)
        return GNSS_IRNSS;
    return GNSS_UNKNOWN;
}

int gnss_index_to_prn(int index, int fallback)
{
    if (index >= 33 && index <= 64)
        return index + 87;
    if (index >= 65 && index <= 96)
        return index - 64;
    // BDS in the older single numbering (161 to 192) shows its own number,
    // as the BDS entries 201 to 264 do.
    if (index >= 161 && index <= 192)
        return index - 160;
    if (index >= 193 && index <= 200)
        return index;
    if (index >= 201 && index <= 264)
        return index - 200;
    return fallback;
}

int gnss_index_to_svid(int index)
{
    static const int bases[] = {265, 200, 192, 160, 100, 64, 0};
    for (int base : bases) {
        if (base < index)
            return index - base;
    }
    return index;
}

const char *gnss_gps_signal_name(int id)
{
    return signal_from(gps_signals, id);
}

const char *gnss_gln_signal_name(int id)
{
    return signal_from(gln_signals, id);
}

const char *gnss_gal_signal_name(int id)
{
    return signal_from(gal_signals, id);
}

const char *gnss_bds_signal_name(int id)
{
    return signal_from(bds_signals, id);
}

const char *gnss_qzss_signal_name(int id)
{
    return signal_from(qzss_signals, id);
}

const char *gnss_navic_signal_name(int id)
{
    return signal_from(navic_signals, id);
}

const char *gnss_signal_name(int constellation, int id)
{
    switch (constellation) {
    case GNSS_GPS:
    case GNSS_SBAS:
        return gnss_gps_signal_name(id);
    case GNSS_BDS:
        return gnss_bds_signal_name(id);
    case GNSS_GLN:
        return gnss_gln_signal_name(id);
    case GNSS_GAL:
        return gnss_gal_signal_name(id);
    case GNSS_QZSS:
        return gnss_qzss_signal_name(id);
    case GNSS_IRNSS:
        return gnss_navic_signal_name(id);
    default:
        return "UNK";
    }
}

namespace {

// The sixteen frequencies of a constellation's signal ids; null when it has
// none.
const int *frequencies_of(int constellation)
{
    switch (constellation) {
    case GNSS_GPS:
    case GNSS_QZSS:
    case GNSS_SBAS:
        return gps_freqs;
    case GNSS_BDS:
        return bds_freqs;
    case GNSS_GLN:
        return gln_freqs;
    case GNSS_GAL:
        return gal_freqs;
    case GNSS_IRNSS:
        return navic_freqs;
    default:
        return nullptr;
    }
}

} // namespace

int gnss_signal_frequency_mhz(int constellation, int id)
{
    const int *freqs = frequencies_of(constellation);
    return freqs && id >= 0 && id <= 15 ? freqs[id] : 0;
}

int gnss_signal_band_index(int constellation, int id)
{
    switch (gnss_signal_frequency_mhz(constellation, id)) {
    case 1561:
    case 1575:
    case 1602:
        return 0;
    case 1207:
    case 1227:
    case 1246:
        return 1;
    case 1176:
        return 2;
    case 1268:
        return 3;
    default:
        return 15;
    }
}

int gnss_signal_band_bit(int constellation, int id)
{
    const int band = gnss_signal_band_index(constellation, id);
    return band <= 3 ? 1 << band : 15;
}

const char *gnss_band_name(int band)
{
    static const char *const names[] = {"L1", "L2", "L5", "L6"};
    return band >= 0 && band <= 3 ? names[band] : "ALL";
}

int gnss_sorted_signals(int constellation, const gnss_sate *sate, gnss_sate_signal out[16])
{
    if (!sate)
        return 0;
    int count = 0;
    // The frequency of each placed signal, looked up once: the views sort
    // every entry of several tables an epoch.
    int placed[16];
    const int *freqs = frequencies_of(constellation);
    for (const gnss_sate_signal &slot : sate->signals) {
        if (!slot.valid)
            continue;
        const int freq = freqs && slot.id <= 15 ? freqs[slot.id] : 0;
        int pos = count++;
        while (pos > 0 && placed[pos - 1] < freq) {
            out[pos] = out[pos - 1];
            placed[pos] = placed[pos - 1];
            --pos;
        }
        out[pos] = slot;
        placed[pos] = freq;
    }
    return count;
}

int gnss_sate_max_cn0(const gnss_sate *sate)
{
    int best = 0;
    if (!sate)
        return best;
    for (const gnss_sate_signal &slot : sate->signals) {
        if (slot.valid && slot.cn0 > best)
            best = slot.cn0;
    }
    return best;
}

int gnss_signal_index_to_nmea_id(int index)
{
    return index >= 0 && index < binary_signal_count ? binary_signals[index].nmea_id : 0;
}

const char *gnss_signal_index_name(int index)
{
    return index >= 0 && index < binary_signal_count ? binary_signals[index].name : "Unknown";
}

const char *gnss_sbas_system_name(int prn)
{
    switch (prn) {
    case 120:
    case 147:
        return "ASECNA";
    case 121:
    case 123:
    case 126:
    case 136:
    case 150:
        return "EGNOS";
    case 122:
        return "SPAN";
    case 124:
        return "Reserved";
    case 125:
    case 140:
    case 141:
        return "SDCM";
    case 127:
    case 128:
    case 132:
    case 139:
        return "GAGAN";
    case 129:
    case 137:
        return "MSAS";
    case 130:
    case 143:
    case 144:
        return "BDSAS";
    case 131:
    case 133:
    case 135:
    case 138:
        return "WAAS";
    case 134:
        return "KASS";
    case 148:
        return "ASAL";
    default:
        return "Unallocated";
    }
}

void gnss_signal_id_table_text(char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return;

    struct column
    {
        int constellation;
        char system_id;
        const char *(*name)(int id);
    };
    static const column columns[] = {
        {GNSS_GPS, '1', gnss_gps_signal_name},   {GNSS_GLN, '2', gnss_gln_signal_name},
        {GNSS_GAL, '3', gnss_gal_signal_name},   {GNSS_BDS, '4', gnss_bds_signal_name},
        {GNSS_QZSS, '5', gnss_qzss_signal_name}, {GNSS_IRNSS, '6', gnss_navic_signal_name},
    };

    char cell[32];
    snprintf(cell, sizeof cell, "%10s", "SignalID");
    append_bounded(buffer, size, cell);
    for (const column &c : columns) {
        snprintf(cell, sizeof cell, "%6s(%c)", gnss_constellation_name(c.constellation),
                 c.system_id);
        append_bounded(buffer, size, cell);
    }
    append_bounded(buffer, size, "\n");

    for (int id = 0; id <= 15; ++id) {
        snprintf(cell, sizeof cell, "%10X", id);
        append_bounded(buffer, size, cell);
        for (const column &c : columns) {
            const char *name = c.name(id);
            snprintf(cell, sizeof cell, "%9s", *name ? name : "ALL");
            append_bounded(buffer, size, cell);
        }
        append_bounded(buffer, size, "\n");
    }
}
