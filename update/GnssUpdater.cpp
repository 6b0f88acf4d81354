#include "GnssUpdater.h"
#include "regular_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSerialPort>

#include <cstring>

namespace {

const char enterUpdateSentence[] = "$PKEO20*13\r\n";

// The lines of every package are made only when someone reads them: the
// transfer path then allocates nothing of its own.
bool debugLines()
{
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

QString hexBytes(const uint8_t *bytes, int n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), n).toHex(' '));
}

} // namespace

GnssUpdater::GnssUpdater(QObject *parent)
    : QObject(parent), sections(ubf_section_table::create()), receiver(new vqbup_receiver)
{
    receiver->clear();
    std::memset(frame, 0, sizeof frame);
    std::memset(lastSent, 0, sizeof lastSent);
    connect(&timer, &QTimer::timeout, this, &GnssUpdater::onTimerFired);
}

GnssUpdater::~GnssUpdater()
{
    ubf_section_table::destroy(sections);
    delete receiver;
}

void GnssUpdater::setUpdateBaudrate(int rate)
{
    updateBaudrate = 115200;
    updateBaudrateIndex = 5;
    if (rate <= 115200)
        return;
    for (int i = 1; i < VQBUP_RATE_COUNT; ++i) {
        if (vqbup_rates[i] == rate) {
            updateBaudrate = rate;
            updateBaudrateIndex = i;
            return;
        }
    }
}

void GnssUpdater::setStepTimeout(int ms)
{
    stepMs = ms;
    if (timer.isActive() && awaiting != Awaiting::Check)
        restartTimer(ms);
}

void GnssUpdater::setCheckTimeout(int ms)
{
    checkMs = ms;
    if (timer.isActive() && awaiting == Awaiting::Check)
        restartTimer(ms);
}

bool GnssUpdater::load(const QString &path, QSerialPort *port)
{
    // A regular file only, read no further than any UBF file can go: a pipe
    // would hold the window, a device like /dev/zero fill the memory. One
    // already larger than that is refused by its size, unread; one that
    // grows while it is read is still cut at the bound.
    QFile file(path);
    QByteArray bytes;
    const bool opened = open_regular_file(file);
    const bool tooLarge = opened && file.size() > UBF_MAX_FILE_SIZE;
    const bool read = opened && !tooLarge && read_bounded(file, UBF_MAX_FILE_SIZE, bytes);
    file.close();
    if (tooLarge || !read || bytes.size() > UBF_MAX_FILE_SIZE) {
        parseResult = {tooLarge || read ? UBF_TOO_LARGE : UBF_CANNOT_OPEN, 0};
        return false;
    }
    if (!sections)
        return false;
    parseResult = loadSections(bytes.constData(), bytes.size());
    serialPort = port;
    savedBaudrate = port ? int(port->baudRate(QSerialPort::AllDirections)) : 0;
    return parseResult.status == UBF_OK;
}

ubf_parse_result GnssUpdater::loadSections(const char *data, qint64 size)
{
    return ubf_section_table::parseGnss(sections, data, size);
}

// ---------------------------------------------------------------------------
// Sending

