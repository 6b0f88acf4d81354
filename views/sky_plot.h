#ifndef SKY_PLOT_H
#define SKY_PLOT_H

// Records and geometry of the sky plot: zenith at the origin, north up,
// azimuth clockwise, y growing downwards as on screen.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstdint>

// One cell of the C/N0 sky grid (all values in dB-Hz).
struct sky_cn0_cell
{
    int32_t count;
    double sum_sq;
    double sum;
    double min;
    double max;
    double last;
    double sum_step_sq; // sum of (sample - previous sample)^2
};

struct sv_track_point
{
    uint8_t present;
    uint8_t elevation;
    int16_t azimuth;
};

// The last 40 distinct sky positions of one satellite; n is the slot the
// next point goes to.
struct sv_track
{
    sv_track_point points[40];
    int32_t n;
};

// One drawn satellite, kept for the hover test.
struct sky_mark
{
    float x;
    float y;
    uint16_t elevation;
    uint16_t azimuth;
    int32_t prn;
    int32_t constellation;
    bool used;
};

enum
{
    SKY_SECTORS = 24,
    SKY_RINGS = 9,
    SV_TRACK_POINTS = 40,
    SKY_MARKS_MAX = 256
};

QPoint sky_point(int radius, int elevation, int azimuth);
// Every how many elevation rings a label is drawn: rings closer together
// than a label's height would print their labels over each other. Ring k's
// label ("10 (k + 1)") is drawn when k + 1 is a multiple of the step.
int sky_elevation_label_step(int radius, int labelHeight);
// Every how many of spokes azimuth spokes a label is drawn, at distance
// radius from the centre, for labels of the given size: labels closer than
// their size would print over each other. The step divides a quarter of the
// spokes, so N, E, S and W always keep theirs.
int sky_azimuth_label_step(int spokes, double radius, QSize label);
// Whether an elevation lies on the plot: 0 (horizon) to 90 (zenith).
inline bool sky_elevation_visible(int elevation)
{
    return elevation >= 0 && elevation <= 90;
}
QRect sky_label_rect(double r, double angle, int width, int height);

// Where the plot, its constellation legend and its C/N0 scale go in a view:
// the plot centred as large as the view allows, the legend and the scale in
// its top corners while they keep clear of it, else in a band of their own
// beside (or, for the legend as a row of letters, above) it, whichever
// leaves the larger plot.
struct sky_frame
{
    QPoint centre;
    int r0;         // half the plot's side: horizon at r0 - 30, labels at r0 - 15
    QRect legend;   // the legend's box; its items go down a column or along a row
    bool legendRow; // the items side by side
    bool names;     // each item with its constellation's name beside its letter
    QRect scale;    // the scale's box, empty without one
};
// items: the legend's entries; nameWidth: an entry's width with its name;
// scale: whether the C/N0 scale is drawn.
sky_frame sky_choose_frame(QSize view, int items, int nameWidth, bool scale);
// The diameter of a satellite's marker on a plot of the given radius: it
// shrinks with the plot, down to 8 pixels.
int sky_marker_size(int radius);
// Where a satellite's marker of the given diameter is drawn: at its place
// (plot coordinates), or, where it would reach past the horizon of the given
// radius, moved in towards the zenith until its edge meets the horizon:
// never farther than its own radius from its place.
QPointF sky_marker_centre(QPointF place, double diameter, int radius);
// How far from the zenith a label is centred at a compass angle: at least
// minimum, and further out where its ink (given around the label's centre)
// would otherwise reach inside the circle of the given radius.
double sky_label_distance(double minimum, double angle, const QRectF &ink, double radius);
// Whether a box (plot coordinates) keeps clear of the plot's lines: the
// horizon of the given radius, the rings elevation circles inside it and the
// spokes dashed lines from the zenith, each taken a pixel either side.
bool sky_box_clear_of_lines(const QRectF &box, int radius, int rings, int spokes);
// How far from the zenith a spoke at a compass angle leaves a box (plot
// coordinates) grown by margin pixels on every side: 0 where it misses it.
double sky_spoke_leaves_box(double angle, const QRectF &box, double margin);
void sv_track_push(sv_track *track, int elevation, int azimuth);
// Adds one C/N0 sample to a grid cell.
void sky_cn0_cell_add(sky_cn0_cell *cell, double sample);

#endif // SKY_PLOT_H
