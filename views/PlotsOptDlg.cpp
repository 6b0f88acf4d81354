/*
 * Copies a set of plot options into the form's widgets and reads them back on request.
 * setOptions() keeps the given set as the base that options() later overlays with the widget
 * values, so edits live in the widgets alone until a caller asks for them. A 100 ms timer carries
 * the chosen speed unit and coordinate format over to the fields that depend on them.
 */
#include "PlotsOptDlg.h"

#include "ui_PlotsOptDlg.h"

#include <QTimerEvent>

PlotsOptDlg::PlotsOptDlg(QWidget *parent) : QDialog(parent), ui(new Ui::PlotsOptDlg)
{
    ui->setupUi(this);
    ui->lineEditLatRef->setLongitude(0);
    ui->lineEditLongRef->setLongitude(1);
    setWindowTitle(tr("Plots Options"));
    mTimerId = startTimer(100, Qt::CoarseTimer);
}

PlotsOptDlg::~PlotsOptDlg()
{
    // Frees only the struct of widget pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

void PlotsOptDlg::setOptions(const plots_opt &opt)
{
    mShown = opt;
    // The combo boxes store plain indexes, so the order of their items in the form must match the
    // numbering of the option values.
    ui->comboBoxLatLongFormat->setCurrentIndex(opt.latlong_format);
    ui->comboBoxSpeedUnit->setCurrentIndex(opt.speed_unit);
    ui->comboBoxBearingRangeType->setCurrentIndex(opt.bearing_range_type);
    // One box stands for both bands: with latitude on and longitude off it shows checked, and
    // options() then returns both on.
    ui->checkBoxLatLongRef->setChecked(opt.lat_band_on || opt.lon_band_on);
    ui->lineEditLatRef->setMode(opt.latlong_format);
    ui->lineEditLatRef->setValue(opt.lat_ref);
    ui->doubleSpinBoxLatRange->setValue(opt.lat_range);
    ui->lineEditLongRef->setMode(opt.latlong_format);
    ui->lineEditLongRef->setValue(opt.lon_ref);
    ui->doubleSpinBoxLongRange->setValue(opt.lon_range);
    ui->doubleSpinBoxAltRef->setValue(opt.alt_ref);
    ui->doubleSpinBoxAltRange->setValue(opt.alt_range);
    ui->checkBoxAltRef->setChecked(opt.alt_band_on);
    ui->doubleSpinBoxBearingRef->setValue(opt.bearing_ref);
    ui->doubleSpinBoxBearingRange->setValue(opt.bearing_range);
    ui->checkBoxBearingRef->setChecked(opt.bearing_band_on);
    ui->doubleSpinBoxSpeedRef->setValue(opt.speed_ref);
    ui->doubleSpinBoxSpeedRange->setValue(opt.speed_range);
    ui->checkBoxSpeedRef->setChecked(opt.speed_band_on);
}

plots_opt PlotsOptDlg::options() const
{
    // Starting from the last set given keeps any field that no widget below overwrites.
    plots_opt opt = mShown;
    opt.lat_ref = ui->lineEditLatRef->value();
    opt.lat_range = ui->doubleSpinBoxLatRange->value();
    opt.lat_band_on = ui->checkBoxLatLongRef->isChecked();
    opt.lon_ref = ui->lineEditLongRef->value();
    opt.lon_range = ui->doubleSpinBoxLongRange->value();
    opt.lon_band_on = ui->checkBoxLatLongRef->isChecked();
    opt.alt_ref = ui->doubleSpinBoxAltRef->value();
    opt.alt_range = ui->doubleSpinBoxAltRange->value();
    opt.alt_band_on = ui->checkBoxAltRef->isChecked();
    opt.bearing_ref = ui->doubleSpinBoxBearingRef->value();
    opt.bearing_range = ui->doubleSpinBoxBearingRange->value();
    opt.bearing_band_on = ui->checkBoxBearingRef->isChecked();
    opt.speed_ref = ui->doubleSpinBoxSpeedRef->value();
    opt.speed_range = ui->doubleSpinBoxSpeedRange->value();
    opt.speed_band_on = ui->checkBoxSpeedRef->isChecked();
    opt.bearing_range_type = uint8_t(ui->comboBoxBearingRangeType->currentIndex());
    opt.speed_unit = uint8_t(ui->comboBoxSpeedUnit->currentIndex());
    opt.latlong_format = uint8_t(ui->comboBoxLatLongFormat->currentIndex());
    return opt;
}

void PlotsOptDlg::timerEvent(QTimerEvent *event)
{
    // Other timers of the dialog belong to the base class.
    if (event->timerId() != mTimerId) {
        QDialog::timerEvent(event);
        return;
    }
    // Setting a suffix rewrites the box's text from its value, which would
    // undo a number the user is halfway through typing: only a new unit does.
    const QString unit = ui->comboBoxSpeedUnit->currentText();
    for (QDoubleSpinBox *box : {ui->doubleSpinBoxSpeedRef, ui->doubleSpinBoxSpeedRange})
        if (box->suffix() != unit)
            box->setSuffix(unit);
    // Polled on each tick, so a newly picked format reaches both fields within about a tick,
    // without a signal connection.
    ui->lineEditLatRef->setMode(ui->comboBoxLatLongFormat->currentIndex());
    ui->lineEditLongRef->setMode(ui->comboBoxLatLongFormat->currentIndex());
}

void PlotsOptDlg::on_pushButtonResetDefault_clicked()
{
    // The defaults go through a copy and then setOptions(), which replaces both the widget
    // contents and the base set; unsaved edits are lost.
    plots_opt opt = mShown;
    plots_opt_defaults(&opt);
    setOptions(opt);
}
