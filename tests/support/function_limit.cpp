// One watchdog guards a suite's whole life: from before main() through
// initTestCase, every test function, cleanupTestCase and whatever runs after
// Qt Test returns. Qt Test's own watchdog sees only the test functions, and
// the stack it dumps through a debugger from within the failing process has
// left that process stopped on a busy machine.
//
// The guard is a process of its own, forked before main(): a suite stopped
// or hung in any way cannot hold it. Once the suite has run longer than its
// limit it prints the suite's threads' stacks (gdb, bounded in time) and
// kills it. The limit is an idle budget, Qt Test's five minutes unless the
// suite sets its own, stretched by the tree as every wait of the suites is
// (time_limit()) and by the load per core up to sixteen, not four: a whole
// suite's work slows by its share of the cores and more where its neighbours
// fight over memory (beside six memory walkers a core, at a load of eight a
// core, the longest suites were half done after thirteen times their idle
// time; a suite gets a budget of its own in tests/CMakeLists.txt). The
// load is read all the suite's life, not once: each second counts as the
// share of an idle second the load of that moment leaves, so a suite the
// machine got busy around after it started is not cut short.
//
// Qt Test's limit a function, read once when the suite's first function
// starts, is set past the most the guard may allow (the guard always fires
// first); a limit set by hand (QTEST_FUNCTION_TIMEOUT, ORBALYX_SUITE_LIMIT)
// is kept.

#include "function_limit.h"

#include "time_limits.h"

#include <QByteArray>
#include <QThread>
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
// The most load per core the watchdog stretches by; CTest's limits follow it.
constexpr double kLoadMost = ORBALYX_WATCHDOG_LOAD_MOST;
constexpr int kStackDumpSeconds = 90;
// How often the guard reads the load.
constexpr int kLoadLookMs = 500;

long long monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// What the guard knows, all of it worked out before fork().
struct Plan
{
    pid_t suite = 0;
    char pidText[16] = {};
    // Past fixedMs of wall time where set by hand; else past idleMs as the
    // tree and the load stretch it.
    int fixedMs = 0;
    int idleMs = kQtTestFunctionLimitMs;
    int cores = 1;
    int dumpSeconds = kStackDumpSeconds;
};

void say(const char *text)
{
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

// The watchdog's stretch of this moment.
double stretchNow(int cores)
{
    char text[128];
    double load = 1.0;
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n > 0) {
            text[n] = '\0';
            load = load_per_core(text, cores);
        }
    }
    return build_factor() * std::clamp(load, 1.0, kLoadMost);
}

// The longest the watchdog may let a suite run, at the most load it counts.
long long mostMs(const Plan &plan)
{
    return plan.fixedMs > 0 ? plan.fixedMs
                            : static_cast<long long>(plan.idleMs * build_factor() * kLoadMost);
}

