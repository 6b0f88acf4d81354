/*
 * Turns the raw bytes of a tester log into per-column samples and statistics, and supplies the
 * arithmetic for drawing them. Bytes enter through chiptd_reader_feed into a line buffer; a
 * finished line is split at its tabs, and its line number decides whether the cells become titles,
 * limits or samples. chiptd_reader_finish has to follow the last feed. A column must then be
 * sorted before quantiles are read from it, while average and deviation come from sums kept as the
 * samples arrive.
 */
#include "chiptd.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The application runs under the user's locale (Qt sets it at start-up),
// where the decimal separator may be a comma; tester logs always write a
// point.
locale_t c_locale()
{
    // Created on the first call and kept for the life of the process, so a conversion per cell
    // does not build a locale each time.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// A fixed set instead of isspace, whose answer depends on the locale and which is undefined for
// negative char values such as GB18030 bytes.
bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// A cell counts only when a tab closes it, so "a\tb\tc\n" gives two cells and the text after the
// last tab, line terminator included, is dropped. The spans point into line and live no longer
// than it does.
chiptd_cells chiptd_split_cells(const char *line, size_t len)
{
    chiptd_cells cells;
    cells.count = 0;
    const char *start = line;
    const char *const end = line + len;
    // Cells past the last column are ignored: wrapping them round would
    // overwrite the first columns.
    while (start < end && cells.count < CHIPTD_COLUMNS) {
        const char *tab =
            static_cast<const char *>(std::memchr(start, '\t', static_cast<size_t>(end - start)));
        if (!tab)
            break;
        cells.cell[cells.count].begin = start;
        cells.cell[cells.count].end = tab;
        ++cells.count;
        start = tab + 1;
    }
    return cells;
}

// Narrows the span without copying. An equals sign is stripped only at the front, so ="12" becomes
// 12; a span of nothing but these characters ends up empty.
chiptd_span chiptd_trim_title(chiptd_span s)
{
    while (s.begin < s.end && (*s.begin == ' ' || *s.begin == '"' || *s.begin == '='))
        ++s.begin;
    while (s.end > s.begin && (s.end[-1] == ' ' || s.end[-1] == '"'))
        --s.end;
    return s;
}

// The copy is needed because a cell ends at a tab, not at a NUL. Leading white space counts
// towards the byte limit. An empty cell and a text with no number both read as 0.0.
double chiptd_cell_value(chiptd_span s)
{
    char buf[CHIPTD_CELL_MAX + 1];
    const char *p = s.begin;
    size_t n = static_cast<size_t>(s.end - s.begin);
    if (n > CHIPTD_CELL_MAX)
        n = CHIPTD_CELL_MAX;
    const char *const cut = p + n;
    // Leading white space is skipped here rather than by the conversion, so
    // only the cell's own bytes are copied.
    while (p < cut && is_c_space(*p))
        ++p;
    n = static_cast<size_t>(cut - p);
    if (n == 0)
        return 0.0;
    std::memcpy(buf, p, n);
    buf[n] = '\0';
    return strtod_l(buf, nullptr, c_locale());
}

// "Info" reads as infinity: only a finite positive number marks a data
// column.
static bool title_marks_data(chiptd_span trimmed)
{
    const double v = chiptd_cell_value(trimmed);
    return std::isfinite(v) && v > 0.0;
}

uint32_t chiptd_titles_left_out(const char *line, size_t len)
{
    uint32_t cells = 0, left_out = 0;
    const char *start = line;
    const char *const end = line + len;
    while (start < end) {
        const char *tab =
            static_cast<const char *>(std::memchr(start, '\t', static_cast<size_t>(end - start)));
        if (!tab)
            break;
        // The count goes up before the test, so the cell numbered CHIPTD_COLUMNS + 1 is the first
        // that can be left out.
        if (++cells > CHIPTD_COLUMNS && title_marks_data(chiptd_trim_title({start, tab})))
            ++left_out;
        start = tab + 1;
    }
    return left_out;
}

void chiptd_parse_line(chiptd_column *columns, uint32_t line_no, const char *line, size_t len)
{
    if (line_no == 4 || line_no == 5)
        return;
    // Skips blank lines such as "\r\n". A line holding just a tab and a newline is caught too; it
    // would otherwise add 0.0 to the first column.
    if (line_no >= 7 && len <= 2)
        return;
    const chiptd_cells cells = chiptd_split_cells(line, len);
    for (int k = 0; k < cells.count; ++k) {
        chiptd_column &c = columns[k];
        const chiptd_span cell = cells.cell[k];
        switch (line_no) {
        case 1: {
            const chiptd_span t = chiptd_trim_title(cell);
            size_t n = static_cast<size_t>(t.end - t.begin);
            if (n > CHIPTD_CELL_MAX)
                n = CHIPTD_CELL_MAX;
            // At most 127 bytes are copied, which leaves room for the NUL in the 128-byte title.
            std::memcpy(c.title, t.begin, n);
            c.title[n] = '\0';
            c.data = title_marks_data(t);
            break;
        }
        case 2:
            c.lower = chiptd_cell_value(cell);
            break;
        case 3:
            c.upper = chiptd_cell_value(cell);
            break;
        default: {
            const double v = chiptd_cell_value(cell);
            // The conversion accepts words such as "inf" and "nan"; one such sample would spoil
            // the sums for good and, as NaN, the sort order.
            if (std::isfinite(v))
                chiptd_column_add_sample(&c, v);
            break;
        }
        }
    }
}

// Does not touch the columns themselves: they must already be zeroed or hold valid stores, because
// the first sample goes through realloc on their pointer.
void chiptd_reader_init(chiptd_reader *r, chiptd_column *columns)
{
    r->columns = columns;
    r->line_no = 0;
    r->titles_left_out = 0;
    r->len = 0;
}

static void reader_end_line(chiptd_reader *r)
{
    ++r->line_no;
    // The buffer is one byte longer than CHIPTD_LINE_MAX, so a full line still has room for this
    // NUL.
    r->buf[r->len] = '\0';
    chiptd_parse_line(r->columns, r->line_no, r->buf, r->len);
    if (r->line_no == 1)
        r->titles_left_out = chiptd_titles_left_out(r->buf, r->len);
    r->len = 0;
}

void chiptd_reader_feed(chiptd_reader *r, const char *data, size_t len)
{
    const char *p = data;
    const char *const end = data + len;
    while (p < end) {
        const char *nl =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *const stop = nl ? nl + 1 : end;
        // Once the buffer is full this is 0, yet p still moves on to the newline, so an overlong
        // line ends normally and later lines keep their numbers.
        const size_t take = std::min(static_cast<size_t>(stop - p), CHIPTD_LINE_MAX - r->len);
        std::memcpy(r->buf + r->len, p, take);
        r->len += take;
        p = stop;
        if (nl)
            reader_end_line(r);
    }
}

void chiptd_reader_finish(chiptd_reader *r)
{
    if (r->len > 0)
        reader_end_line(r);
}

bool chiptd_is_data_column(const chiptd_column *c)
{
    return c->data && c->count >= 1;
}

// Returns the new count, or 0 when the store cannot grow. On failure the column is unchanged:
// realloc leaves the old block valid, and its pointer is replaced only after success.
uint32_t chiptd_column_add_sample(chiptd_column *c, double x)
{
    if (c->count == c->capacity) {
        if (c->capacity > UINT32_MAX - CHIPTD_STORE_STEP)
            return 0;
        const uint32_t capacity = c->capacity + CHIPTD_STORE_STEP;
        void *grown = std::realloc(c->samples, capacity * sizeof(double));
        if (!grown)
            return 0;
        c->samples = static_cast<double *>(grown);
        c->capacity = capacity;
    }
    c->samples[c->count++] = x;
    ++c->stat_count;
    c->sum += x;
    c->sum_sq += x * x;
    return c->count;
}

// Wipes title, limits and sums along with the store. The null pointer and zero capacity left
// behind make the column ready for new samples.
void chiptd_column_reset(chiptd_column *c)
{
    std::free(c->samples);
    std::memset(c, 0, sizeof *c);
}

void chiptd_column_sort(chiptd_column *c)
{
    // Sorting happens in place, so file order is lost. The comparison is a valid ordering only
    // without NaN, which chiptd_parse_line keeps out.
    if (c->count > 1)
        std::sort(c->samples, c->samples + c->count,
                  [](double a, double b) { return chiptd_compare_values(a, b) < 0; });
}

// Works from the running sums alone, so sample order does not matter. Samples 1, 2, 3 give sum 6
// and sum_sq 14: average 2, variance 14/3 - 4 = 0.667, sd 0.816, se 0.471 and limits 2 ± 0.924.
chiptd_stats chiptd_column_stats(const chiptd_column *c)
{
    chiptd_stats s{};
    s.count = c->count;
    const int32_t n = c->stat_count;
    if (n <= 0)
        return s;
    s.avg = c->sum / n;
    const double v = c->sum_sq / n - s.avg * s.avg;
    // Rounding can push the variance of nearly equal samples just below zero, where the square
    // root would give NaN.
    s.sd = (v > 0.0 && n != 1) ? std::sqrt(v) : 0.0;
    s.se = s.sd / std::sqrt(static_cast<double>(n));
    s.upper95 = s.avg + 1.96 * s.se;
    s.lower95 = s.avg - 1.96 * s.se;
    return s;
}

// Expects ascending samples and picks one without interpolating: n = 4 and p = 0.5 give index 1.5,
// cut to 1, the second smallest. The negated range test also turns away a NaN p.
double chiptd_quantile(const double *s, uint32_t n, double p)
{
    if (n == 0 || !(p >= 0.0 && p <= 1.0))
        return 0.0;
    return s[static_cast<uint32_t>((n - 1) * p)];
}

const char *chiptd_quantile_name(double percent)
{
    if (percent == 100.0)
        return "Maximum";
    if (percent == 75.0 || percent == 25.0)
        return "Quartile";
    if (percent == 50.0)
        return "Median";
    if (percent == 0.0)
        return "Minimum";
    return "";
}

void chiptd_histogram_setup(chiptd_histogram *h, double lo, double hi)
{
    std::memset(h, 0, sizeof *h);
    // Limits 0 and 18 give width 1, start -1 and end 21: one bin of margin below lo and three
    // above hi.
    h->width = std::fabs(hi - lo) / 18.0;
    h->start = lo - h->width;
    // The axis, the limit marks and the 22 drawn bars share one scale.
    h->end = h->start + CHIPTD_BINS * h->width;
}

int chiptd_histogram_add(chiptd_histogram *h, double x)
{
    int bin;
    // The upper edge belongs to the last bin; the division below would give CHIPTD_BINS and reject
    // it. With zero width this is the only value counted.
    if (x == h->end) {
        bin = CHIPTD_BINS - 1;
    } else {
        if (!(h->width > 0.0))
            return -1;
        const double q = (x - h->start) / h->width;
        // Truncation toward zero: just below start still lands in bin 0.
        if (!(q > -1.0 && q < CHIPTD_BINS))
            return -1;
        bin = static_cast<int>(q);
    }
    if (++h->bin[bin] > h->largest)
        h->largest = h->bin[bin];
    return bin;
}

// Scales x into 1 to 10, remembering the power of ten in m, then rounds to a step of 1, 2, 5 or 10
// times m. For 250, x becomes 2.5 and m 100, so the step is 200 with 5 subdivisions.
chiptd_ticks chiptd_tick_step(double x)
{
    const chiptd_ticks unit = {1.0, 10};
    if (x == 0.0 || !std::isfinite(x) || x < 0.0)
        return unit;
    double m = 1.0;
    while (x < 1.0) {
        x *= 10.0;
        m *= 0.1;
    }
    while (x > 10.0) {
        x *= 0.1;
        m *= 10.0;
    }
    chiptd_ticks t;
    const int d = static_cast<int>(x);
    if (d == 1) {
        t = {m, 5};
    } else if (d <= 3) {
        t = {2.0 * m, 5};
    } else if (d <= 8) {
        t = {5.0 * m, 4};
    } else {
        t = {10.0 * m, 5};
    }
    // A span near the smallest double leaves no step to scale down to.
    if (!(t.step > 0.0))
        return unit;
    return t;
}

// For start 12.5 and run 0.2, floor gives 12 and j = ceil(2.5 - 1) = 2, so the first tick is 12.4.
double chiptd_first_tick(double start, double run)
{
    double o = std::floor(start);
    if (!std::isfinite(o) || !(run > 0.0) || !std::isfinite(run) || !(start > o + run))
        return o;
    // Whole runs at once: one run at a time never ends when a run is below
    // the resolution of a double at start.
    const double j = std::ceil((start - o) / run - 1.0);
    double t = o + j * run;
    // Rounding in j can miss by one run either way; these two checks move the tick back into
    // place.
    if (start > t + run)
        t += run;
    else if (j > 0.0 && !(start > t))
        t -= run;
    return t;
}

// Runs one step past end so the axis covers it: first 0, step 2, end 5 gives 0, 2, 4, 6. The cap
// also ends the loop when step is too small to advance.
int chiptd_tick_count(double first, double step, double end)
{
    int count = 0;
    while (count < CHIPTD_TICK_RUN_MAX && first + count * step < end + step)
        ++count;
    return count;
}

int chiptd_label_decimals(double v)
{
    char buf[64];
    // uselocale switches the calling thread alone, and the old locale is put back at once. With a
    // comma as separator the search for the point would fail.
    const locale_t previous = uselocale(c_locale());
    std::snprintf(buf, sizeof buf, "%g", chiptd_zero_tiny(v));
    uselocale(previous);
    const char *dot = std::strrchr(buf, '.');
    return dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
}

// Tick arithmetic leaves residues such as 2.8e-17 where zero is meant, which would print in
// exponent form.
double chiptd_zero_tiny(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

// Maps a to 0 and b to length linearly: v = 5 between 0 and 10 over 200 pixels gives 100. An empty
// range gives 0 instead of dividing by zero.
int chiptd_to_pixels(double v, double a, double b, int length)
{
    if (a == b)
        return 0;
    const double d = (v - a) * length / (b - a);
    if (std::isnan(d))
        return 0;
    // Far outside any page, and inside int's range.
    const double limit = 1e9;
    // Converting a double outside int's range is undefined, hence the clamp; NaN would pass
    // through it and is handled before.
    return static_cast<int>(std::clamp(d, -limit, limit));
}
