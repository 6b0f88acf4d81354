#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

#include <QObject>

// Counts the paint events of the widgets it is installed on.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // PAINTCOUNTER_H
