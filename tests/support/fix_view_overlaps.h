#ifndef FIX_VIEW_OVERLAPS_H
#define FIX_VIEW_OVERLAPS_H

// What lies over what on a fix view's canvas as last painted into canvas
// (the canvas's own pixels): a point's colour inside a ring distance's box,
// anything but the north mark on its background inside the mark's box, a
// point under the centre's coordinates (from where the points lie), the
// coordinates neither drawn nor in the canvas's tool tip, and the legend
// over a ring that lies whole on the canvas. One line per fault.

#include <QImage>
#include <QStringList>

class FixView;

QStringList fix_view_overlap_faults(FixView *view, const QImage &canvas);

#endif // FIX_VIEW_OVERLAPS_H
