#ifndef SUITE_FILES_H
#define SUITE_FILES_H

// Whole files in and out of a suite's scratch folder.

#include <QByteArray>
#include <QString>

bool writeFile(const QString &path, const QByteArray &data);
// Empty when the file cannot be read.
QByteArray readFile(const QString &path);
// "<missing>" when the file cannot be read, so that a comparison says so.
QByteArray readFileOrMissing(const QString &path);

#endif // SUITE_FILES_H
