#ifndef NTRIP_SAVE_NAME_H
#define NTRIP_SAVE_NAME_H

#include <QDateTime>
#include <QString>

// The name Auto Save suggests for the RTCM save file: "RTCM-", the server
// text as typed, "[", the mount point, "]-", the local time as
// "yyMMdd_hhmmss", ".bin". Slashes of the mount point become "_", and the
// mount point (then, if need be, the server text) is cut so that the name
// fits in one file name of the file system.
QString ntrip_save_name(const QString &server, const QString &mount, const QDateTime &time);

// The longest file name, in bytes of the file system's encoding.
constexpr int ntrip_save_name_longest = 255;

#endif // NTRIP_SAVE_NAME_H
