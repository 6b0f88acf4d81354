#include "file_going_out.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString file_going_out(const QString &pid, const QString &folder)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString path = fds + QLatin1Char('/') + fd;
        const QString to = QFile::symLinkTarget(path);
        struct stat st;
        if (to.startsWith(folder + QLatin1Char('/')) &&
            (to.endsWith(QLatin1String(" (deleted)")) ||
             QFileInfo(to).fileName().startsWith(QLatin1Char('.'))) &&
            stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_size > 0)
            return path;
    }
    return QString();
}
