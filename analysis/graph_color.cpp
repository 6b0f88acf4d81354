/*
 * Maps an index to seven repeating colours; 7 wraps to entry 0.
 */
#include "graph_color.h"

QColor graphColor(unsigned index)
{
    static const QRgb palette[7] = {0xEDB120, 0x0072BD, 0xD95319, 0x7E2F8E,
                                    0x77AC30, 0x4DBEEE, 0xA2142F};
    return QColor(palette[index % 7]);
}
