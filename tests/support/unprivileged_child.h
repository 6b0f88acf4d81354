#ifndef UNPRIVILEGED_CHILD_H
#define UNPRIVILEGED_CHILD_H

#include <QString>

class QProcess;

// Child processes that permissions bind. The suites run as root in CI, and
// root passes every permission check: a child started through
// runUnprivileged() drops to the user nobody before it runs, so a folder or
// file it may not write refuses it as it would refuse a user. As any other
// user a child runs as that user, whom permissions already bind.
namespace unprivileged_child {

const unsigned k_uid = 65534;
const unsigned k_gid = 65534;

// Whether this process is root, so children can run as nobody.
bool canDrop();

// Makes process, when started, run as nobody where this process is root.
void runUnprivileged(QProcess &process);

// Makes path, a folder of this user, reachable by nobody: every folder above
// it that this user owns lets others pass (not list). False with the reason
// when a folder above it keeps others out anyway.
bool makeReachable(const QString &path, QString *why);

} // namespace unprivileged_child

#endif // UNPRIVILEGED_CHILD_H
