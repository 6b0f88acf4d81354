#include "receive_road.h"

#include <algorithm>
#include <cstring>

qsizetype receive_road_feed(NmeaParser &nmea, nmea_reader &nmeaReader, KeobinParser &keobin,
                            keobin_reader &keobinReader, const char *data, qsizetype size,
                            const std::function<bool()> &hold)
{
    // One clock reading serves the block's satellite reports.
    struct BlockClock
    {
        nmea_reader &reader;
        explicit BlockClock(nmea_reader &r) : reader(r) { reader.block_clock = 1; }
        ~BlockClock() { reader.block_clock = 0; }
    } blockClock(nmeaReader);
    const char *p = data;
    const char *const end = data + size;
    // Where the next line end and the next sync byte lie is a matter of the
    // bytes alone: each is searched once, whatever the slots do meanwhile.
    const auto next = [end](const char *from, int byte) {
        const auto *at = static_cast<const char *>(std::memchr(from, byte, size_t(end - from)));
        return at ? at : end;
    };
    const char *feed = next(p, '\n');
    const char *sync = next(p, 0xBA);
    while (p < end) {
        if (feed < p)
            feed = next(p, '\n');
        // The first byte either side acts on: the line end, or before it a
        // byte of a frame. A reader between frames waits for a sync byte.
        const char *act = feed;
        if (keobin_reader_between_frames(keobinReader)) {
            if (sync < p)
                sync = next(p, 0xBA);
            act = std::min(act, sync);
        } else {
            act = reinterpret_cast<const char *>(
                keobin_reader_take(keobinReader, reinterpret_cast<const uint8_t *>(p),
                                   reinterpret_cast<const uint8_t *>(feed)));
        }
        nmea_reader_store_run(nmeaReader, p, act);
        if (act == end)
            return size;
        // Through parseByte, so this byte is the single stores' byte for
        // both sides; a sync byte between frames emits nothing, but the
        // frame it opens is taken from here on.
        nmea.parseByte(nmeaReader, *act);
        keobin.parseByte(keobinReader, uchar(*act));
        p = act + 1;
        if (hold && hold())
            break;
    }
    return p - data;
}
