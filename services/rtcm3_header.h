#ifndef RTCM3_HEADER_H
#define RTCM3_HEADER_H

// The start of an RTCM3 frame: six bytes read most significant bit first;
// and the frame around it: three bytes of preamble and length, the message,
// three bytes of CRC-24Q over all before them.

#include <QString>

#include <cstddef>
#include <cstdint>

struct rtcm3_header
{
    uint8_t preamble;      // 0xD3 in a frame
    uint8_t reserved;      // six bits, 0 in a frame
    uint16_t length;       // ten bits: message length in bytes
    uint32_t message_type; // twelve bits
    uint32_t station_id;   // twelve bits
};

// Fills header from the six bytes at bytes and returns it; reads exactly six.
const rtcm3_header &rtcm3_header_decode(rtcm3_header &header, const unsigned char *bytes);

// A frame may start here: the preamble byte, then a byte whose six reserved
// bits are clear. Needs two bytes.
inline bool rtcm3_header_at(const unsigned char *bytes)
{
    return bytes[0] == 0xD3 && bytes[1] < 4;
}

constexpr int rtcm3_frame_overhead = 6; // preamble and length, CRC
constexpr int rtcm3_frame_longest = 1023 + rtcm3_frame_overhead;

// The whole frame's size from its first three bytes.
inline int rtcm3_frame_size(const unsigned char *bytes)
{
    return ((bytes[1] & 0x03) << 8 | bytes[2]) + rtcm3_frame_overhead;
}

uint32_t rtcm3_crc24q(const unsigned char *bytes, size_t size);

// The frame of rtcm3_frame_size bytes at bytes ends in the CRC of the rest.
bool rtcm3_frame_crc_ok(const unsigned char *bytes);

// Whether the twelve bits after the message type are a reference station
// id: observations (legacy and MSM), station position and antenna, system
// parameters, text, FKP and biases. Ephemerides hold a satellite there,
// network and SSR messages something else.
bool rtcm3_carries_station(uint32_t message_type);

// The log line of a frame whose message holds at least its type:
// "Receive RTCM: Length(%3u) Type(%u)", and " Station(%u)" where the type
// carries one.
QString rtcm3_log_line(const rtcm3_header &header);

#endif // RTCM3_HEADER_H
