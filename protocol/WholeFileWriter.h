#ifndef WHOLEFILEWRITER_H
#define WHOLEFILEWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <initializer_list>
#include <memory>

class QIODevice;
class WholeFileDevice;

// Writes a file whole or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target in one rename only once every
// write and the flush succeeded. Until then, and whenever anything fails, the
// target keeps what it held (or stays absent) and the temporary file goes; a
// writer dropped without commit() discards too, so an early return or a
// stopped run never leaves a cut file under the user's name.
//
// Where the system can keep a file without a name (Linux), the temporary file
// has none until it is complete, so a killed process leaves nothing. Else it
// is a hidden file beside the target, which the next write to that target
// removes when the process that made it is gone.
//
// A target that exists but is not a regular file (a folder, a named pipe, a
// device) is refused: replacing it would destroy it, and writing into it
// could block or never end. A file the user may not write is refused with
// the system's reason, as a plain write would be. A symbolic link, at the
// last name or among the folders of the path, is followed only when it
// belongs to the user or to the owner of the folder it is in: in a shared
// folder another user's link would steer the write onto a file of that
// user's choosing. The folders are opened one name at a time without
// following anything else, so a link swapped in after the check is not
// followed either.
//
// Files are put in place under a lock on their folder, so two sets of files
// that belong together, given the same names at once, never end up mixed.
//
// The reasons are the system's own texts and this class's translated ones;
// they are in the program's language wherever a translator is installed.
//
// The disk is not asked to confirm the bytes (no fsync) unless setSynced():
// that guards only against a power cut and costs more than making most of
// these files.
class WholeFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(WholeFileWriter)

public:
    explicit WholeFileWriter(const QString &target = QString());
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    void setFileName(const QString &target);
    QString fileName() const { return m_target; }
    // Asks the disk to confirm the bytes before the file takes its name.
    void setSynced(bool synced) { m_synced = synced; }

    // Creates the temporary file. False, with the reason, when the target may
    // not be replaced or nothing can be created in its folder.
    bool open();
    // In place of open(), for a file of a set that this time has none: its
    // earlier file goes when commitAll() puts the others in place, and comes
    // back when one of them cannot be. The last name is not followed (a link
    // there goes, not the file it names); what is neither a file nor a link
    // stays. False, with the reason, when the target's folder cannot be
    // reached.
    bool openRemoval();
    bool isOpen() const;
    // Whether the target named a file when it was opened; for a removal,
    // once committed, whether a file or link went.
    bool hadFile() const { return m_existed; }
    // The temporary file, for writers that stream through a QIODevice. A
    // failed write through it is caught by commit().
    QIODevice *device() const;
    // A name that opens the temporary file, for writers that open the file by
    // name themselves (a printer); valid while open.
    QString temporaryFileName() const;

    // False, with the reason, at the first write that does not go through
    // whole; later writes are ignored and commit() fails.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }

    // Flushes, closes and puts the file in place. False, with the reason,
    // when any of it failed; the target is then untouched.
    bool commit();
    // Files that belong together: each is put in place only once all are
    // complete, and when one cannot be, those already put in place get their
    // earlier contents back (or go, where there was none). Removals come
    // after the files. The files of a set share one folder. False with the
    // reason in the writer that failed; every writer is then closed.
    //
    // Each earlier file waits under a hidden name beside its target until
    // all are in place (where the file system has no links, it is moved
    // aside rather than linked), and a record of the set beside them says
    // which. A process killed meanwhile leaves every file of the set as it
    // was before, once the next write to one of the names, or
    // removeLeftovers() of one, has put back what was already replaced.
    static bool commitAll(std::initializer_list<WholeFileWriter *> writers);
    // Drops what was written; the target is untouched.
    void discard();
    // Marks the file as failed with a reason found by its writer (a check of
    // what it wrote), so commit() refuses it.
    void fail(const QString &reason);

    bool failed() const { return !m_error.isEmpty(); }
    // The system's reason for the failure, empty while none.
    QString errorString() const { return m_error; }
    // "Can not write <file>: <reason>", for writers whose users have no
    // message of their own for it.
    QString failureText() const;

    // The whole of data as the file at target, in one call.
    static bool writeFile(const QString &target, const QByteArray &data,
                          QString *failure = nullptr);

    // Called each time bytes have reached a temporary file, and once more
    // before it takes its name: lets a test stop a writer while its file is
    // going out. None is set in the program.
    using WriteHook = void (*)();
    static void setWriteHook(WriteHook hook);

    // What writers to target that were killed left beside it goes, as the
    // next write to target does first: a set cut short is put back, every
    // file of it earlier; temporary files go once their writer is gone, and
    // earlier files kept aside once their set is in place. Nothing while
    // files are put in place in that folder.
    static void removeLeftovers(const QString &target);

    // A write past the file-size limit (ulimit -f) then fails with "File too
    // large", told as any failed write, instead of ending the process without
    // a word (SIGXFSZ). Programs call it at start, before they write.
    static void ignoreFileSizeSignal();

private:
    bool failWith(const QString &reason);
    bool failWithErrno(int error);
    bool resolveTarget(bool followLast);
    void closeFolder();
    bool finish();
    bool place();

    QString m_target;
    // The folder of the name the rename replaces (the target, or what its
    // links name), opened without following links, and that name in it.
    int m_folder = -1;
    QString m_folderPath;
    QByteArray m_leaf;
    bool m_existed = false;
    bool m_removal = false;
    unsigned m_mode = 0; // the earlier file's permissions
    bool m_synced = false;
    int m_fd = -1;
    QByteArray m_named; // the temporary file's name in the folder, where it has one
    std::unique_ptr<WholeFileDevice> m_device;
    QString m_error;
};

#endif // WHOLEFILEWRITER_H
