#ifndef NTRIP_GGA_H
#define NTRIP_GGA_H

// The GGA sentence sent to a caster in place of the receiver's own, for a
// fixed position. Qt Core only.

#include <QByteArray>

// One latitude or longitude field as ddmm.mmmmmm (degrees without leading
// zeros) for the magnitude of degrees; minutes are rounded to six decimals
// with the carry into the degrees, so 60 minutes never appear.
QByteArray ntrip_gga_field(double degrees);

// "$GNGGA,hhmmss.zzz,lat,N|S,lon,E|W,1,24,1.0,9.9,M,7.8,M,,*hh\r\n" at the
// UTC time msecsSinceEpoch. A degree value that is not finite is taken as 0.
QByteArray ntrip_mock_gga(double lat, double lon, qint64 msecsSinceEpoch);

#endif // NTRIP_GGA_H
