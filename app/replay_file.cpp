#include "replay_file.h"

#include "NmeaParser.h"
#include "NmeaSeeker.h"
#include "keobin_reader.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>

replay_probe_result replay_probe(QFile &file)
{
    replay_probe_result result{};
    std::memcpy(result.epoch_type, "GGA", 4);

    NmeaParser parser;
    NmeaSeeker seeker;
    QObject::connect(&parser, &NmeaParser::broadcastNmeaGGA, &seeker, &NmeaSeeker::onNmeaGGA);
    QObject::connect(&parser, &NmeaParser::broadcastNmeaRMC, &seeker, &NmeaSeeker::onNmeaRMC);
    // The reader record carries a satellite table: too big for the stack.
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);

    QByteArray block;
    for (int i = 0; i < REPLAY_PROBE_BLOCKS && seeker.epoch == 0; ++i) {
        block = file.read(REPLAY_BLOCK_SIZE);
        if (block.isEmpty())
            break;
        for (const char b : std::as_const(block)) {
            parser.parseByte(*reader, b);
            if (seeker.epoch != 0)
                break;
        }
    }
    if (seeker.epoch == 2)
        std::memcpy(result.epoch_type, "RMC", 4);
    result.nmea = seeker.isNmea();
    file.seek(0);
    return result;
}

void replay_cutter_start(replay_cutter &cutter, const replay_probe_result &probe)
{
    std::memset(cutter.head, 0, sizeof cutter.head);
    cutter.held = 0;
    cutter.probe = probe;
}

qsizetype replay_cutter_scan(replay_cutter &cutter, const char *p, qsizetype n,
                             qsizetype chunk_before)
{
    // The first index at which the chunk's size alone cuts.
    qsizetype bound = REPLAY_CHUNK_BOUND;
    if (!cutter.probe.nmea)
        bound = REPLAY_CHUNK_LIMIT;
    const qsizetype sized = std::max<qsizetype>(bound - chunk_before - 1, 0);
    qsizetype i = 0;
    while (i < n) {
        if (cutter.held == 0) {
            const qsizetype upto = std::min(sized, n);
            const auto *dollar =
                static_cast<const char *>(std::memchr(p + i, '$', size_t(upto - i)));
            i = dollar ? dollar - p : upto;
            if (i == n)
                return n;
        }
        if (replay_cutter_push(cutter, p[i], chunk_before + i + 1))
            return i;
        ++i;
    }
    return n;
}

namespace {

// The size of the piece that begins at p, or 0 when it is not whole yet.
qsizetype echoPieceAt(const unsigned char *data, qsizetype size, qsizetype p)
{
    const qsizetype left = size - p;
    if (data[p] == 0xBA) {
        if (left < 2)
            return 0;
        if (data[p + 1] == 0xCE) {
            if (left < 4)
                return 0;
            const qsizetype payload = qsizetype(data[p + 2]) | qsizetype(data[p + 3]) << 8;
            // A length no frame has: these are loose bytes.
            if (payload <= KEOBIN_MAX_PAYLOAD)
                return left >= KEOBIN_FRAME_OVERHEAD + payload ? KEOBIN_FRAME_OVERHEAD + payload
                                                               : 0;
        }
    }
    const auto *feed =
        static_cast<const unsigned char *>(std::memchr(data + p, '\n', size_t(left)));
    const qsizetype line = feed ? feed - (data + p) + 1 : left + 1;
    const auto *sync =
        static_cast<const unsigned char *>(std::memchr(data + p + 1, 0xBA, size_t(left - 1)));
    const qsizetype run = sync ? sync - (data + p) : left + 1;
    const qsizetype piece = std::min(line, run);
    if (piece <= left)
        return piece;
    return left > REPLAY_ECHO_LINE_BOUND ? left : 0;
}

} // namespace

void replay_echo_start(replay_echo &echo)
{
    echo.held.clear();
    echo.resync = false;
}

void replay_echo_jump(replay_echo &echo)
{
    echo.held.clear();
    echo.resync = true;
}

