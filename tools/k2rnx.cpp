// k2rnx: the receiver-log to RINEX converter that the workbench's RINEX
// dialog starts. It reads the input log whole and writes the header of a
// RINEX 3 observation file: version and type, program, run-by and date,
// observer and agency, interval. It prints its steps on standard output;
// wrong arguments or an input it cannot read end it with a message on
// standard error and exit code 2.
//
//   k2rnx -n <interval s> -r <run by> -a <agency> -b <observer> -o <output> <input>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const int k_exit_failed = 2;

struct options
{
    double interval = 0;
    std::string runBy, agency, observer, output, input;
};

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

// RINEX header text is ASCII: a control character becomes a space and every
// other character outside ASCII one "?", so a column never shifts.
std::string field(const std::string &text, size_t width)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x80 && c < 0xC0)
            continue; // inside a UTF-8 sequence, already stood for
        out += c >= 0x80 ? '?' : (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    out.resize(width, ' ');
    return out;
}

std::string headerLine(const std::string &data, const char *label)
{
    return field(data, 60) + field(label, 20) + "\n";
}

std::string header(const options &o)
{
    char version[32], interval[32], date[32];
    std::snprintf(version, sizeof version, "%9.2f%11s", 3.04, "");
    std::snprintf(interval, sizeof interval, "%10.3f", o.interval);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y%m%d %H%M%S UTC", &utc);
    return headerLine(version + field("OBSERVATION DATA", 20) + "M", "RINEX VERSION / TYPE") +
           headerLine(field("k2rnx", 20) + field(o.runBy, 20) + date, "PGM / RUN BY / DATE") +
           headerLine(field(o.observer, 20) + field(o.agency, 40), "OBSERVER / AGENCY") +
           headerLine(interval, "INTERVAL") + headerLine("", "END OF HEADER");
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    std::string why;
    if (!parse(argc, argv, o, why))
        return fail(why + "\n" + k_usage);

    namespace fs = std::filesystem;
    std::error_code ec;
    // Writing the output over the log it comes from would lose the log.
    if (fs::exists(o.output, ec) && fs::equivalent(o.input, o.output, ec))
        return fail("the output " + o.output + " is the input itself");

    std::cout << "k2rnx: reading " << o.input << std::endl;
    if (fs::is_directory(o.input, ec))
        return fail("cannot read " + o.input + ": it is a folder");
    std::ifstream in(o.input, std::ios::binary);
    if (!in)
        return fail("cannot read " + o.input + ": " + std::strerror(errno));
    unsigned long long bytes = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes += static_cast<unsigned long long>(in.gcount());
    if (in.bad())
        return fail("cannot read " + o.input + ": " + std::strerror(errno));
    std::cout << "k2rnx: " << bytes << " bytes read" << std::endl;

    std::cout << "k2rnx: writing " << o.output << std::endl;
    {
        std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
        if (out)
            out << header(o);
        out.close();
        if (!out) {
            const std::string reason = std::strerror(errno);
            fs::remove(o.output, ec);
            return fail("cannot write " + o.output + ": " + reason);
        }
    }
    std::cout << "k2rnx: RINEX 3.04 observation header written, interval " << o.interval << " s"
              << std::endl;
    std::cout << "k2rnx: done" << std::endl;
    return 0;
}
