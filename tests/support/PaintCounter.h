#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

#include <QObject>
#include <QRegion>

// Counts the paint events of the widgets it is installed on, and gathers
// what they painted (each widget's own coordinates).
class PaintCounter : public QObject
{
public:
    int count = 0;
    QRegion painted;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // PAINTCOUNTER_H
