#include "ReceiverDeviceModel.h"

#include "SimulatedReceiver.h"
#include "nmea_reader.h"

#include <QtEndian>
#include <utility>

namespace {

const int kBaudrates[] = {4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

struct BandBit
{
    uint band; // bit of the "PKEO04" mask
    int smBit; // bit of the "SM=" answer
};

const BandBit kFirst[] = {{0x01, 0},  {0x02, 10}, {0x04, 5}, {0x08, 7},
                          {0x10, 14}, {0x20, 19}, {0x40, 3}};
const BandBit kSecond[] = {{0x01, 1}, {0x02, 17}, {0x04, 6}, {0x08, 9}, {0x10, 16}, {0x20, 20}};
const BandBit kThird[] = {{0x01, 2}, {0x08, 8}, {0x10, 15}, {0x20, 21}, {0x40, 4}, {0x80, 23}};

template <size_t N> uint smBits(const BandBit (&table)[N], uint mask)
{
    uint sm = 0;
    for (const BandBit &b : table)
        if (mask & b.band)
            sm |= 1u << b.smBit;
    return sm;
}

// A field of a sentence body, or empty past its end.
QByteArray field(const QList<QByteArray> &fields, int i)
{
    return i < fields.size() ? fields.at(i) : QByteArray();
}

} // namespace

ReceiverDeviceModel::ReceiverDeviceModel(SimulatedReceiver &receiver, QObject *parent)
    : QObject(parent), m_receiver(receiver)
{
    keobin_reader_clear(m_reader);
    receiver.setResponder([this](SimulatedReceiver &, const QByteArray &block) { onBlock(block); });
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &ReceiverDeviceModel::drain);
}

void ReceiverDeviceModel::setLineRate(int baudrate)
{
    m_lineRate = qMax(0, baudrate);
}

void ReceiverDeviceModel::setDeviceInfo(const QByteArray &software, const QByteArray &hardware,
                                        const QByteArray &bootloader, const QByteArray &chipId)
{
    m_software = software;
    m_hardware = hardware;
    m_bootloader = bootloader;
    m_chipId = chipId;
}

QByteArray ReceiverDeviceModel::constellationLetters(uint sm)
{
    QByteArray letters;
    if (sm & 0x7)
        letters += 'G';
    if (sm & ((3u << 10) | (0x1Fu << 14)))
        letters += 'B';
    if (sm & (3u << 5))
        letters += 'R';
    if (sm & (7u << 7))
        letters += 'E';
    if (sm & (7u << 19))
        letters += 'Q';
    if (sm & (3u << 3))
        letters += 'S';
    if (sm & (1u << 23))
        letters += 'N';
    return letters;
}

uint ReceiverDeviceModel::signalMaskFromBands(uint first, uint second, uint third)
{
    return smBits(kFirst, first) | smBits(kSecond, second) | smBits(kThird, third);
}

void ReceiverDeviceModel::onBlock(const QByteArray &block)
{
    if (m_senderRate && m_senderRate() != m_baudrate) {
        ++m_garbled;
        m_inLine = false;
        keobin_reader_clear(m_reader);
        return;
    }
    for (const char c : block) {
        if (keobin_reader_push(m_reader, uint8_t(c))) {
            onFrame(QByteArray(reinterpret_cast<const char *>(m_reader.buf), m_reader.count));
            m_inLine = false;
            continue;
        }
        if (c == '$') {
            m_line = QByteArray(1, c);
            m_inLine = true;
        } else if (m_inLine) {
            m_line += c;
            if (c == '\n') {
                m_inLine = false;
                const QByteArray text = m_line.trimmed();
                if (nmea_checksum_ok(text.constData()) && text.size() > 4)
                    onSentence(text.mid(1, text.size() - 4));
            } else if (m_line.size() > 256) {
                m_inLine = false;
            }
        }
    }
}

void ReceiverDeviceModel::onSentence(const QByteArray &body)
{
    m_sentences.append(body);
    const QList<QByteArray> f = body.split(',');
    const QByteArray &address = f.at(0);
    auto number = [&](int i) { return field(f, i).toInt(); };

    if (address == "PKEO00") {
        ++m_flashSaves;
    } else if (address == "PKEO01") {
        const int code = number(1);
        if (code >= 0 && code < int(std::size(kBaudrates))) {
            m_baudrate = kBaudrates[code];
            Q_EMIT baudrateChanged(m_baudrate);
        }
    } else if (address == "PKEO02") {
        m_fixIntervalMs = number(1);
    } else if (address == "PKEO03") {
        // An empty field keeps the setting.
        for (int i = 0; i < 14; ++i)
            if (!field(f, i + 1).isEmpty())
                m_rates[i] = number(i + 1);
    } else if (address == "PKEO04") {
        m_signalMask =
            signalMaskFromBands(field(f, 1).toUInt(nullptr, 16), field(f, 2).toUInt(nullptr, 16),
                                field(f, 3).toUInt(nullptr, 16));
    } else if (address == "PKEO05") {
        m_nmeaVersion = number(1);
    } else if (address == "PKEO06") {
        answerQuery(field(f, 1).isEmpty() ? 0 : field(f, 1).at(0));
    } else if (address == "PKEO10") {
        m_lastReboot = number(1);
    } else if (address == "PKEO11") {
        m_dynamicModel = number(1);
    } else if (address == "PKEO12") {
        m_standby = number(1);
    }
}

