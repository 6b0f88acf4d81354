#ifndef NMEATOKMLDIALOG_H
#define NMEATOKMLDIALOG_H

#include <QColor>
#include <QDialog>
#include <QFile>
#include <QList>
#include <QString>

#include "KmlCreator.h"

class NmeaParser;
class QProgressBar;

namespace Ui {
class NMEAtoKMLDialog;
}

// Converts NMEA logs into KML documents beside them, one after the other in
// table order. Each log runs through a parser and a reader of its own; the
// loop keeps the window alive between chunks, and closing the log being read
// is how a run stops.
class NMEAtoKMLDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NMEAtoKMLDialog(QWidget *parent = nullptr);
    ~NMEAtoKMLDialog() override;

    // Decoding of the positions by the private parsers.
    void setDecode(bool on) { decode = on; }
    bool decodeEnabled() const { return decode; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private Q_SLOTS:
    void on_pushButtonAddNMEA_clicked();
    void addNmeaFile(QString fn);
    bool convert(QString nmea_path, QString kml_path, QString tag, QColor color);
    void on_pushButtonCreate_clicked();
    void on_pushButtonClear_clicked();
    void on_checkBoxIncludeSates_clicked(bool checked);

private:
    void setRunning(bool running);

    Ui::NMEAtoKMLDialog *ui;
    bool decode = false;
    QList<QColor> colors;
    QFile nmeaFile;
    bool yesToAll = false;
    QProgressBar *currentBar = nullptr;
    QString lastPath;
};

#endif // NMEATOKMLDIALOG_H