// Prints the suite's threads' stacks, and why they are missing or cut
// short where they are: gdb's own words go to the suite's output as they
// come (unbuffered: a debugger cut off mid-way keeps what it printed).
void dumpStacks(const Plan &plan)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        say("Suite watchdog: no stacks, no pipe for the debugger.\n");
        return;
    }
    const pid_t dumper = fork();
    if (dumper == 0) {
        // A group of its own: whatever the debugger starts ends with it.
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execlp("stdbuf", "stdbuf", "-o0", "-e0", "gdb", "-batch", "-nx", "-p", plan.pidText, "-ex",
               "thread apply all bt", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (dumper < 0) {
        close(out[0]);
        say("Suite watchdog: no stacks, the debugger could not be started.\n");
        return;
    }
    const long long deadline = monotonicMs() + plan.dumpSeconds * 1000LL;
    bool stacks = false;
    bool open = true;
    char previous = '\n';
    int status = 0;
    bool ended = false;
    // Reads the debugger's words until it ends or its time is out; a
    // debugger that closed its output but goes on is waited for as well.
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0)
            break;
        if (open) {
            pollfd words{out[0], POLLIN, 0};
            if (poll(&words, 1, int(std::min<long long>(left, 1000))) > 0) {
                char buffer[4096];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0) {
                    ssize_t written = write(STDERR_FILENO, buffer, size_t(n));
                    (void)written;
                    // A frame's line: "#0  0x... in ...".
                    for (ssize_t i = 0; i + 1 < n && !stacks; ++i)
                        stacks = (i == 0 ? previous : buffer[i - 1]) == '\n' &&
                                 buffer[i] == '#' && buffer[i + 1] == '0';
                    previous = buffer[n - 1];
                } else if (n == 0 || errno != EINTR) {
                    open = false;
                }
            }
        } else {
            timespec pause{0, 50 * 1000000};
            nanosleep(&pause, nullptr);
        }
        if (waitpid(dumper, &status, WNOHANG) == dumper) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        kill(-dumper, SIGKILL);
        kill(dumper, SIGKILL);
        while (waitpid(dumper, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // What the debugger printed before it ended, as far as it is there.
    for (pollfd words{out[0], POLLIN, 0}; open && poll(&words, 1, 0) > 0;) {
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        ssize_t written = write(STDERR_FILENO, buffer, size_t(n));
        (void)written;
        for (ssize_t i = 0; i + 1 < n && !stacks; ++i)
            stacks = (i == 0 ? previous : buffer[i - 1]) == '\n' && buffer[i] == '#' &&
                     buffer[i + 1] == '0';
        previous = buffer[n - 1];
    }
    close(out[0]);
    char why[160] = {};
    if (!ended)
        std::snprintf(why, sizeof why, "the debugger did not finish within its %d s",
                      plan.dumpSeconds);
    else if (WIFSIGNALED(status))
        std::snprintf(why, sizeof why, "the debugger was ended by signal %d", WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        std::snprintf(why, sizeof why, "gdb or stdbuf was not found");
    else if (!stacks)
        std::snprintf(why, sizeof why, "the debugger ended with status %d without them",
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (why[0]) {
        say(stacks ? "\nSuite watchdog: stacks cut short, " : "\nSuite watchdog: no stacks, ");
        say(why);
        say(".\n");
    }
}

// In the forked guard only what is safe after fork() in a process that may
// have had threads: no allocation, no locks.
[[noreturn]] void guard(int suiteEnded, const Plan &plan)
{
    const long long started = monotonicMs();
    long long last = started;
    // Idle milliseconds: wall time each divided by the stretch of its load.
    double idleSpent = 0;
    double stretch = plan.fixedMs > 0 ? 1.0 : stretchNow(plan.cores);
    pollfd ended{suiteEnded, POLLIN, 0};
    for (;;) {
        const long long now = monotonicMs();
        idleSpent += double(now - last) / stretch;
        last = now;
        long long left;
        if (plan.fixedMs > 0) {
            left = plan.fixedMs - (now - started);
        } else {
            stretch = stretchNow(plan.cores);
            left = std::min<long long>(kLoadLookMs, (plan.idleMs - idleSpent) * stretch + 1);
            if (idleSpent >= plan.idleMs)
                left = 0;
        }
        if (left <= 0)
            break;
        const int ready = poll(&ended, 1, int(std::min<long long>(left, 60000)));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            _exit(0); // the suite is gone: its end of the pipe closed
    }
    char message[240];
    if (plan.fixedMs > 0)
        std::snprintf(message, sizeof message,
                      "\nSuite watchdog: the suite ran past its limit of %d ms; its stacks, then "
                      "it is killed.\n",
                      plan.fixedMs);
    else
        std::snprintf(message, sizeof message,
                      "\nSuite watchdog: the suite ran past its limit: %lld ms, its %d ms idle "
                      "stretched by the tree and the load it ran under; its stacks, then it is "
                      "killed.\n",
                      monotonicMs() - started, plan.idleMs);
    say(message);
    dumpStacks(plan);
    // SIGKILL ends a stopped process as well (a debugger cut off mid-way
    // leaves one stopped).
    kill(plan.suite, SIGKILL);
    _exit(0);
}

void startGuard(const Plan &plan)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("suite watchdog");
        return;
    }
    const pid_t guardPid = fork();
    if (guardPid < 0) {
        std::perror("suite watchdog");
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (guardPid == 0) {
        close(ends[1]);
        guard(ends[0], plan);
    }
    close(ends[0]);
    // The write end stays open for the suite's life (close-on-exec: programs
    // the suite starts do not hold it). Where Yama restricts tracing, the
    // guard and its debugger may trace the suite.
    prctl(PR_SET_PTRACER, guardPid, 0, 0, 0);
}

int byHand(const char *name)
{
    bool set = false;
    const int ms = qEnvironmentVariableIntValue(name, &set);
    return set && ms > 0 ? ms : 0;
}

const int suiteLimit = [] {
    Plan plan;
    plan.suite = getpid();
    std::snprintf(plan.pidText, sizeof plan.pidText, "%d", int(plan.suite));
    plan.fixedMs = byHand("ORBALYX_SUITE_LIMIT");
    if (const int idle = byHand("ORBALYX_SUITE_IDLE_LIMIT"))
        plan.idleMs = idle;
    if (const int seconds = byHand("ORBALYX_STACK_DUMP_SECONDS"))
        plan.dumpSeconds = seconds;
    plan.cores = QThread::idealThreadCount();
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(mostMs(plan) + plan.dumpSeconds * 1000LL + 60000));
    startGuard(plan);
    return plan.fixedMs;
}();

} // namespace

int suite_load_most()
{
    return ORBALYX_WATCHDOG_LOAD_MOST;
}

int suite_limit()
{
    if (const int set = byHand("ORBALYX_SUITE_LIMIT"))
        return set;
    const int idle = byHand("ORBALYX_SUITE_IDLE_LIMIT");
    return static_cast<int>((idle ? idle : kQtTestFunctionLimitMs) *
                            stretchNow(QThread::idealThreadCount()));
}
