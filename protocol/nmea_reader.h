#ifndef NMEA_READER_H
#define NMEA_READER_H

// Framing of the NMEA side of the receiver link: the per-input reader record,
// the checksum test with its process-wide switch and the field view that the
// sentence records are made of.

#include "gnss_entry_bits.h"
#include "gnss_types.h"

#include <QByteArray>
#include <cstdint>

// One comma-separated field of a sentence: a span into the reader's buffer,
// without terminator. A field the sentence does not have at all spans the
// shared empty string nmea_token_absent, so its first character reads as NUL.
struct nmea_token
{
    const char *begin;
    const char *end;
};

enum
{
    NMEA_READER_BUF_SIZE = 256
};

// Everything that survives from one sentence to the next for one input. Every
// byte source owns one by value; zero-filled is the initial state.
struct nmea_reader
{
    char buf[NMEA_READER_BUF_SIZE]; // the current line from its "$" on, no terminator
    uint32_t count;                 // bytes in buf, always 0..255 (wraps)
    char last_id[5];                // first five characters of the last parsed address
    uint8_t gsv_sate_count;         // satellite slots examined in the current GSV group
    uint32_t gsv_mask;              // constellation bits seen in the current GSV group
    gnss_sate_table sate_table;
    figure_s figure;  // the PLOT figure being collected
    uint8_t complete; // 1 once buf holds a complete line ending in "\n"
    // Where the table may hold something: one bit per entry that may hold
    // more than a used flag, and per entry one bit per signal slot that may
    // be non-zero. Ageing and the end of a GSV group visit only these, not all
    // 300 entries and 4800 slots (82 KB) several times per epoch. What has no
    // bit is all zero.
    uint32_t sate_touched[GNSS_ENTRY_BIT_WORDS];
    uint16_t slots_touched[GNSS_SATE_TABLE_SIZE];
    // Entries whose used flag may be set, in view or not.
    uint32_t sate_used[GNSS_ENTRY_BIT_WORDS];
    // Entries whose updated flag or a slot's reported flag was set since the
    // table last aged, and bounds of every time the table holds: while none
    // can be past the age limit, ageing (eight times an epoch on a receiver
    // of four constellations and two signals) only clears those flags.
    uint32_t sate_marked[GNSS_ENTRY_BIT_WORDS];
    int64_t time_low;
    int64_t time_high;
    // The time a block's satellite reports take: the receive road sets 1 for
    // a block, the first GSV in it reads the clock into block_now and sets 2,
    // so a block of many GSV sentences reads the clock once. At 0 (bytes fed
    // one at a time) every GSV reads it.
    uint8_t block_clock;
    int64_t block_now;
};

static_assert(std::is_trivially_copyable_v<nmea_reader>);

// The span of a field that is absent from a sentence.
extern const char nmea_token_absent[1];
nmea_token nmea_token_absent_view();

// Framing without signals: 0 while the line is incomplete, 1 when this byte
// completed a line that passes (or checking is off), 2 when it completed a
// line whose checksum fails while checking is on.
int nmea_reader_push(nmea_reader &reader, char byte);
bool nmea_reader_checksum_ok(const nmea_reader &reader);
bool nmea_checksum_check_enabled();
void nmea_set_checksum_check(bool on);
void nmea_reader_clear(nmea_reader &reader);
bool nmea_reader_type_is(const nmea_reader &reader, const char *type3);
bool nmea_reader_address_is(const nmea_reader &reader, const char *address6);

int nmea_token_length(nmea_token token);
int nmea_token_compare(nmea_token a, nmea_token b);

// "$" + body + "*" + two upper-case hexadecimal digits of the XOR of the body
// + CR LF.
QByteArray nmea_make_sentence(const QByteArray &body);
// The same into a caller's buffer of size bytes; returns what snprintf does.
int nmea_build_sentence(const char *body, char *out, size_t size);
// Checksum test of a NUL-terminated sentence.
bool nmea_checksum_ok(const char *text);

// The framing step shared by the reader functions and NmeaParser::parseByte:
// stores one byte and returns true when it completed a line.
inline bool nmea_reader_store(nmea_reader &reader, char byte)
{
    if (reader.complete) {
        reader.count = 0;
        reader.complete = 0;
        reader.buf[0] = reader.buf[1] = reader.buf[2] = reader.buf[3] = 0;
    }
    if (byte == '$') {
        reader.buf[0] = '$';
        reader.count = 1;
        return false;
    }
    // The count is eight bits wide: an over-long line wraps over itself and
    // never writes outside the buffer.
    reader.buf[reader.count & 0xFF] = byte;
    reader.count = (reader.count + 1) & 0xFF;
    if (byte != '\n')
        return false;
    reader.complete = 1;
    return true;
}

// Stores a run of bytes that holds no "\n", leaving the reader exactly as
// storing them one at a time would (over-long lines wrap alike): the bytes of
// a line that completes nothing are copied, not stepped through.
void nmea_reader_store_run(nmea_reader &reader, const char *p, const char *end);

#endif // NMEA_READER_H
