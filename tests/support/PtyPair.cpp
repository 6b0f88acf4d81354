#include "PtyPair.h"

#include <signal.h>

#include "time_limits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

PtyPair::PtyPair() = default;

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::start()
{
    if (!m_dir.isValid())
        return false;
    m_socat.setStandardErrorFile(m_dir.filePath(QStringLiteral("socat.log")));
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + appEnd(),
                                            QStringLiteral("pty,raw,echo=0,link=") + peerEnd()});
    if (!m_socat.waitForStarted(time_limit(5000)))
        return false;
    const QDeadlineTimer deadline(time_limit(5000));
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(appEnd()) && QFileInfo::exists(peerEnd()))
            return true;
        if (m_socat.state() != QProcess::Running)
            return false;
        QThread::msleep(10);
    }
    return false;
}

void PtyPair::stop()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    resume(); // a paused socat would not end
    m_socat.terminate();
    if (!m_socat.waitForFinished(time_limit(3000))) {
        m_socat.kill();
        m_socat.waitForFinished(time_limit(3000));
    }
}

bool PtyPair::isRunning() const
{
    return m_socat.state() == QProcess::Running;
}

QString PtyPair::state() const
{
    if (!isRunning())
        return QStringLiteral("not running");
    // The state letter follows the command name in parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_socat.processId()));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && line.mid(close + 2, 1) == "T")
            return QStringLiteral("stopped");
    }
    return QStringLiteral("running");
}

void PtyPair::pause()
{
    if (m_socat.processId() > 0)
        ::kill(pid_t(m_socat.processId()), SIGSTOP);
}

void PtyPair::resume()
{
    if (m_socat.processId() > 0)
        ::kill(pid_t(m_socat.processId()), SIGCONT);
}
