#ifndef RINEXCONVERTER_H
#define RINEXCONVERTER_H

// The receiver-log to RINEX 3.04 conversion behind k2rnx: the observations of
// every RXM-MEASX frame of antenna 0 become an observation file, epoch by
// epoch in order of time, the broadcast ephemerides and the ionosphere and
// UTC parameters of the MSG messages a navigation file beside it. Both files
// are written whole or not at all.

#include <cstdint>
#include <ostream>
#include <string>

struct RinexOptions
{
    double interval = 1; // seconds; epochs on a multiple of it are kept
    std::string runBy, agency, observer, output, input;
};

class RinexConverter
{
public:
    explicit RinexConverter(RinexOptions options);

    // Converts, telling its steps and counts on `steps`. False with the
    // reason in `error` when no usable observation file was written; nothing
    // of the output is then left behind.
    bool run(std::ostream &steps, std::string &error);

    // The navigation file that goes with an observation file: the same name
    // with the suffix "nav" in place of the file name's own, or with ".nav"
    // added when the name has no suffix or ends in ".nav" itself.
    static std::string navigationPath(const std::string &output);

private:
    RinexOptions o;
};

#endif // RINEXCONVERTER_H
