/*
 * Turns the local time into a second count and a second count into a fixed-width stamp.
 */
#include "console_clock.h"

#include <QTime>

#include <ctime>

int console_second_of_day()
{
    static std::time_t cachedAt = -1;
    static int cached = 0;
    const std::time_t now = std::time(nullptr);
    if (now != cachedAt) {
        cachedAt = now;
        cached = QTime(0, 0).secsTo(QTime::currentTime());
    }
    return cached;
}

QString console_stamp(int secondOfDay)
{
    // Clamping keeps the hour at 23 or below, so two digits suffice; 45296 gives [12:34:56].
    const int s = qBound(0, secondOfDay, 86399);
    const char text[] = {'[',
                         char('0' + s / 36000),
                         char('0' + s / 3600 % 10),
                         ':',
                         char('0' + s % 3600 / 600),
                         char('0' + s % 3600 / 60 % 10),
                         ':',
                         char('0' + s % 60 / 10),
                         char('0' + s % 10),
                         ']'};
    // The array has no terminating NUL, so its length is passed.
    return QString::fromLatin1(text, int(sizeof text));
}
