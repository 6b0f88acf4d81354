// Loaded into a child process (LD_PRELOAD), stops it (SIGSTOP) just before a
// hidden ".part-" name is renamed onto its target: the file is linked under
// that name and not yet in place, so a test can kill the process there.
// Everything else goes to the system's own functions.
#include <csignal>
#include <cstring>
#include <dlfcn.h>

extern "C" int renameat(int oldFolder, const char *oldName, int newFolder, const char *newName)
{
    using Rename = int (*)(int, const char *, int, const char *);
    static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    if (std::strstr(oldName, ".part-"))
        raise(SIGSTOP);
    return next(oldFolder, oldName, newFolder, newName);
}
