#ifndef CONSOLEPANE_H
#define CONSOLEPANE_H

#include <QAbstractScrollArea>

class ConsoleLines;

// A read-only console over ConsoleLines: it lays out only the lines in
// sight, so a pane of a million lines scrolls, paints and takes new lines
// as fast as an empty one. No line wrap; text is selectable by mouse and
// keyboard and copied with Ctrl+C or the context menu, as in a read-only
// plain text edit. The vertical scroll bar counts lines.
class ConsolePane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ConsolePane(QWidget *parent = nullptr);
    ~ConsolePane() override;

    void setLines(const ConsoleLines *lines);
    const ConsoleLines *lines() const { return source; }

    // Call after the lines changed (added, dropped or cleared). When
    // `followEnd` is set and the pane showed the end, it shows the new end;
    // otherwise the line at the top stays there while it is kept.
    void linesChanged(bool followEnd);

    void setTabStopDistance(qreal distance);
    qreal tabStopDistance() const { return tabStop; }

    // Serial of the line at the top of the pane.
    qint64 topLine() const;
    QString selectedText() const;
    bool hasSelection() const;

public Q_SLOTS:
    void copy();
    void selectAll();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Private;
    Private *d;
    const ConsoleLines *source = nullptr;
    qreal tabStop = 80;
};

#endif // CONSOLEPANE_H
