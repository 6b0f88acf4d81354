#ifndef SERIALLINKPACE_H
#define SERIALLINKPACE_H

#include "LinkPace.h"

class QSerialPort;

// A serial line's pace is its rate: ten bits a byte at the port's baud.
// The port runs ahead by half a second at that rate, so a stream let go
// stops soon.
class SerialLinkPace : public LinkPace
{
public:
    static constexpr int HandAheadMs = 500;
    static constexpr qint64 HandLeast = 64;

    explicit SerialLinkPace(const QSerialPort *port = nullptr) : m_port(port) {}
    void setPort(const QSerialPort *port) { m_port = port; }
    qint64 rate() const override;
    qint64 handAhead() const override;

private:
    const QSerialPort *m_port;
};

#endif // SERIALLINKPACE_H
