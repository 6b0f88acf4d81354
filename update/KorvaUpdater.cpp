/*
 * Drives the update of three chips behind one serial link, slot by slot. enterUpdateMode() first
 * sets the controller's rate, then updateSection() picks the next filled slot and either selects
 * its chip or, for chip 0, starts the update at once. From there the replies carry control:
 * selection, update mode, options and packages through the base class, check, reboot, then back to
 * the controller and on to the next slot. sections->current and selectedChip hold the place
 * between replies, and running out of slots ends the run with code 0.
 */
#include "KorvaUpdater.h"

#include <QDebug>

#include <iterator>

namespace {

// The controller's rate codes of "PKEO01,%d", by code.
const int controllerRates[] = {4800, 9600, 19200, 38400, 57600, 115200};

// The position in the table is the code, so 115200 gives 5; a rate that is not listed gives -1.
int controllerRateCode(int rate)
{
    for (int i = 0; i < int(std::size(controllerRates)); ++i)
        if (controllerRates[i] == rate)
            return i;
    return -1;
}

} // namespace

KorvaUpdater::KorvaUpdater(QObject *parent) : GnssUpdater(parent) {}

QByteArray KorvaUpdater::updater_nmea_sentence(QByteArray body)
{
    // The sum covers the body alone, without "$" and "*": the body "PKEO20" gives 13 in
    // hexadecimal, hence "$PKEO20*13".
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return QString::asprintf("$%s*%02X\r\n", body.constData(), sum).toLocal8Bit();
}

int KorvaUpdater::chipOfSlot(int slot)
{
    // Follows the slot layout of parseKorva(): slots 0 and 1 hold the image for chips 2 and 1,
    // slot 2 the controller's, which is therefore updated last.
    switch (slot) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return -1;
    }
}

ubf_parse_result KorvaUpdater::loadSections(const char *data, qint64 size)
{
    return ubf_section_table::parseKorva(sections, data, size);
}

QString KorvaUpdater::sectionText()
{
    const ubf_section &s = sections->sections[sections->current];
    return QString::asprintf("[%d/%d]Chip %d: %s %s", sections->current + 1, sections->count,
                             chipOfSlot(sections->current),
                             ubf_text(s.source_name, int(sizeof s.source_name)).constData(),
                             ubf_text(s.version, int(sizeof s.version)).constData());
}

void KorvaUpdater::selectChip(int chip)
{
    awaiting = Awaiting::ChipSelect;
    sendFrame(updater_nmea_sentence(QByteArray("PKEO60,") + QByteArray::number(chip)));
    // Set when the sentence goes out, not when it is acknowledged: onChipSelected() and afterEnd()
    // tell from it which chip was asked for last.
    selectedChip = chip;
    // After the end the controller's answer is not read, and nothing is
    // resent.
    if (running)
        restartTimer(stepTimeout());
}

bool KorvaUpdater::setupMcuBaudrate(int rate)
{
    const int code = controllerRateCode(rate);
    qDebug() << "Korva setup MCU baud rate" << rate << code;
    // A rate without a code leaves controller and port as they are and still counts as success,
    // since false means only that the updater is gone.
    if (code < 0)
        return true;
    sendFrame(updater_nmea_sentence(QByteArray("PKEO01,") + QByteArray::number(code)));
    // The port keeps its old rate for 200 ms, so the sentence can leave before setPortRate()
    // changes it.
    if (!waitMs(200))
        return false;
    setPortRate(rate);
    return true;
}

void KorvaUpdater::enterUpdateMode()
{
    qDebug() << "Korva after begin";
    awaiting = Awaiting::Nothing;
    // The wait keeps the event loop running, so this run may end or another begin meanwhile; a
    // changed number stops this one from sending. When the wait returns false, run itself must not
    // be read, hence the order of the tests.
    const int thisRun = run;
    if (!setupMcuBaudrate(updateBaudrate) || run != thisRun)
        return;
    updateSection();
}

void KorvaUpdater::updateSection()
{
    // A slot that the file had no image for has a null data_begin and is passed over.
    while (sections->current < sections->count && !sections->sections[sections->current].data_begin)
        ++sections->current;
    qDebug() << "Korva update section" << sections->current << sections->count;
    if (sections->current >= sections->count) {
        end(0);
        return;
    }
    Q_EMIT reportSection(sectionText());
    const int chip = chipOfSlot(sections->current);
    Q_EMIT reportStatus(tr("Select chip: %1.").arg(chip));
    if (chip == 0)
        sendEnterUpdate();
    else
        selectChip(chip);
}

void KorvaUpdater::onChipSelected(int ack)
{
    if (!running || awaiting != Awaiting::ChipSelect)
        return;
    if (ack == 0) {
        // The watchdog resends the selection.
        Q_EMIT reportStatus(tr("Chip select NACK."));
        return;
    }
    qDebug() << "Korva on select chip" << selectedChip;
    restartTimer(stepTimeout());
    // A chip other than 0 was selected to be updated; chip 0 was selected after another chip's
    // reboot, so the next slot is due.
    if (selectedChip != 0)
        sendEnterUpdate();
    else
        updateSection();
}

void KorvaUpdater::onEnterUpdateMode()
{
    if (!running || awaiting != Awaiting::UpdateMode)
        return;
    qDebug() << "Korva enter update mode";
    restartTimer(stepTimeout());
    sendUpdateOptions();
}

void KorvaUpdater::onCheckReply(int result)
{
    if (result != 0) {
        GnssUpdater::onCheckReply(result);
        return;
    }
    sendReboot();
}

void KorvaUpdater::onRebootReply(int ack)
{
    if (ack != 0) {
        // The watchdog resends the reboot frame.
        Q_EMIT reportStatus(tr("Reboot failed."));
        return;
    }
    restartTimer(stepTimeout());
    // Looked up before current moves on, because the chip just rebooted decides whether the
    // controller must be selected again.
    const int chip = chipOfSlot(sections->current);
    ++sections->current;
    qDebug() << "Korva device reboot, chip id=" << chip;
    if (chip != 0)
        selectChip(0);
    else
        updateSection();
}

void KorvaUpdater::afterEnd(int code)
{
    qDebug() << "Korva end, selected chip=" << selectedChip << "err code=" << code;
    if (code == 3) {
        sendReboot();
        if (!waitMs(2000))
            return;
    }
    if (selectedChip != 0)
        selectChip(0);
    if (code == 0 || code == 3)
        setupMcuBaudrate(savedBaudrate);
}
