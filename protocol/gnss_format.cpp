#include "gnss_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const double kKnotToMs = 0.514444444;
const double kKnotToKmh = 1.852;
const double kEarthRadiusM = 6375000.0;
const double kDegToRad = 0.017453292519943295;

char text_ring[GNSS_TEXT_RING_SIZE][GNSS_TEXT_BUFFER_SIZE];
int text_ring_next = 0;

// Whole degrees truncated towards zero, keeping the value's sign (negative
// zero for values between -1 and 0), and the unsigned fraction left over.
double split_degrees(double value, double *whole)
{
    *whole = std::trunc(value);
    return std::fabs(value - *whole);
}

const char *format_coordinate(double value, int style, char positive, char negative)
{
    char degrees[64] = "";
    gnss_format_degrees(degrees, sizeof degrees, value, style);
    char *text = gnss_next_text_buffer();
    snprintf(text, GNSS_TEXT_BUFFER_SIZE, "%s%c", degrees, value >= 0 ? positive : negative);
    return text;
}

// Milliseconds of the day in 64 bits: a corrupt hour field must not overflow.
int64_t milliseconds_of_day(const gnss_time &t)
{
    const int64_t whole = int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
    return whole * 1000 + t.millisecond;
}

} // namespace

char *gnss_next_text_buffer()
{
    char *buffer = text_ring[text_ring_next];
    text_ring_next = (text_ring_next + 1) % GNSS_TEXT_RING_SIZE;
    return buffer;
}

int gnss_format_degrees(char *buffer, size_t size, double value, int style)
{
    if (!buffer || size == 0)
        return 0;
    const double absolute = std::fabs(value);
    const double whole = std::trunc(absolute);
    const double minutes = (absolute - whole) * 60.0;
    switch (style) {
    case 0:
        return snprintf(buffer, size, "%12.8f\u00b0", absolute);
    case 1:
        return snprintf(buffer, size, "%3.0f\u00b0%09.6f'", whole, minutes);
    case 2: {
        const double whole_minutes = std::floor(minutes);
        return snprintf(buffer, size, "%3.0f\u00b0%02.0f'%07.4f\"", whole, whole_minutes,
                        (minutes - whole_minutes) * 60.0);
    }
    default:
        // An unknown style writes no text, but the buffer is left terminated
        // so that a caller printing it never reads stale bytes.
        buffer[0] = '\0';
        return 0;
    }
}

const char *gnss_format_latitude(double value, int style)
{
    return format_coordinate(value, style, 'N', 'S');
}

const char *gnss_format_longitude(double value, int style)
{
    return format_coordinate(value, style, 'E', 'W');
}

char gnss_lat_hemisphere(double value)
{
    return value >= 0 ? 'N' : 'S';
}

char gnss_lon_hemisphere(double value)
{
    return value >= 0 ? 'E' : 'W';
}

double gnss_dms_to_degrees(double degrees, double minutes, double seconds)
{
    const double value =
        std::fabs(degrees) + std::fabs(minutes) / 60.0 + std::fabs(seconds) / 3600.0;
    // The sign bit, not a comparison: degrees of -0 carry the sign of a
    // coordinate between -1 and 0.
    return std::signbit(degrees) ? -value : value;
}

double gnss_degrees_to_dms(double value, double *degrees, double *minutes, double *seconds)
{
    double whole;
    const double fraction_minutes = split_degrees(value, &whole) * 60.0;
    const double whole_minutes = std::floor(fraction_minutes);
    const double secs = (fraction_minutes - whole_minutes) * 60.0;
    if (degrees)
        *degrees = whole;
    if (minutes)
        *minutes = whole_minutes;
    if (seconds)
        *seconds = secs;
    return secs;
}

double gnss_degrees_to_dm(double value, double *degrees, double *minutes)
{
    double whole;
    const double mins = split_degrees(value, &whole) * 60.0;
    if (degrees)
        *degrees = whole;
    if (minutes)
        *minutes = mins;
    return mins;
}

double gnss_north_offset_m(double lat1, double lat2)
{
    return (lat1 - lat2) * kDegToRad * kEarthRadiusM;
}

double gnss_east_offset_m(double lon1, double lon2, double lat)
{
    return (lon1 - lon2) * kDegToRad * kEarthRadiusM * std::cos(lat * kDegToRad);
}

double gnss_distance_m(double lat1, double lon1, double lat2, double lon2)
{
    const double north = gnss_north_offset_m(lat1, lat2);
    const double east = gnss_east_offset_m(lon1, lon2, (lat1 + lat2) / 2.0);
    return std::sqrt(north * north + east * east);
}

