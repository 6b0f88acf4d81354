/*
 * Plays the device's side of an update, with faults on demand. receive() takes bytes in,
 * takeByte() sorts them into text lines and framed commands, and onSentence() and onFrame() act on
 * complete ones. A recognised command goes through beginStep(), which counts it and looks up a
 * planned fault; the answer leaves through reply() and emitBytes(), to the port or, without one,
 * to a buffer. Frames count only after a sentence has switched update mode on, and packages only
 * after an options frame. Completed sections gather in m_sections.
 */
#include "UpdateReceiverModel.h"

#include <QSerialPort>

#include <sys/ioctl.h>

namespace {

// Command 0x01's rate table and the controller's rate codes.
const int frame_rates[] = {4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 576000, 921600};
// The position is the code, so 5 selects 115200. Both tables agree up to there, and only the frame
// table goes higher.
const int controller_rates[] = {4800, 9600, 19200, 38400, 57600, 115200};

// Each byte passes through quint8 because a signed char of 0x80 or more would spread its sign over
// the higher bytes. Callers check the length first.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

int le16(const QByteArray &b, int at)
{
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}

// Keeps the low 16 bits, so -1 becomes FF FF; a package too short to carry a number is answered
// with that.
QByteArray le16Bytes(int v)
{
    QByteArray b(2, 0);
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}

// The image's CRC register as the files store it: reflected 0xEDB88320,
// started at all ones, never inverted.
quint32 image_crc(const QByteArray &data, int n)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

} // namespace

UpdateReceiverModel::UpdateReceiverModel(bool module, int baudrate, QObject *parent)
    : QObject(parent), m_module(module), m_baudrate(baudrate), m_bootRate(baudrate)
{
    // The queue is paced in steps of one millisecond, for which a coarse timer would be too loose.
    m_pacer.setTimerType(Qt::PreciseTimer);
    connect(&m_pacer, &QTimer::timeout, this, &UpdateReceiverModel::onPace);
    m_clock.start();
}

UpdateReceiverModel::~UpdateReceiverModel()
{
    detach();
}

bool UpdateReceiverModel::attachPty(const QString &path)
{
    auto *port = new QSerialPort(path, this);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        return false;
    }
    m_port = port;
    connect(port, &QIODevice::readyRead, this, &UpdateReceiverModel::onReadyRead);
    return true;
}

bool UpdateReceiverModel::idle() const
{
    return m_outbox.isEmpty() && (!m_port || lineEndEmpty(m_port));
}

bool UpdateReceiverModel::lineEndEmpty(const QSerialPort *port)
{
    if (port->bytesAvailable() > 0 || port->bytesToWrite() > 0)
        return false;
    // Bytes that have left Qt's buffers may still wait in the kernel, so its output and input
    // queues are asked too. A failed query counts as not empty.
    int out = 0;
    int in = 0;
    const int fd = int(port->handle());
    return fd >= 0 && ::ioctl(fd, TIOCOUTQ, &out) == 0 && ::ioctl(fd, FIONREAD, &in) == 0 &&
           out == 0 && in == 0;
}

bool UpdateReceiverModel::isAttached() const
{
    return m_port && m_port->isOpen();
}

void UpdateReceiverModel::detach()
{
    m_pacer.stop();
    m_outbox.clear();
    if (QSerialPort *port = m_port) {
        // Cleared before closing, so code that runs during close() already sees no port. The
        // object is deleted later because a dropped link gets here from the port's own readyRead
        // handler.
        m_port = nullptr;
        port->close();
        port->deleteLater();
    }
}

QByteArray UpdateReceiverModel::takeOutput()
{
    QByteArray out;
    out.swap(m_loopOutput);
    return out;
}

void UpdateReceiverModel::addFault(Step step, Fault fault, int nth, int times, int ack)
{
    m_faults.append({step, fault, nth, times, ack});
}

void UpdateReceiverModel::clearFaults()
{
    // The step counts in m_seen go on, so a fault added later still refers to the overall
    // occurrence. Ending the stall does not reattach a dropped port.
    m_faults.clear();
    m_stalled = false;
}

QByteArray UpdateReceiverModel::frame(int command, const QByteArray &payload)
{
    // The length counts 0x01, the command, the payload and the checksum. Command 0x06 with one
    // zero byte gives DB 04 00 01 06 00 03 DE. The checksum is formed before escaping, so the
    // receiving side has to unescape first.
    QByteArray raw = le16Bytes(payload.size() + 3);
    raw += char(0x01);
    raw += char(command);
    raw += payload;
    quint8 sum = 0;
    for (char c : raw)
        sum ^= quint8(c);
    raw += char(sum);
    QByteArray wire(1, char(0xDB));
    for (char c : raw) {
        const quint8 b = quint8(c);
        // The three marker bytes lose bit 0x10 behind an 0xDC: DB, DC and DE become CB, CC and CE.
        // takeByte() sets the bit again.
        if (b == 0xDB || b == 0xDC || b == 0xDE) {
            wire += char(0xDC);
            wire += char(b & 0xEF);
        } else {
            wire += c;
        }
    }
    wire += char(0xDE);
    return wire;
}

