#ifndef TILE_WHOLENESS_H
#define TILE_WHOLENESS_H

#include <QRect>
#include <QStringList>

class QMdiSubWindow;

// What keeps a view from showing whole at the place its sub-window should
// take (its tile), one line each: the sub-window elsewhere or of another
// size, the view larger than its sub-window, a widget of it reaching past the
// view's edge, or the content of one of its scroll areas larger than the
// area without a scroll bar that reaches all of it.
QStringList view_tile_faults(const QMdiSubWindow *sub, const QRect &tile);

#endif // TILE_WHOLENESS_H
