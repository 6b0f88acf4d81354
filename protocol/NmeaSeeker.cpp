#include "NmeaSeeker.h"

#include <algorithm>
#include <cstring>

NmeaSeeker::NmeaSeeker(QObject *parent)
    : QObject(parent), epoch(0),
      m_timeBuffer(new char[TimeBufferSize]()), m_keptTime{m_timeBuffer.get(), m_timeBuffer.get()},
      m_nmea(false)
{
}

NmeaSeeker::~NmeaSeeker() = default;

void NmeaSeeker::onNmeaGGA(const nmea_gga &msg)
{
    onTime(msg.utc_time, 1);
}

void NmeaSeeker::onNmeaRMC(const nmea_rmc &msg)
{
    onTime(msg.utc_time, 2);
}

bool NmeaSeeker::isNmea()
{
    return m_nmea;
}

void NmeaSeeker::onTime(nmea_token time, int marker)
{
    m_nmea = true;
    const int length = nmea_token_length(time);
    if (length <= 0)
        return;
    if (nmea_token_length(m_keptTime) > 0 && nmea_token_compare(m_keptTime, time) != 0)
        epoch = marker;
    // Times are compared as plain text; a longer field is kept cut.
    const int kept = std::min(length, int(TimeBufferSize));
    std::memcpy(m_timeBuffer.get(), time.begin, size_t(kept));
    m_keptTime = nmea_token{m_timeBuffer.get(), m_timeBuffer.get() + kept};
}
