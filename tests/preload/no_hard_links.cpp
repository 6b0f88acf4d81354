// Loaded into a child process (LD_PRELOAD), makes its files behave as on a
// file system without hard links or files without a name, such as FAT or
// exFAT: link() is refused and O_TMPFILE is not supported. Everything else
// goes to the system's own functions.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

namespace {

bool nameless(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || nameless(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int link(const char *, const char *)
{
    errno = EPERM;
    return -1;
}

int linkat(int, const char *, int, const char *, int)
{
    errno = EPERM;
    return -1;
}

// An open call: refused for a file without a name, else the system's own.
#define NO_HARD_LINKS_OPEN(name, parameters, arguments)                                            \
    int name parameters                                                                            \
    {                                                                                              \
        va_list extra;                                                                             \
        va_start(extra, flags);                                                                    \
        const mode_t mode = modeOf(flags, extra);                                                  \
        va_end(extra);                                                                             \
        if (nameless(flags)) {                                                                     \
            errno = EOPNOTSUPP;                                                                    \
            return -1;                                                                             \
        }                                                                                          \
        static const auto real = next<int(*) parameters>(#name);                                   \
        return real arguments;                                                                     \
    }

NO_HARD_LINKS_OPEN(open, (const char *path, int flags, ...), (path, flags, mode))
NO_HARD_LINKS_OPEN(open64, (const char *path, int flags, ...), (path, flags, mode))
NO_HARD_LINKS_OPEN(openat, (int folder, const char *path, int flags, ...),
                   (folder, path, flags, mode))
NO_HARD_LINKS_OPEN(openat64, (int folder, const char *path, int flags, ...),
                   (folder, path, flags, mode))
}
