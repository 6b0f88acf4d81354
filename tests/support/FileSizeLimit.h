#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include "WholeFileWriter.h"

#include <QtGlobal>

#include <sys/resource.h>

// A full disk for as long as it lives: no file of this process can grow past
// bytes. Pipes and sockets are not limited. A write beyond fails with "File
// too large" only as the program sets it up at start (its main() calls the
// same function), not by a setting of the suite's own: without it the signal
// ends the suite.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        WholeFileWriter::ignoreFileSizeSignal();
        rlimit limit = m_previous;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
};

#endif // FILESIZELIMIT_H
