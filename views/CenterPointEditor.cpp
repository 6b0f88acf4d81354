#include "CenterPointEditor.h"
#include "ui_CenterPointEditor.h"

#include "gnss_helpers.h"

#include <QSettings>
#include <algorithm>

CenterPointEditor::CenterPointEditor(QWidget *parent)
    : QDialog(parent), ui(new Ui::CenterPointEditor)
{
    ui->setupUi(this);
    setWindowTitle(tr("Edit center location"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/editor.png")));
    const int format = QSettings().value(QStringLiteral("LatLongFormat"), 0).toInt();
    ui->comboBoxFormat->setCurrentIndex(std::clamp(format, 0, 2));
    ui->comboBoxFormat->setToolTip(tr("Latitude and longitude format."));
}

CenterPointEditor::~CenterPointEditor() = default;

void CenterPointEditor::setLatlong(double lat, double lon)
{
    switch (ui->comboBoxFormat->currentIndex()) {
    case 0:
        ui->doubleSpinBoxLatDegree->setSignedValue(lat);
        ui->doubleSpinBoxLatMinute->setValue(0);
        ui->doubleSpinBoxLatSecond->setValue(0);
        ui->doubleSpinBoxLonDegree->setSignedValue(lon);
        ui->doubleSpinBoxLonMinute->setValue(0);
        ui->doubleSpinBoxLonSecond->setValue(0);
        break;
    case 1: {
        double degrees = 0, minutes = 0;
        gnss_degrees_to_dm(lat, &degrees, &minutes);
        ui->doubleSpinBoxLatDegree->setSignedValue(degrees);
        ui->doubleSpinBoxLatMinute->setValue(minutes);
        ui->doubleSpinBoxLatSecond->setValue(0);
        gnss_degrees_to_dm(lon, &degrees, &minutes);
        ui->doubleSpinBoxLonDegree->setSignedValue(degrees);
        ui->doubleSpinBoxLonMinute->setValue(minutes);
        ui->doubleSpinBoxLonSecond->setValue(0);
        break;
    }
    case 2: {
        double degrees = 0, minutes = 0, seconds = 0;
        gnss_degrees_to_dms(lat, &degrees, &minutes, &seconds);
        ui->doubleSpinBoxLatDegree->setSignedValue(degrees);
        ui->doubleSpinBoxLatMinute->setValue(minutes);
        ui->doubleSpinBoxLatSecond->setValue(seconds);
        gnss_degrees_to_dms(lon, &degrees, &minutes, &seconds);
        ui->doubleSpinBoxLonDegree->setSignedValue(degrees);
        ui->doubleSpinBoxLonMinute->setValue(minutes);
        ui->doubleSpinBoxLonSecond->setValue(seconds);
        break;
    }
    default:
        break;
    }
}

void CenterPointEditor::setLatlongFormat(int fmt)
{
    ui->comboBoxFormat->setCurrentIndex(fmt);
}

double CenterPointEditor::latitude() const
{
    return gnss_dms_to_degrees(ui->doubleSpinBoxLatDegree->signedValue(),
                               ui->doubleSpinBoxLatMinute->value(),
                               ui->doubleSpinBoxLatSecond->value());
}

double CenterPointEditor::longitude() const
{
    return gnss_dms_to_degrees(ui->doubleSpinBoxLonDegree->signedValue(),
                               ui->doubleSpinBoxLonMinute->value(),
                               ui->doubleSpinBoxLonSecond->value());
}

void CenterPointEditor::on_pushButtonFillWithAvg_clicked()
{
    Q_EMIT pollAverageLatlong();
}

void CenterPointEditor::on_comboBoxFormat_currentIndexChanged(int index)
{
    QSettings().setValue(QStringLiteral("LatLongFormat"), index);
    setLatlong(latitude(), longitude());
}
