// Arbitrary chip tester logs, cut into chunks as a file read might deliver
// them, through the line reader; then, for every data column, the numbers the
// report draws with: the sort, the quantiles, the histogram, the axis ticks
// with their labels' decimals and the pixel mapping of ticks and limits.

#include "chiptd.h"
#include "fuzz_chunks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

chiptd_column g_columns[CHIPTD_COLUMNS];
chiptd_reader g_reader;

void checkPixels(double v, double a, double b, int length)
{
    const int x = chiptd_to_pixels(v, a, b, length);
    if (x < -1000000000 || x > 1000000000)
        abort();
}

void checkColumn(chiptd_column &c)
{
    chiptd_column_sort(&c);
    const uint32_t n = c.count;
    const double *s = c.samples;
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(s[i]) || (i > 0 && s[i] < s[i - 1]))
            abort();

    for (double p = 0.0; p <= 1.0; p += 0.125)
        if (chiptd_quantile(s, n, p) < s[0])
            abort();

    chiptd_histogram h;
    chiptd_histogram_setup(&h, s[uint32_t((n - 1) * 0.01)], s[uint32_t((n - 1) * 0.99)]);
    uint64_t counted = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int bin = chiptd_histogram_add(&h, s[i]);
        if (bin < -1 || bin >= CHIPTD_BINS)
            abort();
        counted += bin >= 0;
    }
    uint64_t total = 0;
    for (uint32_t b : h.bin) {
        if (b > h.largest)
            abort();
        total += b;
    }
    if (total != counted)
        abort();

    const chiptd_ticks t = chiptd_tick_step(h.width);
    if (!(t.step > 0.0) || t.subdivisions < 1)
        abort();
    const double first = chiptd_first_tick(h.start, 5.0 * t.subdivisions * t.step);
    const int count = chiptd_tick_count(first, t.step, h.end);
    if (count < 0 || count > CHIPTD_TICK_RUN_MAX)
        abort();
    for (int i = 0; i < count; ++i) {
        const double v = chiptd_zero_tiny(first + i * t.step);
        if (i % t.subdivisions == 0 && chiptd_label_decimals(v) > 64)
            abort();
        checkPixels(v, h.start, h.end, 396);
    }
    checkPixels(c.lower, h.start, h.end, 396);
    checkPixels(c.upper, h.start, h.end, 396);

    // The count axis: its ticks at whole numbers below the tallest bar.
    const int64_t top = int64_t(h.largest) * 210 / 200;
    const chiptd_ticks y = chiptd_tick_step(double(top / 5));
    double q = y.step;
    for (int k = 1; k <= CHIPTD_TICK_RUN_MAX && q < top; ++k) {
        checkPixels(q, 0, double(top), 210);
        q = double(int64_t(q + y.step));
    }

    const chiptd_stats st = chiptd_column_stats(&c);
    if (st.count != n || st.sd < 0.0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzChunks chunks(data, size);
    chiptd_reader_init(&g_reader, g_columns);
    QByteArray chunk;
    while (chunks.next(chunk))
        chiptd_reader_feed(&g_reader, chunk.constData(), size_t(chunk.size()));
    chiptd_reader_finish(&g_reader);

    for (chiptd_column &c : g_columns) {
        if (std::memchr(c.title, 0, sizeof c.title) == nullptr)
            abort();
        if (chiptd_is_data_column(&c))
            checkColumn(c);
        chiptd_column_reset(&c);
    }
    return 0;
}
