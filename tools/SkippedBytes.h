#ifndef SKIPPEDBYTES_H
#define SKIPPEDBYTES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace k2rnx {

// Sorts the bytes of a log that no good frame holds: text (NMEA sentences
// and the like), frames of another protocol a receiver sends on the same
// port (RTCM3 with a good CRC), and damage: a stretch between those that
// holds bytes that are no text, one damaged frame for each sync pair it
// holds, or one where it holds none (a frame whose sync bytes were lost).
// Every byte of the log goes through add(), a piece at a time, before the
// frames in it are told; each good frame is told by its place in the log
// before it is used, so damage is told where it stood.
class SkippedBytes
{
public:
    // Damage closed: its frames and bytes.
    using Damage = std::function<void(long long frames, long long bytes)>;
    explicit SkippedBytes(Damage damage) : damaged(std::move(damage)) {}

    // The log's next bytes, as read.
    void add(const uint8_t *bytes, size_t n);
    // The good frame at [start, end) of the log.
    void frame(uint64_t start, uint64_t end);
    // At the end of the log, once no frame can come any more.
    void finish();

    // Bytes of frames of another protocol.
    long long otherBytes() const { return other; }

private:
    // A frame of the log is at most this long, so bytes this far back can be
    // in no frame still to come.
    static constexpr size_t k_keep = 16 << 10, k_sortAt = 256 << 10;

    uint64_t seen() const { return heldFrom + (held.size() - first); }
    // Lets the held bytes before `to` go.
    void release(uint64_t to);
    // Sorts the held bytes before `to` and lets them go.
    void sortUpTo(uint64_t to);
    void closeStretch();
    // The length of an RTCM3 frame with a good CRC at `p`, 0 when none.
    static size_t rtcm3At(const uint8_t *p, size_t available);

    Damage damaged;
    std::vector<uint8_t> held;
    size_t first = 0;      // of held, the first byte not let go
    uint64_t heldFrom = 0; // the place in the log of held[first]
    long long other = 0;
    // The stretch of skipped bytes being sorted.
    long long stretchBytes = 0, stretchSyncs = 0;
    bool stretchDamaged = false;
    uint8_t last = 0;
};

} // namespace k2rnx

#endif // SKIPPEDBYTES_H
