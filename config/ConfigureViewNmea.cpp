// The NMEA command pages (ids 1 to 11): the "PKEO" sentences, "CCSIR" and
// "CCRMO", and the TXT answers that fill the pages back.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include "app_files.h"
#include "nmea_reader.h"

#include <QCompleter>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace {

// Turns the state of the page's widgets into sentences for the receiver, and the receiver's
// decoded answers back into widget state. initNmeaPages has to run first: it fills the combo data
// and the field array that both directions rely on. On the way out, nmeaPageMessage picks a page
// and reads its widgets, through a body builder where the fields need work, and returns the bytes
// without sending them. On the way back, the on... handlers look up the matching combo entry or
// spread a bit mask over check boxes. The check boxes are shared: the system boxes set the signal
// boxes when clicked, and the signal boxes are what the constellation page encodes.
constexpr int kNmeaDataRole = Qt::UserRole;

// Ties a check box to its mask bits. The box is named by a pointer to member, not by address, so
// the tables can be constants built before a view exists and be applied to whichever ui object is
// passed in.
struct MaskBit
{
    QCheckBox *Ui::ConfigureView::*box;
    unsigned bits; // a box listed with two bits follows either
};

// The three "PKEO04" masks: one bit per system, one mask per band.
const MaskBit kFirstBand[] = {
    {&Ui::ConfigureView::checkBoxGps_L1CA, 0x01}, {&Ui::ConfigureView::checkBoxBds_B1I, 0x02},
    {&Ui::ConfigureView::checkBoxGln_L1, 0x04},   {&Ui::ConfigureView::checkBoxGal_E1, 0x08},
    {&Ui::ConfigureView::checkBoxBds_B1C, 0x10},  {&Ui::ConfigureView::checkBoxQzss_L1, 0x20},
    {&Ui::ConfigureView::checkBoxSbas_L1, 0x40},
};
const MaskBit kSecondBand[] = {
    {&Ui::ConfigureView::checkBoxGps_L2C, 0x01}, {&Ui::ConfigureView::checkBoxBds_B2I, 0x02},
    {&Ui::ConfigureView::checkBoxGln_L2, 0x04},  {&Ui::ConfigureView::checkBoxGal_E5B, 0x08},
    {&Ui::ConfigureView::checkBoxBds_B2B, 0x10}, {&Ui::ConfigureView::checkBoxQzss_L2, 0x20},
};
// The bits 0x02 and 0x04 have no box in this band, so the third mask never carries them.
const MaskBit kThirdBand[] = {
    {&Ui::ConfigureView::checkBoxGps_L5, 0x01},  {&Ui::ConfigureView::checkBoxGal_E5A, 0x08},
    {&Ui::ConfigureView::checkBoxBds_B2A, 0x10}, {&Ui::ConfigureView::checkBoxQzss_L5, 0x20},
    {&Ui::ConfigureView::checkBoxSbas_L5, 0x40}, {&Ui::ConfigureView::checkBoxIRnss_L5, 0x80},
};

// The "SM=" answer: one bit per signal.
const MaskBit kSignalMaskBits[] = {
    {&Ui::ConfigureView::checkBoxGps_L1CA, 1u << 0},
    {&Ui::ConfigureView::checkBoxGps_L2C, 1u << 1},
    {&Ui::ConfigureView::checkBoxGps_L5, 1u << 2},
    {&Ui::ConfigureView::checkBoxSbas_L1, 1u << 3},
    {&Ui::ConfigureView::checkBoxSbas_L5, 1u << 4},
    {&Ui::ConfigureView::checkBoxGln_L1, 1u << 5},
    {&Ui::ConfigureView::checkBoxGln_L2, 1u << 6},
    {&Ui::ConfigureView::checkBoxGal_E1, 1u << 7},
    {&Ui::ConfigureView::checkBoxGal_E5A, 1u << 8},
    {&Ui::ConfigureView::checkBoxGal_E5B, 1u << 9},
    {&Ui::ConfigureView::checkBoxBds_B1I, (1u << 10) | (1u << 11)},
    {&Ui::ConfigureView::checkBoxBds_B1C, 1u << 14},
    {&Ui::ConfigureView::checkBoxBds_B2A, 1u << 15},
    {&Ui::ConfigureView::checkBoxBds_B2B, 1u << 16},
    {&Ui::ConfigureView::checkBoxBds_B2I, (1u << 17) | (1u << 18)},
    {&Ui::ConfigureView::checkBoxQzss_L1, 1u << 19},
    {&Ui::ConfigureView::checkBoxQzss_L2, 1u << 20},
    {&Ui::ConfigureView::checkBoxQzss_L5, 1u << 21},
    {&Ui::ConfigureView::checkBoxIRnss_L5, 1u << 23},
};

