#include "WholeFileWriter.h"
#include "SetJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <climits>
#include <csignal>
#include <deque>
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

// The hidden names beside a target: ".<name>.part-XXXXXX" for a file being
// written, ".<name>.aside-XXXXXX" for the earlier file while a set is put in
// place; of a shape unlike the user's own files, as those left by a killed
// writer are removed (or put back).
const QByteArray k_part = QByteArrayLiteral(".part-");
const QByteArray k_aside = QByteArrayLiteral(".aside-");

QByteArray hiddenName(const QByteArray &name, const QByteArray &kind = k_part)
{
    return SetJournal::hiddenName(name, kind);
}

// The folder open for reading and locked, for as long as files are put in
// place in it: another set given the same names takes a moment. -1 when it
// cannot be locked (some network file systems), and the files go unlocked.
int lockFolder(int folder)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int locked;
    do
        locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What earlier writers to name in folder left when they were killed. A set
// of files cut short is put back first, every file of it earlier (see
// SetJournal). Then their temporary files go once their writer is gone (each
// writer holds a lock on its file for as long as it lives), and the earlier
// files of sets that were put in place: one kept aside outlives its set's
// record only when the set is whole. Only this user's files; nothing while a
// set of files is being put in place in the folder.
void sweep(int folder, const QByteArray &name)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Where folders cannot be locked (some network file systems) the sweep
    // goes on unlocked, as it always could.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return;
    }
    // A set whose writer lives, unlocked folders aside, keeps its files.
    if (SetJournal::recover(fd)) {
        ::close(fd);
        return;
    }
    DIR *dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<QByteArray> stale;
    while (const dirent *entry = readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (SetJournal::isHiddenName(entryName, name, k_part)) {
            const int file =
                openat(fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file < 0)
                continue;
            struct stat st;
            if (fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                flock(file, LOCK_EX | LOCK_NB) == 0)
                stale.push_back(entryName);
            ::close(file);
        } else if (SetJournal::isHiddenName(entryName, name, k_aside)) {
            struct stat st;
            if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == geteuid())
                stale.push_back(entryName);
        }
    }
    for (const QByteArray &entryName : stale)
        unlinkat(fd, entryName.constData(), 0);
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
    closeFolder();
}

void WholeFileWriter::setFileName(const QString &target)
{
    discard();
    closeFolder();
    m_target = target;
}

void WholeFileWriter::setWriteHook(WriteHook hook)
{
    s_writeHook = hook;
}

void WholeFileWriter::removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    sweep(folder, QFile::encodeName(info.fileName()));
    ::close(folder);
}

void WholeFileWriter::ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void WholeFileWriter::closeFolder()
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
    m_folderPath.clear();
    m_leaf.clear();
}

// Walks the target's path from the root one name at a time, as the system
// would, following the links that the owner rule lets through, to the name
// the rename is to replace (with followLast; else the last name itself),
// and checks that the user may replace it. Ends with that name's folder
// open.
bool WholeFileWriter::resolveTarget(bool followLast)
{
    closeFolder();
    m_existed = false;
    std::deque<QByteArray> pending;
    const QString absolute = QDir::cleanPath(QFileInfo(m_target).absoluteFilePath());
    for (const QByteArray &part : encoded(absolute).split('/'))
        if (!part.isEmpty())
            pending.push_back(part);
    // The folders open from the root down, and their names.
    std::vector<int> folders;
    QByteArrayList names;
    const auto closeAll = [&] {
        for (int fd : folders)
            ::close(fd);
        folders.clear();
        names.clear();
    };
    const auto fromRoot = [&] {
        closeAll();
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root >= 0)
            folders.push_back(root);
        return root >= 0;
    };
    const auto failing = [&](int error) {
        closeAll();
        return failWithErrno(error);
    };
    if (!fromRoot())
        return failWithErrno(errno);
    int links = 0;
    bool throughLink = false; // the last name is a link's
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            if (folders.size() > 1) {
                ::close(folders.back());
                folders.pop_back();
                names.removeLast();
            }
            continue;
        }
        const bool last = pending.empty();
        struct stat st;
        if (fstatat(folders.back(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT || !last)
                return failing(error);
            if (throughLink && !m_removal) {
                closeAll();
                return failWith(tr("not a regular file")); // a link to nothing
            }
        } else if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            if (++links > 40)
                return failing(ELOOP);
            struct stat folder;
            if (fstat(folders.back(), &folder) != 0)
                return failing(errno);
            if (st.st_uid != geteuid() && st.st_uid != folder.st_uid) {
                closeAll();
                return failWith(tr("it is a link owned by another user."));
            }
            QByteArray to(PATH_MAX, '\0');
            const ssize_t n =
                readlinkat(folders.back(), name.constData(), to.data(), size_t(to.size()));
            if (n < 0)
                return failing(errno);
            if (n == 0 || n >= to.size()) {
                closeAll();
                return failWith(tr("not a regular file"));
            }
            to.truncate(int(n));
            const QByteArrayList parts = to.split('/');
            for (auto part = parts.rbegin(); part != parts.rend(); ++part)
                if (!part->isEmpty())
                    pending.push_front(*part);
            if (to.startsWith('/') && !fromRoot())
                return failing(errno);
            throughLink = throughLink || last;
            continue;
        } else if (!last) {
            if (!S_ISDIR(st.st_mode))
                return failing(ENOTDIR);
            // Not followed, should a link have taken the folder's name since.
            const int fd = openat(folders.back(), name.constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return failing(errno);
            folders.push_back(fd);
            names.append(name);
            continue;
        } else if (m_removal) {
            // What is neither a file nor a link stays: it is no earlier file.
            m_existed = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
        } else if (S_ISDIR(st.st_mode)) {
            return failing(EISDIR);
        } else if (!S_ISREG(st.st_mode)) {
            closeAll();
            return failWith(tr("not a regular file"));
        } else {
            // As a plain write would: by the user's permissions and the file
            // system's, which the rename alone would not ask.
            if (faccessat(folders.back(), name.constData(), W_OK, AT_EACCESS) != 0)
                return failing(errno);
            m_existed = true;
            m_mode = st.st_mode & 0777; // not set-user or set-group: the file is new
        }
        m_folder = folders.back();
        folders.pop_back();
        m_folderPath = QFile::decodeName('/' + names.join('/'));
        m_leaf = name;
        closeAll();
        return true;
    }
    // The path ends in a folder (a link to one, or "..").
    return failing(EISDIR);
}

