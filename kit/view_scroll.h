#ifndef VIEW_SCROLL_H
#define VIEW_SCROLL_H

class QScrollArea;
class QWidget;

// Moves the layout the form built on view, with every widget it holds, into
// a scroll area that fills the view. Below the size that layout needs the
// content scrolls instead of being squeezed until widgets are drawn over one
// another; the view's own minimum size hint is left as it is, so its MDI
// sub-window can still be made as small as the user likes. Call it right
// after the form is set up; object names and connections stay as they are.
QScrollArea *scroll_view_content(QWidget *view);

#endif // VIEW_SCROLL_H
