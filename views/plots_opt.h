#ifndef PLOTS_OPT_H
#define PLOTS_OPT_H

// Options of the time plots view. The record is stored byte for byte in the
// settings, so its layout is a file format: 128 bytes, little-endian, the
// reserved bytes kept as they were read.

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct plots_opt
{
    uint8_t speed_unit;         // 0 m/s, 1 km/h, 2 knots
    uint8_t bearing_range_type; // 0 from 0 to 360 degrees, 1 from -180 to 180
    uint8_t reserved2;
    uint8_t latlong_format; // 0 degrees, 1 degrees and minutes, 2 degrees minutes seconds
    uint8_t reserved4[4];
    double lat_ref;   // degrees, south negative
    double lat_range; // half-range, metres
    uint8_t lat_band_on;
    uint8_t reserved25[7];
    double lon_ref;   // degrees, west negative
    double lon_range; // half-range, metres
    uint8_t lon_band_on;
    uint8_t reserved49[7];
    double alt_ref;   // metres
    double alt_range; // half-range, metres
    uint8_t alt_band_on;
    uint8_t reserved73[7];
    double speed_ref;   // in the unit of speed_unit
    double speed_range; // half-range, in the unit of speed_unit
    uint8_t speed_band_on;
    uint8_t reserved97[7];
    double bearing_ref;   // degrees
    double bearing_range; // half-range, degrees
    uint8_t bearing_band_on;
    uint8_t reserved121[7];
};

enum
{
    PLOTS_OPT_SIZE = 128
};

static_assert(sizeof(plots_opt) == PLOTS_OPT_SIZE);
static_assert(std::is_trivially_copyable_v<plots_opt>);
static_assert(offsetof(plots_opt, latlong_format) == 3);
static_assert(offsetof(plots_opt, lat_ref) == 8);
static_assert(offsetof(plots_opt, lat_band_on) == 24);
static_assert(offsetof(plots_opt, lon_ref) == 32);
static_assert(offsetof(plots_opt, lon_band_on) == 48);
static_assert(offsetof(plots_opt, alt_ref) == 56);
static_assert(offsetof(plots_opt, alt_band_on) == 72);
static_assert(offsetof(plots_opt, speed_ref) == 80);
static_assert(offsetof(plots_opt, speed_band_on) == 96);
static_assert(offsetof(plots_opt, bearing_ref) == 104);
static_assert(offsetof(plots_opt, bearing_range) == 112);
static_assert(offsetof(plots_opt, bearing_band_on) == 120);
// The stored bytes are the memory image; the doubles are stored little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

// Fills the option fields with their defaults; the reserved bytes are left alone.
void plots_opt_defaults(plots_opt *opt);

// Copies a stored value of exactly PLOTS_OPT_SIZE bytes into the record and
// returns true; any other length leaves the record untouched and returns false.
bool plots_opt_from_bytes(const QByteArray &bytes, plots_opt *opt);

// The record's raw bytes, reserved bytes included.
QByteArray plots_opt_to_bytes(const plots_opt &opt);

#endif // PLOTS_OPT_H
