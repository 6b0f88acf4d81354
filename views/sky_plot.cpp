#include "sky_plot.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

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

namespace {

// Whether a box keeps clear of the plot's disc and its azimuth labels.
bool clearOfPlot(const QRect &box, QPoint centre, int r0)
{
    if (box.isEmpty())
        return true;
    const int x = std::clamp(centre.x(), box.left(), box.right());
    const int y = std::clamp(centre.y(), box.top(), box.bottom());
    return std::hypot(double(x - centre.x()), double(y - centre.y())) >= r0 - 4;
}

} // namespace

sky_frame sky_choose_frame(QSize view, int items, int nameWidth, bool scale)
{
    const int w = view.width();
    const int h = view.height();
    const int column = items > 0 ? 20 * items - 4 : 0;
    enum Legend
    {
        CornerNames,
        BandNames,
        BandLetters,
        TopLetters
    };
    sky_frame best{};
    bool found = false;
    for (int legend = CornerNames; legend <= TopLetters; ++legend) {
        if (items == 0 && legend != CornerNames)
            break;
        // A column taller than the view would be cut.
        if (legend != TopLetters && 3 + column > h && items > 0)
            continue;
        for (int scaleBand = 0; scaleBand <= (scale ? 1 : 0); ++scaleBand) {
            const int left = legend == BandNames ? nameWidth + 4 : legend == BandLetters ? 20 : 0;
            const int top = legend == TopLetters ? 20 : 0;
            const int right = scaleBand ? 21 : 0;
            const int aw = w - left - right;
            const int ah = h - top;
            sky_frame f;
            f.centre = QPoint(left + aw / 2, top + ah / 2);
            f.r0 = std::min(aw, ah) / 2;
            f.legendRow = legend == TopLetters;
            f.names = legend == CornerNames || legend == BandNames;
            f.legend = f.legendRow ? QRect(1, 2, column, 16)
                                   : QRect(1, 3, f.names ? nameWidth : 16, column);
            f.scale = scale ? QRect(w - 19, 3, 16, 80) : QRect();
            if (legend == CornerNames && items > 0 && !clearOfPlot(f.legend, f.centre, f.r0))
                continue;
            if (scale && !scaleBand && !clearOfPlot(f.scale, f.centre, f.r0))
                continue;
            if (!found || f.r0 > best.r0) {
                best = f;
                found = true;
            }
        }
    }
    if (!found) {
        // Too small for any: the plot as the view's centre gives it.
        best.centre = QPoint(w / 2, h / 2);
        best.r0 = std::min(w, h) / 2;
        best.names = true;
        best.legend = QRect(1, 3, nameWidth, column);
        best.scale = scale ? QRect(w - 19, 3, 16, 80) : QRect();
    }
    return best;
}

int sky_marker_size(int radius)
{
    return std::clamp(radius / 6, 8, 30);
}

QPointF sky_marker_centre(QPointF place, double diameter, int radius)
{
    const double limit = std::max(0.0, radius - diameter / 2);
    const double r = std::hypot(place.x(), place.y());
    if (r <= limit)
        return place;
    return place * (limit / r);
}

double sky_label_distance(double minimum, double angle, const QRectF &ink, double radius)
{
    const double a = qDegreesToRadians(angle);
    const double sx = std::sin(a), sy = -std::cos(a);
    // Half-pixel steps out are as fine as the screen shows.
    double t = minimum;
    for (int step = 0; step < 400; ++step, t += 0.5) {
        const QRectF box = ink.translated(t * sx, t * sy);
        const double nx = std::clamp(0.0, box.left(), box.right());
        const double ny = std::clamp(0.0, box.top(), box.bottom());
        if (std::hypot(nx, ny) >= radius)
            break;
    }
    return t;
}

bool sky_box_clear_of_lines(const QRectF &box, int radius, int rings, int spokes)
{
    const QRectF b = box.adjusted(-1, -1, 1, 1);
    // A circle runs through the box where it lies between the box's nearest
    // and farthest points from the centre.
    const double nx = std::clamp(0.0, b.left(), b.right());
    const double ny = std::clamp(0.0, b.top(), b.bottom());
    const double nearest = std::hypot(nx, ny);
    const double farthest = std::hypot(std::max(std::abs(b.left()), std::abs(b.right())),
                                       std::max(std::abs(b.top()), std::abs(b.bottom())));
    for (int i = 0; i < std::max(rings, 1); ++i) {
        const double r = double((rings - i) * radius) / std::max(rings, 1);
        if (nearest <= r && r <= farthest)
            return false;
    }
    // A spoke runs through it where the segment from the centre meets it:
    // clipped to the box's slab in x and in y, something of it is left.
    for (int j = 0; j < spokes; ++j) {
        const double a = qDegreesToRadians(360.0 * j / spokes);
        const double dx = std::sin(a) * radius, dy = -std::cos(a) * radius;
        double t0 = 0, t1 = 1;
        const auto clip = [&](double d, double low, double high) {
            if (std::abs(d) < 1e-12)
                return low <= 0 && 0 <= high;
            double ta = low / d, tb = high / d;
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            return t0 <= t1;
        };
        if (clip(dx, b.left(), b.right()) && clip(dy, b.top(), b.bottom()))
            return false;
    }
    return true;
}

double sky_spoke_leaves_box(double angle, const QRectF &box, double margin)
{
    // The spoke runs from the zenith along (sin, -cos): where it is inside
    // the grown box on both axes.
    const QRectF grown = box.adjusted(-margin, -margin, margin, margin);
    const double dx = std::sin(angle * M_PI / 180);
    const double dy = -std::cos(angle * M_PI / 180);
    double enter = 0, leave = std::numeric_limits<double>::infinity();
    const auto slab = [&](double d, double low, double high) {
        if (std::abs(d) < 1e-12) {
            if (low > 0 || high < 0)
                leave = -1;
            return;
        }
        const double a = low / d, b = high / d;
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    };
    slab(dx, grown.left(), grown.right());
    slab(dy, grown.top(), grown.bottom());
    return leave >= enter ? leave : 0;
}
