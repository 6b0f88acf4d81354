#ifndef INSPECTIONRECORDING_H
#define INSPECTIONRECORDING_H

#include <QByteArray>
#include <QDateTime>
#include <QList>

// A generated recording for the message view: every NMEA sentence of its
// tree and the KEOBIN messages whose pages exist, at 1 to 10 epochs a
// second. KEOBIN payloads are written byte by byte at their documented
// offsets, never through the parser's record structs, so a record whose
// layout drifts from the protocol shows up as a wrong cell. Every message
// made is listed with where it lies in the stream.
//
// Per epoch: GNGGA, GNGLL, one GNGSA per system (GPS, BDS, GLN by the system
// id field, and Galileo, which has no page), GPGSV, GBGSV and GLGSV, GNRMC,
// GNVTG, GNZDA, GNDHV, GNGST, then NAV-PV, NAV-SOL, NAV-DOP, NAV-TIMEUTC,
// NAV-CLOCK, NAV-PT and TIM-TP, and on the first epoch of a second
// NAV-STATUS, NAV-CLOCKB, NAV-IMUATT and TIM-DTSYS. On the first epoch of every
// tenth second an ACK-ACK for CFG-MSG follows, on the first epoch of every
// tenth second plus five an ACK-NACK naming NMEA DHV (0x4E 0x13).
//
// Raw measurements and navigation data, after those: per epoch RXM-MEASX of
// antenna 0 and of antenna 1 (the same satellites with different C/N0, one
// satellite on each antenna only; GPS, BDS, GLONASS and Galileo, each under
// its binary signal index), RXM-SVPOS and RXM-SENSOR; on the first epoch of
// every second one MSG-SFGPS, SFBDS or SFGLN per satellite; on the first
// epoch of every tenth second plus one the ephemeris burst (one MSG-GPSEPH,
// BDSEPH or GLNEPH per satellite, Toc counted in Toe's units), plus two the
// UTC and ionosphere messages of GPS and BDS.
//
// With configuration answers on, the first epoch of every tenth second plus
// three also carries the answers to a poll of the port, time pulse, timing
// mode and navigation settings (CFG-PRT, CFG-TP, CFG-TMODE, CFG-NAVX), as a
// receiver sends them when a tool asks.
class InspectionRecording
{
public:
    struct Message
    {
        QByteArray name; // "GGA", "GSA", "NAV-PV", "ACK-ACK", ...
        int cls;         // KEOBIN class, 0x4E for the NMEA sentences
        int id;          // sub id, or the receiver's NMEA sentence number
        int constell;    // the GSA/GSV system (gnss_constellation), else -1
        int epoch;
        qsizetype offset; // in the whole stream
        QByteArray bytes;
    };

    explicit InspectionRecording(int epochsPerSecond = 1,
                                 const QDateTime &start = QDateTime(QDate(2026, 3, 14), QTime(8, 0),
                                                                    Qt::UTC));

    void setConfigurationAnswers(bool on) { m_cfgAnswers = on; }

    QByteArray nextEpoch();
    QByteArray epochs(int n);
    int epochCount() const { return m_epoch; }
    const QList<Message> &messages() const { return m_messages; }
    // The messages made of this name, in order.
    QList<Message> messages(const QByteArray &name) const;

    // The NAV-PV payload of an epoch (80 bytes) and the values it holds.
    static QByteArray navPvPayload(int epoch, int epochsPerSecond);
    static QByteArray ackPayload(int cls, int id);
    // The configuration answers: port 1 at 115200 baud (NMEA and binary in
    // and out); a 1 s pulse 100 ms wide, 50 ns user delay; timing mode 2 at
    // a fixed ECEF position; dynamic model 4, fix mode 3.
    static QByteArray cfgPrtPayload();
    static QByteArray cfgTpPayload();
    static QByteArray cfgTModePayload();
    static QByteArray cfgNavXPayload();

    // Raw measurements and navigation data: payloads by epoch, antenna and
    // satellite; the satellites as (system, number): GPS 0, BDS 1, GLN 2,
    // GAL 3 (which has no ephemeris or subframe message). The measurements'
    // times follow the epochs, one a second at one epoch a second.
    struct RawSat
    {
        int gnssid;
        int svid;
        int cn0[2]; // per antenna; 0: not reported on that antenna
        int trkStat;
    };
    static QList<RawSat> rawSats();
    static int signalIndex(int gnssid, int svid);
    static QByteArray measXPayload(int epoch, int antenna, int epochsPerSecond = 1);
    static QByteArray svPosPayload(int epoch, int epochsPerSecond = 1);
    static QByteArray sensorPayload(int epoch, int epochsPerSecond = 1);
    static QByteArray gpsEphPayload(int svid, int second);
    static QByteArray bdsEphPayload(int svid, int second);
    static QByteArray glnEphPayload(int svid, int second);
    static QByteArray subframePayload(int svid, int subframe, int words, int freqId);
    static QByteArray utcPayload(int second);
    static QByteArray ionPayload(int second);

private:
    void addSentence(QByteArray &out, const QByteArray &name, int id, int constell,
                     const QByteArray &body);
    void addFrame(QByteArray &out, const QByteArray &name, int cls, int id,
                  const QByteArray &payload);
    void addRawAndNavigationData(QByteArray &out, int epoch);
    // After the epoch's other messages: NAV-GPSINFO, NAV-BDSINFO,
    // NAV-GLNINFO, NAV-SATINFO and the NAV2 messages DOP, SOL, PVH, SAT (40
    // signals), TIME-UTC, CLK (three systems) and TP every epoch; on the
    // first epoch of a second NAV-SVT for GPS, BDS and GLN, MON-HW and
    // MON-CWI; on the first epoch of every tenth second MON-VER, MON-VER1
    // and AID-INI.
    void addSatelliteFrames(QByteArray &out);

    int m_rate;
    bool m_cfgAnswers = false;
    QDateTime m_start;
    int m_epoch = 0;
    qsizetype m_size = 0;
    QList<Message> m_messages;
};

#endif // INSPECTIONRECORDING_H
