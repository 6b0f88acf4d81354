/*
 * Copies records out of a cursor's buffer and refills it with pread at the cursor's own position,
 * so cursors on one descriptor never move each other.
 */
#include "SpoolCursor.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace k2rnx {

bool SpoolCursor::read(void *to, size_t n)
{
    char *out = static_cast<char *>(to);
    while (n > 0) {
        if (pos >= bufStart && pos < bufStart + bufLength) {
            const size_t take = std::min<uint64_t>(n, bufStart + bufLength - pos);
            std::memcpy(out, buf.data() + (pos - bufStart), take);
            pos += take;
            out += take;
            n -= take;
            continue;
        }
        if (pos + n > stop)
            return false;
        // An empty buffer always ends here, reading straight into the caller's memory.
        if (buf.size() < n) {
            const ssize_t got = pread(fd, out, n, off_t(pos));
            pos += n;
            return got == ssize_t(n);
        }
        const ssize_t got =
            pread(fd, buf.data(), std::min<uint64_t>(buf.size(), stop - pos), off_t(pos));
        if (got <= 0)
            return false;
        bufStart = pos;
        bufLength = size_t(got);
    }
    return true;
}

size_t cursorBuffer(size_t cursors, size_t record)
{
    if (cursors > 2048)
        return 0;
    // 100 cursors get 83886 bytes each, 4 are capped at 1 MiB, and none gets less than one record.
    return std::max(record, std::min<size_t>(1 << 20, (8 << 20) / std::max<size_t>(1, cursors)));
}

} // namespace k2rnx
