// The binary pages 19 to 24: CFG-RESTART, CFG-TPX, CFG-SYS, CFG-WNREF,
// CFG-NAVLMT and CFG-TPGRP. Their answers land here whatever page is shown.

#include "ConfigureFill.h"
#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include <algorithm>
#include <iterator>

using namespace configure_fill;

namespace {

// Converts the widgets of six configuration pages into binary command frames, and writes received
// records back into the same widgets. Sending goes through one switch that picks the record by
// page, fills a zeroed struct and passes it to cfgFrame with that message's id; receiving has a
// separate handler for each record. Both directions share the tables below, so the link between a
// combo position and its wire value, or a check box and its bit, is defined once. The size checks
// stop the build if padding or a changed field alters a payload's length.
static_assert(sizeof(cfg_restart) == 4 && sizeof(cfg_tpx) == 20 && sizeof(cfg_sys) == 4 &&
                  sizeof(cfg_wnref) == 4 && sizeof(cfg_navlmt) == 24 && sizeof(cfg_tpgrp) == 8,
              "CFG payloads are their records");

// The wire values of the combos whose items are not numbered 0, 1, 2...
const uint8_t kRestartModes[] = {0, 1, 2, 3, 16, 17, 18};
// The order must match the combo's items in the form: the fifth item, index 4, stands for wire
// value 7.
const uint8_t kPpsOutModes[] = {0, 1, 2, 3, 7};

// Looks the position up in the table, so index 4 of kRestartModes gives 16. An index past the
// table's end is cast to a byte instead: a combo item added without a table entry would send its
// bare position.
template <size_t N> uint8_t wireValue(const uint8_t (&values)[N], int index)
{
    // No current item (an answer the combo had no item for) sends 0xFF,
    // as the plain index combos do.
    return index >= 0 && index < int(N) ? values[index] : uint8_t(index);
}

// A wire value the combo does not list leaves it without a current item.
template <size_t N> int itemOf(const uint8_t (&values)[N], uint8_t value)
{
    const auto it = std::find(std::begin(values), std::end(values), value);
    // The distance from the start is the combo index: restart value 17 gives 5, while 5 is not in
    // the table and gives -1. A value stored as -1 goes out as 0xFF if the page is sent before a
    // new choice is made.
    return it == std::end(values) ? -1 : int(it - std::begin(values));
}

// The CFG-SYS constellation bits, by check box.
QCheckBox *Ui::ConfigureView::*const kSystemBoxes[] = {
    &Ui::ConfigureView::checkBoxBinaryCfgSysGps,
    &Ui::ConfigureView::checkBoxBinaryCfgSysBds,
    &Ui::ConfigureView::checkBoxBinaryCfgSysGln,
    &Ui::ConfigureView::checkBoxBinaryCfgSysGal,
};

// The CFG-NAVLMT mask boxes in the order of their bits.
QCheckBox *Ui::ConfigureView::*const kLimitMasks[] = {
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_MinSVs,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_MaxSVs,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_MinCN0,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_MinElev,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_pDop,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_tDop,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_pAcc,
    &Ui::ConfigureView::checkBoxBinaryCfgNavLmtMask_tAcc,
};

} // namespace

