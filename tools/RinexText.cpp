#include "RinexText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace k2rnx {

std::string ascii(const std::string &text, size_t width)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x80 && c < 0xC0)
            continue; // inside a UTF-8 sequence, already stood for
        out += c >= 0x80 ? '?' : (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    out.resize(width, ' ');
    return out;
}

std::string format(const char *fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string headerLine(const std::string &data, const char *label)
{
    return ascii(data, 60) + ascii(label, 20) + "\n";
}

void fixed14_3(char *out, double value)
{
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memset(out, ' ', 14);
    if (!(value < 9999999999.9995 && value > -999999999.9995))
        return; // also not a number
    const bool negative = value < 0;
    const double scaled = (negative ? -value : value) * 1000.0;
    const double whole = std::floor(scaled);
    // The product is rounded; fma gives what rounding took off, so the sum is
    // the exact thousandfold value. Below 2^52 the fraction less one half,
    // unless zero, outweighs that remainder: its sign decides.
    // Only an exact tie is left to printf, whose rule for ties is its own.
    const double remainder = std::fma(negative ? -value : value, 1000.0, -scaled);
    const double past = (scaled - whole) - 0.5;
    if (past == 0 && remainder == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%14.3f", value);
        std::memcpy(out, text, 14);
        return;
    }
    unsigned long long m =
        static_cast<unsigned long long>(whole) + (past > 0 || (past == 0 && remainder > 0));
    char *p = out + 14;
    *--p = char('0' + m % 10);
    m /= 10;
    std::memcpy(p -= 2, pairs + 2 * (m % 100), 2);
    m /= 100;
    *--p = '.';
    while (m >= 100) {
        std::memcpy(p -= 2, pairs + 2 * (m % 100), 2);
        m /= 100;
    }
    if (m >= 10)
        std::memcpy(p -= 2, pairs + 2 * m, 2);
    else
        *--p = char('0' + m);
    if (negative)
        *--p = '-';
}

void sci(std::string &line, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%19.12E", value);
    line += buffer;
}

} // namespace k2rnx
