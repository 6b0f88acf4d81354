/*
 * Copies the options record to and from raw bytes, which therefore follow the machine's own layout
 * and byte order.
 */
#include "figure_options.h"

#include <cstring>

figure_opt_s defaultFigureOptions()
{
    figure_opt_s o;
    std::memset(&o, 0, sizeof o);
    o.figureVisible[0] = 1;
    // Sets plots 0, 4, 8 and 12, the first of each frame.
    for (int k = 0; k < 4; ++k)
        o.plotVisible[4 * k] = 1;
    return o;
}

figure_opt_s figureOptionsFromBytes(const QByteArray &bytes)
{
    if (bytes.size() != qsizetype(sizeof(figure_opt_s)))
        return defaultFigureOptions();
    figure_opt_s o;
    std::memcpy(&o, bytes.constData(), sizeof o);
    return o;
}

QByteArray figureOptionsToBytes(const figure_opt_s &options)
{
    return QByteArray(reinterpret_cast<const char *>(&options), sizeof options);
}
