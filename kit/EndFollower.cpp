#include "EndFollower.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

EndFollower::EndFollower(QAbstractScrollArea *pane) : QObject(pane->verticalScrollBar())
{
    QScrollBar *bar = pane->verticalScrollBar();
    m_following = bar->value() >= bar->maximum();
    // The user's scrolling, or the pane's own, decides; a range that grows
    // under a pane at its end takes the pane with it.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_following = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_following && bar->value() != maximum)
            bar->setValue(maximum);
    });
}
