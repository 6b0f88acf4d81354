/*
 * Builds a one-section UBF file in memory and supplies the checksums for it. ubf_make_file() tells
 * firmware images from parameter files by length alone, takes name, version and type from the
 * image's descriptor or from fixed values, and lays out header, image, CRC-32 and XOR word. All
 * refusals come before the first byte goes to the output. The CRC tables are the only shared
 * state; they are built on first use and constant afterwards.
 */
#include "ubf_file.h"

#include <cstdio>
#include <cstring>

namespace {

// Eight tables, so the loop takes eight bytes per step; table 0 is the
// plain byte table.
struct crc_tables
{
    // t[k][b] is the effect of byte b on the register once k zero bytes have followed it. For
    // instance t[0][0x80] is 0xEDB88320: seven plain shifts bring the bit down to 1 and the eighth
    // applies the polynomial.
    uint32_t t[8][256];
    crc_tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Needs table 0 complete, because any of its entries may be looked up, and k rising,
        // because each table extends the one before it.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

const crc_tables &tables()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const crc_tables instance;
    return instance;
}

uint32_t u32_at(const uint8_t *p)
{
    return ubf_u32(p);
}

// Copies a text into a field of size bytes, cut to size - 1 so that it
// always ends in NUL; the rest of the field stays as it was (zero).
void put_text(char *field, int size, const char *text, int textLimit)
{
    // A null text counts as empty, and textLimit bounds the reading of a source that has no NUL.
    int n = 0;
    while (n < size - 1 && n < textLimit && text && text[n])
        ++n;
    if (n > 0)
        std::memcpy(field, text, n);
    field[n] = 0;
}

} // namespace

uint32_t ubf_crc32_update(uint32_t crc, const uint8_t *data, int64_t len)
{
    // Nothing to add leaves the register unchanged, so data can be fed in pieces, each call taking
    // the last result.
    if (len <= 0 || !data)
        return crc;
    const auto &t = tables().t;
    while (len >= 8) {
        // The register concerns only the first four bytes. The first byte has seven more after it
        // in the step and so uses t[7]; the last has none and uses t[0].
        const uint32_t a = u32_at(data) ^ crc;
        const uint32_t b = u32_at(data + 4);
        crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
              t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
        data += 8;
        len -= 8;
    }
    while (len-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

bool ubf_image_info_valid(const ubf_image_info &info)
{
    // Each check word must be the bitwise complement of its value, so a descriptor of zeros is
    // refused.
    return info.version == ~info.version_check && info.kind == ~info.kind_check;
}

int ubf_type_of_kind(uint32_t kind)
{
    // Kinds below 0xFE000000 are type 1; of those above, only the listed ones have a type, and the
    // rest give 0.
    if (kind < 0xFE000000u)
        return 1;
    switch (kind) {
    case 0xFEFEFEEBu:
    case 0xFEFEFEF3u:
        return 4;
    case 0xFEFEFEE1u:
        return 5;
    case 0xFEFEFE10u:
        return 7;
    case 0xFEFEFEFEu:
        return 2;
    default:
        return 0;
    }
}

uint32_t ubf_xor_words(const uint8_t *image, int64_t len)
{
    uint64_t folded = 0;
    int64_t i = 0;
    for (; i + 8 <= len; i += 8)
        folded ^= uint64_t(u32_at(image + i)) | uint64_t(u32_at(image + i + 4)) << 32;
    // Folding the halves together gives the same result as taking word by word, since XOR does not
    // depend on order. Twelve bytes make one step of eight and one word here.
    uint32_t x = uint32_t(folded) ^ uint32_t(folded >> 32);
    if (i + 4 <= len)
        x ^= u32_at(image + i);
    return x;
}

int64_t ubf_file_size(int64_t n)
{
    return n + UBF_HEADER_SIZE + UBF_TRAILER_SIZE;
}

int ubf_make_file(const uint8_t *image, uint32_t length, const char *source_name,
                  const char *file_time, uint8_t *out)
{
    if (length < UBF_MIN_INPUT)
        return UBF_TOO_SHORT;
    ubf_header h;
    std::memset(&h, 0, sizeof h);
    h.magic[0] = 'V';
    h.magic[1] = 'Q';
    // The stored length counts the image and its CRC-32 but not the XOR word: an image of 100
    // bytes stores 104, and the file takes 364.
    ubf_put_u32(h.length, length + 4);
    ubf_put_u32(h.header_size, UBF_HEADER_SIZE);
    int type;
    if (length > UBF_PARAM_MAX) {
        // An image too short for its whole descriptor has none to check.
        if (length < UBF_INFO_OFFSET + sizeof(ubf_image_info))
            return UBF_BAD_DESCRIPTOR;
        const uint8_t *d = image + UBF_INFO_OFFSET;
        ubf_image_info info;
        info.version = u32_at(d);
        info.version_check = u32_at(d + 4);
        info.kind = u32_at(d + 8);
        info.kind_check = u32_at(d + 12);
        std::memcpy(info.name, d + 16, sizeof info.name);
        if (!ubf_image_info_valid(info))
            return UBF_BAD_DESCRIPTOR;
        type = ubf_type_of_kind(info.kind);
        put_text(h.name, sizeof h.name, info.name, sizeof info.name);
        // "V255.255.255.255" is one byte longer than the field: cut like
        // every text field.
        char version[20];
        std::snprintf(version, sizeof version, "V%u.%u.%u.%u", info.version >> 24,
                      (info.version >> 16) & 0xFF, (info.version >> 8) & 0xFF, info.version & 0xFF);
        put_text(h.version, sizeof h.version, version, sizeof version);
    } else {
        // The mark is the last four bytes; the minimum length tested above keeps this offset from
        // going below zero.
        if (u32_at(image + length - 4) != UBF_PARAM_END_MARK)
            return UBF_NO_END_MARK;
        type = 3;
        put_text(h.name, sizeof h.name, "gnss-param", sizeof h.name);
        put_text(h.version, sizeof h.version, "V0.0.0.0", sizeof h.version);
    }
    h.type[0] = uint8_t(type);
    h.type[1] = uint8_t(type >> 8);
    put_text(h.source_name, sizeof h.source_name, source_name, sizeof h.source_name);
    put_text(h.file_time, sizeof h.file_time, file_time, sizeof h.file_time);

    std::memcpy(out, &h, sizeof h);
    std::memcpy(out + UBF_HEADER_SIZE, image, length);
    uint8_t *trailer = out + UBF_HEADER_SIZE + length;
    ubf_put_u32(trailer, ubf_crc32_update(UBF_CRC_INIT, image, length));
    ubf_put_u32(trailer + 4, ubf_xor_words(image, length));
    return int(ubf_file_size(length));
}
