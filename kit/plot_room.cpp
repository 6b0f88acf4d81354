#include "plot_room.h"

#include "FittedAxisTicker.h"
#include "FittedTextTicker.h"
#include "QCustomPlotWrapper.h"

#include <QFontMetrics>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

const char *const kHiddenForRoom = "hiddenForRoom";
const char *const kFittedPixels = "fittedPixels";
const char *const kLeastSize = "leastSize";
const char *const kRoomSize = "roomSize";

// Fits the legend into its axis rect as laid out: after the rect changed
// size, one column again; when that juts out, as many columns as its rows
// need to fit the height; when still too wide or too tall, hidden until the
// rect changes size. True when the legend changed and needs a new layout.
bool fitLegend(QCPLegend *legend, QCPAxisRect *rect)
{
    const bool hiddenByUs = legend->property(kHiddenForRoom).toBool();
    if (legend->layout() != rect->insetLayout() || (!legend->visible() && !hiddenByUs) ||
        legend->itemCount() == 0)
        return false;
    const QRect room = rect->rect();
    if (room.isEmpty())
        return false;
    const int items = legend->itemCount();
    if (legend->property(kRoomSize).toSize() != room.size()) {
        legend->setProperty(kRoomSize, room.size());
        if (hiddenByUs || legend->wrap() != 1) {
            legend->setProperty(kHiddenForRoom, false);
            legend->setWrap(1);
            legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
            legend->setVisible(true);
            return true;
        }
        // One column as laid out: judged below as it is.
    }
    const QRect box = legend->outerRect();
    if (hiddenByUs || room.contains(box))
        return false;
    const int columns = std::max(1, legend->wrap());
    const int rows = (items + columns - 1) / columns;
    const int rowPixels = std::max(1, box.height() / rows);
    const int rowsFit =
        std::max(1, (room.height() - (box.height() - rows * rowPixels)) / rowPixels);
    const int wanted = std::max(columns + 1, (items + rowsFit - 1) / rowsFit);
    if (box.width() > room.width() || columns >= items || wanted > items) {
        legend->setProperty(kHiddenForRoom, true);
        legend->setVisible(false);
        return true;
    }
    legend->setWrap(wanted);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    return true;
}

} // namespace

int plot_axis_pixels(const QCPAxis *axis)
{
    const QCPAxisRect *rect = axis->axisRect();
    if (!rect)
        return 0;
    return axis->orientation() == Qt::Horizontal ? rect->width() : rect->height();
}

int plot_label_pixels(const QCPAxis *axis, int widestLabel)
{
    const QFontMetrics fm(axis->tickLabelFont());
    if (axis->orientation() == Qt::Vertical)
        return fm.height();
    // A label turned on its side needs its height across the axis, a little
    // more the further it leans.
    const double turn = std::abs(axis->tickLabelRotation());
    if (turn >= 30)
        return int(std::ceil(fm.height() / std::sin(turn * M_PI / 180.0)));
    return widestLabel;
}

void keep_plot_legible(QCustomPlot *plot, int minimumHeight)
{
    QCPAxisRect *rect = plot->axisRect();
    rect->setMinimumSize(std::max(rect->minimumSize().width(), 50), minimumHeight);
    plot->setMinimumHeight(0);
    QObject::connect(plot, &QCustomPlot::afterLayout, plot, [plot] {
        bool again = false;
        for (QCPAxisRect *r : plot->axisRects()) {
            for (QCPAxis *axis : r->axes()) {
                if (!axis->ticker().dynamicCast<FittedAxisTicker>() &&
                    !axis->ticker().dynamicCast<FittedTextTicker>())
                    continue;
                const int pixels = plot_axis_pixels(axis);
                if (axis->property(kFittedPixels).toInt() != pixels) {
                    axis->setProperty(kFittedPixels, pixels);
                    again = true;
                }
            }
            if (plot->legend && fitLegend(plot->legend, r))
                again = true;
        }
        // The least size grows with the margins the tick labels take, known
        // only after a layout; the widget's layout caches what it last asked.
        const QSize least = static_cast<const QWidget *>(plot)->minimumSizeHint();
        if (plot->property(kLeastSize).toSize() != least) {
            plot->setProperty(kLeastSize, least);
            plot->updateGeometry();
        }
        // The ticks were made before this layout; make them again for it.
        if (again)
            plot->replot(QCustomPlot::rpQueuedReplot);
    });
}
