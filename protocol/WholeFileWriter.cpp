#include "WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

WholeFileWriter::WriteHook s_writeHook = nullptr;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The permissions a plainly created file gets: what the umask leaves of
// 0666. Read where the system tells it, as setting the umask to learn it
// would change it for every thread meanwhile.
unsigned plainMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
    }
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// The hidden names beside a target: ".<name>.part-XXXXXX", of a shape
// unlike the user's own files, as those left by a killed writer are removed.
const QLatin1String k_part(".part-");

QString hiddenName(const QString &folder, const QString &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix(6, QLatin1Char('x'));
    for (QChar &c : suffix)
        c = QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return folder + QStringLiteral("/.") + name + k_part + suffix;
}

bool isHiddenNameOf(const QByteArray &entry, const QByteArray &name)
{
    const QByteArray start = '.' + name + QByteArray(k_part.data(), k_part.size());
    if (entry.size() != start.size() + 6 || !entry.startsWith(start))
        return false;
    for (char c : entry.right(6))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Temporary files of this user for name in folder whose writer is gone: each
// writer holds a lock on its file for as long as it lives.
void removeStale(const QString &folder, const QString &name)
{
    DIR *dir = opendir(encoded(folder).constData());
    if (!dir)
        return;
    const QByteArray base = encoded(name);
    std::vector<QByteArray> stale;
    while (const dirent *entry = readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (!isHiddenNameOf(entryName, base))
            continue;
        const int fd =
            openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale.push_back(entryName);
        ::close(fd);
    }
    for (const QByteArray &entryName : stale)
        unlinkat(dirfd(dir), entryName.constData(), 0);
    closedir(dir);
}

} // namespace

// The temporary file as a stream: buffered, and keeping the system's reason
// when a write fails (a short write followed by the failing one included).
class WholeFileDevice : public QIODevice
{
public:
    explicit WholeFileDevice(int fd) : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    int failure() const { return m_errno; }

    bool flushBuffer()
    {
        if (m_errno)
            return false;
        const bool ok = writeOut(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_errno)
            return -1;
        if (m_buffer.size() + size > k_buffer && !flushBuffer())
            return -1;
        if (size >= k_buffer)
            return writeOut(data, size) ? size : -1;
        m_buffer.append(data, size);
        return size;
    }

private:
    static const qint64 k_buffer = 1 << 16;

    bool writeOut(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_errno = n < 0 ? errno : ENOSPC;
                setErrorString(qt_error_string(m_errno));
                return false;
            }
            data += n;
            size -= n;
            if (s_writeHook)
                s_writeHook();
        }
        return true;
    }

    int m_fd;
    int m_errno = 0;
    QByteArray m_buffer;
};

WholeFileWriter::WholeFileWriter(const QString &target) : m_target(target) {}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

void WholeFileWriter::setFileName(const QString &target)
{
    discard();
    m_target = target;
}

void WholeFileWriter::setWriteHook(WriteHook hook)
{
    s_writeHook = hook;
}

// Follows the target's links as the system would, but only those of the
// user or of the folder's owner, to the file the rename is to replace, and
// checks that the user may replace it.
bool WholeFileWriter::resolveTarget()
{
    QString path = QFileInfo(m_target).absoluteFilePath();
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(encoded(path).constData(), &st) != 0) {
            if (errno != ENOENT)
                return failWithErrno(errno);
            if (links > 0)
                return failWith(tr("not a regular file")); // a link to nothing
            m_final = path;
            m_existed = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (links == 40)
                return failWithErrno(ELOOP);
            const QString folder = QFileInfo(path).path();
            struct stat folderStat;
            if (stat(encoded(folder).constData(), &folderStat) != 0)
                return failWithErrno(errno);
            if (st.st_uid != geteuid() && st.st_uid != folderStat.st_uid)
                return failWith(tr("it is a link owned by another user."));
            const QString to = QFile::symLinkTarget(path);
            if (to.isEmpty())
                return failWith(tr("not a regular file"));
            path = QDir::cleanPath(QDir(folder).absoluteFilePath(to));
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return failWithErrno(EISDIR);
        if (!S_ISREG(st.st_mode))
            return failWith(tr("not a regular file"));
        // As a plain write would: by the user's permissions and the file
        // system's, which the rename alone would not ask.
        if (faccessat(AT_FDCWD, encoded(path).constData(), W_OK, AT_EACCESS) != 0)
            return failWithErrno(errno);
        m_final = path;
        m_existed = true;
        m_mode = st.st_mode & 0777; // not set-user or set-group: the file is new
        return true;
    }
}

bool WholeFileWriter::open()
{
    discard();
    m_error.clear();
    if (m_target.isEmpty())
        return failWith(tr("no file name"));
    if (!resolveTarget())
        return false;
    const QFileInfo place(m_final);
    const QString folder = place.path();
    removeStale(folder, place.fileName());

    // In the target's folder: the rename stays within one file system.
    m_fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failWithErrno(errno);
    if (m_fd < 0) {
        // Hidden, so a file left by a killed process does not pass for the
        // user's.
        for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
            m_named = hiddenName(folder, place.fileName());
            m_fd = ::open(encoded(m_named).constData(),
                          O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0 && errno != EEXIST) {
                const int error = errno;
                m_named.clear();
                return failWithErrno(error);
            }
        }
        if (m_fd < 0) {
            m_named.clear();
            return failWithErrno(EEXIST);
        }
    }
    // Tells the next writer to this target that the file is in use.
    flock(m_fd, LOCK_EX | LOCK_NB);
    m_device = std::make_unique<WholeFileDevice>(m_fd);
    return true;
}

