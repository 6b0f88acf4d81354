#ifndef FILE_GOING_OUT_H
#define FILE_GOING_OUT_H

#include <QString>

// A temporary file the process pid (a number, or "self") is writing in
// folder, found among its open files: one without a name, or (unless
// namelessOnly) a hidden one. Its path under /proc once it holds bytes, else
// empty. Lets a test stop or kill a writer while its file is going out.
QString file_going_out(const QString &pid, const QString &folder, bool namelessOnly = false);

// Whether the system keeps a file in folder without a name until it is done:
// then a killed writer leaves nothing, else a hidden file the next write
// removes.
bool nameless_files_in(const QString &folder);

#endif // FILE_GOING_OUT_H
