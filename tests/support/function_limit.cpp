// One watchdog guards a suite's whole life: from before main() through
// initTestCase, every test function, cleanupTestCase and whatever runs after
// Qt Test returns. Qt Test's own watchdog sees only the test functions, and
// the stack it dumps through a debugger from within the failing process has
// left that process stopped on a busy machine.
//
// The guard is a process of its own, forked before main(): a suite stopped
// or hung in any way cannot hold it. Once the suite has run longer than its
// limit it prints the suite's threads' stacks (gdb, bounded in time) and
// kills it. The limit stretches with the tree and the load as every other
// wait of the suites does (time_limit()), from Qt Test's five minutes, but at
// most a quarter of CI's time: no hang costs more.
//
// Qt Test's limit a function, read once when the suite's first function
// starts, is set past the guard's (the guard always fires first); a limit
// set by hand (QTEST_FUNCTION_TIMEOUT, ORBALYX_SUITE_LIMIT) is kept.

#include "function_limit.h"

#include "time_limits.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kQtTestFunctionLimitMs = 5 * 60 * 1000;
constexpr int kSuiteLimitCapMs = 20 * 60 * 1000;
constexpr int kStackDumpSeconds = 90;
const char *const kStackDumpText = "90";

long long monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// In the forked guard only what is safe after fork() in a process that may
// have had threads: no allocation, no locks.
[[noreturn]] void guard(int suiteEnded, pid_t suite, int limitMs, const char *pidText,
                        const char *message, int messageSize)
{
    const long long deadline = monotonicMs() + limitMs;
    pollfd ended{suiteEnded, POLLIN, 0};
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0)
            break;
        const int ready = poll(&ended, 1, int(std::min<long long>(left, 60000)));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            _exit(0); // the suite is gone: its end of the pipe closed
    }
    ssize_t written = write(STDERR_FILENO, message, size_t(messageSize));
    (void)written;
    const pid_t dumper = fork();
    if (dumper == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("timeout", "timeout", "-s", "KILL", kStackDumpText, "gdb", "-batch", "-nx", "-p", pidText,
               "-ex", "thread apply all bt", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (dumper > 0) {
        int status = 0;
        while (waitpid(dumper, &status, 0) < 0 && errno == EINTR) {
        }
        // timeout(1) says 137 when it killed the debugger, 127 when either
        // could not be started.
        const char *why = !WIFEXITED(status)           ? nullptr
                          : WEXITSTATUS(status) == 137 ? "the debugger ran out of its time"
                          : WEXITSTATUS(status) == 127 ? "gdb or timeout was not found"
                                                       : nullptr;
        if (why) {
            written = write(STDERR_FILENO, "Suite watchdog: no stacks, ", 27);
            written = write(STDERR_FILENO, why, std::strlen(why));
            written = write(STDERR_FILENO, ".\n", 2);
        }
    }
    // SIGKILL ends a stopped process as well (a debugger cut off mid-way
    // leaves one stopped).
    kill(suite, SIGKILL);
    _exit(0);
}

void startGuard(int limitMs)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("suite watchdog");
        return;
    }
    const pid_t suite = getpid();
    char pidText[16];
    std::snprintf(pidText, sizeof pidText, "%d", int(suite));
    char message[200];
    const int messageSize = std::snprintf(
        message, sizeof message,
        "\nSuite watchdog: the suite ran past its limit of %d ms; its stacks, then it is "
        "killed.\n",
        limitMs);
    const pid_t guardPid = fork();
    if (guardPid < 0) {
        std::perror("suite watchdog");
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (guardPid == 0) {
        close(ends[1]);
        guard(ends[0], suite, limitMs, pidText, message,
              std::min(messageSize, int(sizeof message) - 1));
    }
    close(ends[0]);
    // The write end stays open for the suite's life (close-on-exec: programs
    // the suite starts do not hold it). Where Yama restricts tracing, the
    // guard and its debugger may trace the suite.
    prctl(PR_SET_PTRACER, guardPid, 0, 0, 0);
}

const int suiteLimit = [] {
    const int limit = suite_limit();
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(qint64(limit) + kStackDumpSeconds * 1000LL + 60000));
    startGuard(limit);
    return limit;
}();

} // namespace

int suite_limit()
{
    bool byHand = false;
    const int set = qEnvironmentVariableIntValue("ORBALYX_SUITE_LIMIT", &byHand);
    if (byHand && set > 0)
        return set;
    return std::min(time_limit(kQtTestFunctionLimitMs), kSuiteLimitCapMs);
}
