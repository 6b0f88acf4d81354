// Arbitrary bytes through the firmware update's file and frame code: both
// UBF readers, the package frames of whatever they accept, the writer (whose
// files must read back) and the frame receiver, raw and on frames built
// from the input (which must come back byte for byte).

#include "ubf_file.h"
#include "ubf_section_table.h"
#include "vqbup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

using table_ptr = std::unique_ptr<ubf_section_table, void (*)(ubf_section_table *)>;

// Sends every section of an accepted table in frames, as an update would.
uint64_t walk_packages(ubf_section_table &t)
{
    static uint8_t frame[VQBUP_FRAME_MAX];
    uint64_t sum = 0;
    t.rewind();
    for (t.current = 0; t.current < t.count; ++t.current) {
        const ubf_section &s = t.sections[t.current];
        sum += uint64_t(t.optionsPayload(frame));
        if (!s.data_begin)
            continue;
        check(s.data_begin >= t.file_data && s.data_end <= t.file_end);
        for (int i = 1; i <= s.package_count; ++i) {
            const int n = t.packagePayload(frame);
            check(n > 2 && n <= VQBUP_FRAME_MAX);
            sum += frame[n - 2];
            if (i < s.package_count)
                t.nextPackage();
        }
        check(s.position + s.package_length == s.data_end);
    }
    return sum;
}

uint64_t read_file(const uint8_t *data, size_t size)
{
    table_ptr t(ubf_section_table::create(), ubf_section_table::destroy);
    const auto *text = reinterpret_cast<const char *>(data);
    uint64_t sum = 0;
    if (ubf_section_table::parseGnss(t.get(), text, int64_t(size)).status == UBF_OK)
        sum += walk_packages(*t);
    if (ubf_section_table::parseKorva(t.get(), text, int64_t(size)).status == UBF_OK)
        sum += walk_packages(*t);
    return sum;
}

// Whatever the writer makes of the input must read back, unless the one
// section it holds is never sent (type 2).
void write_and_read(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out(size + UBF_HEADER_SIZE + UBF_TRAILER_SIZE);
    const int n = ubf_make_file(data, uint32_t(size), "fuzz", "2026-01-01 00:00:00", out.data());
    if (n < 0)
        return;
    check(n == int(size) + 264);
    table_ptr t(ubf_section_table::create(), ubf_section_table::destroy);
    const ubf_parse_result r =
        ubf_section_table::parseGnss(t.get(), reinterpret_cast<const char *>(out.data()), n);
    const int type = out[14];
    check(type == 2 ? r.status == UBF_NOTHING_TO_SEND : r.status == UBF_OK);
}

void receive_raw(const uint8_t *data, size_t size)
{
    static vqbup_receiver r;
    r.clear();
    for (size_t i = 0; i < size; ++i) {
        r.push(data[i]);
        if (data[i] != VQBUP_END)
            continue;
        r.unescape();
        vqbup_reply reply;
        if (r.reply(reply))
            check(r.count >= 6 && reply.command == r.buffer[4]);
        r.clear();
    }
}

void round_trip(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    static uint8_t wire[2 * 32768 + 16];
    static vqbup_receiver r;
    const int n = int(std::min<size_t>(size - 1, 2051));
    const int length = vqbup_make_frame(data[0], data + 1, n, wire);
    const int raw = n + 5;
    check(length >= raw + 2 && length <= 2 * raw + 2);
    // The receiver wraps at 2048 bytes: 2047 is the longest wire form it holds whole.
    if (length >= VQBUP_RECEIVER_WRAP)
        return;
    r.clear();
    for (int i = 0; i < length; ++i)
        r.push(wire[i]);
    r.unescape();
    check(r.checksumOk() && r.count == raw + 2);
    check(r.buffer[1] == uint8_t(n + 3) && r.buffer[2] == uint8_t((n + 3) >> 8));
    check(r.buffer[4] == data[0] && std::memcmp(r.buffer + 5, data + 1, size_t(n)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static volatile uint64_t sink;
    sink = sink + read_file(data, size);
    write_and_read(data, size);
    receive_raw(data, size);
    round_trip(data, size);
    return 0;
}
