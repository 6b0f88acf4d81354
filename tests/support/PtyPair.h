#ifndef PTYPAIR_H
#define PTYPAIR_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two linked pseudo-terminals made by socat: whatever is written to one end
// comes out of the other, so one end stands in for a serial port and the
// other for the receiver behind it. Stopping socat makes both ends go away,
// as a receiver does when its cable is pulled.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Starts socat and waits until both ends exist; false when socat is
    // missing or does not come up.
    bool start();
    // Ends socat: both pseudo-terminals disappear.
    void stop();
    bool isRunning() const;
    // For a failure's message: "running", "stopped" by a signal, or "not
    // running".
    QString state() const;
    // Stops socat from carrying bytes, and lets it go on: a line that takes
    // nothing for a while, its buffers filling up behind it.
    void pause();
    void resume();

    QString appEnd() const { return m_dir.filePath(QStringLiteral("app")); }
    QString peerEnd() const { return m_dir.filePath(QStringLiteral("peer")); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};

#endif
