#ifndef RTCM3_MIXED_STREAMS_H
#define RTCM3_MIXED_STREAMS_H

// KEOBIN frames among RTCM3, as a base receiver sends both on one port: the
// real frames of a base station's stream (tests/data/rtcm3), each with the
// CRC the station computed, and RTCM3 frames whose payload holds a KEOBIN
// sync pair and a length a frame may have, with a good CRC, as a message's
// bits may by chance. A reader that takes such a length at its word swallows
// the frames that follow.

#include <QByteArray>
#include <QList>

// The frames of the station's stream with a good CRC, in order.
QList<QByteArray> rtcm3_station_frames();

// A text message (type 1029) of `lead` filler bytes and then a KEOBIN sync
// pair claiming a payload of `claimed` bytes.
QByteArray rtcm3_false_keobin_start(int claimed, int lead = 5);

struct keobin_among_rtcm3
{
    const char *name;
    QByteArray bytes;
    QList<QByteArray> frames; // every KEOBIN frame of bytes, in order
    QList<QByteArray> sentences; // every NMEA sentence of bytes, in order
    int falseStarts;          // sync pairs in bytes that begin no frame
    // Bytes that complete every false start's claim: nothing of them
    // belongs to a frame or a sentence.
    QByteArray tail;
};

// The cases: real RTCM3 between frames; false starts with short, long and
// the longest lengths after every frame and between the frames of an epoch;
// one false start inside another's claim; a sync pair whose length field is
// the next frame's sync pair. With nmea, a GGA sentence stands before every
// frame and inside every claim.
QList<keobin_among_rtcm3> keobin_among_rtcm3_cases(bool nmea = false);

#endif // RTCM3_MIXED_STREAMS_H
