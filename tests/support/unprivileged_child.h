#ifndef UNPRIVILEGED_CHILD_H
#define UNPRIVILEGED_CHILD_H

#include <QList>
#include <QPair>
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

// Folders opened to nobody for as long as an instance lives (made before the
// child starts, ended after it has ended): each mode it changed is put back
// when it goes, so a suite run by hand as root leaves no folder of root's,
// its home included, passable by others.
class Reachable
{
public:
    Reachable() = default;
    ~Reachable();
    Reachable(const Reachable &) = delete;
    Reachable &operator=(const Reachable &) = delete;

    // Makes path, a folder of this user, reachable by nobody: every folder
    // above it that this user owns lets others pass (not list). False with
    // the reason, which starts as kNoPlace (skip_reasons.h) says, when a
    // folder above it keeps others out anyway.
    bool open(const QString &path, QString *why);

private:
    QList<QPair<QByteArray, unsigned>> m_opened; // folder, mode before
};

} // namespace unprivileged_child

#endif // UNPRIVILEGED_CHILD_H