bool WholeFileWriter::open()
{
    discard();
    m_error.clear();
    if (m_target.isEmpty())
        return failWith(tr("no file name"));
    if (!resolveTarget(true))
        return false;
    sweep(m_folder, m_leaf);

    // In the target's folder: the rename stays within one file system.
    m_fd = openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failWithErrno(errno);
    if (m_fd < 0) {
        // Hidden, so a file left by a killed process does not pass for the
        // user's.
        for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
            m_named = hiddenName(m_leaf);
            m_fd = openat(m_folder, m_named.constData(),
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

bool WholeFileWriter::openRemoval()
{
    discard();
    m_error.clear();
    if (m_target.isEmpty())
        return failWith(tr("no file name"));
    m_removal = true;
    if (!resolveTarget(false)) {
        m_removal = false;
        return false;
    }
    sweep(m_folder, m_leaf);
    return true;
}

bool WholeFileWriter::isOpen() const
{
    return m_device != nullptr || m_removal;
}

QIODevice *WholeFileWriter::device() const
{
    return m_device.get();
}

QString WholeFileWriter::temporaryFileName() const
{
    if (m_fd < 0)
        return QString();
    if (m_named.isEmpty())
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    return m_folderPath + QLatin1Char('/') + QFile::decodeName(m_named);
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (failed() || !m_device)
        return false;
    if (m_device->write(data, size) != size)
        return failWithErrno(m_device->failure() ? m_device->failure() : EIO);
    return true;
}

// The bytes out and the permissions set: all but the name.
bool WholeFileWriter::finish()
{
    if (m_removal)
        return !failed();
    if (m_fd < 0)
        return failWith(tr("not open"));
    if (failed())
        return false;
    if (!m_device->flushBuffer())
        return failWithErrno(m_device->failure());
    if (m_synced && fsync(m_fd) != 0)
        return failWithErrno(errno);
    // An earlier file keeps its permissions; a new one gets those of a
    // plainly created file (the temporary file starts private). A file
    // system that holds no modes (FAT through FUSE) takes the file without
    // them, as a plain write there does.
    if (fchmod(m_fd, m_existed ? m_mode : plainMode()) != 0 && errno != ENOSYS && errno != EPERM &&
        errno != EOPNOTSUPP)
        return failWithErrno(errno);
    return true;
}

// Gives the finished file the target's name.
bool WholeFileWriter::place()
{
    if (s_writeHook)
        s_writeHook(); // also for bytes a printer wrote by name
    if (m_named.isEmpty()) {
        // A name of its own first (the rename then replaces the target in one
        // step); the file stays locked meanwhile.
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
        for (int tries = 0; m_named.isEmpty() && tries < 100; ++tries) {
            const QByteArray name = hiddenName(m_leaf);
            int done =
                linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW);
            if (done != 0 && errno == ENOENT)
                done = linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH);
            if (done == 0)
                m_named = name;
            else if (errno != EEXIST)
                return failWithErrno(errno);
        }
        if (m_named.isEmpty())
            return failWithErrno(EEXIST);
    }
    if (renameat(m_folder, m_named.constData(), m_folder, m_leaf.constData()) != 0)
        return failWithErrno(errno);
    m_named.clear();
    discard();
    return true;
}

bool WholeFileWriter::commit()
{
    if (m_removal)
        return commitAll({this});
    if (!finish()) {
        discard();
        closeFolder();
        return false;
    }
    const int lock = lockFolder(m_folder);
    // A set cut short that has this name is put back first, not over this
    // file later.
    if (lock >= 0)
        SetJournal::recover(m_folder);
    const bool placed = place();
    if (lock >= 0)
        ::close(lock);
    if (!placed)
        discard();
    closeFolder();
    return placed;
}

bool WholeFileWriter::commitAll(std::initializer_list<WholeFileWriter *> writers)
{
    const auto discardAll = [&] {
        for (WholeFileWriter *w : writers) {
            w->discard();
            w->closeFolder();
        }
        return false;
    };
    if (writers.size() == 0)
        return true;
    for (WholeFileWriter *w : writers)
        if (!w->finish())
            return discardAll();

    // The set's folder locked for as long as its files are put in place:
    // another set given the same names waits for this one.
    struct stat st;
    std::pair<dev_t, ino_t> folderId;
    for (WholeFileWriter *w : writers) {
        if (fstat(w->m_folder, &st) != 0) {
            w->failWithErrno(errno);
            return discardAll();
        }
        if (w == *writers.begin()) {
            folderId = {st.st_dev, st.st_ino};
        } else if (folderId != std::make_pair(st.st_dev, st.st_ino)) {
            w->failWith(tr("the files of a set must share a folder"));
            return discardAll();
        }
    }
    const int folder = (*writers.begin())->m_folder;
    const int lock = lockFolder(folder);
    // Sets cut short in the folder are put back before this one replaces
    // their files, never over it afterwards.
    if (lock >= 0)
        SetJournal::recover(folder);
    struct Unlock
    {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } unlock{lock};

    // The files first, then the removals. Each earlier file is kept aside
    // under a second name until every file is in place, and the set's record
    // says where, so that a failure, or the next writer after a kill, puts
    // every one back.
    std::vector<WholeFileWriter *> order;
    for (WholeFileWriter *w : writers)
        if (!w->m_removal)
            order.push_back(w);
    for (WholeFileWriter *w : writers)
        if (w->m_removal)
            order.push_back(w);
    std::vector<SetJournal::Entry> entries;
    for (WholeFileWriter *w : order) {
        SetJournal::Entry e;
        e.name = w->m_leaf;
        e.removal = w->m_removal;
        if (!e.removal) {
            if (fstat(w->m_fd, &st) != 0) {
                w->failWithErrno(errno);
                return discardAll();
            }
            e.device = st.st_dev;
            e.inode = st.st_ino;
        }
        // What stands at a writer's name: for a file, only a file (what else
        // stands there is not replaced anyway); for a removal, a file or a
        // link.
        if (fstatat(w->m_folder, w->m_leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || (e.removal && S_ISLNK(st.st_mode)))) {
            for (int tries = 0; e.aside.isEmpty() && tries < 100; ++tries) {
                e.aside = hiddenName(w->m_leaf, k_aside);
                if (fstatat(w->m_folder, e.aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    e.aside.clear();
            }
            if (e.aside.isEmpty()) {
                w->failWithErrno(EEXIST);
                return discardAll();
            }
        }
        entries.push_back(e);
    }
    SetJournal journal;
    if (!journal.begin(folder, entries)) {
        order.front()->failWithErrno(errno);
        return discardAll();
    }
    for (size_t i = 0; i < order.size(); ++i) {
        WholeFileWriter *w = order[i];
        const SetJournal::Entry &e = entries[i];
        if (!e.aside.isEmpty()) {
            // Linked, so the name holds a file throughout; a file system
            // without links, or a file that is to go: moved aside, which
            // leaves the name empty until the new file takes it.
            bool kept = !e.removal && linkat(w->m_folder, e.name.constData(), w->m_folder,
                                             e.aside.constData(), 0) == 0;
            if (!kept && (e.removal || errno != EEXIST))
                kept = renameat(w->m_folder, e.name.constData(), w->m_folder,
                                e.aside.constData()) == 0;
            if (!kept) {
                w->failWithErrno(errno);
                journal.rollBack();
                return discardAll();
            }
        }
        if (e.removal) {
            w->m_existed = !e.aside.isEmpty();
        } else if (!w->place()) {
            journal.rollBack();
            return discardAll();
        }
    }
    journal.end();
    for (size_t i = 0; i < order.size(); ++i)
        if (!entries[i].aside.isEmpty())
            unlinkat(order[i]->m_folder, entries[i].aside.constData(), 0);
    discardAll();
    return true;
}

void WholeFileWriter::discard()
{
    m_device.reset();
    if (!m_named.isEmpty() && m_folder >= 0)
        unlinkat(m_folder, m_named.constData(), 0);
    m_named.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_removal = false;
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
