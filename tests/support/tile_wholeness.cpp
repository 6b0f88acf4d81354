/*
 * Compares a sub-window with its tile, then the view with the sub-window, then the view's
 * descendants with the view, their parents and their scroll ranges. Findings are collected as text
 * and do not stop the check, so one misplaced widget may add several lines; an empty list means no
 * fault was found. The sub-window must already hold a widget.
 */
#include "tile_wholeness.h"

#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QString boxText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                     : w->objectName();
}

// The scroll area whose viewport shows w, below view, or null.
const QScrollArea *scrolledBy(const QWidget *w, const QWidget *view)
{
    // The walk ends at view, so a scroll area around the view does not count, while a view that is
    // itself a scroll area does.
    for (const QWidget *p = w->parentWidget(); p && p != view; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QScrollArea *>(p->parentWidget()))
            if (area->viewport() == p)
                return area;
    return nullptr;
}

} // namespace

QStringList view_tile_faults(const QMdiSubWindow *sub, const QRect &tile)
{
    QStringList faults;
    const QWidget *view = sub->widget();
    const QString name = QLatin1String(view->metaObject()->className());
    if (sub->geometry() != tile)
        faults << QStringLiteral("%1: sub-window at %2, its tile %3")
                      .arg(name, boxText(sub->geometry()), boxText(tile));
    // Both rectangles are in the sub-window's own coordinates, whereas the tile above is in those
    // of the sub-window's parent.
    if (!sub->rect().contains(view->geometry()))
        faults << QStringLiteral("%1: view at %2 in a sub-window of %3x%4")
                      .arg(name, boxText(view->geometry()))
                      .arg(sub->width())
                      .arg(sub->height());
    for (const QWidget *w : view->findChildren<QWidget *>()) {
        // isVisible() takes in the ancestors, so nothing below a hidden view is judged; windows of
        // their own may lie outside it.
        if (!w->isVisible() || w->isWindow() || w->geometry().isEmpty())
            continue;
        // geometry() is relative to the direct parent, so a nested widget has to be mapped before
        // it is compared with the view.
        const QRect box(w->mapTo(view, QPoint(0, 0)), w->size());
        if (!scrolledBy(w, view) && !view->rect().contains(box))
            faults << QStringLiteral("%1: %2 at %3 past the view's %4x%5")
                          .arg(name, nameOf(w), boxText(box))
                          .arg(view->width())
                          .arg(view->height());
        // Laid out for another size, a widget reaches past the one that
        // holds it (a scroll area's content past its viewport is scrolled).
        const QWidget *parent = w->parentWidget();
        const auto *area = qobject_cast<const QScrollArea *>(parent ? parent->parentWidget() : nullptr);
        // Only a viewport's direct child is exempt; widgets deeper in the scrolled content must
        // still fit their parents.
        if (parent && !(area && area->viewport() == parent) && !parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1: %2 at %3 past its holder %4 of %5x%6")
                          .arg(name, nameOf(w), boxText(w->geometry()), nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        const auto *scroll = qobject_cast<const QScrollArea *>(w);
        if (!scroll || !scroll->widget() || !scroll->widget()->isVisible())
            continue;
        const QSize content = scroll->widget()->size(), port = scroll->viewport()->size();
        const QScrollBar *across = scroll->horizontalScrollBar(), *down = scroll->verticalScrollBar();
        // Content 500 wide in a viewport of 300 needs a visible horizontal bar with a maximum of
        // at least 200; height is judged the same way.
        if ((content.width() > port.width() &&
             (!across->isVisible() || across->maximum() < content.width() - port.width())) ||
            (content.height() > port.height() &&
             (!down->isVisible() || down->maximum() < content.height() - port.height())))
            faults << QStringLiteral("%1: %2 holds %3x%4 in %5x%6, not all of it in reach")
                          .arg(name, nameOf(scroll))
                          .arg(content.width())
                          .arg(content.height())
                          .arg(port.width())
                          .arg(port.height());
    }
    return faults;
}
