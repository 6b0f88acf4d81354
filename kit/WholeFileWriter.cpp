#include "WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

WholeFileWriter::WholeFileWriter(const QString &target) : m_target(target) {}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

void WholeFileWriter::setFileName(const QString &target)
{
    discard();
    m_target = target;
}

bool WholeFileWriter::open()
{
    discard();
    m_error.clear();
    if (m_target.isEmpty())
        return failWith(tr("no file name"));
    const QFileInfo info(m_target);
    m_final = info.absoluteFilePath();
    if (info.isSymLink()) {
        if (!info.exists())
            return failWith(tr("not a regular file"));
        m_final = info.canonicalFilePath();
    }
    const QFileInfo place(m_final);
    if (place.exists() && !place.isFile())
        return failWith(tr("not a regular file"));

    // Hidden and beside the target: the rename stays within one file system,
    // and a file left by a killed process does not pass for the user's.
    m_file = std::make_unique<QTemporaryFile>(place.absolutePath() + QStringLiteral("/.") +
                                              place.fileName() + QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
        const QString reason = m_file->errorString();
        m_file.reset();
        return failWith(reason);
    }
    return true;
}

bool WholeFileWriter::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice *WholeFileWriter::device() const
{
    return m_file.get();
}

QString WholeFileWriter::temporaryFileName() const
{
    return m_file ? m_file->fileName() : QString();
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (failed() || !isOpen())
        return false;
    if (m_file->write(data, size) != size)
        return failWith(m_file->errorString());
    return true;
}

bool WholeFileWriter::commit()
{
    if (!m_file)
        return failWith(tr("not open"));
    if (failed()) {
        discard();
        return false;
    }
    if (m_file->isOpen()) {
        // A write that went wrong inside a stream over device() shows in the
        // file's error state; the flush and the close may fail on their own.
        if (m_file->error() != QFileDevice::NoError || !m_file->flush()) {
            failWith(m_file->errorString());
            discard();
            return false;
        }
        m_file->close();
        if (m_file->error() != QFileDevice::NoError) {
            failWith(m_file->errorString());
            discard();
            return false;
        }
    }
    // An earlier file keeps its permissions; a new one is readable by all, as
    // a plainly created file would be (the temporary file starts private).
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
    m_file->setPermissions(QFileInfo::exists(m_final) ? QFile::permissions(m_final) : plain);
    std::error_code error;
    std::filesystem::rename(m_file->filesystemFileName(), QFile(m_final).filesystemFileName(),
                            error);
    if (error) {
        failWith(QString::fromLocal8Bit(error.message().c_str()));
        discard();
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

void WholeFileWriter::discard()
{
    // The temporary file removes itself.
    m_file.reset();
}

void WholeFileWriter::fail(const QString &reason)
{
    failWith(reason);
}

bool WholeFileWriter::failWith(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? tr("unknown error") : reason;
    return false;
}

QString WholeFileWriter::failureText() const
{
    return tr("Can not write %1: %2").arg(QDir::toNativeSeparators(m_target), m_error);
}

bool WholeFileWriter::writeFile(const QString &target, const QByteArray &data, QString *failure)
{
    WholeFileWriter writer(target);
    if (writer.open() && writer.write(data) && writer.commit())
        return true;
    if (failure)
        *failure = writer.failureText();
    return false;
}
