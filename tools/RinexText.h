#ifndef RINEXTEXT_H
#define RINEXTEXT_H

// The text of RINEX files: ASCII header fields, printf-style lines, the
// observation body's fixed-point numbers and the navigation file's.

#include <cstddef>
#include <string>

namespace k2rnx {

// RINEX header text is ASCII: a control character becomes a space and every
// other character outside ASCII one "?", so a column never shifts; padded or
// cut to `width`.
std::string ascii(const std::string &text, size_t width);

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// A header line: 60 characters of data, then its label.
std::string headerLine(const std::string &data, const char *label);

// Fixed-point "F14.3" without printf: the observation body is most of the
// work of a conversion, so two digits at a time. Writes 14 characters; a
// value the field cannot hold leaves it blank, as an observation that is not
// there.
void fixed14_3(char *out, double value);

// The navigation file's numbers: D19.12 written with an E.
void sci(std::string &line, double value);

} // namespace k2rnx

#endif // RINEXTEXT_H
