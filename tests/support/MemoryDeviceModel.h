#ifndef MEMORYDEVICEMODEL_H
#define MEMORYDEVICEMODEL_H

#include "keobin_reader.h"

#include <QByteArray>
#include <QObject>

class SimulatedReceiver;

// The memory side of a receiver, behind a SimulatedReceiver: a MON flash
// (0x0A 0x20) or backup-RAM (0x0A 0x21) request for an address is answered
// with the address and the 1024 bytes of a deterministic memory image there.
// A switch drops a reply, counted from the first request.
class MemoryDeviceModel : public QObject
{
    Q_OBJECT

public:
    explicit MemoryDeviceModel(SimulatedReceiver &receiver);

    // The image byte at address: the same for both memories, different per
    // 1024-byte block and within it.
    static char imageByte(quint32 address)
    {
        return char((address * 7u + (address >> 10) * 13u) & 0xFF);
    }
    static QByteArray image(quint32 address, int length);

    void dropRequest(int n) { m_drop = n; } // the n-th request (from 1) gets no reply
    int requests() const { return m_requests; }

private:
    void onBlock(const QByteArray &block);

    SimulatedReceiver &m_receiver;
    keobin_reader m_reader{};
    int m_requests = 0;
    int m_drop = 0;
};

#endif // MEMORYDEVICEMODEL_H
