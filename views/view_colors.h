#ifndef VIEW_COLORS_H
#define VIEW_COLORS_H

// Colours shared by the C/N0 bars, the sky plot and the data tables, so a
// constellation or a signal looks the same in every view.

#include <QColor>

// GPS, BDS, GLN, GAL, QZSS, SBAS, IRNSS in their Flat UI colours; anything
// else red.
QColor constellation_color(int constellation);
// Hue 2 x C/N0: 0 dB-Hz red, 30 yellow, 60 green.
QColor cn0_hue_color(int cn0);
// By carrier frequency, so L1-like, L2-like, L5 and L6 signals of every
// constellation share a colour.
QColor signal_carrier_color(int constellation, int id);
// Legend colour of band 0 (L1) to 3 (L6).
QColor band_legend_color(int band);

#endif // VIEW_COLORS_H
