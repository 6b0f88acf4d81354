#ifndef RECEIVE_ROAD_H
#define RECEIVE_ROAD_H

// The receive road a block at a time: both parsers get the bytes of a block
// with the signals, their arguments and their order exactly as feeding every
// byte to the NMEA side and then to the KEOBIN side would give. Only the
// bytes where either side can act are stepped through (a line end, the last
// byte of a frame, a sync byte and a frame's first bytes); the runs between
// are found with memchr and stored or copied whole.

#include "KeobinParser.h"
#include "NmeaParser.h"

#include <functional>

// Feeds [data, data + size) and returns how many bytes were fed: all of
// them, unless `hold` (asked after every byte that reached a parser's signal
// code, where a slot may have changed what it reads) says true; then the
// rest waits for the caller. The readers are read afresh after every such
// byte, so a slot that clears them or feeds them itself acts as it would
// between two single bytes.
qsizetype receive_road_feed(NmeaParser &nmea, nmea_reader &nmeaReader, KeobinParser &keobin,
                            keobin_reader &keobinReader, const char *data, qsizetype size,
                            const std::function<bool()> &hold = {});

#endif // RECEIVE_ROAD_H
