#include "StatusLog.h"

#include "app_files.h"

#include <QDir>
#include <QFileInfo>

StatusLog::StatusLog(const QString &path, qint64 limit) : m_file(path), m_limit(limit) {}

QString StatusLog::earlierFileName() const
{
    const QFileInfo info(m_file.fileName());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".1.") + info.suffix();
}

bool StatusLog::open(const QString &startLine)
{
    m_failure.clear();
    const QFileInfo info(m_file.fileName());
    if (info.exists() && !info.isFile())
        return false;
    if (info.size() >= m_limit && !rotate())
        return false;
    // Unbuffered: every line is on its way at once, and a line cut by a full
    // disk can be taken back.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                     app_data_file_permissions()))
        return false;
    return append(startLine.toLocal8Bit() + "\r\n");
}

void StatusLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool StatusLog::rotate()
{
    const bool wasOpen = m_file.isOpen();
    close();
    const QString earlier = earlierFileName();
    QFile::remove(earlier);
    if (!QFile::rename(m_file.fileName(), earlier))
        return false;
    return !wasOpen || m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                                   app_data_file_permissions());
}

bool StatusLog::append(const QByteArray &line)
{
    if (!m_file.isOpen())
        return false;
    if (m_file.size() + line.size() > m_limit && m_file.size() > 0 && !rotate())
        return fail();
    const qint64 before = m_file.size();
    if (m_file.write(line) != line.size()) {
        const bool failed = fail();
        QFile::resize(m_file.fileName(), before);
        return failed;
    }
    return true;
}

bool StatusLog::fail()
{
    m_failure = tr("Status log stopped, can not write %1: %2")
                    .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
    close();
    return false;
}
