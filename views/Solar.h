#ifndef SOLAR_H
#define SOLAR_H

#include <QObject>

// Named palette kept as a type only; views write their colours as constants
// where they paint.
class Solar : public QObject
{
    Q_OBJECT
};

#endif // SOLAR_H
