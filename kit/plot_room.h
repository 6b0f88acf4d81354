#ifndef PLOT_ROOM_H
#define PLOT_ROOM_H

class QCPAxis;
class QCustomPlot;

// How many pixels an axis of a plot is long, and how many a tick label needs
// along it (its height on a vertical axis or for labels turned on their
// side, else the widest of the given labels); used by the fitted tickers.
int plot_axis_pixels(const QCPAxis *axis);
int plot_label_pixels(const QCPAxis *axis, int widestLabel);

// Keeps plot legible at any size: after each layout a fitted ticker whose
// axis changed length gets its ticks again (in a queued replot), and a
// legend inside the axis rect is wrapped into as many columns as it needs
// to fit there, or hidden while it fits in none. minimumHeight is the least
// height of the axis rect: the plot asks its layout for that much and, in a
// scrolling view, scrolls instead of squeezing its axes.
void keep_plot_legible(QCustomPlot *plot, int minimumHeight = 60);

#endif // PLOT_ROOM_H
