// Page 14: the output rate of one message (CFG-MSG).

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::initCfgMsgWidget() {}

void ConfigureView::onCfgMsgClassChanged(int) {}
