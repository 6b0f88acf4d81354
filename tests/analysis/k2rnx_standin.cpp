// Stands in for the RINEX converter in the dialog's tests.
//
// It appends its arguments as one JSON line to the file after "-o", says so
// on standard output, then does what the input file (the last argument)
// asks: "exit N TEXT" prints TEXT on standard error and exits with N,
// "crash" kills itself, "segv TEXT" prints TEXT on standard error and dies of
// a segmentation fault, "wait" runs until it is killed, "talk" prints a step,
// waits for the input's name with ".go" added to exist, then prints another
// and exits with 0.
//
// A native program: an interpreter found on the PATH may be a version
// manager's shim that starts a chain of shells first, seconds of work on a
// busy machine before the stand-in has said a word.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string json(const std::vector<std::string> &args)
{
    std::string out = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        out += i ? ", \"" : "\"";
        for (const char c : args[i]) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + "]";
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first two words of text and the rest after them, as Python's
// str.split(maxsplit=2) gives them.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (out.size() == 2) {
            out.push_back(text.substr(at));
            break;
        }
        const size_t start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        out.push_back(text.substr(start, at - start));
    }
    return out;
}

void say(std::FILE *to, const std::string &line)
{
    std::fputs((line + "\n").c_str(), to);
    std::fflush(to);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return 2;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-o") {
            std::ofstream out(args[i + 1], std::ios::app);
            out << json(args) << "\n";
            break;
        }
    }
    say(stdout, "stand-in started");
    std::ifstream in(args.back());
    const std::vector<std::string> asked =
        words(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    const std::string command = asked.empty() ? std::string() : asked[0];
    if (command == "crash")
        ::kill(::getpid(), SIGKILL);
    if (command == "segv") {
        if (asked.size() > 1)
            say(stderr, asked.size() > 2 ? asked[1] + " " + asked[2] : asked[1]);
        std::signal(SIGSEGV, SIG_DFL);
        ::kill(::getpid(), SIGSEGV);
    }
    if (command == "talk") {
        say(stdout, "step 1: reading");
        while (::access((args.back() + ".go").c_str(), F_OK) != 0)
            ::usleep(20000);
        say(stdout, "step 2: written");
        return 0;
    }
    if (command == "wait") {
        for (;;)
            ::pause();
    }
    if (asked.size() > 2)
        say(stderr, asked[2]);
    return asked.size() > 1 ? std::atoi(asked[1].c_str()) : 1;
}
