/*
 * Edits the options of a reboot test and the user's own reboot command. fillOptionDialog puts a
 * reboot_test_option into the widgets, readOptionDialog builds a new one from them, and the
 * command is read apart through userCommand. A 100 ms timer, rather than change signals, keeps
 * widgets enabled or shown to suit the chosen modes. The history menu is rebuilt from the presets
 * and m_history each time it opens, and the history reaches QSettings when the dialog is accepted.
 * The latitude and longitude format is stored as soon as it changes.
 */
#include "RebootTestOptionDialog.h"
#include "ui_RebootTestOptionDialog.h"

#include "degree_boxes.h"

#include <QDebug>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimerEvent>
#include <algorithm>

namespace {

const char *const historyKey = "RebootTestOption/HistoryCmd";

// Menu text and command of the preset reboot commands.
struct preset_command
{
    const char *text;
    const char *command;
};

// The first number is 1 for BDS, 2 for GPS and 3 for both, the second 0 for HOT and 1 for COLD.
// The context given to QT_TRANSLATE_NOOP has to stay the class name, since tr(preset.text) looks
// the text up there.
const preset_command presetCommands[] = {
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,BDS,HOT"), "CCSIR,1,0"},
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,GPS,HOT"), "CCSIR,2,0"},
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,GPS+BDS,HOT"), "CCSIR,3,0"},
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,BDS,COLD"), "CCSIR,1,1"},
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,GPS,COLD"), "CCSIR,2,1"},
    {QT_TRANSLATE_NOOP("RebootTestOptionDialog", "CCSIR,GPS+BDS,COLD"), "CCSIR,3,1"},
};

} // namespace

RebootTestOptionDialog::RebootTestOptionDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::RebootTestOptionDialog)
{
    ui->setupUi(this);
    m_history.clear();
    m_presets.clear();
    const int format = QSettings().value(QStringLiteral("LatLongFormat"), 0).toInt();
    // Keeps a stored index within the three formats, so 7 becomes 2. setupUi has already connected
    // the slot for this box, so a change of index here also runs it.
    ui->comboBoxFormat->setCurrentIndex(std::clamp(format, 0, 2));
    setWindowTitle(tr("Test option"));
    for (const preset_command &preset : presetCommands)
        m_presets.append(QLatin1String(preset.command));
    m_history = QSettings().value(QLatin1String(historyKey)).toStringList();

    m_historyMenu = new QMenu(this);
    ui->pushButtonHistory->setMenu(m_historyMenu);

    ui->spinBoxTestCount->setToolTip(tr("Max test count."));
    ui->spinBoxMaxHolding->setToolTip(
        tr("GNSS receiver's max holding duration between fix and next reboot."));
    ui->spinBoxMinHolding->setToolTip(
        tr("GNSS receiver's min holding duration between fix and next reboot."));
    ui->lineEditUserCommand->setToolTip(tr("User defined reboot message.<br/>Support both NMEA "
                                           "and HEX format.<br/>For NMEA format auto add $ and "
                                           "CR LF."));
    ui->comboBoxFormat->setToolTip(tr("Format of latitude and longitude."));
    ui->spinBoxAutoConfigure->setToolTip(
        tr("If x > 0, send the message in ConfigureView at time x."));
    ui->checkBoxAGNSS->setToolTip(tr("Ask AGNSS, needs AGnssView opened."));

    m_timerId = startTimer(100, Qt::PreciseTimer);

    connect(this, &QDialog::accepted, this, &RebootTestOptionDialog::onSaveCmdHistory);
    connect(m_historyMenu, &QMenu::aboutToShow, this, &RebootTestOptionDialog::onHistoryMenuShow);
    connect(m_historyMenu, &QMenu::triggered, this,
            &RebootTestOptionDialog::onHistoryMenuTriggered);
}

RebootTestOptionDialog::~RebootTestOptionDialog() = default;

