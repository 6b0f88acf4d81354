/*
 * Opens files only after checking what their name stands for, and reads them with a cap on memory.
 */
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

bool open_regular_file(QFile &file)
{
    return open_regular_file(file, QIODevice::ReadOnly);
}

bool open_regular_file(QFile &file, QIODevice::OpenMode mode)
{
    const QFileInfo info(file.fileName());
    const bool mayCreate = mode & (QIODevice::WriteOnly | QIODevice::Append);
    // A name that exists must be a regular file; a missing one passes only in a mode that can
    // create it.
    if (info.exists() ? !info.isFile() : !mayCreate)
        return false;
    if (!file.open(mode))
        return false;
    // The name may have changed hands since the check, so the opened file is checked as well.
    if (file.isSequential()) {
        file.close();
        return false;
    }
    return true;
}

bool read_bounded(QFile &file, qint64 limit, QByteArray &data)
{
    qint64 got = 0;
    const qint64 left = file.isSequential() ? 65536 : qMax<qint64>(0, file.size() - file.pos());
    // The spare byte shows an overlong file, and lets a 10-byte file end without growing its
    // 11-byte buffer.
    data.resize(qsizetype(qMin(left, limit) + 1));
    for (;;) {
        if (got == data.size()) {
            if (got > limit)
                break;
            data.resize(qsizetype(qMin(2 * got, limit + 1)));
        }
        const qint64 r = file.read(data.data() + got, data.size() - got);
        if (r < 0)
            return false;
        if (r == 0)
            break;
        got += r;
    }
    data.resize(qsizetype(got));
    return true;
}
