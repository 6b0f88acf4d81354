#ifndef CFGRFVIEW_H
#define CFGRFVIEW_H

#include "keobin_records.h"

#include <QMenu>
#include <QSettings>
#include <QStringList>
#include <QWidget>

class QAction;
class QTableWidget;

namespace Ui {
class CfgRfView;
}

// The raw words of the RF front end (CFG-RF) and the analog block (CFG-ANA):
// query, edit, write back, export and re-import. Rows 0 to 13 are written,
// rows 14 and 15 only read; the view knows no register meanings.
class CfgRfView : public QWidget
{
    Q_OBJECT

public:
    explicit CfgRfView(QWidget *parent = nullptr);
    ~CfgRfView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    static bool isValidRegisterText(const QString &text);

Q_SIGNALS:
    void sendSerialData(QByteArray data);

private Q_SLOTS:
    void onCfgRf(const cfg_rf &msg, int words_count);
    void onCfgAna(const cfg_rf &msg, int words_count);
    void onImportMenuAboutToShow();
    void onClearHistory();
    void onImportCfgFile();
    void onHistoryActionTriggered();
    void on_pushButtonQuery_clicked();
    void on_pushButtonSetup_clicked();
    void on_pushButtonExport_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initTable(QTableWidget *table);
    void checkCells(QTableWidget *table);
    void importFile(QTableWidget *table, const QString &path);
    void exportFile(QTableWidget *table, const QString &path);
    QTableWidget *currentTable() const;
    int currentSubId() const;
    void fillFromReply(QTableWidget *table, const cfg_rf &msg, int words_count);
    QString blockWord() const;
    QString defaultFileName() const;

    Ui::CfgRfView *ui;
    int timerId = 0;
    QString cfgPath;
    QAction *actionSelectFile = nullptr;
    QAction *actionAutoSetup = nullptr;
    QAction *actionClearHistory = nullptr;
    QMenu importMenu;
    QStringList history;
    QSettings settings;
};

#endif // CFGRFVIEW_H
