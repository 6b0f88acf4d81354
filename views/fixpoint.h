#ifndef FIXPOINT_H
#define FIXPOINT_H

// One epoch of the fix scatter: the first value of each kind that arrived
// within it. A zero-filled record is the empty one.

#include "gnss_types.h"

#include <QColor>
#include <QRectF>
#include <cstdint>

class QPainter;

enum fixpoint_flag : uint32_t
{
    FIXPOINT_TIME = 0x01,
    FIXPOINT_POSITION = 0x02,
    FIXPOINT_QUALITY = 0x04,
    FIXPOINT_VELOCITY = 0x08,
    FIXPOINT_ALTITUDE = 0x10,
    FIXPOINT_MODE = 0x20,
};

struct fixpoint
{
    gnss_time time;
    gnss_latlong latlong;
    double altitude;
    gnss_velocity velocity;
    fix_quality quality;
    fix_mode mode;
    uint32_t flags;
};

// The quality a point is coloured and filtered by: its GGA quality when it
// has one, else the quality its mode letter stands for, else NUL.
fix_quality gnss_point_quality(const fixpoint &point);

// The dot colour of a quality; every character outside '1'..'6' is "Other".
QColor fix_quality_color(fix_quality quality);

// Paints the dot of a quality in box: its colour, inside a rim of fg where that
// colour alone stands less than 3:1 from the window's bg, so every quality's
// dots stand out in either theme.
void fix_quality_dot(QPainter *painter, const QRectF &box, fix_quality quality, const QColor &fg,
                     const QColor &bg);

// The points-filter bit of a quality: 0x01..0x20 for '1'..'6', 0x40 else.
uint32_t fix_quality_filter_bit(fix_quality quality);

#endif // FIXPOINT_H