void GnssUpdater::sendFrame(const QByteArray &bytes)
{
    sendFrame(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
}

void GnssUpdater::sendFrame(const uint8_t *bytes, int length)
{
    length = qBound(0, length, int(sizeof lastSent));
    // A resend hands lastSent itself.
    if (bytes != lastSent)
        std::memcpy(lastSent, bytes, size_t(length));
    lastSentLength = length;
    Q_EMIT sendMessage(QByteArray(reinterpret_cast<const char *>(lastSent), length));
}

void GnssUpdater::sendEnterUpdate()
{
    awaiting = Awaiting::UpdateMode;
    sendFrame(reinterpret_cast<const uint8_t *>(enterUpdateSentence),
              int(sizeof enterUpdateSentence - 1));
}

void GnssUpdater::sendUpdateOptions()
{
    frameLength = sections->optionsPayload(frame);
    awaiting = Awaiting::Options;
    sendFrame(frame, frameLength);
    qDebug().noquote() << "Send update options" << hexBytes(frame, frameLength);
}

void GnssUpdater::sendPackage()
{
    frameLength = sections->packagePayload(frame);
    awaiting = Awaiting::Package;
    if (!writing) {
        writing = true;
        Q_EMIT reportWriting(true);
    }
    sendFrame(frame, frameLength);
    if (debugLines())
        qDebug().noquote() << "Send ubf package" << frameLength
                           << hexBytes(frame, qMin(frameLength, 10));
}

void GnssUpdater::sendReboot()
{
    awaiting = Awaiting::Reboot;
    sendFrame(vqbup_reboot_frame, VQBUP_REBOOT_FRAME_SIZE);
    Q_EMIT reportStatus(tr("Reboot device."));
}

void GnssUpdater::restartTimer(int ms)
{
    // Restarting a timer registers it anew with the event dispatcher, which
    // allocates; a restart per package only moves the start of the wait, and
    // the timer, when it fires early, waits out the rest.
    interval = ms;
    sinceArmed.restart();
    if (!timer.isActive() || timer.remainingTime() > ms)
        timer.start(ms);
}

void GnssUpdater::onTimerFired()
{
    // The wait is judged on the monotonic clock; the timer only wakes the
    // judging.
    const qint64 left = interval - sinceArmed.elapsed();
    if (left > 0) {
        timer.start(int(left));
        return;
    }
    // Expiries repeat at the interval from the one before.
    sinceArmed.restart();
    timer.start(interval);
    onTimeOut();
}

void GnssUpdater::setPortRate(int rate)
{
    if (serialPort && rate > 0)
        serialPort->setBaudRate(rate, QSerialPort::AllDirections);
}

bool GnssUpdater::waitMs(int ms)
{
    const QPointer<GnssUpdater> self(this);
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps until an event comes; the wake-up timer makes sure one
    // comes when the wait is over, so the wait costs no processor time of
    // its own. A timer may fire a little early: it is then armed again for
    // the rest.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            break;
        if (!wake.isActive())
            wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return !self.isNull();
}

// ---------------------------------------------------------------------------
// Run

void GnssUpdater::begin()
{
    ++run;
    sections->rewind();
    receiver->clear();
    held.clear();
    transferFormat = tr("Transfer code data: %1/%2.");
    Q_EMIT reportSection(tr("Begin update."));
    Q_EMIT reportStatus(tr("Enter update mode"));
    Q_EMIT reportError(QString());
    timeoutCount = 0;
    restartTimer(stepMs);
    running = true;
    enterUpdateMode();
}

void GnssUpdater::enterUpdateMode()
{
    sendEnterUpdate();
}

void GnssUpdater::end(int err_code)
{
    finish(err_code, QString());
}

void GnssUpdater::finish(int err_code, const QString &reason)
{
    if (!running)
        return;
    running = false;
    awaiting = Awaiting::Nothing;
    ++run;
    timer.stop();
    if (writing) {
        writing = false;
        Q_EMIT reportWriting(false);
    }
    Q_EMIT reportSection(err_code == 0 ? tr("Update succeed!") : tr("Update failed."));
    const QPointer<GnssUpdater> self(this);
    afterEnd(err_code);
    if (!self)
        return;
    // The reboot and the return to the old rate report their own steps;
    // what the user must read is why the update failed.
    if (!reason.isEmpty()) {
        Q_EMIT reportStatus(reason);
        Q_EMIT reportError(reason);
    }
    Q_EMIT updateFinished(err_code == 0);
}

void GnssUpdater::fail(int code, const QString &reason)
{
    if (!running)
        return;
    Q_EMIT reportStatus(reason);
    finish(code, reason);
}

void GnssUpdater::afterEnd(int)
{
    sendReboot();
    if (!waitMs(100))
        return;
    setPortRate(savedBaudrate);
}

void GnssUpdater::onEnterUpdateMode()
{
    if (!running || awaiting != Awaiting::UpdateMode)
        return;
    qDebug() << "Normal enter update mode";
    const uint8_t index = uint8_t(updateBaudrateIndex);
    frameLength = vqbup_make_frame(VQBUP_CMD_BAUDRATE, &index, 1, frame);
    awaiting = Awaiting::Baudrate;
    sendFrame(frame, frameLength);
}

void GnssUpdater::onTimeOut()
{
    if (!running) {
        timer.stop();
        return;
    }
    if (timeoutCount++ > 1) {
        timeoutCount = 0;
        fail(1, tr("Communication timeout."));
        return;
    }
    Q_EMIT reportStatus(tr("Resend last message. %1/%2").arg(timeoutCount).arg(2));
    qDebug().noquote() << "Resend buffer" << hexBytes(lastSent, qMin(lastSentLength, 16));
    sendFrame(lastSent, lastSentLength);
}

// ---------------------------------------------------------------------------
// Replies

void GnssUpdater::onSerialData(QByteArray data)
{
    if (!running)
        return;
    // A handler that waits keeps the event loop going, and more bytes may
    // come in meanwhile: they wait their turn behind the rest of this block.
    if (taking) {
        held += data;
        return;
    }
    const QPointer<GnssUpdater> self(this);
    taking = true;
    takeBytes(data);
    if (!self)
        return;
    while (!held.isEmpty() && running) {
        const QByteArray next = held;
        held.clear();
        takeBytes(next);
        if (!self)
            return;
    }
    held.clear();
    taking = false;
}

void GnssUpdater::takeBytes(const QByteArray &data)
{
    const QPointer<GnssUpdater> self(this);
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n && running; ++i) {
        receiver->push(bytes[i]);
        if (bytes[i] != VQBUP_END)
            continue;
        receiver->unescape();
        vqbup_reply reply;
        const bool good = receiver->reply(reply);
        // Cleared before the handler runs: what comes in while it waits
        // starts a frame of its own.
        receiver->clear();
        if (!good)
            continue;
        dispatchFrame(reply);
        if (!self)
            return;
    }
}

