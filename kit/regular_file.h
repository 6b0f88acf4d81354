#ifndef REGULAR_FILE_H
#define REGULAR_FILE_H

class QFile;

// Opens file for reading only when its name is a regular file: a named pipe
// without a writer would block the opening and a device like /dev/zero
// would never end the reading, either holding the window for good. False,
// with the file closed, otherwise or when it does not open.
bool open_regular_file(QFile &file);

#endif // REGULAR_FILE_H
