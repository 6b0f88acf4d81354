#include "SetJournal.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray k_record = QByteArrayLiteral(".set-");
// Far more than any set's record; a larger file of that name is not one.
const off_t k_largestRecord = 1 << 20;

bool sameFile(const struct stat &st, dev_t device, ino_t inode)
{
    return st.st_dev == device && st.st_ino == inode;
}

QByteArray hex(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArrayLiteral("-") : bytes.toHex();
}

QByteArray unhex(const QByteArray &text)
{
    return text == "-" ? QByteArray() : QByteArray::fromHex(text);
}

int unlinkQuietly(int folder, const QByteArray &name)
{
    const int saved = errno;
    const int done = unlinkat(folder, name.constData(), 0);
    errno = saved;
    return done;
}

} // namespace

// A record as written: the set's folders (its own first) with the name of the
// record or pointer in each, and the files. A pointer names only the
// record's folder and the record.
struct SetJournal::Record
{
    struct Place
    {
        dev_t device = 0;
        ino_t inode = 0;
        QByteArray path;
        QByteArray record;
    };
    bool complete = false;
    bool pointer = false;
    std::vector<Place> folders;
    std::vector<Entry> entries;

    QByteArray text() const
    {
        QByteArray t = pointer ? "pointer\n" : "set\n";
        for (const Place &p : folders)
            t += "folder " + QByteArray::number(qulonglong(p.device)) + ' ' +
                 QByteArray::number(qulonglong(p.inode)) + ' ' + hex(p.path) + ' ' +
                 hex(p.record) + '\n';
        for (const Entry &e : entries)
            t += (e.removal ? "remove " : "file ") + QByteArray::number(qulonglong(e.folder)) +
                 ' ' + hex(e.name) + ' ' + hex(e.aside) + ' ' +
                 QByteArray::number(qulonglong(e.device)) + ' ' +
                 QByteArray::number(qulonglong(e.inode)) + '\n';
        return t + "end\n";
    }

    // Incomplete unless every line is whole and the last says so: a record
    // cut short by a kill was written before anything took a name.
    static Record parse(const QByteArray &text)
    {
        Record r;
        const QList<QByteArray> lines = text.split('\n');
        if (lines.size() < 3 || !lines.last().isEmpty() || lines[lines.size() - 2] != "end")
            return r;
        if (lines[0] != "set" && lines[0] != "pointer")
            return r;
        r.pointer = lines[0] == "pointer";
        for (int i = 1; i < lines.size() - 2; ++i) {
            const QList<QByteArray> f = lines[i].split(' ');
            const bool folder = f[0] == "folder";
            if (f.size() != (folder ? 5 : 6) || (!folder && f[0] != "file" && f[0] != "remove"))
                return Record();
            // Two numbers: a folder's after its kind, a file's at the end.
            bool ok = true, more = true;
            const int at = folder ? 1 : 4;
            const qulonglong device = f[at].toULongLong(&ok), inode = f[at + 1].toULongLong(&more);
            if (!ok || !more)
                return Record();
            if (folder) {
                r.folders.push_back({dev_t(device), ino_t(inode), unhex(f[3]), unhex(f[4])});
                continue;
            }
            Entry e;
            e.folder = size_t(f[1].toULongLong(&ok));
            e.removal = f[0] == "remove";
            e.name = unhex(f[2]);
            e.aside = unhex(f[3]);
            e.device = dev_t(device);
            e.inode = ino_t(inode);
            if (!ok || e.folder >= r.folders.size() || e.name.isEmpty() || e.name.contains('/') ||
                e.aside.contains('/'))
                return Record();
            r.entries.push_back(e);
        }
        r.complete = !r.folders.empty() && (!r.pointer || r.folders.size() == 1);
        return r;
    }
};

