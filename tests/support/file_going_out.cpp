/*
 * Finds a half-written file through the links in a process's /proc fd folder, and tries out
 * whether a folder takes nameless files.
 */
#include "file_going_out.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString file_going_out(const QString &pid, const QString &folder, bool namelessOnly)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString path = fds + QLatin1Char('/') + fd;
        const QString to = QFile::symLinkTarget(path);
        struct stat st;
        // The kernel ends the link of an unlinked file with " (deleted)". stat() goes through the
        // fd link itself, so it reaches such a file's size though no name leads there.
        if (to.startsWith(folder + QLatin1Char('/')) &&
            (to.endsWith(QLatin1String(" (deleted)")) ||
             (!namelessOnly && QFileInfo(to).fileName().startsWith(QLatin1Char('.')))) &&
            stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_size > 0)
            return path;
    }
    return QString();
}

bool nameless_files_in(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
