#ifndef PACKAGE_RECORD_H
#define PACKAGE_RECORD_H

#include <cstdint>

// One message described since the last flush of the package log.
struct package_record
{
    uint8_t kind;     // 0 NMEA sentence, 1 KEOBIN frame
    uint8_t outgoing; // 1 when decoded from bytes sent to the receiver
    uint16_t length;  // the message's byte count, cut to 16 bits
    char name[32];    // NUL-terminated, at most 31 characters
    char detail[256]; // NUL-terminated, at most 255 characters
};

#endif // PACKAGE_RECORD_H
