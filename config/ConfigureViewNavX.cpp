// Page 18: the navigation engine's settings (CFG-NAVX).

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::onCfgNavX(const cfg_navx &) {}

void ConfigureView::on_checkBoxCfgNavXAllOn_clicked(bool) {}