// Reads the widgets at the time of the call and keeps no copy. An empty array means that pageId is
// none of these six pages.
QByteArray ConfigureView::binaryMorePageMessage(int pageId)
{
    switch (pageId) {
    case PageCfgRestart: {
        // The braces zero the record, so the bytes that no widget sets go out as zero; the other
        // cases rely on this too.
        cfg_restart restart{};
        restart.startMode = wireValue(kRestartModes, ui->comboBoxBinaryCfgRst2->currentIndex());
        return cfgFrame(0x11, restart);
    }
    case PageCfgTpx: {
        cfg_tpx tpx{};
        tpx.interval = uint32_t(ui->spinBoxBinaryCfgTpxInterval->value());
        tpx.width = uint32_t(ui->spinBoxBinaryCfgTpxWidth->value());
        tpx.ppsOutMode =
            wireValue(kPpsOutModes, ui->comboBoxBinaryCfgTpxPPSOutMode->currentIndex());
        // This combo and the three below send their position as it is, so the order of their items
        // in the form is the wire encoding. Reordering the items changes what is sent.
        tpx.ppsOutMask = uint8_t(ui->comboBoxBinaryCfgTpxPPSOutMask->currentIndex());
        tpx.polarity = uint8_t(ui->comboBoxBinaryCfgTpxPolar->currentIndex());
        tpx.timeRef = uint8_t(ui->comboBoxBinaryCfgTpxTimeRef->currentIndex());
        tpx.timeSource = uint8_t(ui->comboBoxBinaryCfgTpxTimeSource->currentIndex());
        // The cast keeps only 16 bits, so the spin box's range has to stay within -32768 to 32767.
        tpx.antCableDelay = int16_t(ui->spinBoxBinaryCfgTpxAntCableDelay->value());
        tpx.userDelay = int32_t(ui->spinBoxBinaryCfgTpxUserDelay->value());
        return cfgFrame(0x12, tpx);
    }
    case PageCfgSys: {
        cfg_sys sys{};
        // Table position i is bit i: GPS and GAL checked give 1 + 8 = 9. The OR relies on the mask
        // starting at zero.
        for (size_t i = 0; i < std::size(kSystemBoxes); ++i)
            if ((ui->*kSystemBoxes[i])->isChecked())
                sys.systemMask |= uint8_t(1u << i);
        return cfgFrame(0x13, sys);
    }
    case PageCfgWnRef: {
        cfg_wnref wnref{};
        wnref.wnRollOver = uint16_t(ui->spinBoxBinaryCfgWnRollOver->value());
        return cfgFrame(0x14, wnref);
    }
    case PageCfgNavLmt: {
        // Every value goes out whatever its mask: the mask tells the
        // receiver which to apply.
        cfg_navlmt navlmt{};
        // The bits are gathered in a plain integer and stored in the record once. MinSVs and pDop
        // checked give bits 0 and 4, a mask of 0x11.
        uint32_t mask = 0;
        for (size_t i = 0; i < std::size(kLimitMasks); ++i)
            if ((ui->*kLimitMasks[i])->isChecked())
                mask |= 1u << i;
        navlmt.mask = mask;
        navlmt.minSVs = uint8_t(ui->spinBoxBinaryCfgNavLmt_MinSVs->value());
        navlmt.maxSVs = uint8_t(ui->spinBoxBinaryCfgNavLmt_MaxSVs->value());
        navlmt.minCN0 = uint8_t(ui->spinBoxBinaryCfgNavLmt_MinCN0->value());
        navlmt.minElev = uint8_t(ui->spinBoxBinaryCfgNavLmt_MinElev->value());
        // The box holds a double and the record a float, so a value read back from the receiver
        // can differ slightly from the one typed.
        navlmt.pDop = float(ui->doubleSpinBoxBinaryCfgNavLmt_pDop->value());
        navlmt.tDop = float(ui->doubleSpinBoxBinaryCfgNavLmt_tDop->value());
        navlmt.pAcc = float(ui->doubleSpinBoxBinaryCfgNavLmt_pAcc->value());
        navlmt.tAcc = float(ui->doubleSpinBoxBinaryCfgNavLmt_tAcc->value());
        return cfgFrame(0x15, navlmt);
    }
    case PageCfgTpGrp: {
        cfg_tpgrp tpgrp{};
        tpgrp.hwDelayGps = int16_t(ui->spinBoxCfgTpGrp_hwDelayGps->value());
        tpgrp.hwDelayBds = int16_t(ui->spinBoxCfgTpGrp_hwDelayBds->value());
        tpgrp.hwDelayGln = int16_t(ui->spinBoxCfgTpGrp_hwDelayGln->value());
        // This id does not continue the run 0x11 to 0x15 of the cases above.
        return cfgFrame(0x20, tpgrp);
    }
    default:
        return QByteArray();
    }
}

void ConfigureView::onCfgRestart(const cfg_restart &pkg)
{
    ui->comboBoxBinaryCfgRst2->setCurrentIndex(itemOf(kRestartModes, pkg.startMode));
}

