#ifndef CONSOLESCROLLBAR_H
#define CONSOLESCROLLBAR_H

#include <QRect>
#include <QScrollBar>

// A console's scroll bar. The console sets its range, steps and value
// together with every write, ten times a second while lines arrive; the bar
// repaints (and the frame under it with it) only when that changes what it
// shows. In a pane of thousands of lines the handle of a console that
// follows its end stays on the same pixels however many lines come.
class ConsoleScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    ConsoleScrollBar(Qt::Orientation orientation, QWidget *parent);

    // The range 0 to maximum, the steps and the value, each set only when
    // it changes, and one repaint at most.
    void setAll(int maximum, int page, int single, int value);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a paint draws of the range, steps and value.
    struct Look
    {
        QRect handle;
        bool empty = true;
        bool atStart = true;
        bool atEnd = true;
        bool operator==(const Look &o) const
        {
            return handle == o.handle && empty == o.empty && atStart == o.atStart &&
                   atEnd == o.atEnd;
        }
    };
    Look look() const;

    bool holding = false;
    // The look painted, or asked to be painted, last.
    Look shown;
};

#endif // CONSOLESCROLLBAR_H
