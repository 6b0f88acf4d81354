#ifndef VIEW_MENUS_H
#define VIEW_MENUS_H

// Context-menu pieces the satellite views share: filters as checkable
// actions whose data is a bit number of a mask, and the capture entry.

#include <QStringList>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// Adds one checkable action per text, data 0, 1, ..., checked when that bit
// of mask is set, in one non-exclusive group owned by the menu.
QActionGroup *add_filter_actions(QMenu *menu, const QStringList &texts, int mask);
// mask with the action's bit set when it is checked, cleared otherwise.
int apply_filter_action(int mask, const QAction *action);
// "GPS" to "IRNSS" in constellation order, translated.
QStringList constellation_filter_texts();
// Puts a grab of the whole view on the clipboard.
void copy_view_to_clipboard(QWidget *view);

#endif // VIEW_MENUS_H
