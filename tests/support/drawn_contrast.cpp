/*
 * Measures contrast by reading pixels back from a finished image, and swaps the application's
 * palette so a view can be measured in either theme.
 */
#include "drawn_contrast.h"

#include "appearance.h"
#include "color_contrast.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

double drawn_edge_contrast(const QImage &image, QPointF centre, double radius, const QColor &bg)
{
    // 21 is the ratio of black on white, the highest there is, so the first direction replaces it
    // or equals it.
    double least = 21;
    for (int k = 0; k < 16; ++k) {
        const double a = 2 * M_PI * k / 16;
        double most = 1;
        for (double in = 0.5; in <= 2.5; in += 0.5) {
            // k = 0 looks straight up and k = 4 to the right. Rounding down keeps -0.3 off the
            // image as pixel -1, where a plain cast would give 0.
            const QPoint p(int(std::floor(centre.x() + std::sin(a) * (radius - in))),
                           int(std::floor(centre.y() - std::cos(a) * (radius - in))));
            if (image.rect().contains(p))
                most = std::max(most, color_contrast(image.pixelColor(p), bg));
        }
        least = std::min(least, most);
    }
    return least;
}

double drawn_text_contrast(const QImage &image, const QRect &box, const QColor &fill)
{
    double most = 1;
    // A box wholly off the image leaves nothing to loop over, and the result is 1, no contrast.
    const QRect inside = box & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, color_contrast(image.pixelColor(x, y), fill));
    return most;
}

void drawn_contrast_theme_rows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

ScopedThemePalette::ScopedThemePalette(bool dark) : m_before(QApplication::palette())
{
    QApplication::setPalette(dark ? darkPalette() : lightPalette(m_before));
}

ScopedThemePalette::~ScopedThemePalette()
{
    QApplication::setPalette(m_before);
}
