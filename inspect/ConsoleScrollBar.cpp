#include "ConsoleScrollBar.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

ConsoleScrollBar::ConsoleScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

ConsoleScrollBar::Look ConsoleScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look l;
    l.handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    l.empty = minimum() == maximum();
    l.atStart = sliderPosition() <= minimum();
    l.atEnd = sliderPosition() >= maximum();
    return l;
}

void ConsoleScrollBar::setAll(int maximum, int page, int single, int value)
{
    // Between the range and the value the bar passes through states it
    // never shows (a value short of a new end): the look is judged after.
    holding = true;
    if (minimum() != 0 || this->maximum() != maximum) {
        // A new range tells the scroll area to lay out its children again,
        // which repaints all of it, frame and both bars; it needs to know
        // only when the bar comes to be needed or no longer is.
        const bool wasNeeded = this->maximum() > minimum();
        {
            const QSignalBlocker quiet(this);
            setRange(0, maximum);
        }
        if (wasNeeded != (maximum > 0))
            Q_EMIT rangeChanged(0, maximum);
    }
    if (pageStep() != page)
        setPageStep(page);
    if (singleStep() != single)
        setSingleStep(single);
    if (this->value() != value)
        setValue(value);
    holding = false;
    const Look now = look();
    if (!(now == shown)) {
        shown = now;
        update();
    }
}

void ConsoleScrollBar::sliderChange(SliderChange change)
{
    if (!holding)
        QScrollBar::sliderChange(change);
}

void ConsoleScrollBar::paintEvent(QPaintEvent *event)
{
    shown = look();
    QScrollBar::paintEvent(event);
}
