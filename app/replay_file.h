#ifndef REPLAY_FILE_H
#define REPLAY_FILE_H

// The pieces of a replay that work on the file alone: the probe that decides
// which sentence opens an epoch, the rule that cuts the replayed bytes into
// chunks, and the forward search for a token. The main window's replay loop
// paces, publishes and echoes what these decide.

#include <QString>
#include <QtGlobal>
#include <cstring>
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

// Finds where a chunk ends: with the first six characters of an epoch-opening
// sentence (any talker) or of a "$VQPPS" line, as a line reader that restarts
// at every "$" and is cleared after each cut would see them. Only a "$" and
// the five bytes after it can make such a cut, so the cutter holds just
// those. A cut at REPLAY_CHUNK_BOUND keeps them, so an epoch sentence it
// splits still cuts at its sixth character.
struct replay_cutter
{
    char head[6]; // the current line's first bytes while it may still cut
    int held;     // how many of them: 1..5 after a "$", 0 once the line cannot cut
    replay_probe_result probe;
};

void replay_cutter_start(replay_cutter &cutter, const replay_probe_result &probe);

// Pushes the byte that has just been appended to a chunk of chunk_size bytes;
// true when the chunk ends with it.
inline bool replay_cutter_push(replay_cutter &cutter, char byte, qsizetype chunk_size)
{
    if (byte == '$') {
        cutter.head[0] = '$';
        cutter.held = 1;
    } else if (cutter.held > 0) {
        // A line that ends before its sixth byte cannot cut; the next byte
        // starts a line without its "$".
        if (byte == '\n' && cutter.held < 5)
            cutter.held = 0;
        else
            cutter.head[cutter.held++] = byte;
    }
    bool cut = !cutter.probe.nmea && chunk_size >= REPLAY_CHUNK_LIMIT;
    if (cutter.held == 6) {
        cut = cut || std::memcmp(cutter.head + 3, cutter.probe.epoch_type, 3) == 0 ||
              std::memcmp(cutter.head, "$VQPPS", 6) == 0;
        cutter.held = 0;
    }
    if (!cut)
        return chunk_size >= REPLAY_CHUNK_BOUND;
    // A cut clears the line: a "$" whose sixth byte is still to come no
    // longer counts.
    cutter.held = 0;
    return true;
}

// The same over a run: pushes the bytes of [p, p + n), appended to a chunk
// that held chunk_before bytes, up to the first that ends the chunk, and
// returns its index, or n when none does. Outside the six bytes from a "$"
// only the chunk's size can cut, so the run is searched for "$", not
// stepped through.
qsizetype replay_cutter_scan(replay_cutter &cutter, const char *p, qsizetype n,
                             qsizetype chunk_before);

// The echo of a replay to the receiver hands the send road whole sentences
// and frames only, so that what another sender puts on the road between two
// of its blocks lands between two sentences or frames. A piece is a KEOBIN
// frame (its sync bytes, length and all the bytes its length asks for), a
// line up to and with its "\n", or a run of other bytes up to the next sync
// byte. What is not whole yet is held for the next chunk; a line that finds
// no end within REPLAY_ECHO_LINE_BOUND bytes goes as it is.
enum
{
    REPLAY_ECHO_LINE_BOUND = 4096,
};

struct replay_echo
{
    QByteArray held; // the start of a piece that is not whole yet
    // After a jump the bytes up to the next "$" or sync byte are the rest of
    // a piece whose start the receiver never got: they are not echoed.
    bool resync;
};

void replay_echo_start(replay_echo &echo);
// The replay went on elsewhere in the file (or the echo was off meanwhile):
// what was held is no start of what comes next.
void replay_echo_jump(replay_echo &echo);
// Appends the bytes and returns those up to the end of the last whole piece.
QByteArray replay_echo_take(replay_echo &echo, const QByteArray &bytes);
// The recording ended: what was held goes as it is, the last of its bytes.
QByteArray replay_echo_rest(replay_echo &echo);
// Of bytes made of whole pieces (what replay_echo_take returned), the length
// of the pieces from `from` on that fit in most bytes, and at least the first
// piece; a last piece that is not whole counts whole.
qsizetype replay_echo_span(const QByteArray &whole, qsizetype from, qsizetype most);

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
