#ifndef UBF_FILE_H
#define UBF_FILE_H

// The UBF firmware file: sections laid end to end, each a 256-byte header,
// the image, the image's CRC-32 and the XOR of its 32-bit words, all
// little-endian. The writer wraps one input file into a one-section file.
// Plain functions over caller buffers, no allocation.

#include <cstdint>

enum : int
{
    UBF_HEADER_SIZE = 256,
    UBF_TRAILER_SIZE = 8, // CRC-32 and XOR word
    UBF_MIN_INPUT = 32,
    // Inputs above this many bytes are firmware images with a descriptor.
    UBF_PARAM_MAX = 5535,
    UBF_INFO_OFFSET = 5536,
    UBF_CHIP_OFFSET = 5568,
    UBF_CONTROLLER_CHIP = 865,
};

constexpr uint32_t UBF_PARAM_END_MARK = 0xAABBCCDDu;
constexpr uint32_t UBF_CRC_INIT = 0xFFFFFFFFu;

// Writer results.
enum : int
{
    UBF_TOO_SHORT = -1,
    UBF_NO_END_MARK = -2,
    UBF_BAD_DESCRIPTOR = -3,
};

// The header as it lies in the file (every field little-endian, unaligned).
struct ubf_header
{
    char magic[2];
    uint8_t length[4];
    uint8_t reserved[4];
    uint8_t header_size[4];
    uint8_t type[2];
    char name[16];
    char version[16];
    char source_name[128];
    char file_time[32];
    uint8_t zero[48];
};
static_assert(sizeof(ubf_header) == UBF_HEADER_SIZE, "the header is 256 bytes");

// The descriptor a firmware image carries at offset 5536.
struct ubf_image_info
{
    uint32_t version;
    uint32_t version_check;
    uint32_t kind;
    uint32_t kind_check;
    char name[16];
};

inline uint32_t ubf_u32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void ubf_put_u32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The CRC register after len more bytes: the reflected table of 0xEDB88320,
// started at 0xFFFFFFFF by the caller and never inverted at the end.
uint32_t ubf_crc32_update(uint32_t crc, const uint8_t *data, int64_t len);
bool ubf_image_info_valid(const ubf_image_info &info);
int ubf_type_of_kind(uint32_t kind);
// The XOR of the image's whole 32-bit words; a tail of 1 to 3 bytes is left out.
uint32_t ubf_xor_words(const uint8_t *image, int64_t len);

int64_t ubf_file_size(int64_t n);
// Writes the one-section file of image into out (ubf_file_size(length)
// bytes) and returns its size, or UBF_TOO_SHORT, UBF_NO_END_MARK or
// UBF_BAD_DESCRIPTOR with nothing written.
int ubf_make_file(const uint8_t *image, uint32_t length, const char *source_name,
                  const char *file_time, uint8_t *out);

#endif
