#ifndef SEEKREPLAYDIALOG_H
#define SEEKREPLAYDIALOG_H

#include <QDialog>

namespace Ui {
class SeekReplayDialog;
}

// Asks for the text to seek in a running replay. The token typed last is
// offered again and kept across runs ("SeekToken").
class SeekReplayDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SeekReplayDialog(QWidget *parent = nullptr);
    ~SeekReplayDialog() override;

    QString token() const;

private:
    Ui::SeekReplayDialog *ui;
};

#endif
