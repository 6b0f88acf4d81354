// One watchdog guards a suite's whole life: from before main() through
// initTestCase, every test function, cleanupTestCase and whatever runs after
// Qt Test returns. Qt Test's own watchdog sees only the test functions, and
// the stack it dumps through a debugger from within the failing process has
// left that process stopped on a busy machine.
//
// The guard is a process of its own, forked before main(): a suite stopped
// or hung in any way cannot hold it. It judges a hang by progress, not by
// the suite's whole time: Qt Test writes a second log, of results only, to
// a pipe the guard reads (the suites' main adds it, suite_main.cpp), and
// each result, and Qt Test's end, starts the budget afresh. A long suite
// that keeps finishing its rows is never cut; a hung one is ended a budget
// after its last finish, whatever ran before.
//
// The budget is an idle figure stretched as every wait of the suites is, by
// the tree and by the load, here the load on the cores the suite may use:
// its work slows by its share of those cores, and more where its neighbours
// fight over memory (beside six memory walkers a core, at a load of eight a
// core, the longest suites took thirteen times their idle time). The load
// is read every half second and each moment counts as the share of an idle
// moment its load leaves, so a machine that gets busy after the suite
// started does not cut it short. However busy the machine, a hang costs CI
// at most twenty minutes from the last finish to the kill, stacks included.
//
// Qt Test's limit a function, read once when the suite's first function
// starts, is set past CTest's, so the guard always judges first; a limit set
// by hand (QTEST_FUNCTION_TIMEOUT, ORBALYX_SUITE_LIMIT) is kept.

#include "hang_watchdog.h"

#include "decimal_text.h"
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

// The watchdog's own suite fakes the load it reads: it names, by defining
// this, the variable that holds the path of a file with the load per core.
// No other suite defines it, so nothing in a suite's environment changes
// what its watchdog reads.
extern const char *const hang_watchdog_fake_load_variable __attribute__((weak));

namespace {

constexpr int kQtTestFunctionLimitMs = 5 * 60 * 1000;
// The most load per core the budget stretches by.
constexpr double kLoadMost = ORBALYX_WATCHDOG_LOAD_MOST;
constexpr int kHangMostMs = 20 * 60 * 1000;
constexpr int kStackDumpSeconds = 90;
// How often the guard reads the load.
constexpr int kLoadLookMs = 500;
// Where CTest's limit is known, the stacks are asked for this long before
// it plus the dump's own time.
constexpr int kBackupMarginMs = 30 * 1000;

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
    // Past fixedMs of wall time without a finish where set by hand; else
    // past idleMs as the tree and the load stretch it.
    int fixedMs = 0;
    int idleMs = kQtTestFunctionLimitMs;
    int mostMs = kHangMostMs;
    int dumpSeconds = kStackDumpSeconds;
    long long backupMs = 0;
    char fakeLoad[512] = {};
};

Plan plan;
// The write end of the results pipe, open in the suite for its life.
int progressWriteEnd = -1;
char progressLog[32] = {};

void say(const char *text)
{
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

// Reads a small file whole into text (at most size - 1 bytes); false where
// it cannot be read.
bool readText(const char *path, char *text, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t at = 0;
    for (ssize_t n; at + 1 < size && (n = read(fd, text + at, size - 1 - at)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return false;
        }
        at += size_t(n);
    }
    close(fd);
    text[at] = '\0';
    return at > 0;
}

// Readings of /proc/stat the guard keeps between its looks: static, as
// nothing may be allocated after fork().
char statTexts[2][1 << 16];
int statNewest = -1;

// The load per core on the cores the suite may use, as the guard reads it
// now: from the faked figure where the watchdog's own suite set one.
double loadNow()
{
    char text[512];
    if (plan.fakeLoad[0])
        return readText(plan.fakeLoad, text, sizeof text) ? decimal_at(text) : 1.0;
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(plan.suite, sizeof mine, &mine) != 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &mine);
    if (!readText("/proc/loadavg", text, sizeof text))
        return 1.0;
    const int next = statNewest == 0 ? 1 : 0;
    if (!readText("/proc/stat", statTexts[next], sizeof statTexts[next]))
        return load_on_cores("", "", text, mine);
    const char *before = statNewest < 0 ? statTexts[next] : statTexts[statNewest];
    statNewest = next;
    return load_on_cores(before, statTexts[next], text, mine);
}

double stretchOf(double load)
{
    return build_factor() * std::clamp(load, 1.0, kLoadMost);
}

// The longest a wait without a finish may last, dump excluded, so that a
// hang costs at most plan.mostMs.
long long capMs()
{
    return std::max<long long>(plan.mostMs - plan.dumpSeconds * 1000LL, 0);
}

