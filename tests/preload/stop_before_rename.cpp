// Loaded into a child process (LD_PRELOAD), stops it (SIGSTOP) just before a
// hidden ".part-" name is renamed onto its target: the file is linked under
// that name and not yet in place, so a test can kill the process there.
// With STOP_BEFORE_STEP=n it stops instead before the n-th change of the
// folder that touches a hidden name (a link, rename or removal), so a test
// can kill it at each step of putting a set of files in place. Only the
// process it was loaded into stops, not a child that process forks.
// Everything else goes to the system's own functions.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

const pid_t s_loadedInto = getpid();
long s_steps = 0;

bool hidden(const char *name)
{
    const char *leaf = std::strrchr(name, '/');
    return (leaf ? leaf + 1 : name)[0] == '.';
}

// Stops where asked; part is the name of a file about to take its target's.
void step(const char *name, const char *other, const char *part)
{
    if (getpid() != s_loadedInto)
        return;
    static const char *const at = std::getenv("STOP_BEFORE_STEP");
    if (!at || !*at) {
        if (part && std::strstr(part, ".part-"))
            raise(SIGSTOP);
        return;
    }
    if ((hidden(name) || (other && hidden(other))) && ++s_steps == std::atol(at))
        raise(SIGSTOP);
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int renameat(int oldFolder, const char *oldName, int newFolder, const char *newName)
{
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    step(oldName, newName, oldName);
    return real(oldFolder, oldName, newFolder, newName);
}

int linkat(int oldFolder, const char *oldName, int newFolder, const char *newName, int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    step(newName, nullptr, nullptr);
    return real(oldFolder, oldName, newFolder, newName, flags);
}

int unlinkat(int folder, const char *name, int flags)
{
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    step(name, nullptr, nullptr);
    return real(folder, name, flags);
}
}
