#ifndef STR2STRCASTER_H
#define STR2STRCASTER_H

// A real NTRIP caster on loopback: rtklib's str2str serving one mount point,
// fed by a TCP server of the test's own that stands in for a base station.

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

class Str2strCaster
{
public:
    Str2strCaster() = default;
    ~Str2strCaster();
    Str2strCaster(const Str2strCaster &) = delete;
    Str2strCaster &operator=(const Str2strCaster &) = delete;

    // Starts str2str with "ntripc://user:password@:port/mount" as its output
    // and waits until it takes its input from the feeder and accepts clients;
    // false when str2str is missing or does not come up. With relayBack, what
    // clients send on their streams comes back to the feeder (uploaded()).
    bool start(const QString &user, const QString &password, const QString &mount,
               bool relayBack = false);
    void stop();
    // Ends str2str at once, as a crash would (its clients see the close),
    // and starts it again on the same port; false when it does not come up.
    void kill();
    bool restart();
    quint16 port() const { return m_port; }

    // Hands bytes to the caster as its base station; it passes them on to
    // the clients it streams to at that moment.
    bool feed(const QByteArray &bytes);
    // What clients uploaded since the last take, with relayBack.
    QByteArray takeUploaded();
    const QByteArray &uploaded() const { return m_uploaded; }

    // A standard-conforming RTCM3 frame around payload (CRC-24Q included).
    static QByteArray rtcm3Frame(const QByteArray &payload);
    // A type 1005 station message (19 payload bytes) for station id.
    static QByteArray rtcm1005(int station);

private:
    // Starts str2str and waits until it accepts clients.
    bool launch();

    QTemporaryDir m_dir;
    QTcpServer m_feeder;
    QPointer<QTcpSocket> m_input;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_uploaded;
};

#endif // STR2STRCASTER_H
