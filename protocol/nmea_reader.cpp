#include "nmea_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char nmea_token_absent[1] = {0};

namespace {
// One switch for every reader and parser of the process: on at start, set by
// the main window's "Check NMEA" action, never stored.
bool g_checksum_check = true;

const char k_hex_digits[] = "0123456789ABCDEF";

// The checksum test over a span: skip leading "$", XOR up to the first "*",
// then the two characters after it must be the XOR in upper-case hex.
bool checksum_span_ok(const char *p, const char *end)
{
    while (p < end && *p == '$')
        ++p;
    const char *star = static_cast<const char *>(std::memchr(p, '*', size_t(end - p)));
    if (!star || end - star < 3)
        return false;
    // XOR eight bytes at a time, then fold the word into one byte.
    uint64_t wide = 0;
    for (; star - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        wide ^= word;
    }
    for (int shift = 32; shift >= 8; shift /= 2)
        wide ^= wide >> shift;
    unsigned char x = static_cast<unsigned char>(wide);
    while (p < star)
        x ^= static_cast<unsigned char>(*p++);
    return star[1] == k_hex_digits[x >> 4] && star[2] == k_hex_digits[x & 0x0F];
}
} // namespace

nmea_token nmea_token_absent_view()
{
    return nmea_token{nmea_token_absent, nmea_token_absent};
}

int nmea_reader_push(nmea_reader &reader, char byte)
{
    if (!nmea_reader_store(reader, byte))
        return 0;
    if (g_checksum_check && !nmea_reader_checksum_ok(reader))
        return 2;
    return 1;
}

bool nmea_reader_checksum_ok(const nmea_reader &reader)
{
    return checksum_span_ok(reader.buf, reader.buf + reader.count);
}

bool nmea_checksum_check_enabled()
{
    return g_checksum_check;
}

void nmea_set_checksum_check(bool on)
{
    g_checksum_check = on;
}

void nmea_reader_clear(nmea_reader &reader)
{
    std::memset(&reader, 0, sizeof reader);
}

bool nmea_reader_type_is(const nmea_reader &reader, const char *type3)
{
    return reader.count > 5 && reader.buf[0] == '$' && std::memcmp(reader.buf + 3, type3, 3) == 0;
}

bool nmea_reader_address_is(const nmea_reader &reader, const char *address6)
{
    return reader.count > 5 && std::memcmp(reader.buf, address6, 6) == 0;
}

int nmea_token_length(nmea_token token)
{
    return static_cast<int>(token.end - token.begin);
}

int nmea_token_compare(nmea_token a, nmea_token b)
{
    const int n = nmea_token_length(a);
    if (n != nmea_token_length(b))
        return 1;
    return n == 0 ? 0 : std::memcmp(a.begin, b.begin, static_cast<size_t>(n));
}

QByteArray nmea_make_sentence(const QByteArray &body)
{
    unsigned char x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    QByteArray out;
    out.reserve(body.size() + 6);
    out.append('$').append(body).append('*');
    out.append(k_hex_digits[x >> 4]).append(k_hex_digits[x & 0x0F]).append("\r\n");
    return out;
}

int nmea_build_sentence(const char *body, char *out, size_t size)
{
    unsigned char x = 0;
    for (const char *p = body; *p; ++p)
        x ^= static_cast<unsigned char>(*p);
    return std::snprintf(out, size, "$%s*%02X\r\n", body, x);
}

bool nmea_checksum_ok(const char *text)
{
    return checksum_span_ok(text, text + std::strlen(text));
}

namespace {
// Writes bytes at the reader's count as single stores would: the count is
// eight bits wide, so a run longer than the buffer leaves only its last 256
// bytes, and the count moves on by the run's length modulo 256.
void store_ring(nmea_reader &reader, const char *p, const char *end)
{
    size_t n = size_t(end - p);
    if (n > NMEA_READER_BUF_SIZE) {
        reader.count = uint32_t(reader.count + (n - NMEA_READER_BUF_SIZE)) & 0xFF;
        p = end - NMEA_READER_BUF_SIZE;
        n = NMEA_READER_BUF_SIZE;
    }
    const size_t at = reader.count & 0xFF;
    const size_t first = std::min(n, NMEA_READER_BUF_SIZE - at);
    std::memcpy(reader.buf + at, p, first);
    std::memcpy(reader.buf, p + first, n - first);
    reader.count = uint32_t(at + n) & 0xFF;
}
} // namespace

void nmea_reader_store_run(nmea_reader &reader, const char *p, const char *end)
{
    if (p == end)
        return;
    if (reader.complete) {
        reader.count = 0;
        reader.complete = 0;
        reader.buf[0] = reader.buf[1] = reader.buf[2] = reader.buf[3] = 0;
    }
    // Every "$" starts the line afresh; what came before it stays in the
    // buffer where single stores would have left it.
    for (;;) {
        const auto *dollar = static_cast<const char *>(std::memchr(p, '$', size_t(end - p)));
        store_ring(reader, p, dollar ? dollar : end);
        if (!dollar)
            return;
        reader.buf[0] = '$';
        reader.count = 1;
        p = dollar + 1;
    }
}
