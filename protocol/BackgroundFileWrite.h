#ifndef BACKGROUNDFILEWRITE_H
#define BACKGROUNDFILEWRITE_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Writes bytes to a file whole or not at all (WholeFileWriter), on a thread
// of its own: a file of megabytes that a peer sent can take the disk a good
// while under pressure from other writers, and the thread that asked for it
// (the window's) goes on meanwhile. finished() comes back on that thread.
class BackgroundFileWrite : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundFileWrite(QObject *parent = nullptr);
    // A write still running is dropped (its target keeps what it held) and
    // waited for.
    ~BackgroundFileWrite() override;

    // Starts writing data as the file target; a write still running is
    // dropped first.
    void start(const QString &target, const QByteArray &data);
    // Drops the running write, if any: its temporary file goes, the target
    // keeps what it held, and finished() does not come.
    void cancel();
    bool isRunning() const { return m_run != nullptr; }

Q_SIGNALS:
    // The file is in place (error empty), or was left as it was for the
    // reason given.
    void finished(const QString &target, const QString &error);

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    QThread *m_thread = nullptr;
};

#endif // BACKGROUNDFILEWRITE_H
