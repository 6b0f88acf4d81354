/*
 * Fills two labels once, in the constructor; the Qt text comes from compile-time macros, so it can
 * differ from the library loaded at run time.
 */
#include "AboutUs.h"
#include "ui_AboutUs.h"

AboutUs::AboutUs(QWidget *parent) : QDialog(parent), ui(new Ui::AboutUs)
{
    ui->setupUi(this);
    ui->labelApplication->setText(QStringLiteral("Orbalyx3.0.112"));
    ui->labelQt->setText(QStringLiteral("Qt%1.%2.%3")
                             .arg(QT_VERSION_MAJOR)
                             .arg(QT_VERSION_MINOR)
                             .arg(QT_VERSION_PATCH));
}

AboutUs::~AboutUs()
{
    delete ui;
}
