#ifndef RTCM_PIPE_PATH_H
#define RTCM_PIPE_PATH_H

#include <QString>

// Where the RTCM provider's local socket lives, by the name the instances
// share. On Unix it is a place no other user can make first, enter or reach:
// the user's runtime folder (XDG_RUNTIME_DIR) when it is the user's own, a
// real folder and closed to others; otherwise a folder made for the one
// provider under the temporary folder, "Orbalyx3-" and six random letters,
// 0700 from the start, whose name no one can know beforehand. The provider
// notes its socket's path in the user's data folder (itself the user's
// alone), where consumers look for it. Elsewhere the bare name, as the
// platform's pipes take it.

// For a provider: a new place for its socket, its folder made; empty with
// why set when none can be made.
QString rtcm_pipe_new_place(const QString &name, QString *why = nullptr);
// Notes path as the running provider's for the consumers; false with why.
bool rtcm_pipe_note(const QString &path, QString *why = nullptr);
// A provider's place given up (it closed, or it ended without closing): its
// socket file when this user's, the folder made for it, and the note when
// it names path.
void rtcm_pipe_give_up(const QString &path);
// Where this user's provider listens: the noted path, else the runtime
// folder's. Empty when no provider can be there; empty with why set when the
// noted folder is not the user's alone.
QString rtcm_pipe_path(const QString &name, QString *why = nullptr);

#endif // RTCM_PIPE_PATH_H
