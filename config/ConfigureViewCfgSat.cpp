// Page 25: the per-satellite selection of one system (CFG-SAT).

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::onCfgSat(const cfg_sat &) {}

void ConfigureView::setCfgSatSignal(int, bool) {}

void ConfigureView::setCfgSatUse(int, bool) {}

void ConfigureView::updateCfgSatChecks(const cfg_sat &) {}

void ConfigureView::on_checkBoxCfgSatSignalAll_toggled(bool) {}

void ConfigureView::on_checkBoxCfgSatUseAll_toggled(bool) {}

void ConfigureView::on_comboBoxCfgSatSys_currentIndexChanged(int) {}
