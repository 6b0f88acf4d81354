#ifndef FLATUICOLORS_H
#define FLATUICOLORS_H

#include <QObject>

// Named palette kept as a type only; views write their colours as constants
// where they paint.
class FlatUIColors : public QObject
{
    Q_OBJECT
};

#endif // FLATUICOLORS_H
