// The first binary pages: CFG-PRT (13), CFG-RST (15), CFG-TP (16) and
// CFG-TMODE (17). Their answers land here whatever page is shown.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::onCfgPrt(const CfgPrt &) {}

void ConfigureView::onCfgTp(const CfgTp &) {}

void ConfigureView::onCfgTMode(const cfg_tmode &) {}

void ConfigureView::on_checkBoxCfgRstAllOn_clicked(bool) {}
