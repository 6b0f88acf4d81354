#ifndef SERVICE_VIEW_LOG_H
#define SERVICE_VIEW_LOG_H

// The service views' (NTRIP, AGNSS) named widgets and the log they write,
// as their suites read them.

#include <QString>
#include <QWidget>

template <class W> W *child(QWidget *view, const char *name)
{
    return view->findChild<W *>(QLatin1String(name));
}

// The whole log of the view.
QString logText(QWidget *view);
// How often the log holds `line`.
int count(QWidget *view, const QString &line);

#endif // SERVICE_VIEW_LOG_H
