#include "TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k2rnx {

std::string temporaryFolder()
{
    // As given, so a folder that does not exist is named in the error.
    const char *folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::string cannotMakeTemporary(int why)
{
    return "cannot make a temporary file in " + temporaryFolder() + ": " + std::strerror(why);
}

std::string cannotWriteTemporary(const std::string &output, int why)
{
    if (why == EFBIG)
        return "cannot write " + output + ": " + std::strerror(why);
    return "cannot write a temporary file in " + temporaryFolder() + ": " + std::strerror(why);
}

// A file of the temporary folder that never has a name, so nothing of it
// outlives the conversion, however it ends. A file system without such
// files gets a named one, its name gone before anything else happens and
// no signal but a kill taken in between.
FilePtr temporaryFile()
{
    const std::string folder = temporaryFolder();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/k2rnx-XXXXXX";
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        fd = mkostemp(name.data(), O_CLOEXEC);
        const int why = errno;
        if (fd >= 0)
            unlink(name.c_str());
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = why;
    }
    if (fd < 0)
        return FilePtr(nullptr, &std::fclose);
    FilePtr f(fdopen(fd, "w+b"), &std::fclose);
    if (!f) {
        const int why = errno;
        close(fd);
        errno = why;
        return f;
    }
    std::setvbuf(f.get(), nullptr, _IOFBF, 1 << 20);
    return f;
}

} // namespace k2rnx