void ReceiverDeviceModel::answerQuery(char what)
{
    switch (what) {
    case 'A':
        txt("BR=" + QByteArray::number(m_baudrate));
        break;
    case 'F':
        txt("FR=" + QByteArray::number(m_fixIntervalMs));
        break;
    case 'S': {
        QByteArray text = "NS=" + QByteArray::number(m_rates[0]);
        for (int i = 1; i < 14; ++i)
            text += ',' + QByteArray::number(m_rates[i]);
        txt(text);
        break;
    }
    case '2':
        txt("MO=" + constellationLetters(m_signalMask));
        break;
    case '4':
        txt("SM=" + QByteArray::number(m_signalMask, 16).toUpper());
        break;
    case 'N':
        txt("NV=" + QByteArray::number(m_nmeaVersion));
        break;
    case 'D':
        txt("DM=" + QByteArray::number(m_dynamicModel));
        break;
    case '0':
        txt("SW=," + m_software);
        break;
    case '1':
        txt("HW=" + m_hardware);
        break;
    case '5':
        txt("BS=," + m_bootloader);
        txt("IC=," + m_chipId);
        break;
    default:
        break;
    }
}

void ReceiverDeviceModel::txt(const QByteArray &text)
{
    send(nmea_make_sentence("GPTXT,01,01,02," + text));
}

void ReceiverDeviceModel::onFrame(const QByteArray &frame)
{
    m_frames.append(frame);
    const int cls = uint8_t(frame.at(4));
    const int sub = uint8_t(frame.at(5));
    if (cls != 0x06)
        return;
    const QByteArray payload = frame.mid(6, frame.size() - 10);
    if (payload.isEmpty()) {
        if (sub == kCfgSat) {
            for (const QByteArray &record : std::as_const(m_satRecords))
                send(keobin_make_frame(0x06, sub, record));
        } else if (m_cfg.contains(sub)) {
            send(keobin_make_frame(0x06, sub, m_cfg.value(sub)));
        }
        return;
    }
    QByteArray ack(4, 0);
    ack[0] = char(cls);
    ack[1] = char(sub);
    if (m_refuseCfg) {
        send(keobin_make_frame(0x05, 0x00, ack));
        return;
    }
    m_cfg.insert(sub, payload);
    if (sub == kCfgSat)
        storeSatRecord(payload);
    if (sub == 0x00 && payload.size() >= 8) {
        m_baudrate = int(qFromLittleEndian<quint32>(payload.constData() + 4));
        Q_EMIT baudrateChanged(m_baudrate);
    }
    send(keobin_make_frame(0x05, 0x01, ack));
}

void ReceiverDeviceModel::setCfgSatRecords(const QList<QByteArray> &records)
{
    m_satRecords.clear();
    for (const QByteArray &record : records)
        storeSatRecord(record);
}

QByteArray ReceiverDeviceModel::cfgSatRecord(int system) const
{
    for (const QByteArray &record : m_satRecords)
        if (uint8_t(record.at(0)) == system)
            return record;
    return QByteArray();
}

void ReceiverDeviceModel::storeSatRecord(const QByteArray &record)
{
    if (record.isEmpty())
        return;
    for (QByteArray &held : m_satRecords) {
        if (held.at(0) == record.at(0)) {
            held = record;
            return;
        }
    }
    m_satRecords.append(record);
}

void ReceiverDeviceModel::send(const QByteArray &bytes)
{
    if (m_lineRate <= 0) {
        m_receiver.send(bytes);
        return;
    }
    if (m_out.isEmpty()) {
        m_paceClock.start();
        m_pacedBytes = 0;
    }
    m_out += bytes;
    if (!m_paceTimer.isActive())
        m_paceTimer.start(2);
}

void ReceiverDeviceModel::drain()
{
    const qint64 due = m_paceClock.elapsed() * m_lineRate / 10000 - m_pacedBytes;
    if (due > 0) {
        const QByteArray chunk = m_out.left(due);
        m_receiver.send(chunk);
        m_out.remove(0, chunk.size());
        m_pacedBytes += chunk.size();
    }
    if (m_out.isEmpty())
        m_paceTimer.stop();
}