namespace {

// A folder of a set, reopened by its path for a set whose writer is gone;
// -1 unless it is still the folder the set was put in.
int reopenPlace(const QByteArray &path, dev_t device, ino_t inode)
{
    const int fd = open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !sameFile(st, device, inode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// One file of the set as it was before: its earlier file back under its name
// where that name is empty or holds the set's new file (or the earlier file
// itself, linked), the new file gone where there was none. Any step may have
// been done already.
void putBack(int folder, const SetJournal::Entry &e)
{
    struct stat named;
    const bool occupied = fstatat(folder, e.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    const bool isNew = occupied && !e.removal && sameFile(named, e.device, e.inode);
    if (e.aside.isEmpty()) {
        if (isNew)
            unlinkat(folder, e.name.constData(), 0);
        return;
    }
    struct stat aside;
    if (fstatat(folder, e.aside.constData(), &aside, AT_SYMLINK_NOFOLLOW) != 0 ||
        aside.st_uid != geteuid())
        return;
    if (!occupied || isNew || sameFile(named, aside.st_dev, aside.st_ino)) {
        // A rename between two names of one file leaves both.
        if (renameat(folder, e.aside.constData(), folder, e.name.constData()) == 0 &&
            fstatat(folder, e.aside.constData(), &aside, AT_SYMLINK_NOFOLLOW) == 0)
            unlinkat(folder, e.aside.constData(), 0);
    }
}

enum class Found { Nothing, Live, Settled };

// The record or pointer name in folder, its writer gone: a record's set is
// put back in every folder and the record goes; a pointer goes once the
// record it names is settled (gone meanwhile: the set was in place).
Found settle(int folder, const QByteArray &name, bool followPointer)
{
    const int fd = openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Found::Nothing;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size > k_largestRecord) {
        close(fd);
        return Found::Nothing;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return errno == EWOULDBLOCK ? Found::Live : Found::Nothing;
    }
    QByteArray text(int(st.st_size), '\0');
    ssize_t got = 0;
    while (got < st.st_size) {
        const ssize_t n = read(fd, text.data() + got, size_t(st.st_size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    text.truncate(int(got));
    const SetJournal::Record r = SetJournal::Record::parse(text);
    Found found = Found::Settled;
    // Cut short, it was written before anything took a name; a file of
    // other contents is not the program's.
    const auto begins = [&text](const QByteArray &kind) {
        return text.startsWith(kind) || kind.startsWith(text);
    };
    if (!r.complete && !begins(QByteArrayLiteral("set\n")) &&
        !begins(QByteArrayLiteral("pointer\n"))) {
        found = Found::Nothing;
    } else if (r.complete && r.pointer) {
        if (!followPointer)
            found = Found::Nothing; // not a set's own record
        const SetJournal::Record::Place &p = r.folders.front();
        const int home = followPointer ? reopenPlace(p.path, p.device, p.inode) : -1;
        if (home >= 0) {
            if (settle(home, p.record, false) == Found::Live)
                found = Found::Live;
            close(home);
        }
    } else if (r.complete) {
        std::vector<int> folders;
        for (size_t i = 0; i < r.folders.size(); ++i) {
            const SetJournal::Record::Place &p = r.folders[i];
            folders.push_back(i == 0 ? folder : reopenPlace(p.path, p.device, p.inode));
        }
        for (const SetJournal::Entry &e : r.entries)
            if (folders[e.folder] >= 0)
                putBack(folders[e.folder], e);
        for (size_t i = 1; i < folders.size(); ++i)
            if (folders[i] >= 0) {
                unlinkat(folders[i], r.folders[i].record.constData(), 0);
                close(folders[i]);
            }
    }
    if (found == Found::Settled)
        unlinkat(folder, name.constData(), 0);
    close(fd);
    return found;
}

} // namespace

SetJournal::~SetJournal()
{
    for (int fd : m_fds)
        close(fd);
}

QByteArray SetJournal::hiddenName(const QByteArray &name, const QByteArray &kind)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, 'x');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(62)];
    return '.' + name + kind + suffix;
}

bool SetJournal::isHiddenName(const QByteArray &entry, const QByteArray &name,
                              const QByteArray &kind)
{
    const QByteArray start = '.' + name + kind;
    if (entry.size() != start.size() + 6 || !entry.startsWith(start))
        return false;
    for (char c : entry.right(6))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool SetJournal::isRecordName(const QByteArray &entry)
{
    const int at = entry.lastIndexOf(k_record);
    return entry.startsWith('.') && at > 0 &&
           isHiddenName(entry, entry.mid(1, at - 1), k_record);
}

bool SetJournal::begin(const std::vector<Folder> &folders, const std::vector<Entry> &entries)
{
    m_entries = entries;
    Record record;
    for (const Folder &f : folders) {
        m_folders.push_back(f.fd);
        struct stat st;
        if (fstat(f.fd, &st) != 0)
            return false;
        QByteArray name;
        for (const Entry &e : entries)
            if (&folders[e.folder] == &f) {
                name = hiddenName(e.name, k_record);
                break;
            }
        if (name.isEmpty())
            name = hiddenName(QByteArrayLiteral("set"), k_record);
        record.folders.push_back({st.st_dev, st.st_ino, f.path, name});
    }
    record.entries = entries;
    // The record first: a pointer without one belongs to a set in place.
    for (size_t i = 0; i < record.folders.size(); ++i) {
        Record pointer;
        pointer.pointer = true;
        pointer.folders.push_back(record.folders.front());
        const QByteArray text = i == 0 ? record.text() : pointer.text();
        const QByteArray &name = record.folders[i].record;
        const int fd = openat(m_folders[i], name.constData(),
                              O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            drop();
            return false;
        }
        m_names.push_back(name);
        m_fds.push_back(fd);
        flock(fd, LOCK_EX | LOCK_NB);
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                drop();
                return false;
            }
            done += n;
        }
    }
    return true;
}

void SetJournal::rollBack()
{
    for (const Entry &e : m_entries)
        putBack(m_folders[e.folder], e);
    drop();
}

// The pointers first, the record last: killed in between, the record still
// puts the set back, which is done already.
void SetJournal::drop()
{
    for (size_t i = m_names.size(); i-- > 0;)
        unlinkQuietly(m_folders[i], m_names[i]);
    m_names.clear();
}

// The record first: from that moment on the set is in place.
void SetJournal::end()
{
    for (size_t i = 0; i < m_names.size(); ++i)
        unlinkQuietly(m_folders[i], m_names[i]);
    m_names.clear();
}

bool SetJournal::recover(int folder)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<QByteArray> records;
    while (const dirent *entry = readdir(dir))
        if (isRecordName(QByteArray(entry->d_name)))
            records.emplace_back(entry->d_name);
    closedir(dir);
    bool live = false;
    for (const QByteArray &name : records)
        live = settle(folder, name, true) == Found::Live || live;
    return live;
}
