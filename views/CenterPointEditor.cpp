/*
 * Edits a latitude and a longitude in degree, minute and second boxes. The boxes themselves hold
 * the position, so setting it, reading it and changing the format all go through them, while the
 * chosen format is kept in QSettings.
 */
#include "CenterPointEditor.h"
#include "ui_CenterPointEditor.h"

#include "degree_boxes.h"

#include <QSettings>
#include <algorithm>

CenterPointEditor::CenterPointEditor(QWidget *parent)
    : QDialog(parent), ui(new Ui::CenterPointEditor)
{
    ui->setupUi(this);
    setWindowTitle(tr("Edit center location"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/editor.png")));
    const int format = QSettings().value(QStringLiteral("LatLongFormat"), 0).toInt();
    // A stored number outside 0 to 2 is pulled into range, as setLatlong() ignores other indexes.
    ui->comboBoxFormat->setCurrentIndex(std::clamp(format, 0, 2));
    ui->comboBoxFormat->setToolTip(tr("Latitude and longitude format."));
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares it.
CenterPointEditor::~CenterPointEditor() = default;

void CenterPointEditor::setLatlong(double lat, double lon)
{
    // An index outside the three formats leaves the boxes as they are.
    const int format = ui->comboBoxFormat->currentIndex();
    if (format < 0 || format > 2)
        return;
    degree_boxes_show(format, lat, ui->doubleSpinBoxLatDegree, ui->doubleSpinBoxLatMinute,
                      ui->doubleSpinBoxLatSecond);
    degree_boxes_show(format, lon, ui->doubleSpinBoxLonDegree, ui->doubleSpinBoxLonMinute,
                      ui->doubleSpinBoxLonSecond);
}

void CenterPointEditor::setLatlongFormat(int fmt)
{
    ui->comboBoxFormat->setCurrentIndex(fmt);
}

double CenterPointEditor::latitude() const
{
    return degree_boxes_value(ui->doubleSpinBoxLatDegree, ui->doubleSpinBoxLatMinute,
                              ui->doubleSpinBoxLatSecond);
}

double CenterPointEditor::longitude() const
{
    return degree_boxes_value(ui->doubleSpinBoxLonDegree, ui->doubleSpinBoxLonMinute,
                              ui->doubleSpinBoxLonSecond);
}

void CenterPointEditor::on_pushButtonFillWithAvg_clicked()
{
    Q_EMIT pollAverageLatlong();
}

void CenterPointEditor::on_comboBoxFormat_currentIndexChanged(int index)
{
    QSettings().setValue(QStringLiteral("LatLongFormat"), index);
    // Both values are read from the boxes before the call refills them in the new format.
    setLatlong(latitude(), longitude());
}
