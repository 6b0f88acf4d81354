#ifndef PATHLINE_TRACK_H
#define PATHLINE_TRACK_H

// The records sent to the Pathline track viewer and the epoch rule that
// decides when one is due. The main window feeds the rule with the time and
// position signals of its NMEA parser and writes the records to its socket.

#include "gnss_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

enum
{
    // A valid position has been cached since the stored epoch time.
    TRACK_POSITION_CACHED = 2,
    // An epoch time has been accepted since the state was cleared.
    TRACK_TIME_ACCEPTED = 4,
    // A valid position has arrived since the state was cleared.
    TRACK_POSITION_SEEN = 8,
};

// Cleared (all zero) whenever a connection is started.
struct track_state
{
    gnss_time time;       // the last accepted epoch
    gnss_latlong latlong; // the first valid position after it
    int32_t flags;        // TRACK_* bits
};

enum track_epoch
{
    TRACK_EPOCH_SAME,   // within 0.1 s of the stored epoch: ignored
    TRACK_EPOCH_NEW,    // a new epoch, but nothing complete to send yet
    TRACK_EPOCH_RECORD, // a new epoch, and the stored one is due as a record
};

void track_state_clear(track_state &state);
// Keeps the first valid position of each epoch.
void track_state_position(track_state &state, gnss_latlong latlong);
// What the time t means for the state; the state itself is not changed.
track_epoch track_state_classify(const track_state &state, gnss_time t);
// Makes t the stored epoch; the next valid position is cached again.
void track_state_advance(track_state &state, gnss_time t);

// One record: "$", a JSON object with the members name, time, latitude and
// longitude (all strings), and "#". Only the tag needs escaping: the time and
// the coordinates are made of digits, signs, colons and dots.
QString formatTrackJson(gnss_time time, gnss_latlong latlong, const QString &tag);
// The text of s as the body of a JSON string (without the quotes); every
// character outside printable ASCII is written as \uXXXX, so the record is
// plain ASCII whatever the local 8-bit encoding.
QString json_string_body(const QString &s);

// Whether a reply of the viewer reports an error ("[error]" in any case).
bool track_reply_is_error(const QByteArray &reply);
// A reply as it may be shown and logged: decoded as UTF-8, with control and
// line-separator characters removed, so it always stays on one line.
QString track_reply_text(const QByteArray &reply);

#endif // PATHLINE_TRACK_H
