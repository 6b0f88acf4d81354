/*
 * Fills the line edit from the application's settings when built and writes its text back when
 * destroyed, so the text is kept whichever way the dialog was closed.
 */
#include "SeekReplayDialog.h"
#include "ui_SeekReplayDialog.h"

#include <QSettings>

static const char seekTokenKey[] = "SeekToken";

SeekReplayDialog::SeekReplayDialog(QWidget *parent) : QDialog(parent), ui(new Ui::SeekReplayDialog)
{
    ui->setupUi(this);
    ui->lineEdit->setText(QSettings().value(QLatin1String(seekTokenKey)).toString());
}

SeekReplayDialog::~SeekReplayDialog()
{
    QSettings().setValue(QLatin1String(seekTokenKey), ui->lineEdit->text());
    delete ui;
}

QString SeekReplayDialog::token() const
{
    return ui->lineEdit->text();
}
