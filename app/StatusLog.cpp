#include "StatusLog.h"

#include "app_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the lock that every instance of the program takes around an append
// or a rotation of one log: on the log's folder, as the log file itself is
// renamed away by a rotation.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
        : fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd); // releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd;
};

} // namespace

StatusLog::StatusLog(const QString &path, qint64 limit) : m_file(path), m_limit(limit) {}

QString StatusLog::earlierFileName() const
{
    const QFileInfo info(m_file.fileName());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".1.") + info.suffix();
}

bool StatusLog::open(const QString &startLine)
{
    m_failure.clear();
    const QFileInfo info(m_file.fileName());
    if (info.exists() && !info.isFile()) {
        m_failure = tr("Status log off, can not open %1: %2")
                        .arg(QDir::toNativeSeparators(m_file.fileName()), tr("not a file"));
        return false;
    }
    {
        const FolderLock lock(info.absolutePath());
        if (QFileInfo(m_file.fileName()).size() >= m_limit && !rotate())
            return false;
        // Unbuffered and appending: every line is on its way at once in one
        // write at the file's end, whoever else appends to it.
        if (!openFile()) {
            m_failure = tr("Status log off, can not open %1: %2")
                            .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
            return false;
        }
    }
    return append(startLine.toLocal8Bit() + "\r\n");
}

bool StatusLog::openFile()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                       app_data_file_permissions());
}

void StatusLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool StatusLog::rotate()
{
    const bool wasOpen = m_file.isOpen();
    close();
    // The rename replaces the earlier file in one step.
    if (::rename(QFile::encodeName(m_file.fileName()).constData(),
                 QFile::encodeName(earlierFileName()).constData()) != 0) {
        m_failure = tr("Status log stopped, can not write %1: %2")
                        .arg(QDir::toNativeSeparators(earlierFileName()), qt_error_string(errno));
        return false;
    }
    return !wasOpen || openFile();
}

// Another instance may have rotated the log since this one opened it: its
// lines then go to the file now under the log's name, not to the earlier one.
bool StatusLog::followRotation()
{
    struct stat own, named;
    if (::fstat(m_file.handle(), &own) != 0)
        return false;
    if (::stat(QFile::encodeName(m_file.fileName()).constData(), &named) == 0 &&
        named.st_dev == own.st_dev && named.st_ino == own.st_ino)
        return true;
    close();
    return openFile();
}

bool StatusLog::append(const QByteArray &line)
{
    if (!m_file.isOpen())
        return false;
    const FolderLock lock(QFileInfo(m_file.fileName()).absolutePath());
    if (!followRotation())
        return fail();
    // Measured under the lock: a rotation by another instance is seen here.
    struct stat st;
    if (::fstat(m_file.handle(), &st) != 0)
        return fail();
    qint64 before = st.st_size;
    if (before + line.size() > m_limit && before > 0) {
        if (!rotate())
            return fail();
        before = 0;
    }
    if (m_file.write(line) != line.size()) {
        const bool failed = fail();
        // A line cut by a full disk is taken back; no other instance
        // appends while the lock is held.
        QFile::resize(m_file.fileName(), before);
        return failed;
    }
    return true;
}

bool StatusLog::fail()
{
    if (m_failure.isEmpty())
        m_failure = tr("Status log stopped, can not write %1: %2")
                        .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
    close();
    return false;
}
