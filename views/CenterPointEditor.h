#ifndef CENTERPOINTEDITOR_H
#define CENTERPOINTEDITOR_H

// Modal editor of the fix scatter's centre point in one of three formats:
// decimal degrees, degrees and decimal minutes, degrees/minutes/seconds.

#include <QDialog>
#include <memory>

namespace Ui {
class CenterPointEditor;
}

class CenterPointEditor : public QDialog
{
    Q_OBJECT

public:
    explicit CenterPointEditor(QWidget *parent = nullptr);
    ~CenterPointEditor() override;

    double latitude() const;
    double longitude() const;

Q_SIGNALS:
    void pollAverageLatlong();

public Q_SLOTS:
    void setLatlong(double lat, double lon);
    void setLatlongFormat(int fmt);

private Q_SLOTS:
    void on_pushButtonFillWithAvg_clicked();
    void on_comboBoxFormat_currentIndexChanged(int index);

private:
    std::unique_ptr<Ui::CenterPointEditor> ui;
};

#endif // CENTERPOINTEDITOR_H
