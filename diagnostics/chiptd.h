#ifndef CHIPTD_H
#define CHIPTD_H

// Chip tester logs and the numbers their reports draw with. A log is
// tab-separated text: line 1 titles, line 2 lower limits, line 3 upper limits,
// lines 4 and 5 ignored, one tested chip per line from line 6 on. Cell k of
// every line belongs to column k. Plain C structures, no Qt; the caller owns
// the column set of one file.

#include <cstddef>
#include <cstdint>

enum
{
    CHIPTD_COLUMNS = 80,
    CHIPTD_CELL_MAX = 127, // bytes of a cell kept for titles and numbers
    CHIPTD_TITLE_SIZE = 128,
    CHIPTD_LINE_MAX = 64 * 1024, // bytes of a line kept; the rest is dropped
    CHIPTD_STORE_STEP = 1024,    // sample store growth, in values
    CHIPTD_BINS = 22,
    CHIPTD_TICK_RUN_MAX = 200 // ticks of one axis run at most
};

struct chiptd_column
{
    double lower;
    double upper;
    double *samples; // file order until the report sorts them
    uint32_t count;
    uint32_t capacity;
    int32_t stat_count;
    double sum_sq;
    double sum;
    char title[CHIPTD_TITLE_SIZE]; // trimmed, NUL-terminated, GB18030 bytes
    uint8_t data;                  // the title reads as a positive number
};

struct chiptd_span
{
    const char *begin;
    const char *end; // exclusive
};

struct chiptd_cells
{
    chiptd_span cell[CHIPTD_COLUMNS];
    int count;
};

struct chiptd_histogram
{
    uint32_t bin[CHIPTD_BINS];
    uint32_t largest;
    double start;
    double end;
    double width;
};

struct chiptd_ticks
{
    double step;
    int subdivisions; // steps from one labelled tick to the next
};

struct chiptd_stats
{
    double avg;
    double sd; // population form, divisor n
    double se;
    double upper95;
    double lower95;
    uint32_t count;
};

// Line reader: splits bytes fed in any chunks into lines and parses each.
// A line keeps its terminator; past CHIPTD_LINE_MAX bytes the rest of the
// line is dropped, so every line keeps its number.
struct chiptd_reader
{
    chiptd_column *columns;
    uint32_t line_no;
    uint32_t titles_left_out; // data columns of line 1 past the last column
    size_t len;
    char buf[CHIPTD_LINE_MAX + 1];
};

chiptd_cells chiptd_split_cells(const char *line, size_t len);
chiptd_span chiptd_trim_title(chiptd_span s);
// A cell read as the C library's atof reads it in the "C" locale, at most
// CHIPTD_CELL_MAX bytes of it.
double chiptd_cell_value(chiptd_span s);
void chiptd_parse_line(chiptd_column *columns, uint32_t line_no, const char *line, size_t len);
// Of a title line: how many cells after the first CHIPTD_COLUMNS title a
// data column (their titles read as a positive number). The column set has
// no room for them, so the report leaves them out.
uint32_t chiptd_titles_left_out(const char *line, size_t len);

void chiptd_reader_init(chiptd_reader *r, chiptd_column *columns);
void chiptd_reader_feed(chiptd_reader *r, const char *data, size_t len);
// Parses a last line that ended without a terminator.
void chiptd_reader_finish(chiptd_reader *r);

bool chiptd_is_data_column(const chiptd_column *c);
uint32_t chiptd_column_add_sample(chiptd_column *c, double x);
void chiptd_column_reset(chiptd_column *c);
// Ascending by chiptd_compare_values.
void chiptd_column_sort(chiptd_column *c);
chiptd_stats chiptd_column_stats(const chiptd_column *c);

// Ascending order: -1 when a < b, 1 when b < a, else 0. Inline, as the sort
// calls it for every comparison.
inline int chiptd_compare_values(double a, double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
double chiptd_quantile(const double *s, uint32_t n, double p);
const char *chiptd_quantile_name(double percent);

void chiptd_histogram_setup(chiptd_histogram *h, double lo, double hi);
// The bin the value was counted in, -1 when it fell outside.
int chiptd_histogram_add(chiptd_histogram *h, double x);

chiptd_ticks chiptd_tick_step(double x);
// The first tick value for a range beginning at start: the largest integer
// not above start, advanced by whole runs of `run` while start lies beyond
// the next run.
double chiptd_first_tick(double start, double run);
// Ticks of an axis from first in steps of step while below end + step, at
// most CHIPTD_TICK_RUN_MAX.
int chiptd_tick_count(double first, double step, double end);
int chiptd_label_decimals(double v);
double chiptd_zero_tiny(double v);
int chiptd_to_pixels(double v, double a, double b, int length);

#endif // CHIPTD_H
