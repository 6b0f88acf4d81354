// Page 18: the navigation engine's settings (CFG-NAVX). Each setting has a
// mask box that tells the receiver to apply it and enables its widgets.

#include "ConfigureFill.h"
#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include <iterator>

using namespace configure_fill;

namespace {

static_assert(sizeof(cfg_navx) == 44, "CFG-NAVX payload");

// The mask boxes and their bits; bit 4 has no box the receiver may see.
const struct
{
    QCheckBox *Ui::ConfigureView::*box;
    int bit;
} kNavXMasks[] = {
    {&Ui::ConfigureView::checkBoxCfgNavXDyModel, 0},
    {&Ui::ConfigureView::checkBoxCfgNavXFixMode, 1},
    {&Ui::ConfigureView::checkBoxCfgNavXMinMaxSVs, 2},
    {&Ui::ConfigureView::checkBoxCfgNavXMinCN0, 3},
    {&Ui::ConfigureView::checkBoxCfgNavXInit3DFix, 5},
    {&Ui::ConfigureView::checkBoxCfgNavXMinElev, 6},
    {&Ui::ConfigureView::checkBoxCfgNavXDrLimit, 7},
    {&Ui::ConfigureView::checkBoxCfgNavXNavSystem, 8},
    {&Ui::ConfigureView::checkBoxCfgNavXWNRollOver, 9},
    {&Ui::ConfigureView::checkBoxCfgNavXAltAiding, 10},
    {&Ui::ConfigureView::checkBoxCfgNavXpDopLimit, 11},
    {&Ui::ConfigureView::checkBoxCfgNavXtDopLimit, 12},
    {&Ui::ConfigureView::checkBoxCfgNavXStaticHoldTh, 13},
};

// Byte 5: the fix mode in the low bits, the filters as "off" bits.
constexpr uint8_t kFixModeBits = 0x0F;
constexpr uint8_t kSpeedFilterOff = 0x10;
constexpr uint8_t kHeadingFilterOff = 0x20;

// The navigation systems of byte 13, by check box.
QCheckBox *Ui::ConfigureView::*const kNavSystems[] = {
    &Ui::ConfigureView::checkBoxCfgNavXNavGPS,
    &Ui::ConfigureView::checkBoxCfgNavXNavBDS,
    &Ui::ConfigureView::checkBoxCfgNavXNavGlonass,
};

} // namespace

QByteArray ConfigureView::cfgNavXMessage() const
{
    // Every value goes out whatever its mask, disabled widgets included.
    cfg_navx navx{};
    uint32_t mask = 0;
    for (const auto &m : kNavXMasks)
        if ((ui->*m.box)->isChecked())
            mask |= 1u << m.bit;
    navx.mask = mask;
    // No current item (an answer the combo lacks) sends 0xFF and 0x0F.
    navx.dynModel = uint8_t(ui->comboBoxCfgNavXDynModel->currentIndex());
    uint8_t fixMode = uint8_t(ui->comboBoxCfgNavXFixMode->currentIndex()) & kFixModeBits;
    if (!ui->checkBoxCfgNavXSpeedFilter->isChecked())
        fixMode |= kSpeedFilterOff;
    if (!ui->checkBoxCfgNavXHeadingFilter->isChecked())
        fixMode |= kHeadingFilterOff;
    navx.fixMode = fixMode;
    navx.minSVs = uint8_t(ui->spinBoxCfgNavXMinSVs->value());
    navx.maxSVs = uint8_t(ui->spinBoxCfgNavXMaxSVs->value());
    navx.minCN0 = uint8_t(ui->spinBoxCfgNavXMinCN0->value());
    navx.init3DFix = uint8_t(ui->spinBoxCfgNavXInit3DFix->value());
    navx.minElev = int8_t(ui->spinBoxCfgNavXMinElev->value());
    navx.drLimit = uint8_t(ui->spinBoxCfgNavXDrLimit->value());
    for (size_t i = 0; i < std::size(kNavSystems); ++i)
        if ((ui->*kNavSystems[i])->isChecked())
            navx.navSystem |= uint8_t(1u << i);
    navx.wnRollOver = uint16_t(ui->spinBoxCfgNavXWnRollOver->value());
    navx.fixedAlt = float(ui->doubleSpinBoxCfgNavXFixedAlt->value());
    navx.fixedAltVar = float(ui->doubleSpinBoxCfgNavXFixedAltVar->value());
    navx.pDop = float(ui->doubleSpinBoxCfgNavXpDop->value());
    navx.tDop = float(ui->doubleSpinBoxCfgNavXtDop->value());
    navx.pAcc = float(ui->doubleSpinBoxCfgNavXpAcc->value());
    navx.tAcc = float(ui->doubleSpinBoxCfgNavXtAcc->value());
    navx.staticHoldTh = float(ui->doubleSpinBoxCfgNavXStaticHoldTh->value());
    return cfgFrame(0x07, navx);
}

