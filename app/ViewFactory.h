#ifndef VIEWFACTORY_H
#define VIEWFACTORY_H

class KeobinParser;
class MainWindow;
class NmeaParser;
class QWidget;

// What a new view is wired to: the main window and its two parsers.
struct view_wiring
{
    MainWindow *main;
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

// The table of views, one row per view. A view id without a row has no view
// built yet. The rows are written inside the class (the main window counts
// it as a friend), so a row may connect a view to the window's private slots.
class ViewFactory
{
public:
    static const view_row *row(int id);
    static int rowCount();
    static const view_row &rowAt(int index);
    // Creates the view of row without a parent, connects it and sets it up.
    static QWidget *create(const view_row &row, const view_wiring &wiring);

private:
    static const view_row rows[];
    static const int count;
};

#endif // VIEWFACTORY_H
