#ifndef ENDFOLLOWER_H
#define ENDFOLLOWER_H

#include <QObject>

class QAbstractScrollArea;

// Keeps a log pane's newest line in sight while the user leaves the pane at
// its end, and leaves it where the user scrolled it otherwise, until the
// user scrolls back to the end. A pane's end also moves away from what it
// shows without any scrolling: a horizontal scroll bar that comes with the
// first long line, a note or a language's longer labels taking some of the
// pane's height, lines laid out later than they were added. Deciding at each
// append whether the pane is at its end misses those, and once missed the
// pane stays behind for good; the pane's range is followed instead.
class EndFollower : public QObject
{
public:
    // Lives with the pane's vertical scroll bar.
    explicit EndFollower(QAbstractScrollArea *pane);

    // Whether the pane keeps to its end.
    bool following() const { return m_following; }

private:
    bool m_following = true;
};

#endif // ENDFOLLOWER_H
