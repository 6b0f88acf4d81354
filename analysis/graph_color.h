#ifndef GRAPH_COLOR_H
#define GRAPH_COLOR_H

#include <QColor>

// The graph palette of the figure and analysis plots: seven colours, taken
// with the plot's graph count right after a graph is added, so a plot's first
// graph is blue and the seventh yellow.
QColor graphColor(unsigned index);

#endif // GRAPH_COLOR_H
