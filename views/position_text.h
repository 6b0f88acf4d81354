#ifndef POSITION_TEXT_H
#define POSITION_TEXT_H

// Coordinates and speeds as the position views show them. The style of a
// coordinate is 0 decimal degrees, 1 degrees and decimal minutes, 2 degrees,
// minutes and seconds; the speed unit is 0 m/s, 1 km/h, 2 knots. Any other
// style or unit gives only the hemisphere letter (coordinates) or nothing.

#include <QString>

QString latitude_qstring(double latitude, int style);
QString longitude_qstring(double longitude, int style);
QString speed_qstring(float knots, int unit);

// "%c(%s)" of a fix quality or mode character and its name. An empty field
// (NUL) gives an empty text, as a C string ends at its NUL.
QString fix_quality_qstring(char quality);
QString fix_mode_qstring(char mode);

#endif // POSITION_TEXT_H
