#ifndef UBF_SECTION_TABLE_H
#define UBF_SECTION_TABLE_H

// A loaded UBF file cut into the sections an update sends, each stepped
// through in packages of up to 1024 bytes. The readers check the whole file
// before anything is sent: every header whole and sane, every image and its
// CRC-32 inside the file, and the CRC-32 of every section to be sent. A file
// that fails leaves the table empty and says why.

#include "ubf_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

enum : int
{
    UBF_MAX_SECTIONS = 8,
    UBF_PACKAGE_SIZE = 1024,
    UBF_MAX_PACKAGES = 32767,
    UBF_MIN_LENGTH = 5,
    UBF_KORVA_SLOTS = 3,
    UBF_PARAM_FLASH_ADDRESS = 0x3E000,
    // The largest file an update reads: eight sections of the most packages
    // a section can count, each with its header and XOR word.
    UBF_MAX_FILE_SIZE =
        UBF_MAX_SECTIONS * (UBF_HEADER_SIZE + UBF_MAX_PACKAGES * UBF_PACKAGE_SIZE + 4),
};

struct ubf_section
{
    uint8_t type;
    uint32_t size; // image and its CRC-32
    char version[16];
    char source_name[128];
    const uint8_t *data_begin; // null for a section not in use
    const uint8_t *data_end;
    const uint8_t *position;
    int16_t package_number;
    int16_t package_count;
    int16_t package_length;
};

// Why a reader refused a file.
enum ubf_status : int
{
    UBF_OK = 0,
    UBF_NO_MAGIC,
    UBF_CUT_HEADER,
    UBF_BAD_HEADER_SIZE,
    UBF_BAD_LENGTH,
    UBF_TOO_MANY_PACKAGES,
    UBF_IMAGE_PAST_END,
    UBF_CRC_MISMATCH,
    UBF_NO_CHIP_FIELD,
    UBF_NOTHING_TO_SEND,
    UBF_NO_MEMORY,
    // Before any reading: the name is no regular file that opens, or the
    // file is larger than UBF_MAX_FILE_SIZE.
    UBF_CANNOT_OPEN,
    UBF_TOO_LARGE,
};

struct ubf_parse_result
{
    ubf_status status;
    int section; // the header's place in the file, from 1; 0 for the file as a whole
};

// The reason as the user reads it.
QString ubf_parse_result_text(ubf_parse_result result);

// A text field of a header or section read up to its NUL or its end.
QByteArray ubf_text(const char *field, int size);

void ubf_section_init(ubf_section &section, const ubf_header *header);

struct ubf_section_table
{
    uint8_t *file_data; // owned copy of the whole file
    uint8_t *file_end;
    int32_t count;
    int32_t current;
    ubf_section sections[UBF_MAX_SECTIONS];

    static ubf_section_table *create();
    static void destroy(ubf_section_table *table);
    // Replaces the table's copy with one of data; false, with the table
    // empty, when there is no memory for it.
    static bool load(ubf_section_table *table, const char *data, int64_t size);
    // The receiver's sections: every one but type 2, at most eight.
    static ubf_parse_result parseGnss(ubf_section_table *table, const char *data, int64_t size);
    // The module's three slots: the controller's type-1 image (chip 865) in
    // slot 2, the other type-1 image in slots 0 and 1.
    static ubf_parse_result parseKorva(ubf_section_table *table, const char *data, int64_t size);

    void rewind();
    void nextPackage();
    // The frames of the current section's options and of its current
    // package; out holds VQBUP_FRAME_MAX bytes.
    int16_t optionsPayload(uint8_t *out) const;
    int16_t packagePayload(uint8_t *out) const;
};

#endif
