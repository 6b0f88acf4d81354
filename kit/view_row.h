#ifndef VIEW_ROW_H
#define VIEW_ROW_H

class KeobinParser;
class NmeaParser;
class QWidget;
class ShellWindow;

// What a new view is wired to: the shell and its two parsers.
struct view_wiring
{
    ShellWindow *main;
    NmeaParser *nmea;
    KeobinParser *keobin;
};

// One view the main window can open: its id, its class, the connections
// made for it (in order) and any step it needs before it is shown.
struct view_row
{
    int id;
    const char *className;
    QWidget *(*create)();
    void (*connect)(const view_wiring &wiring, QWidget *view);
    void (*setUp)(const view_wiring &wiring, QWidget *view); // may be null
};

// A subsystem's part of the factory's table. Each subsystem folder defines
// `view_rows <folder>_view_rows()` in its view_rows.cpp; the window's factory
// gathers every such part.
struct view_rows
{
    const view_row *rows;
    int count;
};

// Helpers for writing rows: make a view without a parent, and name it as its
// own class inside a connect or set-up step.
template <class View> QWidget *make_view()
{
    return new View(nullptr);
}

template <class View> View *view_as(QWidget *view)
{
    return static_cast<View *>(view);
}

#endif // VIEW_ROW_H
