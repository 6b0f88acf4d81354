#ifndef RTCM3_HEADER_H
#define RTCM3_HEADER_H

// The start of an RTCM3 frame: six bytes read most significant bit first.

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

// A frame starts here: the preamble byte, then a byte whose six reserved
// bits are clear. Needs two bytes.
inline bool rtcm3_header_at(const unsigned char *bytes)
{
    return bytes[0] == 0xD3 && bytes[1] < 4;
}

#endif // RTCM3_HEADER_H
