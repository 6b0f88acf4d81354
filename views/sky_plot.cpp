#include "sky_plot.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

QPoint sky_point(int radius, int elevation, int azimuth)
{
    const double r = double(90 - elevation) * radius / 90;
    const double a = qDegreesToRadians(double(azimuth));
    return QPoint(int(std::sin(a) * r), int(-(std::cos(a) * r)));
}

int sky_elevation_label_step(int radius, int labelHeight)
{
    const double ringSpacing = radius / 9.0;
    if (ringSpacing <= 0)
        return SKY_RINGS + 1; // none: the plot has no size
    return std::max(1, int(std::ceil((labelHeight + 2) / ringSpacing)));
}

int sky_azimuth_label_step(int spokes, double radius, QSize label)
{
    const int quarter = std::max(1, spokes / 4);
    for (int step = 1; step < quarter; ++step) {
        if (quarter % step != 0)
            continue;
        bool apart = true;
        for (int j = 0; j < spokes && apart; j += step) {
            const QRect here =
                sky_label_rect(radius, 360.0 * j / spokes, label.width(), label.height());
            const QRect next =
                sky_label_rect(radius, 360.0 * (j + step) / spokes, label.width(), label.height());
            apart = !here.intersects(next);
        }
        if (apart)
            return step;
    }
    return quarter;
}

QRect sky_label_rect(double r, double angle, int width, int height)
{
    const double a = qDegreesToRadians(angle);
    const int left = int(r * std::sin(a)) - width / 2;
    const int top = int(-r * std::cos(a)) - height / 2;
    return QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
}

void sv_track_push(sv_track *track, int elevation, int azimuth)
{
    // Zero is what an unfilled field reads as, not a position; a satellite
    // below the horizon has no place on the plot.
    if (elevation == 0 || azimuth == 0 || !sky_elevation_visible(elevation))
        return;
    const sv_track_point &last = track->points[(track->n + SV_TRACK_POINTS - 1) % SV_TRACK_POINTS];
    if (last.elevation == elevation && last.azimuth == azimuth)
        return;
    sv_track_point &p = track->points[track->n];
    p.present = 1;
    p.elevation = uint8_t(elevation);
    p.azimuth = int16_t(azimuth);
    track->n = (track->n + 1) % SV_TRACK_POINTS;
}

void sky_cn0_cell_add(sky_cn0_cell *cell, double sample)
{
    if (cell->count == 0) {
        cell->min = sample;
        cell->max = sample;
    } else {
        cell->min = qMin(cell->min, sample);
        cell->max = qMax(cell->max, sample);
        const double step = sample - cell->last;
        cell->sum_step_sq += step * step;
    }
    cell->count += 1;
    cell->sum += sample;
    cell->sum_sq += sample * sample;
    cell->last = sample;
}
