#include "rtcm_pipe_path.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder of this user's that no one else may enter; with tighten, one of
// this user's that others may enter is closed to them.
bool privateFolder(const QString &folder, bool tighten, QString *why)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    QString reason;
    if (::lstat(path.constData(), &st) != 0)
        reason = systemReason();
    else if (!S_ISDIR(st.st_mode))
        reason = QStringLiteral("not a folder");
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("owned by another user");
    else if ((st.st_mode & 077) != 0 && (!tighten || ::chmod(path.constData(), 0700) != 0))
        reason = QStringLiteral("open to other users");
    if (reason.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), reason);
    return false;
}

// A socket's path must fit its address.
bool fits(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

QString rtcm_pipe_path(const QString &name, QString *why)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && privateFolder(runtime, false, nullptr) &&
        fits(runtime + QLatin1Char('/') + name))
        return runtime + QLatin1Char('/') + name;

    const QString own =
        QDir::tempPath() + QStringLiteral("/Orbalyx3-%1").arg(qulonglong(::geteuid()));
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(own), systemReason());
        return QString();
    }
    if (!privateFolder(own, true, why))
        return QString();
    return own + QLatin1Char('/') + name;
}

#else

QString rtcm_pipe_path(const QString &name, QString *)
{
    return name;
}

#endif
