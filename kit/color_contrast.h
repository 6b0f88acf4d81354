#ifndef COLOR_CONTRAST_H
#define COLOR_CONTRAST_H

// Contrast of what a view draws (curves, markers, text) against what it is
// drawn on, as WCAG measures it: 1 for equal colours up to 21 for black on
// white; graphics and their outlines should reach 3.

#include <QColor>

double color_contrast(const QColor &a, const QColor &b);
// The contrast graphics need against their background.
constexpr double kGraphicsContrast = 3.0;
// wanted where it already has at least least against background; otherwise
// wanted mixed toward white or black, whichever reaches it first, no further
// than it needs.
QColor color_with_contrast(const QColor &wanted, const QColor &background,
                           double least = kGraphicsContrast);

#endif // COLOR_CONTRAST_H
