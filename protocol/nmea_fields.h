#ifndef NMEA_FIELDS_H
#define NMEA_FIELDS_H

// Conversions of NMEA fields into numbers and generic records. They read the
// span in place and never change the line.

#include "gnss_types.h"
#include "nmea_reader.h"

// Decimal: digits only; the first other character gives -1, an empty or
// absent field 0. No overflow check (the value wraps).
int nmea_token_to_int(nmea_token token);
// Real: the longest valid prefix in the C locale, whatever the process locale;
// 0 when there is none or when the field has 16 or more characters.
double nmea_token_to_double(nmea_token token);
// The field's first character, NUL when the field is empty or absent.
char nmea_token_first(nmea_token token);

// hhmmss.sss
gnss_time nmea_parse_time(nmea_token token);
// ddmm.mmmm / dddmm.mmmm with hemisphere letters; valid 1 when both values
// are present (the caller decides validity from the fix quality or mode).
gnss_latlong nmea_parse_latlong(nmea_token lat, char ns, nmea_token lon, char ew);
// ddmmyy; valid only for six digits.
gnss_date nmea_parse_date(nmea_token token);
// Whether an RMC or GLL position is a fix: status "A" and, where the
// sentence carries a mode letter (NMEA 2.3 on), a mode that counts as one.
// Status "V" is never a fix, whatever the mode says.
bool nmea_position_fix(nmea_token status, nmea_token mode);

// The receiver's position obfuscation: the parts below ten degrees change
// places between latitude and longitude and are divided by 0.6558.
gnss_latlong gnss_latlong_decode(gnss_latlong pos);

#endif // NMEA_FIELDS_H
