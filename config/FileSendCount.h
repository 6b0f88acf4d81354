#ifndef FILESENDCOUNT_H
#define FILESENDCOUNT_H

#include <QtGlobal>
#include <deque>

// How many packages of a file sending have reached the receiver, as far as
// the window's send road and the receiver's acknowledgements tell. The road
// numbers the blocks it takes; a package is at the receiver once the line
// below the port has passed its last byte. A port that takes bytes faster
// than its rate (a pseudo-terminal, a USB serial port) passes more than the
// line's pace says: what is not known is counted as not yet there, and the
// count says "at least" where more may have arrived.
class FileSendCount
{
public:
    struct Count
    {
        qint64 packages;
        bool atLeast;
    };

    void reset() { *this = FileSendCount(); }
    // The road took a package as block number.
    void handed(quint64 number);
    // The road dropped the package of that number before any of it went.
    void dropped(quint64 number);
    // The receiver acknowledged a package: all before it have come too.
    void acknowledged() { ++m_acked; }
    // The road's numbers: the last block gone to the line (or socket), and
    // the last that has left the line (or been acknowledged).
    void settle(quint64 gone, quint64 left);
    // What reached the receiver once the link is cut: with the device gone,
    // or a connection ended, only what had left the line (what the
    // server's end acknowledged); after a port's close also what its driver
    // still held, which it drains to the receiver.
    Count count(bool onlyLeft) const;
    // Packages the road kept (taken and not dropped).
    qint64 kept() const { return m_kept; }
    // Whether every package kept is known to have left the line.
    bool allLeft() const { return m_onTheWay.empty(); }

private:
    qint64 m_kept = 0;
    qint64 m_left = 0;
    qint64 m_acked = 0;
    quint64 m_gone = 0;
    // Numbers of the packages kept that have not left the line, oldest first.
    std::deque<quint64> m_onTheWay;
};

#endif // FILESENDCOUNT_H