QByteArray replay_echo_take(replay_echo &echo, const QByteArray &bytes)
{
    QByteArray all = echo.held.isEmpty() ? bytes : echo.held + bytes;
    echo.held.clear();
    qsizetype from = 0;
    if (echo.resync) {
        const qsizetype dollar = all.indexOf('$');
        const qsizetype sync = all.indexOf('\xBA');
        from = dollar < 0 ? sync : sync < 0 ? dollar : std::min(dollar, sync);
        if (from < 0)
            return QByteArray();
        echo.resync = false;
    }
    const auto *data = reinterpret_cast<const unsigned char *>(all.constData());
    const qsizetype size = all.size();
    qsizetype end = from;
    while (end < size) {
        const qsizetype piece = echoPieceAt(data, size, end);
        if (piece == 0)
            break;
        end += piece;
    }
    echo.held = all.mid(end);
    if (from == 0 && end == size)
        return all;
    return all.mid(from, end - from);
}

QByteArray replay_echo_rest(replay_echo &echo)
{
    QByteArray rest;
    rest.swap(echo.held);
    return rest;
}

qsizetype replay_echo_span(const QByteArray &whole, qsizetype from, qsizetype most)
{
    const auto *data = reinterpret_cast<const unsigned char *>(whole.constData());
    const qsizetype size = whole.size();
    qsizetype end = from;
    while (end < size) {
        // Only a piece that fits needs finding whole: the search for its
        // end stops where it could no longer fit.
        const qsizetype window = std::min(size, from + most + 1);
        qsizetype piece = end < window ? echoPieceAt(data, window, end) : 0;
        if (piece == 0 || (window < size && end + piece >= window)) {
            if (end > from)
                break;
            piece = echoPieceAt(data, size, end);
            if (piece == 0)
                piece = size - end;
        }
        if (end > from && end + piece - from > most)
            break;
        end += piece;
    }
    return end - from;
}

qint64 replay_find_token(QFile &file, const QString &token, bool *found,
                         const std::function<bool(qint64 done, qint64 total)> &carry_on)
{
    const qint64 start = file.pos();
    const qint64 total = std::max<qint64>(file.size() - start, 0);
    *found = false;
    const QByteArray needle = token.toUtf8();
    // A line ends with its "\n": a token with one before its end would span
    // two lines and is never found.
    const qsizetype lineEnd = needle.indexOf('\n');
    if (lineEnd >= 0 && lineEnd != needle.size() - 1)
        return start;
    // The bytes of the previous piece a match could begin in.
    const qsizetype overlap = std::max<qsizetype>(needle.size() - 1, 0);

    QByteArray window; // the file from windowAt on, up to next
    qint64 windowAt = start;
    qint64 next = start;
    qint64 lineStart = start;
    for (;;) {
        if (file.pos() != next && !file.seek(next))
            return start;
        const QByteArray piece = file.read(REPLAY_SEEK_PIECE);
        if (piece.isEmpty())
            return start;
        if (window.size() > overlap) {
            windowAt += window.size() - overlap;
            window.remove(0, window.size() - overlap);
        }
        window += piece;
        next += piece.size();

        // glibc's memmem and memrchr: many times what a loop over the bytes
        // does, and a file of no line feeds must not cost more than a log.
        const char *const bytes = window.constData();
        const auto *match = static_cast<const char *>(
            needle.isEmpty()
                ? bytes
                : memmem(bytes, size_t(window.size()), needle.constData(), size_t(needle.size())));
        const qsizetype hit = match ? match - bytes : -1;
        // The line feed nearest before the match, or the piece's last one.
        const auto *feed =
            static_cast<const char *>(memrchr(bytes, '\n', size_t(match ? hit : window.size())));
        if (feed)
            lineStart = windowAt + (feed - bytes) + 1;
        if (hit >= 0) {
            *found = true;
            return lineStart;
        }
        if (carry_on && !carry_on(next - start, total))
            return -1;
    }
}