QByteArray UpdateReceiverModel::sentence(const QByteArray &body)
{
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

void UpdateReceiverModel::onReadyRead()
{
    if (m_port)
        receive(m_port->readAll());
}

void UpdateReceiverModel::receive(const QByteArray &bytes)
{
    m_received += bytes;
    for (char c : bytes)
        takeByte(quint8(c));
}

void UpdateReceiverModel::takeByte(quint8 byte)
{
    // An unescaped 0xDB cannot occur inside a frame, so it starts a new one even if the last never
    // ended; a cut-off frame does not swallow the next.
    if (byte == 0xDB) {
        m_inFrame = true;
        m_escape = false;
        m_frame.clear();
        return;
    }
    if (m_inFrame) {
        if (byte == 0xDE) {
            m_inFrame = false;
            onFrame(m_frame);
        } else if (byte == 0xDC) {
            m_escape = true;
        } else {
            m_frame += char(m_escape ? byte | 0x10 : byte);
            m_escape = false;
        }
        return;
    }
    // Noise before the dollar sign is dropped here.
    if (byte == '$')
        m_line.clear();
    m_line += char(byte);
    if (byte == '\n') {
        onSentence(m_line);
        m_line.clear();
    } else if (m_line.size() > 200) {
        // Bounds the buffer when no line end comes.
        m_line.clear();
    }
}

const UpdateReceiverModel::FaultEntry *UpdateReceiverModel::faultAt(Step step, int occurrence) const
{
    // The first match in order of adding wins. With nth 2 and times 3, a fault hits occurrences 2,
    // 3 and 4.
    for (const FaultEntry &f : m_faults) {
        if (f.step == step && occurrence >= f.nth && occurrence < f.nth + f.times)
            return &f;
    }
    return nullptr;
}

// On false the caller must neither act nor answer. The fault points into m_faults and holds only
// while that list is unchanged.
bool UpdateReceiverModel::beginStep(Step step, const FaultEntry *&fault)
{
    const int occurrence = ++m_seen[step];
    // Sent before the lookup, so a directly connected slot can still add a fault for this very
    // occurrence.
    Q_EMIT stepSeen(step, occurrence);
    fault = faultAt(step, occurrence);
    // A stall outlasts its own step: later steps are counted but get no answer until
    // clearFaults().
    if (fault && fault->fault == Stall)
        m_stalled = true;
    if (m_stalled)
        return false;
    if (fault && fault->fault == DropLink) {
        m_stalled = true; // nothing reaches the host any more
        detach();
        Q_EMIT linkDropped();
        return false;
    }
    return true;
}

void UpdateReceiverModel::onSentence(const QByteArray &line)
{
    const int star = line.lastIndexOf('*');
    if (!line.startsWith('$') || star < 0 || !line.endsWith("\r\n"))
        return;
    const QByteArray body = line.mid(1, star - 1);
    // Building the sentence again and comparing it whole also rejects a lower-case checksum or
    // extra characters after it.
    if (sentence(body) != line)
        return; // a bad checksum is no command
    const FaultEntry *fault = nullptr;
    if (body == "PKEO20") {
        if (!beginStep(EnterUpdate, fault))
            return;
        const bool refused = fault && fault->fault == Refuse;
        // The mode changes even if the answer is then lost, and a repeated request is answered as
        // before.
        if (!refused)
            m_updateMode = true;
        reply(EnterUpdate, fault, sentence(refused ? "PKEO30,2" : "PKEO30,3"));
    } else if (m_module && body.startsWith("PKEO60,")) {
        if (!beginStep(ChipSelect, fault))
            return;
        const QByteArray chip = body.mid(7);
        const bool refused = fault && fault->fault == Refuse;
        if (!refused)
            m_selectedChip = chip.toInt();
        reply(
            ChipSelect, fault,
            sentence("GNTXT,01,01,02," + QByteArray(refused ? "NACK" : "ACK") + ",PKEO60," + chip));
    } else if (m_module && body.startsWith("PKEO01,")) {
        if (!beginStep(ControllerRate, fault))
            return;
        const int code = body.mid(7).toInt();
        const bool known = code >= 0 && code < int(std::size(controller_rates));
        // The answer is handed over before the rate changes, as the host still listens at the old
        // one.
        reply(ControllerRate, fault,
              sentence("GNTXT,01,01,02," + QByteArray(known ? "ACK" : "NACK") + ",PKEO01," +
                       body.mid(7)));
        if (known && !(fault && fault->fault == Refuse))
            setRate(controller_rates[code]);
    }
}

void UpdateReceiverModel::onFrame(const QByteArray &raw)
{
    // length, 0x01, command, payload, checksum
    if (!m_updateMode || raw.size() < 5)
        return;
    quint8 sum = 0;
    for (int i = 0; i < raw.size() - 1; ++i)
        sum ^= quint8(raw[i]);
    // A damaged frame gets no answer and is not counted as a step, so the host sees only silence.
    if (sum != quint8(raw.back()) || le16(raw, 0) != raw.size() - 2 || raw[2] != 0x01)
        return;
    const int command = quint8(raw[3]);
    const QByteArray payload = raw.mid(4, raw.size() - 5);
    const FaultEntry *fault = nullptr;
    // Captures the pointer by reference because beginStep() sets it later, in the cases below.
    const auto refusedWith = [&fault](int accepted) {
        return fault && fault->fault == Refuse ? fault->ack : accepted;
    };

    switch (command) {
    case 0x01: {
        if (!beginStep(Baudrate, fault))
            return;
        const int index = payload.isEmpty() ? -1 : quint8(payload[0]);
        const bool known = index >= 0 && index < int(std::size(frame_rates));
        // An index outside the table gives 3 whatever fault is planned, so ack 0 implies a valid
        // index for the rate change.
        const int ack = known ? refusedWith(0) : 3;
        replyFrame(Baudrate, fault, 0x01, QByteArray(1, 0) + char(ack));
        if (ack == 0)
            setRate(frame_rates[index]);
        break;
    }
    case 0x02: {
        if (!beginStep(Options, fault))
            return;
        // Ten bytes: two of type, four of size, four of address.
        const int ack = payload.size() == 10 ? refusedWith(0) : 4;
        if (ack == 0) {
            // New options discard an unfinished section and restart the package numbers at 1.
            m_current = Section();
            m_current.chip = m_selectedChip;
            m_current.type = qint16(le16(payload, 0));
            m_current.size = le32(payload, 2);
            m_current.address = le32(payload, 6);
            m_haveOptions = true;
            m_sectionDone = false;
            m_sectionStored = false;
            m_expected = 1;
        }
        replyFrame(Options, fault, 0x02, QByteArray(2, 0) + char(ack));
        break;
    }
    case 0x05: {
        if (!beginStep(Package, fault))
            return;
        // A payload too short for its head leaves -1 here; the length then cannot match the data
        // and the answer is 5.
        const int count = payload.size() >= 6 ? le16(payload, 0) : -1;
        const int number = payload.size() >= 6 ? le16(payload, 2) : -1;
        const int length = payload.size() >= 6 ? le16(payload, 4) : -1;
        const QByteArray data = payload.mid(6);
        int ack = 0;
        // With package 3 expected, 3 is stored, 2 is acknowledged without being stored again, and
        // any other number gets 6. The count must equal the size rounded up to 1024-byte packages:
        // 2500 bytes need 3.
        bool take = false;
        if (!m_haveOptions || length != data.size() || length < 1 || length > 1024 ||
            count != int((m_current.size + 1023) / 1024)) {
            ack = 5;
        } else if (number == m_expected && !m_sectionDone) {
            take = true;
        } else if (number != m_expected - 1) {
            ack = 6; // a resent package is answered again, any other is out of turn
        }
        if (ack == 0 && fault && fault->fault == Refuse) {
            // A planned refusal leaves the package out, except with code 2: then it is stored
            // although the answer refuses it, and the host's resend is acknowledged as a repeat.
            ack = fault->ack;
            take = take && ack == 2;
        }
        if (take) {
            m_current.data += data;
            ++m_expected;
        }
        replyFrame(Package, fault, 0x05, le16Bytes(number) + char(ack));
        if (take && quint32(m_current.data.size()) >= m_current.size) {
            // The section's last four bytes hold its CRC, taken over everything before them. A
            // section shorter than four bytes fails the check.
            const int n = int(m_current.size) - 4;
            m_current.checkResult =
                n >= 0 && image_crc(m_current.data, n) == le32(m_current.data, n) ? 0 : 1;
            m_sectionDone = true;
            sendCheck();
        } else if (ack == 0 && m_sectionDone) {
            // The last package again: its check result was lost on the way.
            sendCheck();
        }
        break;
    }
    case 0x06: {
        if (!beginStep(Reboot, fault))
            return;
        const int ack = refusedWith(0);
        replyFrame(Reboot, fault, 0x06, QByteArray(1, char(ack)));
        if (ack == 0) {
            // After a reboot the host has to ask for update mode again; stored sections remain.
            m_updateMode = false;
            m_haveOptions = false;
            m_sectionDone = false;
            // The receiver starts again at its own rate; the module's
            // controller keeps the rate it was given.
            if (!m_module)
                setRate(m_bootRate);
        }
        break;
    }
    default:
        break;
    }
}

void UpdateReceiverModel::sendCheck()
{
    // The check is a step of its own, with its own count and faults, apart from the package that
    // led to it.
    const FaultEntry *fault = nullptr;
    if (!beginStep(Check, fault))
        return;
    // A repeated check starts from the computed result again, so a FailCheck planned once does not
    // colour the later answers, only the stored section.
    int result = m_current.checkResult;
    if (fault && fault->fault == FailCheck)
        result = fault->ack;
    // The device keeps the section once, with the result it first reported.
    if (!m_sectionStored) {
        Section stored = m_current;
        stored.checkResult = result;
        m_sections.append(stored);
        m_sectionStored = true;
    }
    replyFrame(Check, fault, 0x86, QByteArray(1, char(result)));
}

void UpdateReceiverModel::replyFrame(Step step, const FaultEntry *fault, int command,
                                     const QByteArray &payload)
{
    QByteArray wire = frame(command, payload);
    if (fault && fault->fault == Corrupt) {
        // Flip the last payload byte: the checksum no longer holds. An
        // escaped byte is left alone so the frame keeps its shape.
        for (int i = wire.size() - 3; i > 0; --i) {
            // The search starts before the checksum and the end mark. Bytes from 0xD0 up are
            // passed over; flipping a lower one cannot produce a marker, since that would take FB,
            // FC or FE.
            if (quint8(wire[i]) < 0xD0 && quint8(wire[i - 1]) != 0xDC) {
                wire[i] = char(quint8(wire[i]) ^ 0x20);
                break;
            }
        }
    }
    reply(step, fault, wire);
}

void UpdateReceiverModel::reply(Step, const FaultEntry *fault, const QByteArray &bytes)
{
    // Only the answer is lost; whatever the command changed stays changed.
    if (fault && fault->fault == Lose)
        return;
    emitBytes(bytes);
    if (fault && fault->fault == Duplicate)
        emitBytes(bytes);
}

void UpdateReceiverModel::emitBytes(const QByteArray &bytes)
{
    m_sent += bytes;
    if (!m_port) {
        m_loopOutput += bytes;
        return;
    }
    // Even without pacing, bytes queue behind an outbox that is not yet empty, which keeps their
    // order.
    if (!m_paced && m_outbox.isEmpty()) {
        m_port->write(bytes);
        return;
    }
    // Ten bit times a byte (8N1), after whatever is still on its way.
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    // At 9600 baud a byte takes about 1042 us, so behind an 8-byte chunk that starts at 1000 the
    // next starts no earlier than 9333.
    qint64 start = now;
    if (!m_outbox.isEmpty()) {
        const Chunk &last = m_outbox.last();
        start = qMax(now, last.startUs + qint64(last.bytes.size() * last.usPerByte));
    }
    // The chunk keeps the byte time of the rate at which it was queued, so a later setRate() does
    // not alter it.
    m_outbox.append({bytes, start, 10e6 / m_baudrate, 0});
    onPace();
    if (!m_outbox.isEmpty() && !m_pacer.isActive())
        m_pacer.start(1);
}

void UpdateReceiverModel::onPace()
{
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    while (!m_outbox.isEmpty() && m_port) {
        Chunk &c = m_outbox.first();
        // The first byte is due at the start itself: 2.5 byte times later, three are. A late timer
        // catches up by writing several at once, never beyond the chunk.
        const int due =
            int(qMin<qint64>(c.bytes.size(), qint64((now - c.startUs) / c.usPerByte) + 1));
        if (due > c.written) {
            m_port->write(c.bytes.constData() + c.written, due - c.written);
            c.written = due;
        }
        // Later chunks wait for this one, and the timer keeps running.
        if (c.written < c.bytes.size())
            return;
        m_outbox.removeFirst();
    }
    m_pacer.stop();
}

void UpdateReceiverModel::setRate(int baudrate)
{
    // Set even without a port, since it also gives the byte time of chunks queued from now on.
    m_baudrate = baudrate;
    if (m_port)
        m_port->setBaudRate(baudrate);
}
