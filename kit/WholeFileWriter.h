#ifndef WHOLEFILEWRITER_H
#define WHOLEFILEWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>

class QIODevice;
class QTemporaryFile;

// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target in one rename only once every write,
// the flush and the close succeeded. Until then, and whenever anything
// fails, the target keeps what it held (or stays absent) and the temporary
// file is removed; a writer dropped without commit() discards too, so an
// early return or a stopped run never leaves a cut file under the user's
// name. A killed process leaves at most a hidden temporary file beside it
// (none where the system can keep a file without a name until it is done).
//
// A target that exists but is not a regular file (a folder, a named pipe, a
// device) is refused: replacing it would destroy it, and writing into it
// could block or never end. A symbolic link to a regular file is followed,
// so the link stays and the file it names is replaced.
//
// The disk is not asked to confirm the bytes (no fsync): that guards only
// against a power cut and costs more than making most of these files.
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

    // Creates the temporary file. False, with the reason, when the target is
    // not a regular file or nothing can be created in its folder.
    bool open();
    bool isOpen() const;
    // The temporary file, for writers that stream through a QIODevice. A
    // failed write through it is caught by commit().
    QIODevice *device() const;
    // Its name, for writers that open the file by name themselves (a
    // printer); valid while open.
    QString temporaryFileName() const;

    // False, with the reason, at the first write that does not go through
    // whole; later writes are ignored and commit() fails.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }

    // Flushes, closes and puts the file in place. False, with the reason,
    // when any of it failed; the target is then untouched.
    bool commit();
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

private:
    bool failWith(const QString &reason);

    QString m_target;
    QString m_final; // the file the rename replaces: the target, or what its link names
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_error;
};

#endif // WHOLEFILEWRITER_H
