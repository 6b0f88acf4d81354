#ifndef NMEA_SENTENCES_H
#define NMEA_SENTENCES_H

// Token records of the NMEA sentences: the address field first, then the
// sentence's fields as spans into the reader's buffer. They are valid only
// while the signal that carries them is delivered; a receiver that keeps a
// field copies its bytes.

#include "nmea_reader.h"

#include <QMetaType>

struct nmea_gga
{
    nmea_token address;
    nmea_token utc_time;
    nmea_token latitude;
    nmea_token ns;
    nmea_token longitude;
    nmea_token ew;
    nmea_token quality;
    nmea_token num_sv;
    nmea_token hdop;
    nmea_token altitude;
    nmea_token altitude_unit;
    nmea_token separation;
    nmea_token separation_unit;
};

struct nmea_gll
{
    nmea_token address;
    nmea_token latitude;
    nmea_token ns;
    nmea_token longitude;
    nmea_token ew;
    nmea_token utc_time;
    nmea_token status;
    nmea_token mode;
};

struct nmea_gsa
{
    nmea_token address;
    nmea_token selection_mode;
    nmea_token fix_type;
    int32_t sate_count; // 12 when the satellite tokens are filled, else 0
    nmea_token sates[12];
    nmea_token pdop;
    nmea_token hdop;
    nmea_token vdop;
    nmea_token system_id;
};

struct nmea_gsv_group
{
    nmea_token svid;
    nmea_token elevation;
    nmea_token azimuth;
    nmea_token cn0;
};

struct nmea_gsv
{
    nmea_token address;
    nmea_token total_token;
    nmea_token number_token;
    nmea_token in_view;
    int32_t number;
    int32_t total;
    int32_t group_count; // groups carried, 0..4
    nmea_gsv_group groups[4];
};

struct nmea_rmc
{
    nmea_token address;
    nmea_token utc_time;
    nmea_token status;
    nmea_token latitude;
    nmea_token ns;
    nmea_token longitude;
    nmea_token ew;
    nmea_token speed;
    nmea_token course;
    nmea_token date;
    nmea_token mode;       // sentence field 12
    nmea_token nav_status; // sentence field 13
};

struct nmea_vtg
{
    nmea_token address;
    nmea_token course_true;
    nmea_token true_flag;
    nmea_token course_magnetic;
    nmea_token magnetic_flag;
    nmea_token speed_knots;
    nmea_token knots_flag;
    nmea_token speed_kmh;
    nmea_token kmh_flag;
    nmea_token mode;
};

struct nmea_zda
{
    nmea_token address;
    nmea_token utc_time;
    nmea_token day;
    nmea_token month;
    nmea_token year;
};

struct nmea_gst
{
    nmea_token address;
    nmea_token rms;     // sentence field 2
    nmea_token std_lat; // sentence field 6
    nmea_token std_lon; // sentence field 7
    nmea_token std_alt; // sentence field 8
};

struct nmea_txt
{
    nmea_token text; // sentence field 4
};

struct nmea_dhv
{
    nmea_token address;
    nmea_token utc_time;
    nmea_token speed_3d;
    nmea_token speed_x;
    nmea_token speed_y;
    nmea_token speed_z;
    nmea_token ground_speed;
};

enum
{
    NMEA_MAX_FIELDS = 64
};

struct nmea_common
{
    nmea_token address;
    nmea_token fields[NMEA_MAX_FIELDS]; // fields[0] repeats the address
};

Q_DECLARE_METATYPE(nmea_gga)
Q_DECLARE_METATYPE(nmea_gll)
Q_DECLARE_METATYPE(nmea_gsa)
Q_DECLARE_METATYPE(nmea_gsv)
Q_DECLARE_METATYPE(nmea_rmc)
Q_DECLARE_METATYPE(nmea_vtg)
Q_DECLARE_METATYPE(nmea_zda)
Q_DECLARE_METATYPE(nmea_gst)
Q_DECLARE_METATYPE(nmea_txt)
Q_DECLARE_METATYPE(nmea_dhv)
Q_DECLARE_METATYPE(nmea_common)

#endif // NMEA_SENTENCES_H
