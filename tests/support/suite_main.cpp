#include "suite_main.h"
#include "own_network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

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
    return found->second(argc, argv);
}
