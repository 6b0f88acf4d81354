// Page 26: the custom message composer, its history and Copy as C code.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::onShowHistoryMenu() {}

void ConfigureView::onHistoryMenuTriggered(QAction *) {}

void ConfigureView::on_pushButtonTextOrHex_clicked(bool) {}

void ConfigureView::on_plainTextEditCustom_textChanged() {}

void ConfigureView::on_pushButtonTextOrHex_clicked() {}

void ConfigureView::on_checkBoxAutoChecksum_clicked() {}

void ConfigureView::on_pushButtonCopyAsCCode_clicked() {}

void ConfigureView::on_pushButtonBrowseExportTo_clicked() {}

void ConfigureView::on_pushButtonExportTo_clicked() {}
