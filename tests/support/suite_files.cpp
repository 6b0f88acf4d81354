/*
 * Moves whole files in one call, each closed when its QFile goes out of scope.
 */
#include "suite_files.h"

#include <QFile>

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Opening truncates an existing file, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readFileOrMissing(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
