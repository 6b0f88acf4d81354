// k2rnx: the receiver-log to RINEX converter that the workbench's RINEX
// dialog starts. It turns the raw measurements (RXM-MEASX of antenna 0) of a
// log into a RINEX 3.04 observation file and the ephemerides beside them into
// a navigation file of the same name ending in ".nav". It prints its steps
// on standard output; wrong arguments, an input it cannot read or convert and
// an output it cannot write end it with a message on standard error and exit
// code 2, with nothing of the output left behind.
//
//   k2rnx -n <interval s> -r <run by> -a <agency> -b <observer> -o <output> <input>
#include "RinexConverter.h"
#include "WholeFileWriter.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int k_exit_failed = 2;

using options = RinexOptions;

int fail(const std::string &message)
{
    std::cerr << "k2rnx: " << message << std::endl;
    return k_exit_failed;
}

const char k_usage[] =
    "usage: k2rnx -n <interval s> -r <run by> -a <agency> -b <observer> -o <output> <input>";

// The five options in any order, each once with its value, and one input.
bool parse(int argc, char **argv, options &o, std::string &why)
{
    if (argc != 12) {
        why = "expected 11 arguments, got " + std::to_string(argc - 1);
        return false;
    }
    std::string interval;
    std::string *value[] = {&interval, &o.runBy, &o.agency, &o.observer, &o.output};
    const char *names[] = {"-n", "-r", "-a", "-b", "-o"};
    bool seen[5] = {};
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        int k = 0;
        while (k < 5 && std::strcmp(argv[i], names[k]) != 0)
            ++k;
        if (k == 5) {
            if (haveInput) {
                why = std::string("unexpected argument \"") + argv[i] + "\"";
                return false;
            }
            o.input = argv[i];
            haveInput = true;
            continue;
        }
        if (seen[k] || i + 1 >= argc) {
            why = std::string(seen[k] ? "repeated option " : "no value for option ") + names[k];
            return false;
        }
        seen[k] = true;
        *value[k] = argv[++i];
    }
    for (int k = 0; k < 5; ++k)
        if (!seen[k]) {
            why = std::string("missing option ") + names[k];
            return false;
        }
    if (!haveInput || o.input.empty() || o.output.empty()) {
        why = "the input and the output must be named";
        return false;
    }
    char *end = nullptr;
    errno = 0;
    o.interval = std::strtod(interval.c_str(), &end);
    // The header's field holds six whole digits.
    if (interval.empty() || *end != '\0' || errno != 0 || !std::isfinite(o.interval) ||
        o.interval <= 0 || o.interval >= 1e6) {
        why = "the interval \"" + interval + "\" is not a number of seconds above 0";
        return false;
    }
    return true;
}

// The output's files take their names in two steps, a hidden name and then
// the target's, one file after the other; a converter killed meanwhile (the
// dialog closed at that moment, kill -9) would leave the hidden names beside
// the targets, and a new observation file beside an earlier navigation file.
// A helper process that outlives the converter puts the earlier pair back
// and clears the hidden names as soon as it is gone, however it ended: it
// waits for the end of a pipe only the converter holds.
void clearLeftoversWhenGone(const std::vector<std::string> &targets)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t helper = fork();
    if (helper != 0) {
        close(ends[0]);
        if (helper < 0)
            close(ends[1]);
        return;
    }
    close(ends[1]);
    // Signals meant for the converter's terminal or group are not its own.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(s, SIG_IGN);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2})
        dup2(null, fd);
    char byte;
    while (read(ends[0], &byte, 1) != 0 && errno == EINTR) {
    }
    for (const std::string &target : targets)
        WholeFileWriter::removeLeftovers(QFile::decodeName(target.c_str()));
    _exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit fails the write with a reason instead of ending the
    // process without a word.
    WholeFileWriter::ignoreFileSizeSignal();
    options o;
    std::string why;
    if (!parse(argc, argv, o, why))
        return fail(why + "\n" + k_usage);
    clearLeftoversWhenGone({o.output, RinexConverter::navigationPath(o.output)});
    if (!RinexConverter(o).run(std::cout, why))
        return fail(why);
    return 0;
}
