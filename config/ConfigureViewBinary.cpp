// The first binary pages: CFG-PRT (13), CFG-RST (15), CFG-TP (16) and
// CFG-TMODE (17). Their answers land here whatever page is shown.

#include "ConfigureFill.h"
#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <iterator>

using namespace configure_fill;

namespace {

constexpr int kBinaryDataRole = Qt::UserRole;

// CFG-RST has no answer, so the parser has no record for it.
struct cfg_rst // CFG-RST 0x06 0x02
{
    le_u16 dataMask; // bit i: data check box i left unchecked
    uint8_t resetMode;
    uint8_t startMode;
};
static_assert(sizeof(cfg_rst) == 4, "CFG-RST payload");
static_assert(sizeof(CfgPrt) == 8 && sizeof(CfgTp) == 16 && sizeof(cfg_tmode) == 40,
              "CFG payloads are their records");

// The protocol bits of CFG-PRT, by check box.
const struct
{
    QCheckBox *Ui::ConfigureView::*box;
    uint8_t bit;
} kPortProtocols[] = {
    {&Ui::ConfigureView::checkBoxBinaryInputUART, 0x01},
    {&Ui::ConfigureView::checkBoxNmeaInputUART, 0x02},
    {&Ui::ConfigureView::checkBoxBinaryOutputUART, 0x10},
    {&Ui::ConfigureView::checkBoxNmeaOutputUART, 0x20},
};

// The CFG-PRT fields the page does not show: the receiver's port and mode.
constexpr uint8_t kPortId = 0xFF;
constexpr uint16_t kPortMode = 0x08C0;

// The highest time source; an answer above it means "Automatic".
constexpr uint8_t kTimeSourceAutomatic = 8;

} // namespace

void ConfigureView::initBinaryPages()
{
    // Reset modes: the fourth is wire value 4; 3 is not a mode.
    const int resetModes[] = {0, 1, 2, 4};
    for (int i = 0; i < int(std::size(resetModes)); ++i)
        ui->comboBoxCfgRstResetMode->setItemData(i, resetModes[i], kBinaryDataRole);
    for (int i = 0; i < ui->comboBoxCfgRstStartMode->count(); ++i)
        ui->comboBoxCfgRstStartMode->setItemData(i, i, kBinaryDataRole);

    // In the order of the CFG-RST mask bits.
    QCheckBox *const resetBoxes[10] = {ui->checkBoxCfgRstEph,    ui->checkBoxCfgRstAlm,
                                       ui->checkBoxCfgRstHealth, ui->checkBoxCfgRstIono,
                                       ui->checkBoxCfgRstPos,    ui->checkBoxCfgRstClkd,
                                       ui->checkBoxCfgRstOsc,    ui->checkBoxCfgRstUTC,
                                       ui->checkBoxCfgRstRTC,    ui->checkBoxCfgRstConfig};
    std::copy(std::begin(resetBoxes), std::end(resetBoxes), m_cfgRstChecks);

    m_tpEnableNames =
        QStringList{tr("Disable"), tr("Enable"), tr("Always enable"), tr("Enable if fixed"),
                    QString(),     QString(),    QString(),           tr("Power ON")};
    m_tpPolarNames = QStringList{tr("Rising edge"), tr("Falling edge")};
    m_tpTimeRefNames = QStringList{tr("UTC time"), tr("SV time")};
    m_tpTimeSourceNames = QStringList{tr("Single GPS"), tr("Single BDS"), tr("Single GLN"),
                                      tr("Reserved"),   tr("Main BDS"),   tr("Main GPS"),
                                      tr("Main GLN"),   tr("Reserved"),   tr("Automatic")};

    // The name labels stay empty until their value first changes.
    const struct
    {
        QSpinBox *spin;
        QLabel *label;
        const QStringList *names;
    } namedValues[] = {
        {ui->spinBoxCfgTpEnable, ui->labelCfgTpEnable, &m_tpEnableNames},
        {ui->spinBoxCfgTpPolar, ui->labelCfgTpPolar, &m_tpPolarNames},
        {ui->spinBoxCfgTpTimeRef, ui->labelCfgTpTimeRef, &m_tpTimeRefNames},
        {ui->spinBoxCfgTpTimeSource, ui->labelCfgTpTimeSource, &m_tpTimeSourceNames},
    };
    for (const auto &named : namedValues) {
        QLabel *label = named.label;
        const QStringList *names = named.names;
        connect(named.spin, &QSpinBox::valueChanged, this, [label, names](int value) {
            label->setText(value >= 0 && value < names->size() ? names->at(value) : QString());
        });
    }
}

