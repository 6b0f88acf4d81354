#ifndef VIEWFACTORY_H
#define VIEWFACTORY_H

#include "view_row.h"

// The table of views the main window can open, one row per view, gathered
// from the rows each subsystem folder gives (its view_rows.cpp). A view id
// without a row has no view built yet.
class ViewFactory
{
public:
    static const view_row *row(int id);
    static int rowCount();
    static const view_row &rowAt(int index);
    // Creates the view of row without a parent, connects it and sets it up.
    static QWidget *create(const view_row &row, const view_wiring &wiring);
};

#endif // VIEWFACTORY_H
