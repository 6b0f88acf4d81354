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
    if (m_timer.isActive()) {
        for (auto &pending : m_pending) {
            if (pending.first == label) {
                pending.second = text;
                return;
            }
        }
        m_pending.emplace_back(label, text);
        return;
    }
    label->setText(text);
    if (m_view->isVisible())
        m_timer.start();
}

void LabelThrottle::writePending()
{
    if (m_pending.empty())
        return;
    for (const auto &pending : m_pending)
        pending.first->setText(pending.second);
    m_pending.clear();
    // Keep the interval open, so the rate stays bounded under a steady flow.
    m_timer.start();
}
