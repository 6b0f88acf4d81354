#ifndef DECIMAL_TEXT_H
#define DECIMAL_TEXT_H

// The decimal number text starts with, as the kernel writes it ("12.50"),
// whatever the locale's decimal point; 0 where it starts with none. *end,
// where given, is set past it. Allocates nothing: the suite's watchdog
// reads the kernel's figures in a forked process.
double decimal_at(const char *text, const char **end = nullptr);

#endif // DECIMAL_TEXT_H
