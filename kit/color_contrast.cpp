/*
 * Judges colours by their relative luminance and picks or shifts one until it stands out enough.
 * Both pickers measure with color_contrast(), which reads only red, green and blue, so a colour's
 * alpha does not change the result.
 */
#include "color_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double relativeLuminance(const QColor &c)
{
    // Undoes the sRGB transfer curve, since luminance adds up in linear light: 0.5 becomes about
    // 0.214.
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QColor mixedToward(const QColor &from, const QColor &to, double share)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                            a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share, a.alphaF());
}

} // namespace

double color_contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter colour goes on top, so the argument order does not matter, and 0.05 keeps the
    // divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor color_with_contrast(const QColor &wanted, const QColor &background, double least)
{
    if (color_contrast(wanted, background) >= least)
        return wanted;
    // Toward the end that lies farther from the background.
    const QColor end = color_contrast(Qt::white, background) >= color_contrast(Qt::black, background)
                           ? QColor(Qt::white)
                           : QColor(Qt::black);
    // Steps of 5 %, the last being end with wanted's alpha; if that misses too, plain end is the
    // answer.
    for (int step = 1; step <= 20; ++step) {
        const QColor mixed = mixedToward(wanted, end, step / 20.0);
        if (color_contrast(mixed, background) >= least)
            return mixed.toRgb();
    }
    return end;
}

QColor color_text_on(const QColor &fill)
{
    const QColor black(Qt::black), light = color_light_text();
    return color_contrast(black, fill) >= color_contrast(light, fill) ? black : light;
}