void RebootTestOptionDialog::fillOptionDialog(const reboot_test_option &o,
                                              const QByteArray &command)
{
    ui->spinBoxTestCount->setValue(o.TestCount);
    // An option with the two swapped, such as 12 and 6, still shows 6 as the minimum and 12 as the
    // maximum.
    ui->spinBoxMinHolding->setValue(std::min(o.MinHolding, o.MaxHolding));
    ui->spinBoxMaxHolding->setValue(std::max(o.MinHolding, o.MaxHolding));

    ui->checkBoxAGNSS->setChecked(o.AGNSS);
    ui->spinBoxAutoConfigure->setValue(o.AutoCfg);
    ui->doubleSpinBoxFixError->setValue(o.FixError);

    setLatlong(o.Latitude, o.Longitude);
    ui->doubleSpinBoxAltitude->setValue(o.Altitude);

    ui->groupBoxAccTest->setChecked(o.IsTestAcc);
    // An exclusive group cannot be emptied by unchecking its checked button.
    ui->radioButton2DAcc->setAutoExclusive(false);
    ui->radioButton3DAcc->setAutoExclusive(false);
    ui->radioButtonAltAcc->setAutoExclusive(false);
    // TypeAcc 0 leaves all three unchecked, and readOptionDialog turns that back into 0.
    ui->radioButton2DAcc->setChecked(o.TypeAcc == 1);
    ui->radioButton3DAcc->setChecked(o.TypeAcc == 2);
    ui->radioButtonAltAcc->setChecked(o.TypeAcc == 3);
    ui->radioButton2DAcc->setAutoExclusive(true);
    ui->radioButton3DAcc->setAutoExclusive(true);
    ui->radioButtonAltAcc->setAutoExclusive(true);

    ui->spinBoxTestTimeout->setValue(o.TestTimeout);
    ui->comboBoxMode->setCurrentIndex(o.RebootMode);
    qDebug() << "Set reboot mode" << o.RebootMode << ui->comboBoxMode->currentIndex();

    ui->lineEditUserCommand->setText(QString::fromUtf8(command));
    ui->comboBoxTimePloy->setCurrentIndex(o.TimePloy);
    // The length stops at the size of the array, so a keyword that fills it needs no terminating
    // zero.
    ui->lineEditKeyword->setText(
        QString::fromUtf8(o.Keywords, int(qstrnlen(o.Keywords, sizeof o.Keywords))));
    ui->doubleSpinBoxRebootProtectionTime->setValue(o.RebootProtectionTime);
}

reboot_test_option RebootTestOptionDialog::readOptionDialog() const
{
    reboot_test_option o{};
    o.MinHolding = ui->spinBoxMinHolding->value();
    o.MaxHolding = ui->spinBoxMaxHolding->value();
    o.FixError = ui->doubleSpinBoxFixError->value();
    o.AGNSS = ui->checkBoxAGNSS->isChecked();
    o.AutoCfg = ui->spinBoxAutoConfigure->value();
    o.Latitude = latitude();
    o.Longitude = longitude();
    o.Altitude = ui->doubleSpinBoxAltitude->value();
    o.IsTestAcc = ui->groupBoxAccTest->isChecked();
    o.RebootMode = ui->comboBoxMode->currentIndex();
    o.TestCount = ui->spinBoxTestCount->value();
    o.TypeAcc = ui->radioButton2DAcc->isChecked()    ? 1
                : ui->radioButton3DAcc->isChecked()  ? 2
                : ui->radioButtonAltAcc->isChecked() ? 3
                                                     : 0;
    o.TimePloy = ui->comboBoxTimePloy->currentIndex();
    o.RebootProtectionTime = float(ui->doubleSpinBoxRebootProtectionTime->value());
    reboot_test_set_keywords(o, ui->lineEditKeyword->text().toLocal8Bit());
    o.TestTimeout = ui->spinBoxTestTimeout->value();
    return o;
}

QByteArray RebootTestOptionDialog::userCommand() const
{
    return ui->lineEditUserCommand->text().trimmed().toLocal8Bit();
}

double RebootTestOptionDialog::latitude() const
{
    return degree_boxes_value(ui->doubleSpinBoxLatDegree, ui->doubleSpinBoxLatMinute,
                              ui->doubleSpinBoxLatSecond);
}

double RebootTestOptionDialog::longitude() const
{
    return degree_boxes_value(ui->doubleSpinBoxLonDegree, ui->doubleSpinBoxLonMinute,
                              ui->doubleSpinBoxLonSecond);
}

void RebootTestOptionDialog::setLatlong(double latitude, double longitude)
{
    const int format = ui->comboBoxFormat->currentIndex();
    degree_boxes_show(format, latitude, ui->doubleSpinBoxLatDegree, ui->doubleSpinBoxLatMinute,
                      ui->doubleSpinBoxLatSecond);
    degree_boxes_show(format, longitude, ui->doubleSpinBoxLonDegree, ui->doubleSpinBoxLonMinute,
                      ui->doubleSpinBoxLonSecond);
}