bool GnssUpdater::isAwaited(const vqbup_reply &reply) const
{
    switch (reply.command) {
    case VQBUP_CMD_BAUDRATE:
        return awaiting == Awaiting::Baudrate;
    case VQBUP_CMD_OPTIONS:
        return awaiting == Awaiting::Options;
    case VQBUP_CMD_PACKAGE:
        return awaiting == Awaiting::Package && sections->current >= 0 &&
               sections->current < UBF_MAX_SECTIONS &&
               reply.value == sections->sections[sections->current].package_number;
    case VQBUP_CMD_CHECK:
        return awaiting == Awaiting::Check;
    case VQBUP_CMD_REBOOT:
        return awaiting == Awaiting::Reboot;
    default:
        return false;
    }
}

void GnssUpdater::dispatchFrame(const vqbup_reply &reply)
{
    if (!isAwaited(reply)) {
        if (debugLines())
            qDebug("Not awaited VQBUP message, cmd=0x%02X", reply.command);
        return;
    }
    if (reply.command != VQBUP_CMD_REBOOT)
        restartTimer(stepMs);
    if (debugLines())
        qDebug("On VQBUP message, cmd=0x%02X", reply.command);
    const QPointer<GnssUpdater> self(this);
    switch (reply.command) {
    case VQBUP_CMD_BAUDRATE:
        onBaudrateReply(reply.value, reply.ack);
        break;
    case VQBUP_CMD_OPTIONS:
        onOptionsReply(reply.ack);
        break;
    case VQBUP_CMD_PACKAGE:
        if (debugLines())
            qDebug("Recv package %d ack=0x%02X.", reply.value, reply.ack);
        onPackageReply(reply.value, reply.ack);
        break;
    case VQBUP_CMD_CHECK:
        onCheckReply(reply.value);
        return;
    case VQBUP_CMD_REBOOT:
        onRebootReply(reply.ack);
        break;
    default:
        return;
    }
    if (self && reply.ack != 0)
        Q_EMIT reportError(QString::asprintf("CMD=0x%02X, ACK=0x%02X.", reply.command, reply.ack));
}

void GnssUpdater::onBaudrateReply(int, int ack)
{
    if (ack != 0) {
        // The frame is resent by the watchdog; the step still waits.
        Q_EMIT reportStatus(tr("Update baudrate ack error, ack=%1").arg(ack));
        return;
    }
    awaiting = Awaiting::Nothing;
    setPortRate(updateBaudrate);
    const int thisRun = run;
    if (!waitMs(50) || run != thisRun)
        return;
    sendUpdateOptions();
    Q_EMIT reportSection(sectionText());
}

void GnssUpdater::onOptionsReply(int ack)
{
    if (ack != 0) {
        fail(2, tr("Update options ack error, ack=%1").arg(ack));
        return;
    }
    Q_EMIT reportStatus(QStringLiteral("Start transfer code data."));
    sendPackage();
}

void GnssUpdater::onPackageReply(int number, int ack)
{
    if (ack != 0 && ack != 2) {
        fail(2, tr("Ubf package ack error, ack=%1").arg(ack));
        return;
    }
    const int count = sections->sections[sections->current].package_count;
    Q_EMIT reportProgress(count > 0 ? number * 100 / count : 0);
    Q_EMIT reportStatus(transferText(number, count));
    timeoutCount = 0;
    if (number < count) {
        sections->nextPackage();
        sendPackage();
    } else if (number == count) {
        Q_EMIT reportStatus(tr("Waiting for code data check."));
        awaiting = Awaiting::Check;
        restartTimer(checkMs);
    }
}

const QString &GnssUpdater::transferText(int number, int count)
{
    // Two strings in turn: the one the dialog still shows is never written
    // to, so neither needs a new block once both have grown to size.
    transferFlip ^= 1;
    QString &text = transferTexts[transferFlip];
    text.resize(0);
    const QStringView format(transferFormat);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'%' && i + 1 < format.size() &&
            (format[i + 1] == u'1' || format[i + 1] == u'2')) {
            char digits[16];
            const int n =
                qsnprintf(digits, sizeof digits, "%d", format[i + 1] == u'1' ? number : count);
            text.append(QLatin1StringView(digits, n));
            ++i;
        } else {
            text.append(c);
        }
    }
    return text;
}

void GnssUpdater::onCheckReply(int result)
{
    if (result != 0) {
        fail(2, tr("Code data check error, ack=%1").arg(result));
        return;
    }
    Q_EMIT reportStatus(tr("Section done."));
    ++sections->current;
    if (sections->current < sections->count) {
        sendUpdateOptions();
        Q_EMIT reportSection(sectionText());
    } else {
        end(0);
    }
}

void GnssUpdater::onRebootReply(int)
{
    qDebug() << "On device reboot";
}

QString GnssUpdater::sectionText()
{
    const ubf_section &s = sections->sections[sections->current];
    return QString::asprintf("Section[%d/%d]: %s %s.", sections->current + 1, sections->count,
                             ubf_text(s.source_name, int(sizeof s.source_name)).constData(),
                             ubf_text(s.version, int(sizeof s.version)).constData());
}
