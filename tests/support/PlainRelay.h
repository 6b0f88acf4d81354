#ifndef PLAINRELAY_H
#define PLAINRELAY_H

// The plainest sender of a stream to a receiver server: a TCP client that
// writes every byte it is handed at once, in order, whole, holding nothing
// back and dropping nothing. What a rule that predicts the link must never
// do worse than. Its connection and its writes run on a thread of its own,
// never on the suite's event loop, with blocking writes, the system's
// default buffers and no delay of small segments (as the window's).

#include <QByteArray>
#include <QString>
#include <memory>

class PlainRelay
{
public:
    PlainRelay();
    ~PlainRelay();
    PlainRelay(const PlainRelay &) = delete;
    PlainRelay &operator=(const PlainRelay &) = delete;

    // Starts connecting to address and port; connected() once it is,
    // whyNot() where it could not be.
    void connectTo(const char *address, quint16 port);
    bool connected() const;
    QString whyNot() const;
    // Hands bytes on: they are written at once, after what was handed
    // before. Returns at once.
    void hand(const QByteArray &bytes);
    // How many of the bytes handed the system has taken so far.
    qint64 written() const;

private:
    struct Thread;
    std::unique_ptr<Thread> d;
};

#endif // PLAINRELAY_H
