#ifndef AGNSS_FIXTURES_H
#define AGNSS_FIXTURES_H

// Aid data frames and data-service replies for the assisted-GNSS tests,
// made with the protocol core's frame builder.

#include "keobin_records.h"

#include <QByteArray>
#include <QList>

template <class T> QByteArray agnss_record_bytes(const T &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

MsgGpsEph agnss_gps_eph(int svid, int week, int toe);
MsgBdsEph agnss_bds_eph(int svid, int week, uint32_t toe);
// Long-term data of one constellation; sats[i] fills slot i + 1 with a
// satellite number and a time field, 0 leaving the slot empty.
struct agnss_lto_slot
{
    int slot;
    int svid;
    int time;
};
aid_ltodata agnss_lto(int constellation, int week, const QList<agnss_lto_slot> &sats);

QByteArray agnss_gps_eph_frame(int svid, int week, int toe);
QByteArray agnss_lto_frame(int constellation, int week, const QList<agnss_lto_slot> &sats);
// A run of frames as the service sends them: GPS UTC and ionosphere, n GPS
// ephemerides, a BDS ephemeris and an AID-INI.
QByteArray agnss_data_part(int ephemerides = 3);
// "DataLength: " and the count of data, in a header of the service's kind.
QByteArray agnss_reply_header(qint64 length);

#endif // AGNSS_FIXTURES_H