void RebootTestOptionDialog::on_comboBoxFormat_currentIndexChanged(int index)
{
    QSettings().setValue(QStringLiteral("LatLongFormat"), index);
    // Both angles are read from the boxes before setLatlong writes to them, so the new format
    // starts from the angles entered under the old one.
    setLatlong(latitude(), longitude());
}

void RebootTestOptionDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // Polled, so changes made by fillOptionDialog, by the defaults and by the user are all
    // followed within about 100 ms. Index 2 of the mode box opens the command line and its
    // history.
    const bool userDefined = ui->comboBoxMode->currentIndex() == 2;
    ui->lineEditUserCommand->setEnabled(userDefined);
    ui->pushButtonHistory->setEnabled(userDefined);
    // Index 0 shows the protection time, index 1 the keyword, and another index hides both.
    const bool byKeyword = ui->comboBoxTimePloy->currentIndex() == 1;
    ui->lineEditKeyword->setVisible(byKeyword);
    ui->doubleSpinBoxRebootProtectionTime->setVisible(ui->comboBoxTimePloy->currentIndex() == 0);
    // Format 0 leaves just the degree boxes open, 1 adds minutes and 2 adds seconds as well. With
    // the group unchecked the boxes keep the state they have.
    if (ui->groupBoxAccTest->isChecked()) {
        const int format = ui->comboBoxFormat->currentIndex();
        ui->doubleSpinBoxLatMinute->setEnabled(format == 1 || format == 2);
        ui->doubleSpinBoxLonMinute->setEnabled(format == 1 || format == 2);
        ui->doubleSpinBoxLatSecond->setEnabled(format == 2);
        ui->doubleSpinBoxLonSecond->setEnabled(format == 2);
    }
}

void RebootTestOptionDialog::onHistoryMenuShow()
{
    m_historyMenu->clear();
    // clear() has deleted the earlier action, so the pointer must not outlive it. It stays null
    // while there is no history to remove.
    m_removeHistory = nullptr;
    for (const preset_command &preset : presetCommands) {
        QAction *action = m_historyMenu->addAction(tr(preset.text));
        // The command goes along as data, because the visible text is translated and differs from
        // it: CCSIR,BDS,HOT stands for CCSIR,1,0.
        action->setData(QLatin1String(preset.command));
    }
    if (m_history.isEmpty())
        return;
    m_historyMenu->addSection(tr("History"));
    for (const QString &entry : std::as_const(m_history)) {
        QAction *action = m_historyMenu->addAction(entry);
        action->setData(entry);
    }
    m_historyMenu->addSeparator();
    m_removeHistory = m_historyMenu->addAction(tr("Remove history"));
    // Empties the list in memory alone; the stored one is overwritten when the dialog is accepted,
    // and a cancel leaves it as it was.
    connect(m_removeHistory, &QAction::triggered, this, [this] { m_history.clear(); });
}

void RebootTestOptionDialog::onHistoryMenuTriggered(QAction *action)
{
    // The menu reports this action too, and it carries no data: without the check, removing the
    // history would blank the command line.
    if (action == m_removeHistory)
        return;
    ui->lineEditUserCommand->setText(action->data().toString());
}

// Runs on accept, whatever the chosen mode. A command is appended when it is not empty and matches
// no preset or history entry exactly, so CCSIR,3,1 is not added. The list is written even when
// nothing was appended, which is what makes Remove history last.
void RebootTestOptionDialog::onSaveCmdHistory()
{
    const QString command = ui->lineEditUserCommand->text().trimmed();
    bool known = false;
    for (const QStringList *list : {&m_presets, &m_history}) {
        for (const QString &entry : *list) {
            qDebug() << "Total list" << entry;
            known = known || entry == command;
        }
    }
    if (!command.isEmpty() && !known)
        m_history.append(command);
    QSettings().setValue(QLatin1String(historyKey), m_history);
}

// Reacts to the defaults button alone. Widgets not set below, such as the mode, position and
// altitude, keep their values.
void RebootTestOptionDialog::on_buttonBox_clicked(QAbstractButton *button)
{
    if (ui->buttonBox->standardButton(button) != QDialogButtonBox::RestoreDefaults)
        return;
    ui->spinBoxTestCount->setValue(20);
    ui->spinBoxMaxHolding->setValue(12);
    ui->spinBoxMinHolding->setValue(6);
    ui->spinBoxTestTimeout->setValue(120);
    ui->checkBoxAGNSS->setChecked(false);
    ui->lineEditUserCommand->setText(QStringLiteral("CCSIR,3,0"));
    ui->groupBoxAccTest->setChecked(false);
    ui->radioButton2DAcc->setChecked(true);
}
