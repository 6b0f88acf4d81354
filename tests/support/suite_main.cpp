#include "suite_main.h"
#include "hang_watchdog.h"
#include "own_network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const char *const kSuiteVariable = "ORBALYX_SUITE";

// Filled by the suites' static objects, before main().
std::map<std::string, SuiteMain> &suites()
{
    static std::map<std::string, SuiteMain> registered;
    return registered;
}

std::set<std::string> &ownNetworkSuites()
{
    static std::set<std::string> registered;
    return registered;
}

std::string baseName(const char *path)
{
    std::string name = path;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Qt Test's own options that name a log's format alone, and the
// single-logger "-o file" they go with.
bool isFormatOption(const std::string &arg)
{
    for (const char *format : {"txt", "csv", "junitxml", "xunitxml", "xml", "lightxml", "teamcity",
                               "tap"})
        if (arg == std::string("-") + format)
            return true;
    return false;
}

// The suite's arguments with a log of Qt Test's results added for the hang
// watchdog, its other logs as they were: with no log named Qt Test writes
// plain text to standard output, which is then named as well (a log of a
// single format and file is named so too, the two forms not mixing).
std::vector<std::string> withResultsLog(int argc, char *argv[])
{
    std::vector<std::string> args(argv, argv + argc);
    const char *results = hang_progress_log();
    if (!results[0])
        return args;
    std::vector<std::string> kept;
    std::string format;
    std::string file;
    bool named = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && isFormatOption(args[i])) {
            format = args[i].substr(1);
        } else if (i > 0 && args[i] == "-o" && i + 1 < args.size()) {
            if (args[i + 1].find(',') != std::string::npos) {
                named = true;
                kept.push_back(args[i]);
                kept.push_back(args[i + 1]);
            } else {
                file = args[i + 1];
            }
            ++i;
        } else {
            kept.push_back(args[i]);
        }
    }
    if (!named || !format.empty() || !file.empty()) {
        kept.push_back("-o");
        kept.push_back((file.empty() ? std::string("-") : file) + "," +
                       (format.empty() ? std::string("txt") : format));
    }
    kept.push_back("-o");
    kept.push_back(std::string(results) + ",tap");
    return kept;
}

} // namespace

SuiteEntry::SuiteEntry(const char *file, SuiteMain main)
{
    suites()[baseName(file)] = main;
}

SuiteOwnNetwork::SuiteOwnNetwork(const char *file)
{
    ownNetworkSuites().insert(baseName(file));
}

int main(int argc, char *argv[])
{
    auto found = suites().find(baseName(argv[0]));
    if (found == suites().end()) {
        const char *named = std::getenv(kSuiteVariable);
        found = suites().find(named ? named : "");
    }
    if (found == suites().end() && suites().size() == 1)
        found = suites().begin();
    if (found == suites().end()) {
        std::fprintf(stderr, "%s: start it as one of its suites (a link of that name, or %s set):",
                     argv[0], kSuiteVariable);
        for (const auto &suite : suites())
            std::fprintf(stderr, " %s", suite.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // A child the suite starts through the program's own path runs the same
    // suite.
    setenv(kSuiteVariable, found->first.c_str(), 1);
    // Before the suite starts a thread: a process with more than one may
    // not enter a user namespace.
    if (ownNetworkSuites().count(found->first))
        own_network_enter();
    // Held for the process's life: Qt Test and QCoreApplication keep argv.
    static std::vector<std::string> args = withResultsLog(argc, argv);
    static std::vector<char *> pointers;
    for (std::string &arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return found->second(int(args.size()), pointers.data());
}
