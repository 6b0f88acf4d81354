#ifndef LABELTHROTTLE_H
#define LABELTHROTTLE_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

// Sets the read-out labels of a view at most once per interval while the
// view is shown: the first change at once, the latest of any that follow
// when the interval is up. A receiver at 921600 baud or a replay at
// "Maximum" hands over many epochs a second, and every label change costs a
// relayout and a repaint of the view. A hidden view's labels take every
// text at once; nothing is painted for them. A text given by its recipe is
// formatted only when it is shown: most values of such a flow are never.
class LabelThrottle : public QObject
{
public:
    explicit LabelThrottle(QWidget *view, int intervalMs = 100);

    void setText(QLabel *label, const QString &text);
    // The text make() returns; make holds copies of what it formats.
    template <typename Make> void format(QLabel *label, Make make)
    {
        if (m_timer.isActive())
            pendingOf(label) = {QString(), std::function<QString()>(std::move(make))};
        else
            show(label, make());
    }

private:
    struct Pending
    {
        QString text;
        std::function<QString()> make; // when set, the text is its result
    };
    Pending &pendingOf(QLabel *label);
    void show(QLabel *label, const QString &text);
    void writePending();

    QWidget *m_view;
    QTimer m_timer;
    std::vector<std::pair<QLabel *, Pending>> m_pending;
};

#endif // LABELTHROTTLE_H
