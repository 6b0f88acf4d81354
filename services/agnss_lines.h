#ifndef AGNSS_LINES_H
#define AGNSS_LINES_H

// One log line per aid message found in downloaded assistance data. Qt Core
// only.

#include "keobin_records.h"

#include <QString>

QString agnss_gps_utc_line(const MsgGnssUtc &m);
QString agnss_bds_utc_line(const MsgGnssUtc &m);
QString agnss_gps_eph_line(const MsgGpsEph &m);
QString agnss_bds_eph_line(const MsgBdsEph &m);
QString agnss_aid_ini_line(const AidIni &m);
QString agnss_lto_line(const aid_ltodata &m);

#endif // AGNSS_LINES_H
