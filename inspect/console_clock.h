#ifndef CONSOLE_CLOCK_H
#define CONSOLE_CLOCK_H

#include <QString>

// The local time of day in whole seconds, as the consoles stamp their lines.
// Asked for every line: the local time is worked out once per second of the
// system clock, not per call.
int console_second_of_day();

// "[hh:mm:ss]" of a second of the day.
QString console_stamp(int secondOfDay);

#endif // CONSOLE_CLOCK_H
