#include "position_text.h"

#include "gnss_helpers.h"

QString latitude_qstring(double latitude, int style)
{
    return QString::fromUtf8(gnss_format_latitude(latitude, style));
}

QString longitude_qstring(double longitude, int style)
{
    return QString::fromUtf8(gnss_format_longitude(longitude, style));
}

QString speed_qstring(float knots, int unit)
{
    return QString::fromUtf8(gnss_speed_text(knots, unit));
}
