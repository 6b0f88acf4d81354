#include "BackgroundFileWrite.h"

#include "WholeFileWriter.h"

#include <QThread>

#include <algorithm>
#include <atomic>

// What the writing thread and the owner share; the thread holds it as long
// as it runs, so an owner gone before the thread ends leaves it valid.
struct BackgroundFileWrite::Run
{
    QString target;
    QByteArray data;
    std::atomic<bool> dropped{false};
    QString error;
};

BackgroundFileWrite::BackgroundFileWrite(QObject *parent) : QObject(parent) {}

BackgroundFileWrite::~BackgroundFileWrite()
{
    // The write must not outlast its owner: the thread is waited for, which
    // takes at most a slice once dropped.
    if (!m_thread)
        return;
    m_run->dropped = true;
    disconnect(m_thread, nullptr, this, nullptr);
    m_thread->wait();
    delete m_thread;
}

void BackgroundFileWrite::start(const QString &target, const QByteArray &data)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->target = target;
    run->data = data;
    m_run = run;
    m_thread = QThread::create([run] {
        // Slices, so that a dropped write stops soon.
        constexpr qsizetype slice = 1024 * 1024;
        WholeFileWriter file(run->target);
        if (!file.open()) {
            run->error = file.errorString();
            return;
        }
        for (qsizetype at = 0; at < run->data.size() && !file.failed(); at += slice) {
            if (run->dropped)
                return; // the writer discards what it wrote
            file.write(run->data.constData() + at, std::min(slice, run->data.size() - at));
        }
        if (!run->dropped && !file.commit())
            run->error = file.errorString();
    });
    QThread *thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread, run] {
        thread->deleteLater();
        if (m_thread != thread)
            return;
        m_thread = nullptr;
        m_run.reset();
        if (!run->dropped)
            Q_EMIT finished(run->target, run->error);
    });
    thread->start();
}

void BackgroundFileWrite::cancel()
{
    if (!m_thread)
        return;
    m_run->dropped = true;
    // The thread ends within a slice; it is let go, not waited for.
    QThread *thread = m_thread;
    m_thread = nullptr;
    m_run.reset();
    disconnect(thread, nullptr, this, nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
}
