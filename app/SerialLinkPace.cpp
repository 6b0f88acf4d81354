/*
 * Derives both figures from the port's baud: 9600 gives 960 and 480, a closed port 0 and 64.
 */
#include "SerialLinkPace.h"

#include <QSerialPort>
#include <algorithm>

qint64 SerialLinkPace::rate() const
{
    return m_port && m_port->isOpen() ? std::max(m_port->baudRate(), 0) / 10 : 0;
}

qint64 SerialLinkPace::handAhead() const
{
    return std::max(HandLeast, rate() * HandAheadMs / 1000);
}
