#include "prompt_wakeups.h"

#include <cerrno>
#include <cstdint>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The system's own layout of the call's argument; C libraries of Debian 12
// neither declare it nor wrap the call.
struct SchedAttr
{
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

// The shortest slice the system grants a thread of the fair scheduler.
constexpr std::uint64_t shortestSliceNs = 100000;

} // namespace

bool wake_promptly()
{
#ifdef SYS_sched_setattr
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    // The thread's nice value stays its own: raising its priority would
    // need rights, and is not what is asked.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    if (errno != 0)
        return false;
    attr.nice = nice;
    attr.runtime = shortestSliceNs;
    return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}