int gnss_format_speed(char *buffer, size_t size, double knots, int unit)
{
    if (!buffer || size == 0)
        return 0;
    switch (unit) {
    case 0:
        return snprintf(buffer, size, "%.2fm/s", knots * kKnotToMs);
    case 1:
        return snprintf(buffer, size, "%.2fkm/h", knots * kKnotToKmh);
    case 2:
        return snprintf(buffer, size, "%.2fknot", knots);
    default:
        buffer[0] = '\0';
        return 0;
    }
}

const char *gnss_speed_text(double knots, int unit)
{
    char *text = gnss_next_text_buffer();
    gnss_format_speed(text, GNSS_TEXT_BUFFER_SIZE, knots, unit);
    return text;
}

double gnss_convert_speed(double value, int from_unit, int to_unit)
{
    if (from_unit == to_unit)
        return value;
    double knots = value;
    if (from_unit == 0)
        knots = value / kKnotToMs;
    else if (from_unit == 1)
        knots = value / kKnotToKmh;
    if (to_unit == 0)
        return knots * kKnotToMs;
    if (to_unit == 1)
        return knots * kKnotToKmh;
    return knots;
}

double gnss_normalize_angle(double angle, int style)
{
    if (style == 0 && angle < 0)
        return angle + 360.0;
    if (style == 1 && angle > 180.0)
        return angle - 360.0;
    return angle;
}

double gnss_time_diff(gnss_time a, gnss_time b)
{
    // Subtracting whole milliseconds first keeps a 0.1 s step exactly 0.1:
    // as two sums of seconds, most 10 Hz steps came out just below it and
    // callers that split epochs at 0.1 s merged them.
    return double(milliseconds_of_day(b) - milliseconds_of_day(a)) / 1000.0;
}

double gnss_time_abs_diff(gnss_time a, gnss_time b)
{
    return std::fabs(gnss_time_diff(a, b));
}

const char *gnss_fix_quality_name(fix_quality quality)
{
    switch (quality) {
    case '\0':
    case '0':
        return "Not Fix";
    case '1':
        return "Autonomous";
    case '2':
        return "Differential";
    case '3':
        return "PPS";
    case '4':
        return "RTK Fix";
    case '5':
        return "RTK Float";
    case '6':
        return "Estimated";
    case '7':
        return "Manual";
    case '8':
        return "Simulation";
    default:
        return "Other";
    }
}

int gnss_fix_quality_level(fix_quality quality)
{
    return quality >= '1' && quality <= '6' ? quality - '0' : 0;
}

bool gnss_fix_quality_valid(fix_quality quality)
{
    return gnss_fix_quality_level(quality) != 0;
}

fix_quality gnss_mode_to_quality(fix_mode mode)
{
    switch (mode) {
    case 'A':
        return '1';
    case 'D':
        return '2';
    case 'E':
        return '6';
    // RTK receivers' float and fixed solutions, and NMEA 4.x's precise mode
    // (GGA's quality 3).
    case 'F':
        return '5';
    case 'R':
        return '4';
    case 'P':
        return '3';
    case 'M':
        return '7';
    case 'N':
        return '0';
    case 'S':
        return '8';
    default:
        return '\0';
    }
}

const char *gnss_fix_mode_name(fix_mode mode)
{
    if (mode == 'P')
        return "Precise";
    return gnss_fix_quality_name(gnss_mode_to_quality(mode));
}

bool gnss_fix_mode_valid(fix_mode mode)
{
    return mode == 'A' || mode == 'D' || mode == 'E' || mode == 'F' || mode == 'R' || mode == 'P';
}

const char *gnss_nav_mode_name(nav_mode mode)
{
    switch (mode) {
    case '2':
        return "2D";
    case '3':
        return "3D";
    case '1':
    case '\0':
        return "No fix";
    default:
        return "Unknown";
    }
}

const char *gnss_status_name(char status)
{
    switch (status) {
    case 'A':
        return "Valid";
    case 'V':
        return "Invalid";
    default:
        return "Unknown";
    }
}

const char *gnss_cn0_bar(double value)
{
    char *text = gnss_next_text_buffer();
    const double bars = value / 5.0 + 0.5;
    // Also keeps NaN and absurd values inside the ring buffer.
    int count = 0;
    if (bars >= 1.0)
        count =
            bars < GNSS_TEXT_BUFFER_SIZE - 1 ? static_cast<int>(bars) : GNSS_TEXT_BUFFER_SIZE - 1;
    memset(text, '=', count);
    text[count] = '\0';
    return text;
}

int gnss_hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}
