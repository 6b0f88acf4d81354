#ifndef NMEA_TEST_SUPPORT_H
#define NMEA_TEST_SUPPORT_H

// Helpers for tests of the NMEA side: sentences with their checksum, feeding
// bytes through a parser, and text forms of the NMEA records for
// SignalRecorder logs.

#include "NmeaParser.h"

#include <QByteArray>
#include <QString>

// "$" + body + "*hh\r\n".
QByteArray nmea_test_sentence(const char *body);
// Feeds every byte of data through parser.parseByte with reader.
void nmea_test_feed(NmeaParser &parser, nmea_reader &reader, const QByteArray &data);
// The bytes of a span; "~" for the shared absent field, "null" for a null span.
QString nmea_test_token(nmea_token token);
// Installs SignalRecorder formatters for the token records and the generic
// GNSS records. Token records show their fields joined by ",".
void nmea_test_register_formatters();

#endif // NMEA_TEST_SUPPORT_H
