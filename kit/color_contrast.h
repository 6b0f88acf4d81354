#ifndef COLOR_CONTRAST_H
#define COLOR_CONTRAST_H

// Contrast of what a view draws (curves, markers, text) against what it is
// drawn on, as WCAG measures it: 1 for equal colours up to 21 for black on
// white; graphics and their outlines should reach 3.

#include <QColor>

double color_contrast(const QColor &a, const QColor &b);
// The contrast graphics need against their background.
constexpr double kGraphicsContrast = 3.0;
// The contrast text needs against what it is drawn on.
constexpr double kTextContrast = 4.5;
// The light end of both themes' text: the dark theme's text colour, the light
// theme's window.
inline QColor color_light_text()
{
    return QColor(0xEC, 0xF0, 0xF1);
}
// The colour of text drawn on fill: black or the light text colour, whichever
// stands out more from it (every view's fill lets one of them reach
// kTextContrast).
QColor color_text_on(const QColor &fill);
// wanted where it already has at least least against background; otherwise
// wanted mixed toward white or black, whichever reaches it first, no further
// than it needs.
QColor color_with_contrast(const QColor &wanted, const QColor &background,
                           double least = kGraphicsContrast);

#endif // COLOR_CONTRAST_H
