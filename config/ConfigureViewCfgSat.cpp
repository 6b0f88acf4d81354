// Page 25: the per-satellite selection of one system (CFG-SAT). The view
// keeps the last answer of each system and shows the selected one; a used
// satellite always has its signal on.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <iterator>

namespace {

static_assert(sizeof(cfg_sat) == 52, "CFG-SAT payload");

constexpr int kRowHeight = 20;
constexpr int kSatSystems = 6; // GPS, BDS, GLN, GAL, QZSS, SBAS

// A satellite's selection byte.
constexpr uint8_t kSignalOff = 0;
constexpr uint8_t kSignalOn = 1;
constexpr uint8_t kSignalUsed = 2;

} // namespace

void ConfigureView::initCfgSatPage()
{
    QTableWidget *table = ui->tableWidgetNavSat;
    // Rows take the header's default size as they are made.
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setRowCount(kCfgSatCount);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({tr("SVID"), tr("Signal"), tr("Use")});
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();

    cfgSatSignalGroup->setExclusive(false);
    cfgSatUseGroup->setExclusive(false);
    const QString centred = QStringLiteral("margin: auto;");
    for (int i = 0; i < kCfgSatCount; ++i) {
        auto *svid = new QLabel(QString::asprintf("%02d", i + 1));
        svid->setAlignment(Qt::AlignCenter);
        table->setCellWidget(i, 0, svid);
        auto *signal = new QCheckBox;
        cfgSatSignalGroup->addButton(signal, i);
        table->setCellWidget(i, 1, signal);
        signal->setStyleSheet(centred);
        auto *use = new QCheckBox;
        cfgSatUseGroup->addButton(use, i);
        table->setCellWidget(i, 2, use);
        use->setStyleSheet(centred);
        m_cfgSatSignal[i] = signal;
        m_cfgSatUse[i] = use;
    }
    connect(cfgSatSignalGroup, &QButtonGroup::idToggled, this, &ConfigureView::setCfgSatSignal);
    connect(cfgSatUseGroup, &QButtonGroup::idToggled, this, &ConfigureView::setCfgSatUse);
}

QByteArray ConfigureView::cfgSatMessage() const
{
    cfg_sat sat{};
    sat.system = uint8_t(ui->comboBoxCfgSatSys->currentIndex());
    for (int i = 0; i < kCfgSatCount; ++i) {
        if (m_cfgSatSignal[i]->isChecked())
            sat.selection[i] = m_cfgSatUse[i]->isChecked() ? kSignalUsed : kSignalOn;
    }
    return cfgFrame(0x21, sat);
}

// Setting a box emits its group's idToggled, which runs these two nested;
// the only boxes they set in the other column (a Use cleared, a Signal
// checked) lead to calls that set nothing further.
void ConfigureView::setCfgSatSignal(int id, bool on)
{
    if (id < 0 || id >= kCfgSatCount || !m_cfgSatSignal[id])
        return;
    m_cfgSatSignal[id]->setChecked(on);
    if (!on) {
        m_cfgSatUse[id]->setChecked(false);
        qDebug() << "Turn off signal" << id;
    }
}

void ConfigureView::setCfgSatUse(int id, bool on)
{
    if (id < 0 || id >= kCfgSatCount || !m_cfgSatUse[id])
        return;
    m_cfgSatUse[id]->setChecked(on);
    if (on)
        m_cfgSatSignal[id]->setChecked(true);
}

void ConfigureView::updateCfgSatChecks(const cfg_sat &pkg)
{
    if (!m_cfgSatSignal[0])
        return; // the form announces its first system before the grid exists
    for (int i = 0; i < kCfgSatCount; ++i) {
        switch (pkg.selection[i]) {
        case kSignalOn:
            m_cfgSatSignal[i]->setChecked(true);
            m_cfgSatUse[i]->setChecked(false);
            break;
        case kSignalUsed:
            m_cfgSatSignal[i]->setChecked(true);
            m_cfgSatUse[i]->setChecked(true);
            break;
        default:
            m_cfgSatSignal[i]->setChecked(false);
            m_cfgSatUse[i]->setChecked(false);
            break;
        }
    }
}

void ConfigureView::onCfgSat(const cfg_sat &pkg)
{
    // One answer covers one system; a system the box does not list is
    // neither kept nor shown.
    if (pkg.system >= kSatSystems)
        return;
    cfgSatRecords[pkg.system] = pkg;
    if (pkg.system == ui->comboBoxCfgSatSys->currentIndex())
        updateCfgSatChecks(pkg);
}

void ConfigureView::on_checkBoxCfgSatSignalAll_toggled(bool checked)
{
    for (int i = 0; i < kCfgSatCount; ++i)
        setCfgSatSignal(i, checked);
}

void ConfigureView::on_checkBoxCfgSatUseAll_toggled(bool checked)
{
    if (!m_cfgSatUse[0])
        return;
    for (int i = 0; i < kCfgSatCount; ++i) {
        m_cfgSatUse[i]->setChecked(checked);
        if (checked)
            m_cfgSatSignal[i]->setChecked(true);
    }
}

void ConfigureView::on_comboBoxCfgSatSys_currentIndexChanged(int index)
{
    if (index >= 0 && index < kSatSystems)
        updateCfgSatChecks(cfgSatRecords[index]);
}
