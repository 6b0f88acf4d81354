/*
 * Turns constellation numbers, C/N0 values, signal ids and band numbers into fixed colours. The
 * functions keep no state, and unlisted codes fall to a default colour. Signals are coloured by
 * the frequency gnss_helpers reports, so signal_carrier_color and band_legend_color must agree on
 * their shades.
 */
#include "view_colors.h"

#include "gnss_helpers.h"

QColor constellation_color(int constellation)
{
    switch (constellation) {
    case GNSS_GPS:
        return QColor(0x29, 0x80, 0xB9);
    case GNSS_BDS:
        return QColor(0xD3, 0x54, 0x00);
    case GNSS_GLN:
        return QColor(0x16, 0xA0, 0x85);
    case GNSS_GAL:
        return QColor(0xF3, 0x9C, 0x12);
    case GNSS_QZSS:
        return QColor(0x8E, 0x44, 0xAD);
    case GNSS_SBAS:
        return QColor(0x5B, 0x6E, 0xE1);
    case GNSS_IRNSS:
        return QColor(0xB8, 0x6F, 0x50);
    default:
        return QColor(0xC0, 0x39, 0x2B);
    }
}

QColor cn0_hue_color(int cn0)
{
    // The C++ remainder keeps the sign; a hue must lie in 0..359.
    int hue = (2 * cn0) % 360;
    // Without this a negative hue would give an invalid colour: -10 gives -20 and then 340, while
    // 200 gives 400 and wraps to 40.
    if (hue < 0)
        hue += 360;
    return QColor::fromHsv(hue, 220, 235, 255);
}

QColor signal_carrier_color(int constellation, int id)
{
    const QColor blue(0x34, 0x98, 0xDB);
    const QColor green(0x2E, 0xCC, 0x71);
    switch (gnss_signal_frequency_mhz(constellation, id)) {
    case 1575:
        return blue;
    case 1561:
    case 1602:
        return blue.lighter(150);
    case 1207:
    case 1227:
    case 1246:
        return green;
    case 1176:
        return green.lighter(150);
    case 1268:
        return QColor(0xF3, 0x9C, 0x12);
    case 0:
        return QColor(0x63, 0x9B, 0xFF);
    default:
        return QColor(Qt::white);
    }
}

QColor band_legend_color(int band)
{
    // Bands 0 to 3 repeat the shades of 1575, 1227, 1176 and 1268 MHz above, so change both
    // together.
    switch (band) {
    case 0:
        return QColor(0x34, 0x98, 0xDB);
    case 1:
        return QColor(0x2E, 0xCC, 0x71);
    case 2:
        return QColor(0x2E, 0xCC, 0x71).lighter(150);
    case 3:
        return QColor(0xF3, 0x9C, 0x12);
    default:
        return QColor(0xEC, 0xF0, 0xF1);
    }
}
