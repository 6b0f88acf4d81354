#ifndef FITTEDTEXTTICKER_H
#define FITTEDTEXTTICKER_H

// A text ticker that leaves out labels that would collide: of ticks closer
// together on the axis than their labels need, it keeps the first and every
// one far enough from the last kept, so a short axis shows every second or
// third label instead of all of them printed over each other.

#include "QCustomPlotWrapper.h"

#include <QPointer>

class FittedTextTicker : public QCPAxisTickerText
{
public:
    explicit FittedTextTicker(QCPAxis *axis);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;

private:
    QPointer<QCPAxis> mAxis;
};

#endif // FITTEDTEXTTICKER_H
