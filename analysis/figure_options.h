#ifndef FIGURE_OPTIONS_H
#define FIGURE_OPTIONS_H

// The figure view's options: which frames and plots show, and the legend
// mapping. Stored byte for byte as one raw record.

#include "legend_map.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

struct figure_opt_s
{
    uint8_t figureVisible[4]; // frame k at k - 1
    uint8_t plotVisible[16];  // plot p of frame k at 4 * (k - 1) + (p - 1)
    legend_map_s legend;
};

static_assert(sizeof(figure_opt_s) == 37400);
static_assert(offsetof(figure_opt_s, legend) == 20);

// Frame 1 with its first plot; no legend entries.
figure_opt_s defaultFigureOptions();
// The stored record when it has exactly the record's size, else the defaults.
figure_opt_s figureOptionsFromBytes(const QByteArray &bytes);
QByteArray figureOptionsToBytes(const figure_opt_s &options);

#endif // FIGURE_OPTIONS_H
