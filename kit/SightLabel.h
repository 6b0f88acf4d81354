#ifndef SIGHTLABEL_H
#define SIGHTLABEL_H

#include <QLabel>

// A label for a sentence the user must read, inside a view that scrolls: in
// a tile narrower than the view's content, the part of the label past the
// view's edge is out of sight. Where the whole text does not fit the part
// in sight, the label wraps it there and ends what does not fit with an
// ellipsis, and its tool tip gives the whole text. The label's text, size
// and layout are those of a plain label.
class SightLabel : public QLabel
{
public:
    explicit SightLabel(QWidget *parent = nullptr);

    // The width of the label the user can see without scrolling across.
    int widthInSight() const;
    // Whether the text is shown shortened.
    bool isCut() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // The text's lines at width, as many as height holds; the last one
    // shortened when more text follows.
    QStringList linesIn(int width, int height, bool *cut) const;
    const class QScrollArea *area() const;

    bool m_watching = false;
};

#endif // SIGHTLABEL_H
