#ifndef MATRIAX8C_H
#define MATRIAX8C_H

#include <QObject>

// Named palette kept as a type only; views write their colours as constants
// where they paint.
class Matriax8c : public QObject
{
    Q_OBJECT
};

#endif // MATRIAX8C_H
