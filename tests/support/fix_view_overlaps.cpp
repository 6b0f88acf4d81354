/*
 * Checks a painted fix view in two ways: by pixels, for dots over ring distances and marks over
 * the north mark, and by geometry, for the centre's coordinates and the legend. Both use the boxes
 * the view reports from its last paint, so the canvas image must come from that same paint. Faults
 * gather in one list, empty when nothing was found.
 */
#include "fix_view_overlaps.h"

#include "FixView.h"
#include "fixpoint.h"
#include "gnss_format.h"
#include "gnss_helpers.h"
#include "window_test_support.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

QStringList fix_view_overlap_faults(FixView *view, const QImage &canvas)
{
    QStringList faults;
    // One opaque format for both sides: QImage's comparison below also fails on differing formats,
    // not just pixels.
    const QImage image = canvas.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    QVector<QRgb> dots;
    for (char c : {'1', '2', '3', '4', '5', '6', 'x'})
        dots << fix_quality_color(c).rgb();
    for (const QRect &label : view->paintedRingLabels()) {
        if (label.isEmpty())
            continue;
        int covered = 0;
        for (QRgb dot : std::as_const(dots))
            covered += screenshot_pixels_of(image, label, dot);
        if (covered > 0)
            faults << QStringLiteral("fix view: %1 point pixels over a ring distance at %2,%3")
                          .arg(covered)
                          .arg(label.x())
                          .arg(label.y());
    }

    const FixView::overlays &o = view->paintedOverlays();
    QImage north(o.north.size(), QImage::Format_RGB32);
    north.fill(view->palette().color(QPalette::Window));
    {
        QPainter p(&north);
        p.drawPixmap(north.rect(), QPixmap(QStringLiteral(":/gfx/northmark_s.png")));
    }
    if (image.copy(o.north) != north)
        faults << QStringLiteral("fix view: something drawn through the north mark");

    const double scale = FixView::zoomScale(view->zoomLevel());
    for (size_t i = 0; i < view->pointCount() && view->centerSet(); ++i) {
        const fixpoint &p = view->point(i);
        if (!(p.flags & FIXPOINT_POSITION))
            continue;
        const double x =
            gnss_east_offset_m(p.latlong.lon, view->centerLongitude(), view->centerLatitude()) /
            scale;
        const double y = gnss_north_offset_m(p.latlong.lat, view->centerLatitude()) / scale;
        if (std::abs(x) >= w / 2 || std::abs(y) >= h / 2)
            continue;
        // Offsets count from the canvas's middle, north up, while pixel rows grow downwards. On a
        // 400 x 300 canvas, x = 30.6 and y = -20.4 land at (230, 170).
        const QPoint at(int(x) + w / 2, h / 2 - int(y));
        const bool under = std::any_of(o.centre.begin(), o.centre.end(), [&](const QRect &line) {
            return line.adjusted(-3, -3, 3, 3).contains(at);
        });
        if (under) {
            faults << QStringLiteral("fix view: point %1 under the centre's coordinates").arg(i);
            break;
        }
    }
    const QWidget *graph = view->findChild<QWidget *>(QStringLiteral("widgetGraph"));
    if (view->centerSet() && o.centre.isEmpty() && graph && graph->toolTip().isEmpty())
        faults << QStringLiteral("fix view: the centre's coordinates neither drawn nor in the tip");

    if (!o.legend.isEmpty()) {
        const QRectF b = QRectF(o.legend).translated(-(w / 2), -(h / 2));
        // Clamping 0 into the box's sides gives its point nearest the centre, or the centre itself
        // if the box covers it. On 400 x 300, a legend spanning 10 to 90 across and 240 to 290
        // down has nearest 142 and farthest 236, so of the rings 50, 100 and 150 only the last is
        // a fault.
        const double nearest =
            std::hypot(std::clamp(0.0, b.left(), b.right()), std::clamp(0.0, b.top(), b.bottom()));
        const double farthest = std::hypot(std::max(std::abs(b.left()), std::abs(b.right())),
                                           std::max(std::abs(b.top()), std::abs(b.bottom())));
        for (int r = 50; r <= std::min(w / 2, h / 2); r += 50)
            if (nearest <= r && r <= farthest)
                faults << QStringLiteral("fix view: the legend over the ring of %1 px").arg(r);
    }
    return faults;
}
