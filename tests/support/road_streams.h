#ifndef ROAD_STREAMS_H
#define ROAD_STREAMS_H

// Streams for the receive road as a whole: every byte goes to both parsers.
// Each comes with the wall-clock times at which its epochs arrive, so a test
// can set the parsers' clock as it feeds and tables age as they would live.
// Deterministic.
//
// - road_nmea_stream: 10 Hz NMEA 4.11 from GPS, GLONASS, Galileo and BeiDou
//   with every sentence type the parser knows, satellites that leave and
//   come back, gaps and a step back of the clock, checksum errors, over-long
//   lines and stray bytes.
// - road_two_protocol_stream: a 1 Hz receiver that mixes NMEA with KEOBIN
//   frames, among them the three satellite-information frames (NAV-GPSINFO,
//   NAV-BDSINFO, NAV-GLNINFO) of every epoch, now and then a NAV2-SAT, and
//   faulty, refused, polled and unknown frames between them.
//
// Mode letters are those of plain fixes (A, D, E, N, V) and GGA qualities 0,
// 1, 2 and 6: what the streams make of them does not hang on how RTK fixes
// are judged.

#include <QByteArray>
#include <QList>

#include <cstdint>

struct road_stream
{
    QByteArray bytes;
    // From offset on, the clock reads now_ms; offsets ascending, the first 0.
    struct step
    {
        qsizetype offset;
        int64_t now_ms;
    };
    QList<step> clock;
};

road_stream road_nmea_stream(int epochs);
road_stream road_two_protocol_stream(int epochs);

// A receiver's capture as it was recorded, which carries no times of its own:
// the clock starts at a fixed time and moves 100 ms at every tenth line, so
// a receiver's tables age about as they would live.
road_stream road_capture_stream(const QByteArray &bytes);

#endif // ROAD_STREAMS_H
