/*
 * Reads a UBF file held in memory into a table of sections and hands out each section as protocol
 * frames. The two parsers walk the headers in the caller's buffer, check them and choose what to
 * send; only when all of that holds does load() copy the file and do the sections get pointers
 * into the copy. A refused file leaves the table empty. Afterwards current names the section being
 * sent, each section keeps its own package cursor, and the payload methods read that cursor while
 * nextPackage() alone moves it on.
 */
#include "ubf_section_table.h"

#include "vqbup.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint16_t u16_at(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void put_u16(uint8_t *p, int v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

ubf_parse_result refuse(ubf_status status, int section)
{
    return {status, section};
}

// One header of the walk, checked: it lies whole in the file, its image and
// CRC-32 lie inside it, and its length makes a section a 16-bit package
// count can carry. Nothing past the file is read.
struct walked_header
{
    int64_t offset;
    uint32_t length;
    uint32_t header_size;
    uint16_t type;

    const uint8_t *image(const uint8_t *file) const { return file + offset + header_size; }
    // length already includes the CRC-32, so the 4 added is the XOR word. A 100-byte image behind
    // a 256-byte header gives 256 + 104 + 4 = 364.
    int64_t next() const { return offset + int64_t(header_size) + length + 4; }
};

ubf_status check_header(const uint8_t *file, int64_t size, int64_t offset, walked_header &h)
{
    // The whole header must lie in the file before any field is read. The sums are 64-bit, so
    // large 32-bit lengths from the file cannot wrap round and pass.
    if (offset + UBF_HEADER_SIZE > size)
        return UBF_CUT_HEADER;
    const auto *header = reinterpret_cast<const ubf_header *>(file + offset);
    h.offset = offset;
    h.length = ubf_u32(header->length);
    h.header_size = ubf_u32(header->header_size);
    h.type = u16_at(header->type);
    if (h.header_size < UBF_HEADER_SIZE)
        return UBF_BAD_HEADER_SIZE;
    // Keeps crc_holds() from taking 4 off a smaller length, which would put its read of the stored
    // value before the image.
    if (h.length < UBF_MIN_LENGTH)
        return UBF_BAD_LENGTH;
    // Rounds up as ubf_section_init() does, so that the package count still fits its int16_t
    // there.
    if ((int64_t(h.length) + UBF_PACKAGE_SIZE - 1) / UBF_PACKAGE_SIZE > UBF_MAX_PACKAGES)
        return UBF_TOO_MANY_PACKAGES;
    // Leaves the XOR word out: a file that ends right after its last CRC-32 passes, and next()
    // then points beyond the end, which finishes the walk.
    if (offset + int64_t(h.header_size) + h.length > size)
        return UBF_IMAGE_PAST_END;
    return UBF_OK;
}

// The image's CRC-32 against the one stored after it.
bool crc_holds(const uint8_t *file, const walked_header &h)
{
    const uint8_t *image = h.image(file);
    const int64_t n = int64_t(h.length) - 4;
    return ubf_crc32_update(UBF_CRC_INIT, image, n) == ubf_u32(image + n);
}

bool has_magic(const uint8_t *file, int64_t size)
{
    // Looked at once, at the start of the file; the headers of later sections are judged by their
    // sizes.
    return size >= 2 && file[0] == 'V' && file[1] == 'Q';
}

void empty_table(ubf_section_table *table)
{
    // Freed before the memset clears the only pointer to the copy. The zeros also give each slot a
    // null data_begin, by which the Korva update knows an empty slot.
    std::free(table->file_data);
    std::memset(table, 0, sizeof *table);
}

const ubf_header *header_in_copy(const ubf_section_table *table, const walked_header &h)
{
    return reinterpret_cast<const ubf_header *>(table->file_data + h.offset);
}

} // namespace

QString ubf_parse_result_text(ubf_parse_result result)
{
    // The status is the index into this table, so the texts must stay in the order of ubf_status.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("ubf_section_table", "The file is good."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Not a UBF file: no \"VQ\" at its start."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: the header is cut short."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: the header size is below 256."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: the length is below 5."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: more than 32767 packages."),
        QT_TRANSLATE_NOOP("ubf_section_table",
                          "Section %1: the image runs past the end of the file."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: the image fails its CRC-32."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Section %1: the image is too short for its chip."),
        QT_TRANSLATE_NOOP("ubf_section_table", "The file holds nothing to send."),
        QT_TRANSLATE_NOOP("ubf_section_table", "Not enough memory for the file."),
        QT_TRANSLATE_NOOP("ubf_section_table", "The file can not be opened."),
        QT_TRANSLATE_NOOP("ubf_section_table", "The file is larger than a UBF file can be."),
    };
    const int n = int(sizeof texts / sizeof texts[0]);
    const int i = result.status >= 0 && result.status < n ? result.status : 0;
    QString text = QCoreApplication::translate("ubf_section_table", texts[i]);
    // Only the texts about one section have a place for its number; calling arg() on the others
    // would make Qt print a warning.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(result.section);
    return text;
}

