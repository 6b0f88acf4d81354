#ifndef NMEASEEKER_H
#define NMEASEEKER_H

#include "nmea_sentences.h"

#include <QObject>
#include <memory>

// Answers the replay probe's two questions about a recording fed through a
// private NmeaParser: does it hold NMEA at all, and which of GGA and RMC is
// the first sentence to carry a new time, that is, opens each epoch.
class NmeaSeeker : public QObject
{
    Q_OBJECT

public:
    explicit NmeaSeeker(QObject *parent = nullptr);
    ~NmeaSeeker() override;

    // 0 while undecided, 1 when a GGA, 2 when an RMC was the last sentence to
    // bring a time that differs from the kept one.
    int epoch;

public Q_SLOTS:
    void onNmeaGGA(const nmea_gga &msg);
    void onNmeaRMC(const nmea_rmc &msg);
    bool isNmea();

private:
    void onTime(nmea_token time, int marker);

    enum
    {
        TimeBufferSize = 32
    };
    std::unique_ptr<char[]> m_timeBuffer;
    nmea_token m_keptTime;
    bool m_nmea;
};

#endif // NMEASEEKER_H
