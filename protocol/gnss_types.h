#ifndef GNSS_TYPES_H
#define GNSS_TYPES_H

// Plain records shared by the NMEA and KEOBIN parsers and every view that
// listens to them. All are trivially copyable: a zero-filled record is the
// empty one, and signals carry them by value (large ones by const reference).

#include <QMetaType>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct gnss_time
{
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
    int32_t valid;
};

struct gnss_date
{
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t valid;
};

struct gnss_latlong
{
    double lat;
    double lon;
    int32_t valid;
};

struct gnss_altitude
{
    double altitude;
    int32_t valid;
};

struct gnss_velocity
{
    float speed;  // knots
    float course; // degrees
    int32_t valid;
};

// Single characters as the sentences carry them; NUL when the field is empty.
typedef char fix_quality;
typedef char fix_mode;
typedef char nav_mode;
typedef char tessel_fix_mode;

struct gnss_sate_signal
{
    uint8_t cn0;
    uint8_t reported;
    uint8_t id;
    uint8_t valid;
    int64_t time; // ms since 1970-01-01 UTC, wall clock of this computer
};

struct gnss_sate
{
    uint8_t prn;
    uint8_t cn0;
    int16_t azimuth;
    uint8_t elevation;
    uint8_t used;
    uint8_t valid;
    uint8_t updated;
    int64_t time; // ms since 1970-01-01 UTC of the last report
    gnss_sate_signal signals[16];
};

enum
{
    GNSS_SATE_TABLE_SIZE = 300
};

struct gnss_sate_table
{
    gnss_sate sates[GNSS_SATE_TABLE_SIZE];
};

// Copies one entry. A plain assignment of the 272 bytes compiles to a string
// move whose start-up costs several times the copy itself; two copies of at
// most 256 bytes each become straight vector moves. The views copy the valid
// entries of several tables an epoch.
inline void gnss_sate_copy(gnss_sate *dst, const gnss_sate *src)
{
    static_assert(offsetof(gnss_sate, signals) + sizeof src->signals == sizeof(gnss_sate),
                  "the two pieces cover the entry");
    std::memcpy(static_cast<void *>(dst), src, offsetof(gnss_sate, signals));
    std::memcpy(static_cast<void *>(dst->signals), src->signals, sizeof src->signals);
}

// Brings dst up to date with src, entry by entry, touching only entries that
// are valid in either: an entry invalid in both is absent either way. A view
// that keeps the latest table gets it for a fraction of the 81.6 KB copy, and
// the parsers publish several tables per epoch.
inline void gnss_sate_table_update(gnss_sate_table *dst, const gnss_sate_table *src)
{
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        if (src->sates[i].valid || dst->sates[i].valid)
            gnss_sate_copy(&dst->sates[i], &src->sates[i]);
    }
}

struct nmea_sens_freq
{
    int32_t rates[14];
};

struct figure_plot
{
    int32_t valid;
    char title[64];
    float x;
    float y[16];
    uint8_t has_y[16];
    int32_t count;
};

struct figure_s
{
    int32_t number;
    figure_plot plots[4];
};

struct pps_channel
{
    uint8_t valid;
    int32_t increase;
    int32_t count;
    float offset;
};

struct pps
{
    int32_t key;
    pps_channel channels[8];
};

static_assert(std::is_trivially_copyable_v<gnss_sate_table>);
static_assert(std::is_trivially_copyable_v<figure_s>);
static_assert(std::is_trivially_copyable_v<pps>);

Q_DECLARE_METATYPE(gnss_time)
Q_DECLARE_METATYPE(gnss_date)
Q_DECLARE_METATYPE(gnss_latlong)
Q_DECLARE_METATYPE(gnss_altitude)
Q_DECLARE_METATYPE(gnss_velocity)
Q_DECLARE_METATYPE(gnss_sate_table)
Q_DECLARE_METATYPE(nmea_sens_freq)
Q_DECLARE_METATYPE(figure_s)
Q_DECLARE_METATYPE(pps)

#endif // GNSS_TYPES_H
