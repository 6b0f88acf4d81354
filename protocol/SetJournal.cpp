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

// A record as written: "set", a line for each file, "end". Records written
// before also had a line naming their folder after "set" and a 0 after each
// file's kind; a writer killed then left such a record, so it is read too.
struct SetJournal::Record
{
    bool complete = false;
    std::vector<Entry> entries;

    QByteArray text() const
    {
        QByteArray t = "set\n";
        for (const Entry &e : entries)
            t += (e.removal ? "remove " : "file ") + hex(e.name) + ' ' + hex(e.aside) + ' ' +
                 QByteArray::number(qulonglong(e.device)) + ' ' +
                 QByteArray::number(qulonglong(e.inode)) + '\n';
        return t + "end\n";
    }

    // Incomplete unless every line is whole and the last says so: a record
    // cut short by a kill was written before anything took a name.
    static Record parse(const QByteArray &text)
    {
        Record r;
        QList<QByteArray> lines = text.split('\n');
        if (lines.size() < 3 || !lines.last().isEmpty() || lines[lines.size() - 2] != "end" ||
            lines[0] != "set")
            return r;
        const bool earlier = lines[1].startsWith("folder ");
        for (int i = earlier ? 2 : 1; i < lines.size() - 2; ++i) {
            QList<QByteArray> f = lines[i].split(' ');
            if (earlier) {
                if (f.size() != 6 || f[1] != "0")
                    return Record();
                f.removeAt(1);
            }
            if (f.size() != 5 || (f[0] != "file" && f[0] != "remove"))
                return Record();
            bool ok = true, more = true;
            Entry e;
            e.removal = f[0] == "remove";
            e.name = unhex(f[1]);
            e.aside = unhex(f[2]);
            e.device = dev_t(f[3].toULongLong(&ok));
            e.inode = ino_t(f[4].toULongLong(&more));
            if (!ok || !more || e.name.isEmpty() || e.name.contains('/') || e.aside.contains('/'))
                return Record();
            r.entries.push_back(e);
        }
        r.complete = !r.entries.empty();
        return r;
    }
};

namespace {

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

// The record name in folder, its writer gone: the set is put back and the
// record goes.
Found settle(int folder, const QByteArray &name)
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
    const QByteArray set = QByteArrayLiteral("set\n");
    if (!r.complete && !text.startsWith(set) && !set.startsWith(text))
        found = Found::Nothing;
    for (const SetJournal::Entry &e : r.entries)
        putBack(folder, e);
    if (found == Found::Settled)
        unlinkat(folder, name.constData(), 0);
    close(fd);
    return found;
}

} // namespace

SetJournal::~SetJournal()
{
    if (m_fd >= 0)
        close(m_fd);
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

bool SetJournal::begin(int folder, const std::vector<Entry> &entries)
{
    m_folder = folder;
    m_entries = entries;
    if (entries.empty())
        return true;
    Record record;
    record.entries = entries;
    const QByteArray text = record.text();
    const QByteArray name = hiddenName(entries.front().name, k_record);
    const int fd = openat(m_folder, name.constData(),
                          O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    m_name = name;
    m_fd = fd;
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
    return true;
}

void SetJournal::rollBack()
{
    for (const Entry &e : m_entries)
        putBack(m_folder, e);
    drop();
}

void SetJournal::drop()
{
    if (!m_name.isEmpty())
        unlinkQuietly(m_folder, m_name);
    m_name.clear();
}

// From the moment the record goes the set is in place.
void SetJournal::end()
{
    drop();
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
        live = settle(folder, name) == Found::Live || live;
    return live;
}
