#ifndef GNSS_FORMAT_H
#define GNSS_FORMAT_H

// Conversions and texts shared by the parsers and the views: coordinates in
// three styles, degrees-minutes-seconds, speeds, local distances, time
// differences, fix quality/mode/status names and hexadecimal digits.
//
// Functions returning const char * that are not constant names write into a
// ring of 32 static buffers: a result stays valid until 31 further ring texts
// have been made. The ring has no lock; use it from the GUI thread only.
//
// Coordinate styles: 0 decimal degrees, 1 degrees and decimal minutes,
// 2 degrees, minutes and seconds. Speed units: 0 m/s, 1 km/h, 2 knots.

#include "gnss_types.h"

#include <cstddef>

enum
{
    GNSS_TEXT_RING_SIZE = 32,
    GNSS_TEXT_BUFFER_SIZE = 512
};

// The next buffer of the ring (GNSS_TEXT_BUFFER_SIZE bytes).
char *gnss_next_text_buffer();

// Coordinates
int gnss_format_degrees(char *buffer, size_t size, double value, int style);
const char *gnss_format_latitude(double value, int style);
const char *gnss_format_longitude(double value, int style);
char gnss_lat_hemisphere(double value);
char gnss_lon_hemisphere(double value);
double gnss_dms_to_degrees(double degrees, double minutes, double seconds);
// The sign travels with the degrees alone (-0.5 gives -0, 30, 0), so the
// degrees are a double that can hold negative zero. Null outputs are allowed.
double gnss_degrees_to_dms(double value, double *degrees, double *minutes, double *seconds);
double gnss_degrees_to_dm(double value, double *degrees, double *minutes);
double gnss_north_offset_m(double lat1, double lat2);
double gnss_east_offset_m(double lon1, double lon2, double lat);
double gnss_distance_m(double lat1, double lon1, double lat2, double lon2);

// Speed and angles
int gnss_format_speed(char *buffer, size_t size, double knots, int unit);
const char *gnss_speed_text(double knots, int unit);
double gnss_convert_speed(double value, int from_unit, int to_unit);
double gnss_normalize_angle(double angle, int style);

// Time
double gnss_time_diff(gnss_time a, gnss_time b);
double gnss_time_abs_diff(gnss_time a, gnss_time b);

// Fix quality, mode and status
const char *gnss_fix_quality_name(fix_quality quality);
int gnss_fix_quality_level(fix_quality quality);
bool gnss_fix_quality_valid(fix_quality quality);
fix_quality gnss_mode_to_quality(fix_mode mode);
const char *gnss_fix_mode_name(fix_mode mode);
bool gnss_fix_mode_valid(fix_mode mode);
const char *gnss_nav_mode_name(nav_mode mode);
const char *gnss_status_name(char status);

// Other
const char *gnss_cn0_bar(double value);
int gnss_hex_digit(char c);

#endif // GNSS_FORMAT_H
