#ifndef REGULAR_FILE_H
#define REGULAR_FILE_H

#include <QByteArray>
#include <QIODevice>

class QFile;

// Opens file for reading only when its name is a regular file: a named pipe
// without a writer would block the opening and a device like /dev/zero
// would never end the reading, either holding the window for good. False,
// with the file closed, otherwise or when it does not open.
bool open_regular_file(QFile &file);

// The same for any mode. A file opened for writing may also name nothing yet
// (it is then created); a pipe without a reader, which would block the
// opening, or a device is refused like a file that does not open.
bool open_regular_file(QFile &file, QIODevice::OpenMode mode);

// Reads the rest of the file, but never more than one byte past limit, so a
// file that grew after it was measured cannot take unbounded memory: data
// longer than limit says the file is too large. False on a read error.
bool read_bounded(QFile &file, qint64 limit, QByteArray &data);

#endif // REGULAR_FILE_H
