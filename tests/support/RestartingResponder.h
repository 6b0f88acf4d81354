#ifndef RESTARTINGRESPONDER_H
#define RESTARTINGRESPONDER_H

// Makes a simulated receiver act like one that restarts: whatever arrives
// counts as a reboot command; the receiver goes silent, sends a start-up
// line holding a keyword after a while, then the positions of its script,
// each at its own time after that line. Time is the reboot test's clock, so
// a test that moves the clock by hand decides exactly when each line goes.

#include <QByteArray>
#include <QList>
#include <functional>

class RebootTestClock;
class SimulatedReceiver;

class RestartingResponder
{
public:
    struct Position
    {
        int atMs; // after the start-up line
        double lat;
        double lon;
        double alt;
        bool valid = true;
    };

    RestartingResponder(SimulatedReceiver &receiver, const RebootTestClock &clock);

    // Sends what is due by the clock's time.
    void advance();

    // A GGA sentence with CR LF for a position.
    static QByteArray gga(double lat, double lon, double alt, bool valid = true);

    // Body of the start-up line, without "$" and checksum.
    QByteArray startupBody = "GPTXT,01,01,02,Pemrix GASGN start-up";
    int startupDelayMs = 200; // below 0: the receiver never comes back
    QList<Position> positions;
    // Which blocks restart the receiver; by default every one.
    std::function<bool(const QByteArray &block)> restartsOn;
    // Every block that restarted the receiver.
    QList<QByteArray> commands;

private:
    SimulatedReceiver &m_receiver;
    const RebootTestClock &m_clock;
    qint64 m_commandAt = -1;
    qint64 m_startupAt = -1;
    int m_nextPosition = 0;
};

#endif // RESTARTINGRESPONDER_H
