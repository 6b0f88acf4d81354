/*
 * Uses one single-shot timer as a gate: while it runs, new texts wait in a list with one entry per
 * label, and otherwise they go straight to the label. Each timeout writes the list out and reopens
 * the interval.
 */
#include "LabelThrottle.h"

#include <QLabel>
#include <QWidget>

LabelThrottle::LabelThrottle(QWidget *view, int intervalMs) : m_view(view)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LabelThrottle::writePending);
}

void LabelThrottle::setText(QLabel *label, const QString &text)
{
    if (m_timer.isActive())
        pendingOf(label) = {text, nullptr};
    else
        show(label, text);
}

LabelThrottle::Pending &LabelThrottle::pendingOf(QLabel *label)
{
    // A label already waiting has its entry overwritten, so only its newest text survives.
    for (auto &pending : m_pending)
        if (pending.first == label)
            return pending.second;
    m_pending.emplace_back(label, Pending());
    return m_pending.back().second;
}

void LabelThrottle::show(QLabel *label, const QString &text)
{
    label->setText(text);
    if (m_view->isVisible())
        m_timer.start();
}

void LabelThrottle::writePending()
{
    // An idle interval ends here without a restart, so the next change shows at once.
    if (m_pending.empty())
        return;
    for (const auto &pending : m_pending)
        pending.first->setText(pending.second.make ? pending.second.make() : pending.second.text);
    m_pending.clear();
    // Keep the interval open, so the rate stays bounded under a steady flow.
    m_timer.start();
}
