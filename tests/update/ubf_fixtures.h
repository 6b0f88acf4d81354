#ifndef UBF_FIXTURES_H
#define UBF_FIXTURES_H

// Inputs of the UBF writer and the files it makes, for the update tests.

#include "ubf_file.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace ubf_fixture {

inline void put_u32(QByteArray &b, int at, quint32 v)
{
    ubf_put_u32(reinterpret_cast<uint8_t *>(b.data()) + at, v);
}

inline quint32 u32(const QByteArray &b, int at)
{
    return ubf_u32(reinterpret_cast<const uint8_t *>(b.constData()) + at);
}

// The standard CRC-32, bit by bit; a UBF file holds its complement.
inline quint32 standard_crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A parameter file of n bytes (n >= 32) ending in its end mark.
inline QByteArray param(int n, quint32 seed = 1)
{
    QByteArray b(n, 0);
    QRandomGenerator rng(seed);
    for (int i = 0; i < n - 4; ++i)
        b[i] = char(rng.bounded(256));
    put_u32(b, n - 4, UBF_PARAM_END_MARK);
    return b;
}

// A firmware image of n bytes with a good descriptor.
inline QByteArray firmware(int n, quint32 kind = 0x00010000, qint32 chip = 0,
                           quint32 version = 0x01020304, const QByteArray &name = "gnss-fw",
                           quint32 seed = 2)
{
    QByteArray b(n, 0);
    QRandomGenerator rng(seed);
    for (int i = 0; i < n; ++i)
        b[i] = char(rng.bounded(256));
    const int at = UBF_INFO_OFFSET;
    put_u32(b, at, version);
    put_u32(b, at + 4, ~version);
    put_u32(b, at + 8, kind);
    put_u32(b, at + 12, ~kind);
    const QByteArray field = name.left(16).leftJustified(16, '\0');
    b.replace(at + 16, 16, field);
    if (n >= UBF_CHIP_OFFSET + 4)
        put_u32(b, UBF_CHIP_OFFSET, quint32(chip));
    return b;
}

// The one-section file of an input, or an empty array when the writer refuses it.
inline QByteArray file(const QByteArray &input, const char *source = "fw", const char *time = "")
{
    QByteArray out(int(ubf_file_size(input.size())), 0);
    const int n =
        ubf_make_file(reinterpret_cast<const uint8_t *>(input.constData()), uint32_t(input.size()),
                      source, time, reinterpret_cast<uint8_t *>(out.data()));
    return n > 0 ? out.left(n) : QByteArray();
}

} // namespace ubf_fixture

#endif
