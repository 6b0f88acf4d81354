#ifndef CHIPTDVIEW_H
#define CHIPTDVIEW_H

// Chip tester logs collected in a list, each made into its PDF report beside
// it; a tick or a cross tells which files gave a report.

#include <QSettings>
#include <QWidget>
#include <memory>

namespace Ui {
class ChipTdView;
}

class ChipTdView : public QWidget
{
    Q_OBJECT

public:
    explicit ChipTdView(QWidget *parent = nullptr);
    ~ChipTdView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void closeEvent(QCloseEvent *e) override;

private Q_SLOTS:
    void addfile(QString path);
    bool makepdf(QString xlspath);
    void on_pushButtonMake_clicked();
    void on_pushButtonAddFile_clicked();
    void on_pushButtonAddDir_clicked();
    void on_pushButtonRemoveFile_clicked();
    void on_pushButtonRemoveAll_clicked();

private:
    void setInputEnabled(bool enabled);

    std::unique_ptr<Ui::ChipTdView> ui;
    QSettings m_settings;
    QString m_logPath;
    // Measured columns the last report read could not hold.
    uint32_t m_columnsLeftOut = 0;
    QString m_failure; // why the last report was not written, empty when it was
};

#endif // CHIPTDVIEW_H
