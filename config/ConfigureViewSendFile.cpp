// Page 27: streaming a file to the receiver in packages.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

void ConfigureView::sendFile() {}

void ConfigureView::onSendFileAck(char) {}

void ConfigureView::resetSendFileUI()
{
    ui->labelSendFileLog->clear();
    ui->progressBarSendFile->setValue(0);
    if (m_sendFileTimerId)
        killTimer(m_sendFileTimerId);
    m_sendFileTimerId = 0;
}

void ConfigureView::on_pushButtonBrowseSendFile_clicked() {}

void ConfigureView::on_comboBoxIntervalType_currentIndexChanged(int) {}

bool ConfigureView::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}