QByteArray ubf_text(const char *field, int size)
{
    // A field filled to its last byte has no NUL, so the search stops at size.
    return QByteArray(field, int(qstrnlen(field, uint(size))));
}

void ubf_section_init(ubf_section &section, const ubf_header *header)
{
    // The section keeps pointers relative to this header, so it must lie in the table's own copy,
    // which outlives the caller's buffer.
    const auto *raw = reinterpret_cast<const uint8_t *>(header);
    section.type = header->type[0];
    section.size = ubf_u32(header->length);
    std::memcpy(section.version, header->version, sizeof section.version);
    std::memcpy(section.source_name, header->source_name, sizeof section.source_name);
    section.data_begin = raw + ubf_u32(header->header_size);
    // size includes the CRC-32, so those four bytes are sent as the end of the data.
    section.data_end = section.data_begin + section.size;
    section.position = section.data_begin;
    section.package_number = 1;
    // Rounded up: one byte more than UBF_PACKAGE_SIZE makes two packages, the second of a single
    // byte.
    section.package_count =
        int16_t((int64_t(section.size) + UBF_PACKAGE_SIZE - 1) / UBF_PACKAGE_SIZE);
    section.package_length = int16_t(std::min<uint32_t>(section.size, UBF_PACKAGE_SIZE));
}

ubf_section_table *ubf_section_table::create()
{
    // Zeroed memory is a valid empty table: no file, no sections. The result is null when memory
    // runs out, and it goes back through destroy(), which uses free().
    return static_cast<ubf_section_table *>(std::calloc(1, sizeof(ubf_section_table)));
}

void ubf_section_table::destroy(ubf_section_table *table)
{
    if (!table)
        return;
    std::free(table->file_data);
    std::free(table);
}

bool ubf_section_table::load(ubf_section_table *table, const char *data, int64_t size)
{
    // The old copy goes first, so a failure below leaves an empty table, and data must not point
    // into that old copy.
    empty_table(table);
    if (size < 0 || uint64_t(size) > SIZE_MAX)
        return false;
    // One byte more, so an empty file still gets a block of its own.
    auto *copy = static_cast<uint8_t *>(std::calloc(size_t(size) + 1, 1));
    if (!copy)
        return false;
    if (size > 0)
        std::memcpy(copy, data, size_t(size));
    table->file_data = copy;
    table->file_end = copy + size;
    return true;
}

ubf_parse_result ubf_section_table::parseGnss(ubf_section_table *table, const char *data,
                                              int64_t size)
{
    const auto *file = reinterpret_cast<const uint8_t *>(data);
    if (!data || !has_magic(file, size)) {
        empty_table(table);
        return refuse(UBF_NO_MAGIC, 0);
    }
    // Headers are gathered here first, so that a fault in a late section is found before the table
    // takes any of the file.
    walked_header sent[UBF_MAX_SECTIONS];
    int count = 0;
    int64_t offset = 0;
    for (int index = 1;; ++index) {
        walked_header h;
        const ubf_status status = check_header(file, size, offset, h);
        if (status != UBF_OK) {
            empty_table(table);
            return refuse(status, index);
        }
        // Type 2 sections are not sent and their CRC-32 is not tested, but their header still had
        // to pass, because the walk needs its sizes to find the next one.
        if (h.type != 2) {
            if (!crc_holds(file, h)) {
                empty_table(table);
                return refuse(UBF_CRC_MISMATCH, index);
            }
            sent[count++] = h;
        }
        // The header size is at least 256, so each pass moves forward and the walk must end. It
        // also ends once sent is full, and what follows in the file is then not read.
        offset = h.next();
        if (offset >= size || count >= UBF_MAX_SECTIONS)
            break;
    }
    if (count == 0) {
        empty_table(table);
        return refuse(UBF_NOTHING_TO_SEND, 0);
    }
    // load() has already emptied the table when it fails, so nothing is left to clear here.
    if (!load(table, data, size))
        return refuse(UBF_NO_MEMORY, 0);
    for (int i = 0; i < count; ++i)
        ubf_section_init(table->sections[i], header_in_copy(table, sent[i]));
    table->count = count;
    return {UBF_OK, 0};
}

