#ifndef KEOBIN_NAMES_H
#define KEOBIN_NAMES_H

#include <QDateTime>

enum
{
    // Longest message name ("NAV-GPSINFO") plus the terminating NUL.
    KEOBIN_MESSAGE_NAME_SIZE = 12
};

// Writes "CLASS-SUB" into `buffer` (at least KEOBIN_MESSAGE_NAME_SIZE bytes),
// "???" standing for a class or sub id without a name; returns `buffer`.
const char *keobin_message_name(unsigned cls, int sub, char *buffer);

// Name of a receiver fix mode 0..8, "Unknown" for any other value.
const char *keobin_fix_mode_name(unsigned mode);

// 1980-01-06 00:00:00 UTC advanced by the week and the seconds of week,
// truncated toward zero to whole milliseconds; a UTC value. No leap seconds.
QDateTime gps_time_to_datetime(int week, double seconds);

#endif // KEOBIN_NAMES_H
