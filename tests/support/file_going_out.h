#ifndef FILE_GOING_OUT_H
#define FILE_GOING_OUT_H

#include <QString>

// A temporary file the process pid (a number, or "self") is writing in
// folder, found among its open files: one without a name, or a hidden one.
// Its path under /proc once it holds bytes, else empty. Lets a test stop or
// kill a writer while its file is going out.
QString file_going_out(const QString &pid, const QString &folder);

#endif // FILE_GOING_OUT_H
