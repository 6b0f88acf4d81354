#ifndef DEBUGVIEW_H
#define DEBUGVIEW_H

#include <QByteArray>
#include <QPalette>
#include <QSettings>
#include <QWidget>

class ConsoleLines;
class FlushPacer;
class ConsolePane;

namespace Ui {
class DebugView;
}

// The raw byte stream as text: printable bytes as they are, every other byte
// as a four-character escape. The visual pane holds the last complete block
// of lines up to a line with the end-line token, so one NMEA epoch stands
// still until the next one is complete.
class DebugView : public QWidget
{
    Q_OBJECT

public:
    explicit DebugView(QWidget *parent = nullptr);
    ~DebugView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The block collected since the visual pane was last filled is kept to
    // this many bytes; its oldest whole lines go first.
    static constexpr int VisualBlockLimit = 1 << 20;

public Q_SLOTS:
    void onData(QByteArray data);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void on_pushButtonFont_clicked();
    void on_pushButtonTheme_clicked(bool checked);
    void on_pushButtonEye_toggled(bool checked);
    void on_pushButtonClear_clicked();
    void on_comboBoxTabSpace_currentIndexChanged(int index);
    void on_pushButtonScrollDown_clicked(bool checked);

private:
    void setUpPane(ConsolePane *pane);
    void applyTabSpace(int index);
    bool blockHasToken();
    void boundVisualBlock();
    void publishVisualBlock();
    void flush();

    Ui::DebugView *ui;
    QPalette lightPalette;
    QPalette darkPalette;
    int theme = 1;
    QByteArray visualBlock;
    char lastByte = 0;
    bool firstShow = true;
    QSettings settings;

    // Every line of the raw pane, as the bytes that came, and the visual
    // pane's block.
    ConsoleLines *rawLines;
    ConsoleLines *visualLines;
    // The latest complete block, waiting for the next write of the visual
    // pane.
    QByteArray waitingVisual;
    bool visualWaiting = false;
    FlushPacer *pacer;
    // The token search looks only at what came since the last search.
    QString tokenText;
    QByteArray token;
    int searchedUpTo = 0;
    // The block starts this far into visualBlock: lines cut by the limit are
    // skipped before they are removed.
    int visualFrom = 0;
    // Set when the block limit cut a line: bytes are left out up to the
    // next line feed, so the visual pane shows whole lines only.
    bool skippingLine = false;
};

#endif // DEBUGVIEW_H
