#include "rtcm3_header.h"

const rtcm3_header &rtcm3_header_decode(rtcm3_header &header, const unsigned char *bytes)
{
    header.preamble = bytes[0];
    header.reserved = uint8_t(bytes[1] >> 2);
    header.length = uint16_t((bytes[1] & 0x03u) << 8 | bytes[2]);
    header.message_type = uint32_t(bytes[3]) << 4 | bytes[4] >> 4;
    header.station_id = uint32_t(bytes[4] & 0x0Fu) << 8 | bytes[5];
    return header;
}
