// The binary pages 19 to 24: CFG-RESTART, CFG-TPX, CFG-SYS, CFG-WNREF,
// CFG-NAVLMT and CFG-TPGRP.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::onCfgRestart(const cfg_restart &) {}

void ConfigureView::onCfgTpx(const cfg_tpx &) {}

void ConfigureView::onCfgSys(const cfg_sys &) {}

void ConfigureView::onCfgWnRef(const cfg_wnref &) {}

void ConfigureView::onCfgNavLmt(const cfg_navlmt &) {}

void ConfigureView::onCfgTpGrp(const cfg_tpgrp &) {}
