#ifndef OWN_MOUNTS_H
#define OWN_MOUNTS_H

#include <QByteArray>
#include <QStringList>

// A child that needs mounts of its own (a small or read-only file system
// over a folder, a file bound over another) runs in a user and mount
// namespace of its own, where any user may mount over what it sees there;
// root takes the same road, so a row runs alike for root and for any other
// user. Whether the mounts were made is judged by what happened, never by an
// error's wording: the child says kOwnMountsMade on a line of its standard
// output once they are, before the program starts.

extern const char *const kOwnMountsMade;

// Where the system refused the mounts: the skip's reason starts so (the
// test command names every suite that skipped rows for want of rights).
extern const char *const kNoMountRights;

// The command to start: the shell commands in mounts, which see places as
// "$1", "$2", ..., then the program and its arguments, appended by the
// caller, in their place.
QStringList own_mounts_command(const QString &mounts, const QStringList &places);

// Whether output, the child's standard output from its start, says the
// mounts were made; the word is taken off it when they were.
bool own_mounts_made(QByteArray &output);

#endif // OWN_MOUNTS_H
