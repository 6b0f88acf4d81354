/*
 * Lets a test that runs as root start a child without root's rights and lets that child reach the
 * folders it needs. runUnprivileged() only registers a step that runs later, in the child itself,
 * while Reachable changes folder modes from the parent and keeps the old ones until its
 * destructor.
 */
#include "unprivileged_child.h"

#include "skip_reasons.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unprivileged_child {

bool canDrop()
{
    return geteuid() == 0;
}

void runUnprivileged(QProcess &process)
{
    if (!canDrop())
        return;
    // The groups go first and the user last, because after setuid() the child may no longer change
    // its groups. Any failure ends the child with 126 instead of running the program as root.
    process.setChildProcessModifier([] {
        // Between fork and exec: system calls only.
        if (setgroups(0, nullptr) != 0 || setgid(k_gid) != 0 || setuid(k_uid) != 0)
            _exit(126);
    });
}

Reachable::~Reachable()
{
    // The deepest first, as opened.
    for (const auto &[folder, mode] : std::as_const(m_opened))
        chmod(folder.constData(), mode);
}

bool Reachable::open(const QString &path, QString *why)
{
    QString folder = QDir(path).absolutePath();
    for (;;) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat st;
        if (stat(name.constData(), &st) != 0) {
            *why = QString::fromLatin1(kNoPlace) + folder + QStringLiteral(": cannot be examined");
            return false;
        }
        if (!(st.st_mode & S_IXOTH)) {
            if (st.st_uid != geteuid() ||
                chmod(name.constData(), (st.st_mode & 07777) | S_IXOTH) != 0) {
                *why = QString::fromLatin1(kNoPlace) + folder +
                       QStringLiteral(" keeps other users out");
                return false;
            }
            // Noted only once chmod() has succeeded: 0700 becomes 0701 here and 0700 again in the
            // destructor, even if a folder further up makes open() fail.
            m_opened.append({name, unsigned(st.st_mode & 07777)});
        }
        if (folder == QLatin1String("/"))
            return true;
        folder = QFileInfo(folder).path();
    }
}

} // namespace unprivileged_child
