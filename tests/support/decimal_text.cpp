#include "decimal_text.h"

// By hand, not strtod(): the suite's locale may write its decimal point
// otherwise than the kernel.
double decimal_at(const char *text, const char **end)
{
    const char *at = text;
    double value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        value = value * 10 + (*at - '0');
    if (*at == '.')
        for (double place = 0.1; *++at >= '0' && *at <= '9'; place /= 10)
            value += (*at - '0') * place;
    if (end)
        *end = at;
    return value;
}