ubf_parse_result ubf_section_table::parseKorva(ubf_section_table *table, const char *data,
                                               int64_t size)
{
    const auto *file = reinterpret_cast<const uint8_t *>(data);
    if (!data || !has_magic(file, size)) {
        empty_table(table);
        return refuse(UBF_NO_MAGIC, 0);
    }
    // The controller's image and the chips' image, with their place in the
    // file; a later one of the same class replaces an earlier one.
    walked_header controller{}, chips{};
    // Sections are counted from 1, so 0 means that no image of the class was found.
    int controllerIndex = 0, chipsIndex = 0;
    int64_t offset = 0;
    for (int index = 1; offset < size; ++index) {
        walked_header h;
        const ubf_status status = check_header(file, size, offset, h);
        if (status != UBF_OK) {
            empty_table(table);
            return refuse(status, index);
        }
        if (h.type == 1) {
            // length - 4 is the image without its CRC-32. The chip number ends at byte 5572, so an
            // image of 5571 bytes is refused before the read below could run past it.
            if (int64_t(h.length) - 4 < UBF_CHIP_OFFSET + 4) {
                empty_table(table);
                return refuse(UBF_NO_CHIP_FIELD, index);
            }
            const auto chip = int32_t(ubf_u32(h.image(file) + UBF_CHIP_OFFSET));
            if (chip == UBF_CONTROLLER_CHIP) {
                controller = h;
                controllerIndex = index;
            } else {
                chips = h;
                chipsIndex = index;
            }
        }
        offset = h.next();
    }
    // Either class alone is enough; only a file with no type 1 section is refused here.
    if (!controllerIndex && !chipsIndex) {
        empty_table(table);
        return refuse(UBF_NOTHING_TO_SEND, 0);
    }
    // Only the images that are sent must hold their CRC-32.
    const int indexes[2] = {chipsIndex, controllerIndex};
    const walked_header *headers[2] = {&chips, &controller};
    for (int i = 0; i < 2; ++i) {
        if (indexes[i] && !crc_holds(file, *headers[i])) {
            empty_table(table);
            return refuse(UBF_CRC_MISMATCH, indexes[i]);
        }
    }
    if (!load(table, data, size))
        return refuse(UBF_NO_MEMORY, 0);
    if (chipsIndex) {
        // One image serves two chips. Each slot gets its own cursor, so the second starts at
        // package 1 whatever the first has sent.
        ubf_section_init(table->sections[0], header_in_copy(table, chips));
        ubf_section_init(table->sections[1], header_in_copy(table, chips));
    }
    if (controllerIndex)
        ubf_section_init(table->sections[2], header_in_copy(table, controller));
    // The count is the same when a class is missing; its slots stay zero, and updateSection()
    // passes over them.
    table->count = UBF_KORVA_SLOTS;
    return {UBF_OK, 0};
}

namespace {

int16_t package_length_at(const ubf_section &s, const uint8_t *position)
{
    const int64_t left = s.data_end - position;
    // The last package gets what is left, and a position at the end gives 0 rather than a negative
    // length.
    return int16_t(std::clamp<int64_t>(left, 0, UBF_PACKAGE_SIZE));
}

} // namespace

void ubf_section_table::rewind()
{
    // Puts all the cursors back to the first package, so a table that was sent in part can be sent
    // again without parsing the file anew. The package counts do not change.
    current = 0;
    for (int i = 0; i < count && i < UBF_MAX_SECTIONS; ++i) {
        ubf_section &s = sections[i];
        s.position = s.data_begin;
        s.package_number = 1;
        s.package_length = package_length_at(s, s.data_begin);
    }
}

void ubf_section_table::nextPackage()
{
    if (current < 0 || current >= UBF_MAX_SECTIONS)
        return;
    ubf_section &s = sections[current];
    // Moves by the length of the package just sent, so this must come before the length is worked
    // out anew. After the last package the length is 0 and the number is one above the count.
    s.position += s.package_length;
    ++s.package_number;
    s.package_length = package_length_at(s, s.position);
}

int16_t ubf_section_table::optionsPayload(uint8_t *out) const
{
    if (current < 0 || current >= UBF_MAX_SECTIONS)
        return 0;
    const ubf_section &s = sections[current];
    uint8_t payload[10];
    // Ten bytes, little-endian: type in two, size in four, address in four. The size is the one
    // that includes the CRC-32, and only type 3, the parameter files, gets an address other than
    // 0.
    put_u16(payload, int8_t(s.type));
    ubf_put_u32(payload + 2, s.size);
    ubf_put_u32(payload + 6, s.type == 3 ? UBF_PARAM_FLASH_ADDRESS : 0);
    return vqbup_make_frame(VQBUP_CMD_OPTIONS, payload, sizeof payload, out);
}

int16_t ubf_section_table::packagePayload(uint8_t *out) const
{
    if (current < 0 || current >= UBF_MAX_SECTIONS)
        return 0;
    const ubf_section &s = sections[current];
    uint8_t head[6];
    // Count, number from 1 and data length, two bytes each, go before the data. The cursor is only
    // read, so calling this again before nextPackage() makes the same package.
    put_u16(head, s.package_count);
    put_u16(head + 2, s.package_number);
    put_u16(head + 4, s.package_length);
    return vqbup_make_frame2(VQBUP_CMD_PACKAGE, head, sizeof head, s.position, s.package_length,
                             out);
}
