#include "KeobinSender.h"

#include <QDebug>
#include <QtEndian>

#include <memory>

KeobinSender::KeobinSender(QObject *parent) : QObject(parent)
{
    keobin_reader_clear(reader);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &KeobinSender::sendNextPackage);
}

void KeobinSender::start(const QByteArray &bytes)
{
    data = bytes;
    pos = 0;
    expectedId = 0;
    running = true;
    keobin_reader_clear(reader);
}

// Past the data's end a claim still open brings out no frame: only one that
// ended at the same byte as the frame just sent may follow, which a look at
// a copy of the reader tells.
static bool anotherFrameReady(const keobin_reader &reader)
{
    if (reader.done < 2)
        return false;
    const auto probe = std::make_unique<keobin_reader>(reader);
    return keobin_reader_next(*probe);
}

void KeobinSender::sendNextPackage()
{
    if (running)
        sendNext();
}

void KeobinSender::sendNext()
{
    timer.start(timeoutMs);
    // A frame that ended at the same byte as the last one goes before new bytes.
    bool found = keobin_reader_next(reader);
    while (!found && pos < data.size())
        found = keobin_reader_push(reader, static_cast<uint8_t>(data.at(pos++)));
    if (!found && pos >= data.size())
        found = keobin_reader_finish(reader);
    if (found)
        sendKeobinMessage(reader);
    Q_EMIT reportProgress(pos, static_cast<int>(data.size()));
    if (pos >= data.size() && !anotherFrameReady(reader))
        stop();
}

void KeobinSender::sendKeobinMessage(const keobin_reader &r)
{
    const QByteArray frame(reinterpret_cast<const char *>(r.buf), r.count);
    expectedId = qFromLittleEndian<uint16_t>(r.buf + 4);
    qDebug() << "Send Aid message" << int(r.buf[4]) << int(r.buf[5]);
    Q_EMIT sendMessage(frame);
}

void KeobinSender::onAnswer(uint8_t cls, uint8_t sub)
{
    const uint16_t id = static_cast<uint16_t>(cls | (sub << 8));
    if (running && id == expectedId)
        sendNext();
}

void KeobinSender::onRecvAckAck(const AckAck &ack)
{
    onAnswer(ack.ClassId, ack.SubClassId);
}

void KeobinSender::onRecvAckNAck(const AckNAck &nack)
{
    onAnswer(nack.ClassId, nack.SubClassId);
}

void KeobinSender::stop()
{
    running = false;
    timer.stop();
    qDebug() << "Aid sender stopped";
}
