#ifndef SIMULATEDSTREAM_H
#define SIMULATEDSTREAM_H

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Deterministic output of a simulated receiver: one epoch at a time, a mix of
// NMEA sentences (GGA, GSA, GSV, RMC, VTG, ZDA) and KEOBIN frames (NAV-PV,
// NAV-DOP, NAV-TIMEUTC) as a multi-constellation receiver sends them. Every
// sentence and frame made is kept, so a test can compare what a parser
// delivered with what was sent.
class SimulatedStream
{
public:
    explicit SimulatedStream(int epochsPerSecond = 1,
                             const QDateTime &start = QDateTime(QDate(2026, 3, 14), QTime(8, 0),
                                                                Qt::UTC));

    int epochsPerSecond() const { return m_rate; }
    // Also the satellite-information frames (NAV-GPSINFO, NAV-BDSINFO,
    // NAV-GLNINFO) every epoch, as a receiver of this family sends them.
    void setSatelliteInfo(bool on) { m_satelliteInfo = on; }

    // The bytes of the next epoch, sentences first, then frames.
    QByteArray nextEpoch();
    int epochCount() const { return m_epoch; }
    QDateTime epochTime(int epoch) const;

    // Everything made so far, in order; sentences with their CR LF.
    const QList<QByteArray> &sentences() const { return m_sentences; }
    const QList<QByteArray> &frames() const { return m_frames; }

    // "$" body "*" checksum CR LF, the checksum the XOR of the body's bytes
    // in upper-case hexadecimal.
    static QByteArray nmeaSentence(const QByteArray &body);
    // Sync bytes, little-endian length, class, id, payload and the 32-bit sum
    // of the little-endian words from the length field up to the last whole
    // payload word.
    static QByteArray keobinFrame(quint8 cls, quint8 id, const QByteArray &payload);

    // One satellite in view; its C/N0 wobbles by one from epoch to epoch.
    struct SkySat
    {
        int prn;
        int elevation;
        int azimuth;
        int cn0;
    };
    // The bodies of the GSV group of talker for `total` satellites at sky.
    static QList<QByteArray> gsvBodies(const char *talker, const SkySat *sky, int total, int epoch);

private:
    void addSentence(QByteArray &out, const QByteArray &body);
    void addFrame(QByteArray &out, quint8 cls, quint8 id, const QByteArray &payload);

    int m_rate;
    QDateTime m_start;
    int m_epoch = 0;
    bool m_satelliteInfo = false;
    QList<QByteArray> m_sentences;
    QList<QByteArray> m_frames;
};

#endif