// The "MO=" answer: one bit per constellation.
const MaskBit kConstellationBits[] = {
    {&Ui::ConfigureView::checkBoxGps, 0x01},   {&Ui::ConfigureView::checkBoxBds, 0x02},
    {&Ui::ConfigureView::checkBoxGln, 0x04},   {&Ui::ConfigureView::checkBoxGal, 0x08},
    {&Ui::ConfigureView::checkBoxQzss, 0x10},  {&Ui::ConfigureView::checkBoxSbas, 0x20},
    {&Ui::ConfigureView::checkBoxIRnss, 0x40},
};

// The array reference lets the compiler deduce the table's length, so a row added to a table is
// picked up without a count to maintain. With checkBoxGps_L1CA and checkBoxGal_E1 ticked,
// kFirstBand gives 0x01 | 0x08 = 0x09.
template <size_t N> unsigned maskOf(const Ui::ConfigureView *ui, const MaskBit (&bits)[N])
{
    unsigned mask = 0;
    for (const MaskBit &b : bits)
        if ((ui->*b.box)->isChecked())
            mask |= b.bits;
    return mask;
}

// Writes each box in the table, clearing those whose bits are absent, so the page ends up showing
// the answer and not a mix with earlier ticks. Mask bits without a row are ignored. setChecked
// does not emit clicked, so the on_checkBox..._clicked handlers below stay out of it.
template <size_t N> void setFromMask(Ui::ConfigureView *ui, const MaskBit (&bits)[N], unsigned mask)
{
    for (const MaskBit &b : bits)
        (ui->*b.box)->setChecked((mask & b.bits) != 0);
}

// Takes the body alone, such as "PKEO02,200"; the framing is left to nmea_make_sentence.
QByteArray sentence(const QString &body)
{
    return nmea_make_sentence(body.toLocal8Bit());
}

// A rate field goes out as the number it reads as, or empty to keep the
// receiver's setting.
QString rateField(const QString &text)
{
    // "05" goes out as "5"; "" and "abc" both fail to parse and go out empty.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? QString::number(value) : QString();
}

