/*
 * Plays a scripted restart in two halves that share the clock's times. The responder set in the
 * constructor only notes a command; every line is sent by advance(), which has to be called
 * repeatedly as the clock moves. The start-up line goes first, then the positions that have come
 * due.
 */
#include "RestartingResponder.h"

#include "RebootTestClock.h"
#include "SimulatedReceiver.h"

#include <cmath>

RestartingResponder::RestartingResponder(SimulatedReceiver &receiver, const RebootTestClock &clock)
    : m_receiver(receiver), m_clock(clock)
{
    receiver.setResponder([this](SimulatedReceiver &, const QByteArray &block) {
        if (restartsOn && !restartsOn(block))
            return;
        commands.append(block);
        // A command during a running script starts it over, from the start-up delay and the first
        // position.
        m_commandAt = m_clock.msecs();
        m_startupAt = -1;
        m_nextPosition = 0;
    });
}

void RestartingResponder::advance()
{
    const qint64 now = m_clock.msecs();
    if (m_commandAt < 0 || startupDelayMs < 0)
        return;
    if (m_startupAt < 0) {
        if (now < m_commandAt + startupDelayMs)
            return;
        // Positions count from when this line really went, even if that was late.
        m_startupAt = now;
        m_receiver.send(SimulatedStream::nmeaSentence(startupBody));
    }
    // Stops at the first position not yet due, so the list has to be in order of atMs.
    while (m_nextPosition < positions.size() &&
           now >= m_startupAt + positions.at(m_nextPosition).atMs) {
        const Position &p = positions.at(m_nextPosition++);
        m_receiver.send(gga(p.lat, p.lon, p.alt, p.valid));
    }
}

namespace {

// -5.25 with two degree digits gives 0515.0000000; gga() turns the sign into a letter.
QByteArray nmeaAngle(double degrees, int degreeDigits)
{
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60.0;
    return QByteArray::number(whole).rightJustified(degreeDigits, '0') +
           QByteArray::number(minutes, 'f', 7).rightJustified(10, '0');
}

} // namespace

QByteArray RestartingResponder::gga(double lat, double lon, double alt, bool valid)
{
    const QByteArray body = "GPGGA,080000.00," + nmeaAngle(lat, 2) + (lat < 0 ? ",S," : ",N,") +
                            nmeaAngle(lon, 3) + (lon < 0 ? ",W," : ",E,") + (valid ? "1" : "0") +
                            ",08,1.0," + QByteArray::number(alt, 'f', 3) + ",M,0.0,M,,";
    return SimulatedStream::nmeaSentence(body);
}
