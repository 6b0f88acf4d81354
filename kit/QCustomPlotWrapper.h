#ifndef QCUSTOMPLOTWRAPPER_H
#define QCUSTOMPLOTWRAPPER_H

// The one way into QCustomPlot. Its header uses the Qt keywords "signals" and
// "foreach", which this project switches off (QT_NO_KEYWORDS, QT_NO_FOREACH):
// they are defined for that header alone and removed right after it.

#include <utility>

#if defined(signals) || defined(foreach)
#error "QCustomPlotWrapper.h: signals or foreach is already defined"
#endif

#define signals Q_SIGNALS
#define foreach(variable, container) for (variable : std::as_const(container))

#include <qcustomplot.h>

#undef signals
#undef foreach

#endif // QCUSTOMPLOTWRAPPER_H
