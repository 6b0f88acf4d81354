#include "NmeaParser.h"

NmeaParser::NmeaParser(QObject *parent) : QObject(parent) {}

void NmeaParser::set_decode(bool flag)
{
    m_decode = flag;
}

void NmeaParser::lineComplete(nmea_reader &reader)
{
    const QByteArray line(reader.buf, static_cast<int>(reader.count));
    if (nmea_checksum_check_enabled() && !nmea_reader_checksum_ok(reader)) {
        Q_EMIT broadcastNmeaChecksumError(line);
        return;
    }
    Q_EMIT broadcastNmeaMessage(line);
    parseSentence(reader);
}

void NmeaParser::parseSentence(nmea_reader &reader)
{
    Q_UNUSED(reader);
}
