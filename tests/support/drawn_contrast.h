#ifndef DRAWN_CONTRAST_H
#define DRAWN_CONTRAST_H

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPointF>
#include <QRect>

// Contrast read back from drawn pixels (WCAG ratio, color_contrast).

// How a round mark of the given radius about centre stands out from bg all
// round: in each of 16 directions the most contrast in a band just inside its
// edge, and of those the least.
double drawn_edge_contrast(const QImage &image, QPointF centre, double radius, const QColor &bg);

// How text drawn on fill inside box stands out from it: the most contrast of
// any pixel in box (a glyph's stroke at full ink) against fill.
double drawn_text_contrast(const QImage &image, const QRect &box, const QColor &fill);

// A bool column "dark" with the rows "light" and "dark", for a case that
// measures a view in either theme.
void drawn_contrast_theme_rows();

// The program's light or dark palette on the application while it lives, the
// one before again after.
class ScopedThemePalette
{
public:
    explicit ScopedThemePalette(bool dark);
    ~ScopedThemePalette();
    ScopedThemePalette(const ScopedThemePalette &) = delete;
    ScopedThemePalette &operator=(const ScopedThemePalette &) = delete;

private:
    QPalette m_before;
};

#endif // DRAWN_CONTRAST_H