// Picks the first entry whose stored number equals the value. With no match the combo keeps its
// selection, so an unlisted value leaves the page as it was.
void selectByData(QComboBox *combo, int value)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kNmeaDataRole).toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void selectByText(QComboBox *combo, int value)
{
    // The entry's text must be exactly the decimal number, such as "9600". A miss returns -1,
    // which would clear the selection if it were passed on.
    const int index = combo->findText(QString::number(value));
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

// Meant to run once per view: a second call would append the rates again and make the connections
// twice. sentencesBody and onNmeaSensFreq dereference the fields stored here, so neither may run
// before it.
void ConfigureView::initNmeaPages()
{
    static const struct
    {
        const char *text;
        int intervalMs;
    } rates[] = {{"1Hz", 1000}, {"2Hz", 500},  {"4Hz", 250},
                 {"5Hz", 200},  {"10Hz", 100}, {"20Hz", 50}};
    // addItem stores its second argument under Qt::UserRole, the same role as kNmeaDataRole;
    // changing that constant alone would break the lookups. The stored value is the period, 1000 /
    // Hz: "5Hz" holds 200.
    for (const auto &rate : rates)
        ui->comboBoxUpdateRate->addItem(QString::fromLatin1(rate.text), rate.intervalMs);
    // The entries already exist in the form, and only their numbers are attached here, by
    // position: index 0 is 2, 1 is 5, 2 is 9. Reordering the entries in the form means reordering
    // this array.
    const int versions[] = {2, 5, 9};
    for (int i = 0; i < 3; ++i)
        ui->comboBoxVersion->setItemData(i, versions[i], kNmeaDataRole);

    connect(ui->spinBoxStandby, &QSpinBox::valueChanged, this,
            &ConfigureView::onStandbyValueChanged);
    connect(ui->comboBoxReboot, &QComboBox::currentTextChanged, this,
            &ConfigureView::onRebootModeChanged);
    connect(ui->comboBoxDynamicModel, &QComboBox::currentTextChanged, this,
            &ConfigureView::onDynamicModelChanged);

    // Fields 11 and 12 are reserved: no widget on the page, always sent
    // empty so the receiver keeps its own values.
    m_reservedField = new QLineEdit(this);
    // As a child in no layout, it would otherwise show up in the view's top left corner. The view
    // owns it and deletes it.
    m_reservedField->hide();
    // The array order is the field order of "PKEO03". Because of the two reserved places,
    // lineEditSentence_11 is field 13 and lineEditSentence_12 is field 14.
    QLineEdit *const fields[14] = {
        ui->lineEditSentence_1,  ui->lineEditSentence_2, ui->lineEditSentence_3,
        ui->lineEditSentence_4,  ui->lineEditSentence_5, ui->lineEditSentence_6,
        ui->lineEditSentence_7,  ui->lineEditSentence_8, ui->lineEditSentence_9,
        ui->lineEditSentence_10, m_reservedField,        m_reservedField,
        ui->lineEditSentence_11, ui->lineEditSentence_12};
    const QString statusTip =
        tr("0: Turn off. n(1~9): Turn on with n Hz. Empty: Ignored, keep current settings.");
    const QString toolTip = tr("0: Turn off") + QLatin1Char('\n') + tr("1: Turn on") +
                            QLatin1Char('\n') + tr("Empty: Ignored");
    for (int i = 0; i < 14; ++i) {
        m_sentenceFields[i] = fields[i];
        fields[i]->setStatusTip(statusTip);
        fields[i]->setToolTip(toolTip);
    }

    const QStringList sentences{QStringLiteral("GGA"), QStringLiteral("GLL"), QStringLiteral("RMC"),
                                QStringLiteral("VTG"), QStringLiteral("GSA"), QStringLiteral("GSV"),
                                QStringLiteral("ZDA"), QStringLiteral("PKEO")};
    // Owned by the line edit. It only suggests names; other text can still be typed and is sent.
    auto *completer = new QCompleter(sentences, ui->lineEditCCRMO_sen);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    ui->lineEditCCRMO_sen->setCompleter(completer);
}

// Returns an empty array for a page id without a case here. Not a pure read: the baud rate page
// also starts the rate change, so do not call it just to preview a message.
QByteArray ConfigureView::nmeaPageMessage(int pageId)
{
    switch (pageId) {
    case PageBaudrate: {
        bool ok = false;
        const int rate = ui->comboBoxBaudrate->currentText().toInt(&ok, 10);
        // The change gets the rate itself, or 0 when the text is not a number, while the sentence
        // below carries the entry's index. The order of the combo's entries is therefore part of
        // the protocol.
        startBaudChange(ok ? rate : 0);
        return sentence(QStringLiteral("PKEO01,%1").arg(ui->comboBoxBaudrate->currentIndex()));
    }
    case PageUpdateRate:
        // Sends the stored period, not the label: "5Hz" becomes "PKEO02,200".
        return sentence(QStringLiteral("PKEO02,%1")
                            .arg(ui->comboBoxUpdateRate->currentData(kNmeaDataRole).toInt()));
    case PageSentences:
        return nmea_make_sentence(sentencesBody());
    case PageConstellation:
        return nmea_make_sentence(constellationBody());
    case PageVersion:
        return sentence(
            QStringLiteral("PKEO05,%1").arg(ui->comboBoxVersion->currentData(kNmeaDataRole).toInt()));
    case PageDevInfo:
        // Three queries go out as one block of bytes, one sentence after another.
        return sentence(QStringLiteral("PKEO06,0")) + sentence(QStringLiteral("PKEO06,1")) +
               sentence(QStringLiteral("PKEO06,5"));
    case PageReboot:
        return sentence(QStringLiteral("PKEO10,%1").arg(ui->comboBoxReboot->currentIndex()));
    case PageDynamicModel:
        return sentence(QStringLiteral("PKEO11,%1").arg(ui->comboBoxDynamicModel->currentIndex()));
    case PageStandby:
        return sentence(QStringLiteral("PKEO12,%1").arg(ui->spinBoxStandby->value()));
    case PageCCSIR:
        // Combo indexes start at 0 and these fields at 1, so the first entry of both gives
        // "CCSIR,1,1".
        return sentence(QStringLiteral("CCSIR,%1,%2")
                            .arg(ui->comboBoxCCSIR_signals->currentIndex() + 1)
                            .arg(ui->comboBoxCCSIR_status->currentIndex() + 1));
    case PageCCRMO:
        return nmea_make_sentence(ccrmoBody());
    default:
        return QByteArray();
    }
}

// Writes 14 commas whatever is filled in, since the receiver tells the fields by position. The
// reserved field appears twice in the array and yields two empty places.
QByteArray ConfigureView::sentencesBody() const
{
    QString body = QStringLiteral("PKEO03");
    for (const QLineEdit *field : m_sentenceFields)
        body += QLatin1Char(',') + rateField(field->text());
    return body.toLocal8Bit();
}

// Masks are hexadecimal without a prefix: 0x01, 0x02 and 0x08 together give "B". The first mask is
// sent even when 0.
QByteArray ConfigureView::constellationBody() const
{
    const unsigned first = maskOf(ui, kFirstBand);
    const unsigned second = maskOf(ui, kSecondBand);
    const unsigned third = maskOf(ui, kThirdBand);
    QByteArray body = QByteArray("PKEO04,") + QByteArray::number(first, 16).toUpper();
    // Trailing zero masks are left out, but a zero second mask must stay as a placeholder when the
    // third is set. Only L1CA and L5 of GPS gives "PKEO04,1,0,1"; without the 0, the third mask
    // would be read as the second.
    if (second || third)
        body += ',' + QByteArray::number(second, 16).toUpper();
    if (third)
        body += ',' + QByteArray::number(third, 16).toUpper();
    return body;
}

QByteArray ConfigureView::ccrmoBody() const
{
    // Indexes 0 and 2 hide, 1 and 3 show; 2 and 3 apply to all sentences. Unused fields stay as
    // empty places: index 1 with GGA and 5 gives "CCRMO,GGA,2,5", index 2 gives "CCRMO,,3,".
    const int mode = ui->comboBoxCCRMO_mode->currentIndex();
    // Hide all and show all name no sentence; the hiding modes need no rate.
    const QString name =
        (mode == 2 || mode == 3) ? QString() : ui->lineEditCCRMO_sen->text().left(16);
    const QString freq =
        (mode == 0 || mode == 2) ? QString() : ui->lineEditCCRMO_freq->text().left(16);
    return QStringLiteral("CCRMO,%1,%2,%3").arg(name).arg(mode + 1).arg(freq).toLocal8Bit();
}

void ConfigureView::onSerialportBaudrate(int baudrate)
{
    selectByText(ui->comboBoxBaudrate, baudrate);
    selectByText(ui->comboBoxBaudRateUART, baudrate);
}

// Unlike onSerialportBaudrate, this leaves comboBoxBaudRateUART alone.
void ConfigureView::onNmeaBaudrate(int baudrate)
{
    qDebug() << "On Nmea Baudrate" << baudrate;
    selectByText(ui->comboBoxBaudrate, baudrate);
}

// The value is matched against the stored periods, so 200 selects "5Hz" and 5 would select
// nothing.
void ConfigureView::onFixFreq(int fr)
{
    qDebug() << "On Fix Freq" << fr;
    selectByData(ui->comboBoxUpdateRate, fr);
}

void ConfigureView::onNmeaVersion(int nv)
{
    qDebug() << "On Nmea Version" << nv;
    selectByData(ui->comboBoxVersion, nv);
}

// The number is the entry's index, the same one "PKEO11" sends. Numbers outside the list are
// dropped, as setCurrentIndex would clear the selection.
void ConfigureView::onDynamicModel(int model)
{
    qDebug() << "On Dynamic Model" << model;
    if (model >= 0 && model < ui->comboBoxDynamicModel->count())
        ui->comboBoxDynamicModel->setCurrentIndex(model);
}

// Replaces what was typed, blanks included, so a later Send states these rates explicitly instead
// of leaving them to the receiver.
void ConfigureView::onNmeaSensFreq(const nmea_sens_freq &sens_freq)
{
    qDebug().nospace() << "On Nmea Sens Freq. gga=" << sens_freq.rates[0]
                       << ",gsv=" << sens_freq.rates[3];
    // The reserved rates 11 and 12 are not shown, and the hidden field they
    // share stays empty so a later Send leaves them to the receiver.
    for (int i = 0; i < 14; ++i)
        if (m_sentenceFields[i] != m_reservedField)
            m_sentenceFields[i]->setText(QString::number(sens_freq.rates[i]));
}

void ConfigureView::onConstellMode(int constell_mode)
{
    setFromMask(ui, kConstellationBits, unsigned(constell_mode));
}

// These bit positions differ from the band masks of "PKEO04", so the value cannot be sent back as
// it is. Bits 12, 13 and 22 have no box and are ignored; 0x800 alone ticks checkBoxBds_B1I through
// its second bit.
void ConfigureView::onSignalMask(uint sm)
{
    qDebug().noquote() << QString::asprintf("On Signal Mask: %08X", sm);
    setFromMask(ui, kSignalMaskBits, sm);
}

void ConfigureView::onGnssCodeVersion(const QByteArray &text)
{
    ui->labelGnssCodeVersion->setText(QString::fromUtf8(text));
}

void ConfigureView::onBootloaderVersion(const QByteArray &text)
{
    ui->labelBootloaderVersion->setText(QString::fromUtf8(text));
}

void ConfigureView::onHardwareType(const QByteArray &text)
{
    ui->labelHardwareType->setText(QString::fromUtf8(text));
}

// The label is updated in any case; the file is appended to only while the auto-save button is
// checked. Repeated identifiers are not filtered out.
void ConfigureView::onChipId(const QByteArray &id)
{
    ui->labelChipId->setText(QString::fromUtf8(id));
    if (!ui->pushButtonAutoSaveChipID->isChecked())
        return;
    const QString path = app_data_file(QStringLiteral("chipids.txt"));
    QFile file(path);
    const QByteArray line = id + '\n';
    // Unbuffered: a write that fails leaves nothing pending to take back.
    QString reason;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                  app_data_file_permissions())) {
        // Taken before the write, as the length to return to if only part of the line gets in.
        const qint64 before = file.size();
        if (file.write(line) == line.size())
            return;
        // A line cut by a full disk is taken back: the list stays one
        // identifier a line.
        reason = file.errorString();
        // If 5 bytes of a line reached a 120-byte file, this cuts it from 125 back to 120. The
        // error text is read first because a resize can replace it.
        file.resize(before);
    } else {
        reason = file.errorString();
    }
    Q_EMIT showStatusMessage(
        tr("Can not write %1: %2").arg(QDir::toNativeSeparators(path), reason), 3000);
}

