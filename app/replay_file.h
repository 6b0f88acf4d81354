#ifndef REPLAY_FILE_H
#define REPLAY_FILE_H

// The pieces of a replay that work on the file alone: the probe that decides
// which sentence opens an epoch, the rule that cuts the replayed bytes into
// chunks, and the forward search for a token. The main window's replay loop
// paces, publishes and echoes what these decide.

#include "nmea_reader.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QFile;

enum
{
    // Bytes read from the file at a time.
    REPLAY_BLOCK_SIZE = 8192,
    // The probe reads at most this many blocks (8 MiB).
    REPLAY_PROBE_BLOCKS = 1024,
    // Without GGA and RMC, a chunk is cut after this many bytes.
    REPLAY_CHUNK_LIMIT = 8192,
    // With them, a chunk is also cut at this size, far above any real epoch:
    // a recording that turns to binary output after its first epochs would
    // otherwise collect its whole rest into one chunk, held in memory and
    // published and echoed at once.
    REPLAY_CHUNK_BOUND = 1 << 20,
    // The seek searches the file in pieces of this many bytes.
    REPLAY_SEEK_PIECE = 1 << 20,
};

// What the probe found at the start of a recording.
struct replay_probe_result
{
    char epoch_type[4]; // "GGA" or "RMC", NUL-terminated
    bool nmea;          // whether any GGA or RMC was seen
};

// Feeds the file's first 8 MiB through a private parser until it is known
// which of GGA and RMC is the first to carry a new time, then moves the file
// back to its start. The file must be open for reading.
replay_probe_result replay_probe(QFile &file);

// Finds where a chunk ends. The line reader restarts at every "$" and is
// cleared after each cut, so a chunk ends with the first six characters of an
// epoch-opening sentence (any talker) or of a "$VQPPS" line. A cut at
// REPLAY_CHUNK_BOUND keeps the line reader, so an epoch sentence it splits
// still cuts at its sixth character.
struct replay_cutter
{
    nmea_reader line;
    replay_probe_result probe;
};

void replay_cutter_start(replay_cutter &cutter, const replay_probe_result &probe);

// Pushes the byte that has just been appended to a chunk of chunk_size bytes;
// true when the chunk ends with it.
inline bool replay_cutter_push(replay_cutter &cutter, char byte, qsizetype chunk_size)
{
    // Framing only: whether the line's checksum holds does not matter here.
    nmea_reader_store(cutter.line, byte);
    bool cut = !cutter.probe.nmea && chunk_size >= REPLAY_CHUNK_LIMIT;
    // A line's first six bytes stay as they are while it grows, and a "$"
    // always starts a line afresh: both tests can only turn true as its
    // sixth byte arrives.
    if (!cut && cutter.line.count == 6)
        cut = nmea_reader_type_is(cutter.line, cutter.probe.epoch_type) ||
              nmea_reader_address_is(cutter.line, "$VQPPS");
    if (!cut)
        return chunk_size >= REPLAY_CHUNK_BOUND;
    // Both tests need six fresh bytes after this, so restarting the count is
    // a full clear for them; the record's satellite table is never used and
    // is not wiped at every cut.
    cutter.line.count = 0;
    cutter.line.complete = 0;
    return true;
}

// Searches the file from its current position for the first line that holds
// token (case-sensitive, its UTF-8 bytes) and returns the start of that line,
// or of the search where the line began before it; when there is none, the
// position it started from. The file is read in pieces of REPLAY_SEEK_PIECE
// bytes, a match may straddle two of them, and nothing larger is held, so a
// file without line feeds costs no more than one with. After each piece that
// did not settle it, carry_on (when given) is called with the bytes searched
// and the bytes there were to search; a false answer abandons the search,
// which then returns -1. carry_on may move the file: the search reads on from
// where it was. The file is left wherever the search stopped: the caller
// moves it.
qint64 replay_find_token(QFile &file, const QString &token, bool *found,
                         const std::function<bool(qint64 done, qint64 total)> &carry_on = {});

#endif // REPLAY_FILE_H
