#include "nmea_fields.h"

#include "gnss_format.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__) || defined(__APPLE__)
#include <locale.h>
#endif

namespace {
// A real in a sentence always has a decimal point; the process locale (which
// QCoreApplication takes from the environment on Unix) must not change that.
double strtod_c_locale(const char *text)
{
#if defined(_WIN32)
    static const _locale_t c_locale = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text, nullptr, c_locale);
#elif defined(__GLIBC__) || defined(__APPLE__)
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text, nullptr, c_locale);
#else
    return std::strtod(text, nullptr);
#endif
}
} // namespace

int nmea_token_to_int(nmea_token token)
{
    uint32_t value = 0;
    for (const char *p = token.begin; p < token.end; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + uint32_t(*p - '0');
    }
    return int32_t(value);
}

namespace {
// Exact powers of ten: a decimal of at most 15 digits divided by one of them
// rounds once, so the result is the correctly rounded value strtod gives.
const double k_pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The plain forms a receiver sends, [-]digits[.digits], without strtod;
// false for anything else.
bool plain_decimal(const char *p, const char *end, double &value)
{
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            ++digits;
            decimals += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const double v = double(mantissa) / k_pow10[decimals];
    value = negative ? -v : v;
    return true;
}
} // namespace

double nmea_token_to_double(nmea_token token)
{
    const int n = nmea_token_length(token);
    if (n <= 0 || n >= 16)
        return 0;
    double value;
    if (plain_decimal(token.begin, token.end, value))
        return value;
    char text[16];
    std::memcpy(text, token.begin, size_t(n));
    text[n] = 0;
    return strtod_c_locale(text);
}

char nmea_token_first(nmea_token token)
{
    return token.begin < token.end ? *token.begin : '\0';
}

bool nmea_position_fix(nmea_token status, nmea_token mode)
{
    const char letter = nmea_token_first(mode);
    return nmea_token_first(status) == 'A' && (letter == '\0' || gnss_fix_mode_valid(letter));
}

gnss_time nmea_parse_time(nmea_token token)
{
    gnss_time t = {};
    const int n = nmea_token_length(token);
    if (n < 6)
        return t;
    t.valid = 1;
    if (n >= 16)
        return t;
    const double v = nmea_token_to_double(token);
    // Fifteen digits or an exponent reach beyond int: such a time is garbage,
    // but its conversion must stay defined.
    if (!(std::fabs(v) < 9.0e18))
        return t;
    t.hour = int32_t(uint32_t(int64_t(v / 10000)));
    t.minute = int32_t(int64_t(v / 100) % 100);
    t.second = int32_t(int64_t(v) % 100);
    t.millisecond = int32_t((v - std::floor(v)) * 1000 + 0.5);
    return t;
}

namespace {
double ddmm_to_degrees(double v)
{
    // The whole degrees, truncated toward zero like a conversion to int but
    // defined for any value a field can hold.
    const double d = std::trunc(std::floor(v) / 100);
    return d + (v - 100.0 * d) / 60.0;
}
} // namespace

gnss_latlong nmea_parse_latlong(nmea_token lat, char ns, nmea_token lon, char ew)
{
    gnss_latlong p = {};
    if (nmea_token_length(lat) <= 0 || nmea_token_length(lon) <= 0)
        return p;
    p.lat = ddmm_to_degrees(nmea_token_to_double(lat));
    p.lon = ddmm_to_degrees(nmea_token_to_double(lon));
    if (ns == 'S')
        p.lat = -p.lat;
    if (ew == 'W')
        p.lon = -p.lon;
    p.valid = 1;
    return p;
}

gnss_date nmea_parse_date(nmea_token token)
{
    gnss_date d = {};
    if (nmea_token_length(token) != 6)
        return d;
    const int v = nmea_token_to_int(token);
    // A date with a non-digit in it is no date, not the year 1999.
    if (v < 0)
        return d;
    d.year = 2000 + v % 100;
    d.month = v / 100 % 100;
    d.day = v / 10000;
    d.valid = 1;
    return d;
}

namespace {
double tens_of_degrees(double v)
{
    return 10 * std::floor(std::fabs(v) / 10);
}

double sign_of(double v)
{
    return v < 0 ? -1.0 : 1.0;
}
} // namespace

gnss_latlong gnss_latlong_decode(gnss_latlong pos)
{
    gnss_latlong out = pos;
    const double tLat = tens_of_degrees(pos.lat), tLon = tens_of_degrees(pos.lon);
    out.lat = sign_of(pos.lat) * ((std::fabs(pos.lon) - tLon) / 0.6558 + tLat);
    out.lon = sign_of(pos.lon) * ((std::fabs(pos.lat) - tLat) / 0.6558 + tLon);
    return out;
}
