#include "ntrip_gga.h"

#include "nmea_reader.h"

#include <QDateTime>
#include <QString>
#include <cmath>

QByteArray ntrip_gga_field(double degrees)
{
    double x = std::isfinite(degrees) ? std::fabs(degrees) : 0.0;
    double whole = std::floor(x);
    // In millionths of a minute, so the rounding carries exactly.
    long long micro = std::llround((x - whole) * 60e6);
    if (micro >= 60000000LL) {
        whole += 1;
        micro -= 60000000LL;
    }
    // Printed from a double: no integer type bounds what the form accepts.
    return QString::asprintf("%.0f%02lld.%06lld", whole, micro / 1000000, micro % 1000000)
        .toLatin1();
}

QByteArray ntrip_mock_gga(double lat, double lon, qint64 msecsSinceEpoch)
{
    if (!std::isfinite(lat))
        lat = 0;
    if (!std::isfinite(lon))
        lon = 0;
    const QByteArray time = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC)
                                .toString(QStringLiteral("hhmmss.zzz"))
                                .toLatin1();
    QByteArray body = "GNGGA," + time + ',' + ntrip_gga_field(lat) + ',' + (lat >= 0 ? 'N' : 'S') +
                      ',' + ntrip_gga_field(lon) + ',' + (lon >= 0 ? 'E' : 'W') +
                      ",1,24,1.0,9.9,M,7.8,M,,";
    return nmea_make_sentence(body);
}