void ConfigureView::onStandbyValueChanged(int value)
{
    ui->labelStandbyAbout->setText(tr("Receiver enter standby mode for *%1* second(s)").arg(value));
}

void ConfigureView::onRebootModeChanged(const QString &str)
{
    ui->labelRebootAbout->setText(tr("Receiver reboot as *%1* mode").arg(str.toUpper()));
}

void ConfigureView::onDynamicModelChanged(const QString &str)
{
    ui->labelDynamicModel->setText(tr("Set receiver to *%1* model").arg(str));
}

namespace {

void setAll(std::initializer_list<QCheckBox *> boxes, bool checked)
{
    for (QCheckBox *box : boxes)
        box->setChecked(checked);
}

} // namespace

// Copies the system's new state to its signal boxes. constellationBody never reads the system box
// itself, so the click reaches the receiver only through these boxes. The slot name follows Qt's
// on_object_signal pattern for automatic connection; renaming the box or the slot alone would
// break that link.
void ConfigureView::on_checkBoxGps_clicked(bool checked)
{
    setAll({ui->checkBoxGps_L1CA, ui->checkBoxGps_L2C, ui->checkBoxGps_L5}, checked);
}

void ConfigureView::on_checkBoxBds_clicked(bool checked)
{
    setAll({ui->checkBoxBds_B1I, ui->checkBoxBds_B1C, ui->checkBoxBds_B2I, ui->checkBoxBds_B2B,
            ui->checkBoxBds_B2A},
           checked);
}

void ConfigureView::on_checkBoxGln_clicked(bool checked)
{
    setAll({ui->checkBoxGln_L1, ui->checkBoxGln_L2}, checked);
}

// One box per band, each on bit 0x08: with only Galileo ticked the page sends "PKEO04,8,8,8".
void ConfigureView::on_checkBoxGal_clicked(bool checked)
{
    setAll({ui->checkBoxGal_E1, ui->checkBoxGal_E5B, ui->checkBoxGal_E5A}, checked);
}

void ConfigureView::on_checkBoxQzss_clicked(bool checked)
{
    setAll({ui->checkBoxQzss_L1, ui->checkBoxQzss_L2, ui->checkBoxQzss_L5}, checked);
}

// Has boxes in the first and third bands only, so SBAS alone gives "PKEO04,40,0,40".
void ConfigureView::on_checkBoxSbas_clicked(bool checked)
{
    setAll({ui->checkBoxSbas_L1, ui->checkBoxSbas_L5}, checked);
}

// The single box is in the third band: alone it gives "PKEO04,0,0,80".
void ConfigureView::on_checkBoxIRnss_clicked(bool checked)
{
    setAll({ui->checkBoxIRnss_L5}, checked);
}