void ConfigureView::onCfgTpx(const cfg_tpx &pkg)
{
    // An unsigned 32-bit value can exceed what an int holds; a double represents each of them
    // exactly, so nothing wraps before the value reaches the helper.
    fillClamped(ui->spinBoxBinaryCfgTpxInterval, double(pkg.interval.value()));
    fillClamped(ui->spinBoxBinaryCfgTpxWidth, double(pkg.width.value()));
    // Only the listed modes have an item: 4, 5 and 6 are no modes, and 4
    // must not read as the fifth item, "(7)".
    ui->comboBoxBinaryCfgTpxPPSOutMode->setCurrentIndex(itemOf(kPpsOutModes, pkg.ppsOutMode));
    // The received byte is used directly as the index. A value beyond the last item clears the
    // selection, and the next send then carries 0xFF.
    ui->comboBoxBinaryCfgTpxPPSOutMask->setCurrentIndex(pkg.ppsOutMask);
    ui->comboBoxBinaryCfgTpxPolar->setCurrentIndex(pkg.polarity);
    ui->comboBoxBinaryCfgTpxTimeRef->setCurrentIndex(pkg.timeRef);
    ui->comboBoxBinaryCfgTpxTimeSource->setCurrentIndex(pkg.timeSource);
    fillClamped(ui->spinBoxBinaryCfgTpxAntCableDelay, double(pkg.antCableDelay.value()));
    fillClamped(ui->spinBoxBinaryCfgTpxUserDelay, double(pkg.userDelay.value()));
}

void ConfigureView::onCfgSys(const cfg_sys &pkg)
{
    // The reverse of the loop in binaryMorePageMessage: mask 9 checks GPS and GAL and clears the
    // other two. Bits 4 and up have no box, so they are not shown and are not sent back.
    for (size_t i = 0; i < std::size(kSystemBoxes); ++i)
        fill(ui->*kSystemBoxes[i], (pkg.systemMask >> i) & 1u);
}

void ConfigureView::onCfgWnRef(const cfg_wnref &pkg)
{
    fillClamped(ui->spinBoxBinaryCfgWnRollOver, double(pkg.wnRollOver.value()));
}

void ConfigureView::onCfgNavLmt(const cfg_navlmt &pkg)
{
    // The mask boxes enable their value boxes through the form's
    // connections; the values are written whether enabled or not.
    const uint32_t mask = pkg.mask.value();
    // Uses the same table as the sending side, so reordering kLimitMasks changes both directions
    // together. Bits above 7 are ignored.
    for (size_t i = 0; i < std::size(kLimitMasks); ++i)
        fill(ui->*kLimitMasks[i], (mask >> i) & 1u);
    fillClamped(ui->spinBoxBinaryCfgNavLmt_MinSVs, pkg.minSVs);
    fillClamped(ui->spinBoxBinaryCfgNavLmt_MaxSVs, pkg.maxSVs);
    fillClamped(ui->spinBoxBinaryCfgNavLmt_MinCN0, pkg.minCN0);
    fillClamped(ui->spinBoxBinaryCfgNavLmt_MinElev, pkg.minElev);
    fillReal(ui->doubleSpinBoxBinaryCfgNavLmt_pDop, pkg.pDop.value());
    fillReal(ui->doubleSpinBoxBinaryCfgNavLmt_tDop, pkg.tDop.value());
    fillReal(ui->doubleSpinBoxBinaryCfgNavLmt_pAcc, pkg.pAcc.value());
    fillReal(ui->doubleSpinBoxBinaryCfgNavLmt_tAcc, pkg.tAcc.value());
}

void ConfigureView::onCfgTpGrp(const cfg_tpgrp &pkg)
{
    // The delays are signed, so the boxes need a negative range to show a negative delay
    // unchanged.
    fillClamped(ui->spinBoxCfgTpGrp_hwDelayGps, pkg.hwDelayGps.value());
    fillClamped(ui->spinBoxCfgTpGrp_hwDelayBds, pkg.hwDelayBds.value());
    fillClamped(ui->spinBoxCfgTpGrp_hwDelayGln, pkg.hwDelayGln.value());
}
