#include "rtcm_pipe_path.h"

#include "WholeFileWriter.h"
#include "app_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The note of the running provider's socket, in the data folder.
const QString k_note = QStringLiteral("rtcm-provider");
// The start of the names of the folders made for a provider.
const QString k_folderStart = QStringLiteral("Orbalyx3-");

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString reasonAt(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A folder of this user's that no one else may enter; with tighten, one of
// this user's that others may enter is closed to them. error, when given,
// receives the system's error of a folder that cannot be looked at.
bool privateFolder(const QString &folder, bool tighten, QString *why, int *error = nullptr)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    QString reason;
    if (::lstat(path.constData(), &st) != 0) {
        if (error)
            *error = errno;
        reason = systemReason(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("not a folder");
    } else if (st.st_uid != ::geteuid()) {
        reason = QStringLiteral("owned by another user");
    } else if ((st.st_mode & 077) != 0 && (!tighten || ::chmod(path.constData(), 0700) != 0)) {
        reason = QStringLiteral("open to other users");
    }
    if (reason.isEmpty())
        return true;
    if (why)
        *why = reasonAt(folder, reason);
    return false;
}

// A socket's path must fit its address.
bool fits(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// The runtime folder's place, when that folder is the user's alone.
QString runtimePlace(const QString &name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && privateFolder(runtime, false, nullptr) &&
        fits(runtime + QLatin1Char('/') + name))
        return runtime + QLatin1Char('/') + name;
    return QString();
}

QString noted()
{
    QFile note(app_data_place(k_note));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    return QFile::decodeName(note.read(4096).trimmed());
}

} // namespace

QString rtcm_pipe_new_place(const QString &name, QString *why)
{
    const QString runtime = runtimePlace(name);
    if (!runtime.isEmpty())
        return runtime;
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + k_folderStart) +
                        QByteArrayLiteral("XXXXXX");
    if (!::mkdtemp(folder.data())) {
        if (why)
            *why = reasonAt(QDir::tempPath(), systemReason(errno));
        return QString();
    }
    const QString path = QFile::decodeName(folder) + QLatin1Char('/') + name;
    if (!fits(path)) {
        ::rmdir(folder.constData());
        if (why)
            *why = reasonAt(path, systemReason(ENAMETOOLONG));
        return QString();
    }
    return path;
}

bool rtcm_pipe_note(const QString &path, QString *why)
{
    const QString note = app_data_file(k_note);
    if (!WholeFileWriter::writeFile(note, QFile::encodeName(path) + '\n', why))
        return false;
    keep_app_data_file_private(note);
    return true;
}

void rtcm_pipe_give_up(const QString &path)
{
    const QByteArray socket = QFile::encodeName(path);
    struct stat st;
    if (::lstat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(socket.constData());
    const QFileInfo folder(QFileInfo(path).path());
    // Empty by now, unless another program put something in it. Never the
    // runtime folder, whatever its name.
    if (folder.fileName().startsWith(k_folderStart) &&
        folder != QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")) &&
        privateFolder(folder.filePath(), false, nullptr))
        ::rmdir(QFile::encodeName(folder.filePath()).constData());
    if (noted() == path)
        QFile::remove(app_data_place(k_note));
}

QString rtcm_pipe_path(const QString &name, QString *why)
{
    const QString path = noted();
    if (!path.isEmpty()) {
        int error = 0;
        if (privateFolder(QFileInfo(path).path(), false, why, &error))
            return path;
        // A folder gone with its provider (the temporary folder emptied).
        if (error != ENOENT)
            return QString();
        if (why)
            why->clear();
    }
    return runtimePlace(name);
}

#else

QString rtcm_pipe_new_place(const QString &name, QString *)
{
    return name;
}

bool rtcm_pipe_note(const QString &, QString *)
{
    return true;
}

void rtcm_pipe_give_up(const QString &) {}

QString rtcm_pipe_path(const QString &name, QString *)
{
    return name;
}

#endif
