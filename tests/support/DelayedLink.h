#ifndef DELAYEDLINK_H
#define DELAYEDLINK_H

// A receiver server behind a link of a set round trip. The suite's network
// (own_network.h) holds the window's end of a pair of virtual Ethernet
// ends; the server has a network namespace of its own holding the end of a
// second pair. A forwarder takes every frame off the pairs' other ends,
// which the suite's network holds too, and hands it across half the round
// trip later each way, so the window's system measures the round trip
// itself. The forwarder and the server each run on a thread of their own,
// never on the suite's event loop. Needs the suite's network rights;
// whyNot() says why a rig could not be set up, in own_network's words where
// the rights are missing.
//
// The server listens on a second port too (relayPort()), for one more
// connection over the same link: a plain relay's beside the window's. Each
// connection has a reader of its own behind the server, as a receiver of
// its own would, at the same read rate, with the same pauses; the
// accessors that take an End answer for that connection's reader, the
// window's by default.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

// How a row's reason starts where it skips because the rig held its
// frames so much longer than asked, on a machine too busy for it, that the
// row cannot judge the product by it; the test command names every suite
// that skipped a row so, beside those of skip_reasons.h.
extern const char *const kRigBehind;

class DelayedLink
{
public:
    // The server's connection the window dials, or the relay's beside it.
    enum class End
    {
        Window,
        Relay
    };

    // The server's address as the window dials it.
    static const char *const ServerAddress;

    DelayedLink();
    ~DelayedLink();
    DelayedLink(const DelayedLink &) = delete;
    DelayedLink &operator=(const DelayedLink &) = delete;

    // Sets the link up with this round trip and a server listening behind
    // it; false with whyNot() set where it cannot be.
    bool start(int roundTripMs);
    QString whyNot() const;
    quint16 serverPort() const;
    // Where the server takes the relay's connection.
    quint16 relayPort() const;

    // The server's receive buffer in bytes, asked of its system before
    // start() (0, as by default: the system's own, which grows with use).
    void setReceiveBuffer(int bytes);
    // Each frame is held ms longer than the round trip asks, each way, as
    // by a forwarder a busy machine wakes late at every frame; asked before
    // start().
    void holdLonger(int ms);
    // Each of the server's readers reads at most this many bytes a second
    // (0: as they come).
    void setReadRate(int bytesPerSecond);
    // How long the server's reader, held back beyond what it makes up,
    // read nothing while bytes waited for it, in ms of its pace.
    qint64 readingLostMs(End end = End::Window) const;
    // The server's readers stop reading for ms from now, then read again.
    void pauseReading(int ms);
    // From now on the server's system takes nothing of its connections: no
    // acknowledgement, no answer to a probe (a box powered off).
    void silence();
    // What the server has read so far.
    QByteArray received(End end = End::Window) const;
    qint64 receivedSize(End end = End::Window) const;
    // When the server had read its first bytes bytes, in ns of the steady
    // clock (std::chrono::steady_clock); -1 while it has not.
    qint64 readAtNs(qint64 bytes, End end = End::Window) const;
    // How many bytes the server had read at ns of the steady clock.
    qint64 readByNs(qint64 ns, End end = End::Window) const;
    // What the server's system held unread for the reader when it last
    // looked (about every 10 ms while it reads at a rate).
    qint64 unreadNow(End end = End::Window) const;

    // The server answers on the window's connection as a receiver behind it
    // taking a file package by package: afterMs after it has read each
    // packageBytes, it sends answer (none once silent), written in that
    // many pieces 0.5 ms apart, as a relay passes a receiver's line on as
    // it comes. Set before start().
    void answerEach(int packageBytes, const QByteArray &answer, int afterMs, int pieces = 1);
    // The server goes silent (as silence()) as soon as it has read this
    // many bytes of the window's, before it answers them.
    void silenceOnceRead(qint64 bytes);
    // When the server sent its answer to package n (from 0), in ns of the
    // steady clock; -1 while it has not.
    qint64 answeredAtNs(int n) const;

    // The round trip this rig gave, in ms: how long it held the frames it
    // passed each way, the middle of each, added (-1: none passed yet one
    // way). A busy machine may wake the forwarder late now and then; the
    // middle is what it gave the link.
    double heldRoundTripMs() const;
    // How the rig held what it passed, in words for a row's report: the
    // most it held a frame beyond what was asked each way, and the
    // segments sent again on each connection. Where the window and the
    // relay fared differently, this tells whether the link did.
    QString howItHeld() const;
    // The least round trip the window's system has measured on its
    // connection to the server, in ms (-1: no such connection now). It
    // holds the server's own part too: a server's system that waits for
    // its reader to acknowledge adds that wait.
    double measuredRoundTripMs() const;

    // The packets of the window's connection as they passed the forwarder:
    // > a segment towards the server carrying bytes, < any segment back.
    QString passage() const;

private:
    struct Rig;
    std::unique_ptr<Rig> d;
};

#endif // DELAYEDLINK_H
