#include "own_network.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Handed to the suite's children: "held", or why not. A child the suite
// starts through its own program shares the namespaces and must not make
// new ones: it would lose the suite's loopback.
const char *const kState = "ORBALYX_OWN_NETWORK";
const char *const kHeld = "held";
const char *const kPrefix = "needs network rights: ";

bool writeText(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(text);
    const bool whole = ::write(fd, text, size) == ssize_t(size);
    ::close(fd);
    return whole;
}

std::string failed(const char *what)
{
    return std::string(kPrefix) + what + " (" + std::strerror(errno) + ")";
}

bool loopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &lo) == 0 &&
                    (lo.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    ::close(s);
    return up;
}

std::string enter()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct before[2]{};
    if (::syscall(SYS_capget, &header, before) != 0)
        return failed("its capabilities unread");
    // The maps are written from outside the new namespace: only there does
    // root hold the right to map every user. Any other user maps itself.
    int go[2];
    if (::pipe2(go, O_CLOEXEC) != 0)
        return failed("no pipe");
    const pid_t suite = ::getpid();
    const pid_t mapper = ::fork();
    if (mapper < 0)
        return failed("no process to map its users");
    if (mapper == 0) {
        ::close(go[1]);
        char entered = 0;
        if (::read(go[0], &entered, 1) != 1 || !entered)
            ::_exit(1);
        char path[64];
        char map[64];
        auto mapTo = [&](const char *file, unsigned id) {
            std::snprintf(path, sizeof path, "/proc/%d/%s", int(suite), file);
            if (uid == 0)
                std::snprintf(map, sizeof map, "0 0 4294967295");
            else
                std::snprintf(map, sizeof map, "%u %u 1", id, id);
            return writeText(path, map);
        };
        std::snprintf(path, sizeof path, "/proc/%d/setgroups", int(suite));
        const bool mapped = (uid == 0 || writeText(path, "deny")) && mapTo("uid_map", uid) &&
                            mapTo("gid_map", gid);
        ::_exit(mapped ? 0 : 2);
    }
    ::close(go[0]);
    const bool entered = ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    const int unshareError = errno;
    const char told = entered ? 1 : 0;
    (void)!::write(go[1], &told, 1);
    ::close(go[1]);
    int status = 0;
    while (::waitpid(mapper, &status, 0) < 0 && errno == EINTR) {
    }
    if (!entered) {
        errno = unshareError;
        return failed("the system refuses it a user namespace with a network of its own");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = EPERM;
        return failed("its users not mapped");
    }
    if (!loopbackUp())
        return failed("its loopback not up");
    // What it had, and the network rights over its own network. The right
    // to override file modes in particular stays as it was: a read-only
    // file still refuses a user who is not root.
    __user_cap_data_struct keep[2]{};
    for (int i = 0; i < 2; ++i) {
        keep[i].effective = keep[i].permitted = before[i].effective;
        keep[i].inheritable = before[i].inheritable;
    }
    for (int cap : {CAP_NET_ADMIN, CAP_NET_RAW, CAP_SYS_ADMIN}) {
        keep[cap / 32].effective |= 1u << (cap % 32);
        keep[cap / 32].permitted |= 1u << (cap % 32);
    }
    if (::syscall(SYS_capset, &header, keep) != 0)
        return failed("its capabilities not narrowed");
    return std::string();
}

} // namespace

void own_network_enter()
{
    if (std::getenv(kState))
        return;
    const std::string why = enter();
    ::setenv(kState, why.empty() ? kHeld : why.c_str(), 1);
}

const char *own_network_missing()
{
    const char *state = std::getenv(kState);
    if (!state)
        return "needs network rights: the suite does not declare a network of its own";
    return std::strcmp(state, kHeld) == 0 ? nullptr : state;
}
