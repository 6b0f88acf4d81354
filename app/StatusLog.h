#ifndef STATUSLOG_H
#define STATUSLOG_H

#include <QCoreApplication>
#include <QFile>
#include <QString>

// The status log: one line per status message, appended to "log.txt" in the
// program's data folder across runs, each run opened by a start line. It is
// kept to the current file and one earlier one ("log.1.txt"), each at most
// limit bytes. A write that fails closes the log: the caller is told once.
// Several instances of the program may append to one log at once: each line
// is one write at the file's end, and the size check, the rotation and the
// write are done under a lock all of them take.
class StatusLog
{
    Q_DECLARE_TR_FUNCTIONS(StatusLog)

public:
    static constexpr qint64 DefaultLimit = 10 * 1024 * 1024;

    explicit StatusLog(const QString &path, qint64 limit = DefaultLimit);

    // Opens for appending and writes the start line; false when it cannot,
    // failureText() then says why.
    bool open(const QString &startLine);
    bool isOpen() const { return m_file.isOpen(); }
    void close();
    QString fileName() const { return m_file.fileName(); }
    QString earlierFileName() const;

    // Appends one line (end of line included). False when the write failed,
    // which closes the log; failureText() then says why.
    bool append(const QByteArray &line);
    QString failureText() const { return m_failure; }

private:
    bool openFile();
    bool rotate();
    bool followRotation();
    bool fail();

    QFile m_file;
    qint64 m_limit;
    QString m_failure;
};

#endif // STATUSLOG_H
