#include "position_text.h"

#include "gnss_helpers.h"

#include <cstdio>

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

namespace {

QString character_and_name(char c, const char *name)
{
    char text[64];
    std::snprintf(text, sizeof text, "%c(%s)", c, name);
    return QString::fromLatin1(text);
}

} // namespace

QString fix_quality_qstring(char quality)
{
    return character_and_name(quality, gnss_fix_quality_name(quality));
}

QString fix_mode_qstring(char mode)
{
    return character_and_name(mode, gnss_fix_mode_name(mode));
}