// How long a suite near CTest's limit must have finished nothing before the
// guard takes it for hung: its limit by hand, else its idle budget
// stretched by the tree alone.
long long quietBeforeBackupMs()
{
    return plan.fixedMs > 0 ? plan.fixedMs : (long long)(plan.idleMs * build_factor());
}

// Copies the debugger's words to the suite's error output as they come, and
// notes whether a frame's line ("#0  0x... in ...") was among them.
struct DebuggerWords
{
    int fd;
    bool stacks = false;
    char previous = '\n';

    // False once the debugger's output is closed or failed.
    bool forward()
    {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0)
            return false;
        ssize_t written = write(STDERR_FILENO, buffer, size_t(n));
        (void)written;
        for (ssize_t i = 0; i + 1 < n && !stacks; ++i)
            stacks = (i == 0 ? previous : buffer[i - 1]) == '\n' && buffer[i] == '#' &&
                     buffer[i + 1] == '0';
        previous = buffer[n - 1];
        return true;
    }
};

// Prints the suite's threads' stacks, and why they are missing or cut
// short where they are: gdb's own words go to the suite's output as they
// come (unbuffered: a debugger cut off mid-way keeps what it printed).
void dumpStacks()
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
    DebuggerWords words{out[0]};
    bool open = true;
    int status = 0;
    bool ended = false;
    // Reads the debugger's words until it ends or its time is out; a
    // debugger that closed its output but goes on is waited for as well.
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0)
            break;
        if (open) {
            pollfd ready{out[0], POLLIN, 0};
            if (poll(&ready, 1, int(std::min<long long>(left, 1000))) > 0)
                open = words.forward();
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
    for (pollfd ready{out[0], POLLIN, 0}; open && poll(&ready, 1, 0) > 0;)
        open = words.forward();
    close(out[0]);
    char why[160] = {};
    if (!ended)
        std::snprintf(why, sizeof why, "the debugger did not finish within its %d s",
                      plan.dumpSeconds);
    else if (WIFSIGNALED(status))
        std::snprintf(why, sizeof why, "the debugger was ended by signal %d", WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        std::snprintf(why, sizeof why, "gdb or stdbuf was not found");
    else if (!words.stacks)
        std::snprintf(why, sizeof why, "the debugger ended with status %d without them",
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (why[0]) {
        say(words.stacks ? "\nSuite watchdog: stacks cut short, " : "\nSuite watchdog: no stacks, ");
        say(why);
        say(".\n");
    }
}

// Counts the results in Qt Test's log of them (TAP): a line "ok ...",
// "not ok ..." or, at its end, the plan "1..N". The log comes in pieces
// that may split a line anywhere.
struct ResultLines
{
    char start[8] = {};
    int seen = 0; // characters of the current line held in start
    bool pastStart = false;

    // Whether the piece finished a result or Qt Test's run.
    bool finishedIn(const char *piece, ssize_t size)
    {
        bool finished = false;
        for (ssize_t i = 0; i < size; ++i) {
            if (piece[i] == '\n') {
                seen = 0;
                pastStart = false;
                continue;
            }
            if (pastStart)
                continue;
            start[seen++] = piece[i];
            start[seen] = '\0';
            if (std::strcmp(start, "ok ") == 0 || std::strcmp(start, "not ok ") == 0 ||
                std::strcmp(start, "1..") == 0) {
                finished = true;
                pastStart = true;
            } else if (seen == 7 || (std::strncmp("ok ", start, seen) != 0 &&
                                     std::strncmp("not ok ", start, seen) != 0 &&
                                     std::strncmp("1..", start, seen) != 0)) {
                pastStart = true;
            }
        }
        return finished;
    }
};

// In the forked guard only what is safe after fork() in a process that may
// have had threads: no allocation, no locks.
[[noreturn]] void guard(int suiteEnded, int progress)
{
    const long long started = monotonicMs();
    long long lastFinish = started;
    long long last = started;
    // Idle milliseconds since the last finish: wall time each divided by
    // the stretch of its load.
    double idleSpent = 0;
    double stretch = plan.fixedMs > 0 ? 1.0 : stretchOf(loadNow());
    ResultLines results;
    enum { ByHand, Budget, HangMost, Backup } why = ByHand;
    for (;;) {
        const long long now = monotonicMs();
        idleSpent += double(now - last) / stretch;
        last = now;
        long long left;
        if (plan.fixedMs > 0) {
            left = plan.fixedMs - (now - lastFinish);
            why = ByHand;
        } else {
            stretch = stretchOf(loadNow());
            left = idleSpent >= plan.idleMs ? 0
                                            : (long long)((plan.idleMs - idleSpent) * stretch) + 1;
            why = Budget;
            const long long capLeft = capMs() - (now - lastFinish);
            if (capLeft < left) {
                left = capLeft;
                why = HangMost;
            }
        }
        if (plan.backupMs > 0) {
            // Near CTest's limit only a suite that has finished nothing for
            // what would be its budget on an idle machine is ended: one
            // that keeps finishing rows runs on, its limit set well past
            // its time.
            const long long backupLeft = std::max(
                plan.backupMs - plan.dumpSeconds * 1000LL - kBackupMarginMs - (now - started),
                quietBeforeBackupMs() - (now - lastFinish));
            if (backupLeft < left) {
                left = backupLeft;
                why = Backup;
            }
        }
        if (left <= 0)
            break;
        pollfd ready[2] = {{suiteEnded, POLLIN, 0}, {progress, POLLIN, 0}};
        const int count =
            poll(ready, progress >= 0 ? 2 : 1,
                 int(std::min<long long>(left, plan.fixedMs > 0 ? 60000 : kLoadLookMs)));
        if (count < 0 && errno != EINTR)
            _exit(0);
        if (count > 0 && ready[0].revents)
            _exit(0); // the suite is gone: its end of the pipe closed
        if (count > 0 && ready[1].revents) {
            char piece[4096];
            const ssize_t n = read(progress, piece, sizeof piece);
            if (n > 0 && results.finishedIn(piece, n)) {
                // The budget starts afresh at the finish: the time since
                // the look before it is none of the new budget's.
                lastFinish = monotonicMs();
                last = lastFinish;
                idleSpent = 0;
            } else if (n == 0 || (n < 0 && errno != EINTR)) {
                // No writer left: what follows is judged from the last
                // finish on.
                close(progress);
                progress = -1;
            }
        }
    }
    char reason[160];
    char message[400];
    const long long quiet = monotonicMs() - lastFinish;
    if (why == ByHand)
        std::snprintf(reason, sizeof reason, "its limit of %d ms set by hand", plan.fixedMs);
    else if (why == Budget)
        std::snprintf(reason, sizeof reason,
                      "its %d ms idle budget stretched by the tree and the load on its cores",
                      plan.idleMs);
    else
        std::snprintf(reason, sizeof reason, "the most a hang may cost (%d ms) less its stacks' time",
                      plan.mostMs);
    if (why == Backup)
        std::snprintf(message, sizeof message,
                      "\nSuite watchdog: the suite ran %lld ms, its last finish %lld ms ago, near "
                      "CTest's limit of %lld s; its stacks before CTest kills it without them.\n",
                      monotonicMs() - started, quiet, plan.backupMs / 1000);
    else
        std::snprintf(message, sizeof message,
                      "\nSuite watchdog: nothing of the suite finished for %lld ms, past %s; its "
                      "stacks, then it is killed.\n",
                      quiet, reason);
    say(message);
    dumpStacks();
    // SIGKILL ends a stopped process as well (a debugger cut off mid-way
    // leaves one stopped).
    kill(plan.suite, SIGKILL);
    _exit(0);
}

void startGuard()
{
    int ends[2];
    int results[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("suite watchdog");
        return;
    }
    if (pipe2(results, O_CLOEXEC) != 0) {
        std::perror("suite watchdog");
        close(ends[0]);
        close(ends[1]);
        return;
    }
    const pid_t guardPid = fork();
    if (guardPid < 0) {
        std::perror("suite watchdog");
        for (int fd : {ends[0], ends[1], results[0], results[1]})
            close(fd);
        return;
    }
    if (guardPid == 0) {
        close(ends[1]);
        close(results[1]);
        guard(ends[0], results[0]);
    }
    close(ends[0]);
    close(results[0]);
    // Both write ends stay open for the suite's life (close-on-exec:
    // programs the suite starts do not hold them; Qt Test opens the results'
    // anew by name). Where Yama restricts tracing, the guard and its
    // debugger may trace the suite.
    progressWriteEnd = results[1];
    std::snprintf(progressLog, sizeof progressLog, "/dev/fd/%d", progressWriteEnd);
    prctl(PR_SET_PTRACER, guardPid, 0, 0, 0);
}

int byHand(const char *name)
{
    bool set = false;
    const int value = qEnvironmentVariableIntValue(name, &set);
    return set && value > 0 ? value : 0;
}

const bool guarded = [] {
    plan.suite = getpid();
    std::snprintf(plan.pidText, sizeof plan.pidText, "%d", int(plan.suite));
    plan.fixedMs = byHand("ORBALYX_SUITE_LIMIT");
    if (const int idle = byHand("ORBALYX_SUITE_IDLE_LIMIT"))
        plan.idleMs = idle;
    if (const int seconds = byHand("ORBALYX_STACK_DUMP_SECONDS"))
        plan.dumpSeconds = seconds;
    if (const int seconds = byHand("ORBALYX_HANG_MOST_SECONDS"))
        plan.mostMs = std::min(plan.mostMs, seconds * 1000);
    plan.backupMs = byHand("ORBALYX_SUITE_BACKUP_SECONDS") * 1000LL;
    if (&hang_watchdog_fake_load_variable != nullptr) {
        const QByteArray path = qgetenv(hang_watchdog_fake_load_variable);
        std::snprintf(plan.fakeLoad, sizeof plan.fakeLoad, "%s", path.constData());
    }
    // Qt Test's limit a function never comes first: past CTest's where that
    // is known, else a day.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(plan.backupMs > 0 ? plan.backupMs + 60000 : 86400000LL));
    startGuard();
    return progressWriteEnd >= 0;
}();

// The field after "cpuN" and the N, or null past the CPU lines.
const char *cpuLine(const char *at, int *cpu)
{
    if (std::strncmp(at, "cpu", 3) != 0 || at[3] < '0' || at[3] > '9')
        return nullptr;
    at += 3;
    *cpu = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        *cpu = *cpu * 10 + (*at - '0');
    return at;
}

// A core's busy and whole time from the fields of its line: user nice
// system idle iowait irq softirq steal (guest time is in user's already).
void cpuTimes(const char *at, double *busy, double *whole)
{
    double field[8] = {};
    for (int i = 0; i < 8 && *at && *at != '\n'; ++i) {
        while (*at == ' ')
            ++at;
        field[i] = decimal_at(at);
        while (*at && *at != ' ' && *at != '\n')
            ++at;
    }
    *whole = 0;
    for (double value : field)
        *whole += value;
    *busy = *whole - field[3] - field[4];
}

const char *nextLine(const char *at)
{
    at = std::strchr(at, '\n');
    return at ? at + 1 : nullptr;
}

} // namespace

double load_on_cores(const char *statBefore, const char *statAfter, const char *loadavg,
                     const cpu_set_t &mine)
{
    const double runnable = load_per_core(loadavg, 1);
    double busyAll = 0;
    double busyMine = 0;
    int cores = 0;
    int mineCores = 0;
    bool timePassed = false;
    // The CPU lines come in the same order in both readings.
    const char *before = statBefore;
    for (const char *after = statAfter; after && *after; after = nextLine(after)) {
        int cpu = 0;
        const char *fields = cpuLine(after, &cpu);
        if (!fields) {
            if (std::strncmp(after, "cpu", 3) == 0)
                continue; // the machine's sum
            break;
        }
        ++cores;
        const bool isMine = cpu < CPU_SETSIZE && CPU_ISSET(cpu, &mine);
        mineCores += isMine;
        while (before && *before) {
            int earlier = -1;
            if (cpuLine(before, &earlier) && earlier >= cpu)
                break;
            before = nextLine(before);
        }
        int earlier = -1;
        const char *earlierFields = before && *before ? cpuLine(before, &earlier) : nullptr;
        if (!earlierFields || earlier != cpu)
            continue;
        double busyThen, wholeThen, busyNow, wholeNow;
        cpuTimes(earlierFields, &busyThen, &wholeThen);
        cpuTimes(fields, &busyNow, &wholeNow);
        if (wholeNow <= wholeThen)
            continue;
        timePassed = true;
        const double share = std::clamp((busyNow - busyThen) / (wholeNow - wholeThen), 0.0, 1.0);
        busyAll += share;
        if (isMine)
            busyMine += share;
    }
    if (cores == 0)
        cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    if (!timePassed || busyAll < 0.01 || mineCores == 0)
        return runnable / cores;
    return std::max(runnable * busyMine / busyAll, busyMine) / mineCores;
}

int hang_most_ms()
{
    return plan.mostMs;
}

const char *hang_progress_log()
{
    return guarded ? progressLog : "";
}

int hang_wait_ms()
{
    if (plan.fixedMs > 0)
        return plan.fixedMs;
    double load = 1.0;
    if (plan.fakeLoad[0]) {
        load = loadNow();
    } else {
        loadNow();
        timespec pause{0, 200 * 1000000};
        nanosleep(&pause, nullptr);
        load = loadNow();
    }
    return int(std::min<long long>(static_cast<long long>(plan.idleMs * stretchOf(load)), capMs()));
}
