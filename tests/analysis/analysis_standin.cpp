// Stands in for the user's analysis program in the analysis view's tests.
//
// Records its arguments (one per line) in the file named by
// GNA_STANDIN_ARGS, writes two result files into the "-o" folder, prints on
// standard output and standard error, then acts by GNA_STANDIN_MODE:
// "exit N" (default "exit 0"), "crash" (killed by SIGSEGV) or "hang" (runs
// until killed).
//
// A native program: an interpreter found on the PATH may be a version
// manager's shim that starts a chain of shells first, seconds of work on a
// busy machine before the stand-in has said a word.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const char *record = std::getenv("GNA_STANDIN_ARGS")) {
        std::ofstream f(record);
        for (const std::string &a : args)
            f << a << "\n";
    }

    std::vector<std::string> inputs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "-s") {
            if (args[i] == "-o" && i + 1 < args.size()) {
                for (const char *name : {"result1.csv", "result2.csv"}) {
                    std::ofstream f(args[i + 1] + "/" + name);
                    f << "date_time,G01-cn0,G01-el,G02-cn0,G02-el\n";
                    for (int k = 0; k < 10; ++k)
                        f << "230415120000." << k << "," << 40 + k << ",30," << 35 - k << ",60\n";
                }
            }
            ++i;
            continue;
        }
        inputs.push_back(args[i]);
    }
    std::printf("analysing %zu files\n", inputs.size());
    std::fflush(stdout);
    std::fputs("warning: stand-in\n", stderr);
    std::fflush(stderr);

    const char *mode = std::getenv("GNA_STANDIN_MODE");
    std::istringstream words(mode ? mode : "exit 0");
    std::string command;
    int code = 0;
    words >> command >> code;
    if (command == "crash") {
        std::signal(SIGSEGV, SIG_DFL);
        ::kill(::getpid(), SIGSEGV);
    }
    if (command == "hang") {
        for (;;)
            ::pause();
    }
    return code;
}