QByteArray ConfigureView::binaryPageMessage(int pageId)
{
    switch (pageId) {
    case PageUart: {
        CfgPrt prt{};
        prt.portId = kPortId;
        for (const auto &protocol : kPortProtocols)
            if ((ui->*protocol.box)->isChecked())
                prt.protoMask |= protocol.bit;
        prt.mode = kPortMode;
        bool ok = false;
        const uint rate = ui->comboBoxBaudRateUART->currentText().toUInt(&ok, 10);
        prt.baudRate = ok ? rate : 0u;
        // The receiver switches at once; the port follows a second later.
        startBaudChange(int(prt.baudRate.value()));
        return cfgFrame(0x00, prt);
    }
    case PageCfgRst: {
        cfg_rst rst{};
        uint16_t mask = 0;
        for (int i = 0; i < 10; ++i)
            if (!m_cfgRstChecks[i]->isChecked())
                mask |= uint16_t(1u << i);
        rst.dataMask = mask;
        rst.resetMode = uint8_t(ui->comboBoxCfgRstResetMode->currentData(kBinaryDataRole).toInt());
        rst.startMode = uint8_t(ui->comboBoxCfgRstStartMode->currentData(kBinaryDataRole).toInt());
        return cfgFrame(0x02, rst);
    }
    case PageCfgTp: {
        CfgTp tp{};
        tp.interval = uint32_t(ui->spinBoxCfgTpInterval->value());
        tp.width = uint32_t(ui->spinBoxCfgTpWidth->value());
        tp.enable = uint8_t(ui->spinBoxCfgTpEnable->value());
        tp.polarity = uint8_t(ui->spinBoxCfgTpPolar->value());
        tp.timeRef = uint8_t(ui->spinBoxCfgTpTimeRef->value());
        tp.timeSource = uint8_t(ui->spinBoxCfgTpTimeSource->value());
        // Nanoseconds to seconds, both steps in single precision.
        tp.userDelay = float(ui->spinBoxCfgTpUserDelay->value()) / 1e9f;
        return cfgFrame(0x03, tp);
    }
    case PageCfgTMode: {
        cfg_tmode tmode{};
        tmode.mode = int32_t(ui->comboBoxCfgTModeMode->currentIndex());
        tmode.fixedPosX = ui->doubleSpinBoxCfgTModeFixedPosX->value();
        tmode.fixedPosY = ui->doubleSpinBoxCfgTModeFixedPosY->value();
        tmode.fixedPosZ = ui->doubleSpinBoxCfgTModeFixedPosZ->value();
        tmode.fixedPosAcc = float(ui->doubleSpinBoxCfgTModeFixedPosAcc->value());
        tmode.svinMinDur = int32_t(ui->spinBoxCfgTModeSvinMinDur->value());
        tmode.svinVarLimit = float(ui->doubleSpinBoxCfgTModeSvinVarLimit->value());
        qDebug() << "Size of struct tmode" << sizeof tmode;
        return cfgFrame(0x06, tmode);
    }
    default:
        return QByteArray();
    }
}

void ConfigureView::onCfgPrt(const CfgPrt &prt)
{
    for (const auto &protocol : kPortProtocols)
        fill(ui->*protocol.box, (prt.protoMask & protocol.bit) != 0);
    // A rate the list does not offer leaves the selection as it is.
    QComboBox *rates = ui->comboBoxBaudRateUART;
    const QString rate = QString::number(prt.baudRate.value());
    if (rates->currentText() == rate)
        return;
    const int index = rates->findText(rate);
    if (index >= 0)
        rates->setCurrentIndex(index);
}

void ConfigureView::onCfgTp(const CfgTp &tp)
{
    fillClamped(ui->spinBoxCfgTpInterval, double(tp.interval.value()));
    fillClamped(ui->spinBoxCfgTpWidth, double(tp.width.value()));
    fill(ui->spinBoxCfgTpEnable, tp.enable);
    fill(ui->spinBoxCfgTpPolar, tp.polarity);
    fill(ui->spinBoxCfgTpTimeRef, tp.timeRef);
    fill(ui->spinBoxCfgTpTimeSource, qMin(tp.timeSource, kTimeSourceAutomatic));
    // Seconds to nanoseconds in single precision, then toward zero.
    const float delayNs = tp.userDelay.value() * 1e9f;
    fillClamped(ui->spinBoxCfgTpUserDelay, double(delayNs));
}

void ConfigureView::onCfgTMode(const cfg_tmode &tmode)
{
    // A mode the combo does not list leaves it without a current item.
    ui->comboBoxCfgTModeMode->setCurrentIndex(tmode.mode.value());
    fill(ui->doubleSpinBoxCfgTModeFixedPosX, tmode.fixedPosX);
    fill(ui->doubleSpinBoxCfgTModeFixedPosY, tmode.fixedPosY);
    fill(ui->doubleSpinBoxCfgTModeFixedPosZ, tmode.fixedPosZ);
    fill(ui->doubleSpinBoxCfgTModeFixedPosAcc, tmode.fixedPosAcc.value());
    fill(ui->spinBoxCfgTModeSvinMinDur, tmode.svinMinDur);
    fill(ui->doubleSpinBoxCfgTModeSvinVarLimit, tmode.svinVarLimit.value());
}

void ConfigureView::on_checkBoxCfgRstAllOn_clicked(bool checked)
{
    for (QCheckBox *box : m_cfgRstChecks)
        box->setChecked(checked);
}
