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
// the system's reason, as a plain write would be. A symbolic link is followed
// (the link stays, the file it names is replaced) only when it belongs to the
// user or to the owner of its folder: in a shared folder another user's link
// would steer the write onto a file of the user's choosing.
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
    bool isOpen() const;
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
    // earlier contents back (or go, where there was none). False with the
    // reason in the writer that failed; every writer is then closed.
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

private:
    bool failWith(const QString &reason);
    bool failWithErrno(int error);
    bool resolveTarget();
    bool finish();
    bool place();

    QString m_target;
    QString m_final; // the file the rename replaces: the target, or what its link names
    bool m_existed = false;
    unsigned m_mode = 0; // the earlier file's permissions
    bool m_synced = false;
    int m_fd = -1;
    QString m_named; // the temporary file's name, where it has one
    std::unique_ptr<WholeFileDevice> m_device;
    QString m_error;
};

#endif // WHOLEFILEWRITER_H