bool WholeFileWriter::isOpen() const
{
    return m_device != nullptr;
}

QIODevice *WholeFileWriter::device() const
{
    return m_device.get();
}

QString WholeFileWriter::temporaryFileName() const
{
    if (m_fd < 0)
        return QString();
    return m_named.isEmpty() ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : m_named;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (failed() || !isOpen())
        return false;
    if (m_device->write(data, size) != size)
        return failWithErrno(m_device->failure() ? m_device->failure() : EIO);
    return true;
}

// The bytes out and the permissions set: all but the name.
bool WholeFileWriter::finish()
{
    if (m_fd < 0)
        return failWith(tr("not open"));
    if (failed())
        return false;
    if (!m_device->flushBuffer())
        return failWithErrno(m_device->failure());
    if (s_writeHook)
        s_writeHook(); // also for bytes a printer wrote by name
    if (m_synced && fsync(m_fd) != 0)
        return failWithErrno(errno);
    // An earlier file keeps its permissions; a new one gets those of a
    // plainly created file (the temporary file starts private).
    if (fchmod(m_fd, m_existed ? m_mode : plainMode()) != 0)
        return failWithErrno(errno);
    return true;
}

// Gives the finished file the target's name.
bool WholeFileWriter::place()
{
    const QFileInfo info(m_final);
    if (m_named.isEmpty()) {
        // A name of its own first (the rename then replaces the target in one
        // step); the file stays locked meanwhile.
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
        for (int tries = 0; m_named.isEmpty() && tries < 100; ++tries) {
            const QString name = hiddenName(info.path(), info.fileName());
            int done = linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(name).constData(),
                              AT_SYMLINK_FOLLOW);
            if (done != 0 && errno == ENOENT)
                done = linkat(m_fd, "", AT_FDCWD, encoded(name).constData(), AT_EMPTY_PATH);
            if (done == 0)
                m_named = name;
            else if (errno != EEXIST)
                return failWithErrno(errno);
        }
        if (m_named.isEmpty())
            return failWithErrno(EEXIST);
    }
    if (::rename(encoded(m_named).constData(), encoded(m_final).constData()) != 0)
        return failWithErrno(errno);
    m_named.clear();
    discard();
    return true;
}

bool WholeFileWriter::commit()
{
    if (finish() && place())
        return true;
    discard();
    return false;
}

bool WholeFileWriter::commitAll(std::initializer_list<WholeFileWriter *> writers)
{
    const auto discardAll = [&] {
        for (WholeFileWriter *w : writers)
            w->discard();
        return false;
    };
    for (WholeFileWriter *w : writers)
        if (!w->finish())
            return discardAll();
    // Each earlier file is kept aside under a second name until every file is
    // in place, so a failure puts it back as it was.
    struct Placed
    {
        WholeFileWriter *writer;
        QString aside;
        bool moved;
    };
    std::vector<Placed> placed;
    const auto keepAside = [](const QString &final, QString &aside, bool &moved) {
        // Only a file: what else stands at the name is not replaced anyway.
        struct stat st;
        if (lstat(encoded(final).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return true;
        const QFileInfo info(final);
        for (int tries = 0; tries < 100; ++tries) {
            aside = hiddenName(info.path(), info.fileName());
            if (::link(encoded(final).constData(), encoded(aside).constData()) == 0)
                return true;
            // A file system without links: moved aside instead, which leaves
            // the name empty until the new file takes it.
            if (errno != EEXIST &&
                ::rename(encoded(final).constData(), encoded(aside).constData()) == 0) {
                moved = true;
                return true;
            }
        }
        aside.clear();
        return false;
    };
    const auto putBack = [&] {
        for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
            const QByteArray final = encoded(p->writer->m_final);
            if (p->aside.isEmpty())
                ::unlink(final.constData());
            else
                ::rename(encoded(p->aside).constData(), final.constData());
        }
    };
    for (WholeFileWriter *w : writers) {
        Placed p{w, QString(), false};
        if (!keepAside(w->m_final, p.aside, p.moved)) {
            w->failWithErrno(errno);
            putBack();
            return discardAll();
        }
        if (!w->place()) {
            if (p.moved)
                ::rename(encoded(p.aside).constData(), encoded(w->m_final).constData());
            else if (!p.aside.isEmpty())
                ::unlink(encoded(p.aside).constData());
            putBack();
            return discardAll();
        }
        placed.push_back(p);
    }
    for (const Placed &p : placed)
        if (!p.aside.isEmpty())
            ::unlink(encoded(p.aside).constData());
    return true;
}

void WholeFileWriter::discard()
{
    m_device.reset();
    if (!m_named.isEmpty())
        ::unlink(encoded(m_named).constData());
    m_named.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void WholeFileWriter::fail(const QString &reason)
{
    failWith(reason);
}

bool WholeFileWriter::failWith(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? tr("unknown error") : reason;
    return false;
}

bool WholeFileWriter::failWithErrno(int error)
{
    return failWith(qt_error_string(error));
}

QString WholeFileWriter::failureText() const
{
    return tr("Can not write %1: %2").arg(QDir::toNativeSeparators(m_target), m_error);
}

bool WholeFileWriter::writeFile(const QString &target, const QByteArray &data, QString *failure)
{
    WholeFileWriter writer(target);
    if (writer.open() && writer.write(data) && writer.commit())
        return true;
    if (failure)
        *failure = writer.failureText();
    return false;
}
