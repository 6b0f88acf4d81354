#ifndef HEXVIEW_H
#define HEXVIEW_H

#include "keobin_reader.h"

#include <QWidget>

class ConsoleLines;
class FlushPacer;

namespace Ui {
class HexView;
}

// Every KEOBIN frame the window's parser accepts, in hexadecimal: the whole
// frame a fixed number of bytes a line, or header, length, class, sub id,
// payload and checksum on labelled lines.
class HexView : public QWidget
{
    Q_OBJECT

public:
    explicit HexView(QWidget *parent = nullptr);
    ~HexView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

public Q_SLOTS:
    void onKeobinMessage(const keobin_reader &reader);

private Q_SLOTS:
    void on_pushButtonClear_clicked();
    void on_pushButtonScrollBottom_clicked(bool checked);

private:
    void flush();

    Ui::HexView *ui;
    // Every frame kept, its lines formatted when shown.
    ConsoleLines *lines;
    // The column box's number, kept as it changes rather than read per frame.
    int columns = 0;
    FlushPacer *pacer;
};

#endif // HEXVIEW_H