void ConfigureView::onCfgNavX(const cfg_navx &navx)
{
    // The mask says what the receiver applied, not what the user wants to
    // send next: no mask box changes.
    ui->comboBoxCfgNavXDynModel->setCurrentIndex(navx.dynModel);
    ui->comboBoxCfgNavXFixMode->setCurrentIndex(navx.fixMode & kFixModeBits);
    fill(ui->checkBoxCfgNavXSpeedFilter, !(navx.fixMode & kSpeedFilterOff));
    fill(ui->checkBoxCfgNavXHeadingFilter, !(navx.fixMode & kHeadingFilterOff));
    fill(ui->spinBoxCfgNavXMinSVs, navx.minSVs);
    fill(ui->spinBoxCfgNavXMaxSVs, navx.maxSVs);
    fill(ui->spinBoxCfgNavXMinCN0, navx.minCN0);
    fill(ui->spinBoxCfgNavXInit3DFix, navx.init3DFix);
    fillClamped(ui->spinBoxCfgNavXMinElev, navx.minElev);
    fill(ui->spinBoxCfgNavXDrLimit, navx.drLimit);
    for (size_t i = 0; i < std::size(kNavSystems); ++i)
        fill(ui->*kNavSystems[i], (navx.navSystem >> i) & 1u);
    fill(ui->spinBoxCfgNavXWnRollOver, navx.wnRollOver.value());
    fillReal(ui->doubleSpinBoxCfgNavXFixedAlt, navx.fixedAlt.value());
    fillReal(ui->doubleSpinBoxCfgNavXFixedAltVar, navx.fixedAltVar.value());
    fillReal(ui->doubleSpinBoxCfgNavXpDop, navx.pDop.value());
    fillReal(ui->doubleSpinBoxCfgNavXtDop, navx.tDop.value());
    fillReal(ui->doubleSpinBoxCfgNavXpAcc, navx.pAcc.value());
    fillReal(ui->doubleSpinBoxCfgNavXtAcc, navx.tAcc.value());
    fillReal(ui->doubleSpinBoxCfgNavXStaticHoldTh, navx.staticHoldTh.value());
    // The NMEA page's model is the same setting. A model it does not list
    // would leave it without a selection, and its Send would then ask the
    // receiver for model -1: it keeps what it showed, as for "DM=".
    if (navx.dynModel < ui->comboBoxDynamicModel->count())
        ui->comboBoxDynamicModel->setCurrentIndex(navx.dynModel);
}

void ConfigureView::on_checkBoxCfgNavXAllOn_clicked(bool checked)
{
    QCheckBox *const boxes[] = {
        ui->checkBoxCfgNavXDyModel,   ui->checkBoxCfgNavXFixMode,
        ui->checkBoxCfgNavXMinMaxSVs, ui->checkBoxCfgNavXMinCN0,
        ui->checkBoxCfgNavXReserved,  ui->checkBoxCfgNavXInit3DFix,
        ui->checkBoxCfgNavXMinElev,   ui->checkBoxCfgNavXDrLimit,
        ui->checkBoxCfgNavXNavSystem, ui->checkBoxCfgNavXWNRollOver,
        ui->checkBoxCfgNavXAltAiding, ui->checkBoxCfgNavXpDopLimit,
        ui->checkBoxCfgNavXtDopLimit, ui->checkBoxCfgNavXStaticHoldTh,
    };
    for (QCheckBox *box : boxes)
        box->setChecked(checked);
}
