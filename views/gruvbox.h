#ifndef GRUVBOX_H
#define GRUVBOX_H

#include <QObject>

// Named palette kept as a type only; views write their colours as constants
// where they paint.
class gruvbox : public QObject
{
    Q_OBJECT
};

#endif // GRUVBOX_H
