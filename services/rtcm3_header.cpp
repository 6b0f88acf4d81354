#include "rtcm3_header.h"

#include <array>

namespace {

std::array<uint32_t, 256> crcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
        table[i] = crc & 0xFFFFFF;
    }
    return table;
}

} // namespace

const rtcm3_header &rtcm3_header_decode(rtcm3_header &header, const unsigned char *bytes)
{
    header.preamble = bytes[0];
    header.reserved = uint8_t(bytes[1] >> 2);
    header.length = uint16_t((bytes[1] & 0x03u) << 8 | bytes[2]);
    header.message_type = uint32_t(bytes[3]) << 4 | bytes[4] >> 4;
    header.station_id = uint32_t(bytes[4] & 0x0Fu) << 8 | bytes[5];
    return header;
}

uint32_t rtcm3_crc24q(const unsigned char *bytes, size_t size)
{
    static const std::array<uint32_t, 256> table = crcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8 & 0xFFFFFF) ^ table[(crc >> 16 ^ bytes[i]) & 0xFF];
    return crc;
}

bool rtcm3_frame_crc_ok(const unsigned char *bytes)
{
    const size_t body = size_t(rtcm3_frame_size(bytes)) - 3;
    const uint32_t sent =
        uint32_t(bytes[body]) << 16 | uint32_t(bytes[body + 1]) << 8 | bytes[body + 2];
    return rtcm3_crc24q(bytes, body) == sent;
}

bool rtcm3_carries_station(uint32_t t)
{
    return (t >= 1001 && t <= 1013) || t == 1029 || t == 1032 || t == 1033 || t == 1034 ||
           t == 1035 || t == 1230 || (t >= 1071 && t <= 1137 && t % 10 >= 1 && t % 10 <= 7);
}

QString rtcm3_log_line(const rtcm3_header &h)
{
    QString line = QString::asprintf("Receive RTCM: Length(%3u) Type(%u)", unsigned(h.length),
                                     unsigned(h.message_type));
    if (h.length >= 3 && rtcm3_carries_station(h.message_type))
        line += QStringLiteral(" Station(%1)").arg(h.station_id);
    return line;
}
