#include "MemoryDeviceModel.h"

#include "SimulatedReceiver.h"

#include <QtEndian>

MemoryDeviceModel::MemoryDeviceModel(SimulatedReceiver &receiver) : m_receiver(receiver)
{
    keobin_reader_clear(m_reader);
    connect(&receiver, &SimulatedReceiver::blockReceived, this, &MemoryDeviceModel::onBlock);
}

QByteArray MemoryDeviceModel::image(quint32 address, int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = imageByte(address + quint32(i));
    return bytes;
}

void MemoryDeviceModel::onBlock(const QByteArray &block)
{
    for (char c : block) {
        if (!keobin_reader_push(m_reader, uchar(c)))
            continue;
        const uint8_t *f = m_reader.buf;
        const int length = f[2] | f[3] << 8;
        if (f[4] != 0x0A || (f[5] != 0x20 && f[5] != 0x21) || length != 4)
            continue;
        const quint32 address = qFromLittleEndian<quint32>(f + 6);
        const int n = ++m_requests;
        if (n == m_drop)
            continue;
        QByteArray payload(4, '\0');
        qToLittleEndian<quint32>(address, payload.data());
        payload += image(address, 1024);
        m_receiver.send(keobin_make_frame(0x0A, f[5], payload));
    }
}
