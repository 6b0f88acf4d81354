#ifndef RTCM_PIPE_PATH_H
#define RTCM_PIPE_PATH_H

#include <QString>

// Where the RTCM provider's local socket lives, by the name the instances
// share. On Unix it is a folder no other user can enter, so no other user
// can take the name or reach the socket: the user's runtime folder
// (XDG_RUNTIME_DIR) when it is the user's own, a real folder and closed to
// others; otherwise a folder of the program's own under the temporary
// folder, made 0700 (tightened when found wider) and refused when it is
// someone else's or no folder. Empty, with why set, when there is no such
// place. Elsewhere the bare name, as the platform's pipes take it.
QString rtcm_pipe_path(const QString &name, QString *why = nullptr);

#endif // RTCM_PIPE_PATH_H
