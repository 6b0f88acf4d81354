#ifndef NMEAVIEW_H
#define NMEAVIEW_H

#include "keobin_reader.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

class ConsoleLines;
class FlushPacer;

namespace Ui {
class NmeaView;
}

// The text console of the receive road: every NMEA sentence and KEOBIN frame
// the window's parsers complete, one line each, and the sentences that failed
// their checksum on a tab of their own.
class NmeaView : public QWidget
{
    Q_OBJECT

public:
    explicit NmeaView(QWidget *parent = nullptr);
    ~NmeaView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

public Q_SLOTS:
    void onNmeaMessage(QByteArray msg);
    void onKeobinMessage(const keobin_reader &reader);
    void onNmeaChecksumError(QByteArray errbuf);

private Q_SLOTS:
    void on_pushButtonClear_clicked();
    void on_pushButtonClearErrors_clicked();
    void on_pushButtonScrollButtom2_clicked();
    void on_pushButtonScrollBottom_clicked(bool checked);

private:
    void addNewText(const QByteArray &bytes, bool frame, int length);
    void flush();

    Ui::NmeaView *ui;
    // Compiled once per change of the expression's text, not per sentence.
    QRegularExpression filter;
    bool filterEmpty = true;
    // Every line kept, formatted when shown.
    ConsoleLines *lines;
    // Checksum failures waiting for the next write.
    QStringList waitingErrors;
    FlushPacer *pacer;
};

#endif // NMEAVIEW_H
