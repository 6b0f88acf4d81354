#include "fixpoint.h"

#include "color_contrast.h"
#include "gnss_helpers.h"

#include <QPainter>

fix_quality gnss_point_quality(const fixpoint &point)
{
    if (point.flags & FIXPOINT_QUALITY)
        return point.quality;
    if (point.flags & FIXPOINT_MODE)
        return gnss_mode_to_quality(point.mode);
    return 0;
}

QColor fix_quality_color(fix_quality quality)
{
    static const QRgb colors[7] = {0x95A5A6, 0x2ECC71, 0x3498DB, 0x8F563B,
                                   0x9B59B6, 0xF1C40F, 0xD35400};
    return QColor(colors[gnss_fix_quality_level(quality)]);
}

void fix_quality_dot(QPainter *painter, const QRectF &box, fix_quality quality, const QColor &fg,
                     const QColor &bg)
{
    const QColor fill = fix_quality_color(quality);
    // Smoothed, so that a rim a pixel wide closes round the dot: drawn on
    // whole pixels it leaves gaps where it steps diagonally.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(fill);
    if (color_contrast(fill, bg) >= kGraphicsContrast) {
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(box);
    } else {
        // The rim lies inside the box: a dot takes the same pixels with or
        // without one.
        painter->setPen(QPen(fg, 1));
        painter->drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->restore();
}

uint32_t fix_quality_filter_bit(fix_quality quality)
{
    const int level = gnss_fix_quality_level(quality);
    return level == 0 ? 0x40u : 1u << (level - 1);
}
