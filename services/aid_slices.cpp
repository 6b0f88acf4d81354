#include "aid_slices.h"

#include "keobin_reader.h"

#include <cstring>

namespace {

// The frame or the run of bytes between frames that begins at p.
qsizetype pieceAt(const unsigned char *data, qsizetype size, qsizetype p)
{
    if (size - p >= 4 && data[p] == 0xBA && data[p + 1] == 0xCE) {
        const qsizetype payload = qsizetype(data[p + 2]) | qsizetype(data[p + 3]) << 8;
        if (payload <= KEOBIN_MAX_PAYLOAD && size - p >= KEOBIN_FRAME_OVERHEAD + payload)
            return KEOBIN_FRAME_OVERHEAD + payload;
    }
    const void *next = std::memchr(data + p + 1, 0xBA, size_t(size - p - 1));
    return next ? static_cast<const unsigned char *>(next) - (data + p) : size - p;
}

} // namespace

qsizetype aid_slice_end(const QByteArray &data, qsizetype from, qsizetype most)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    qsizetype p = from;
    while (p < size) {
        const qsizetype piece = pieceAt(bytes, size, p);
        if (p > from && p - from + piece > most)
            break;
        p += piece;
    }
    return p;
}
