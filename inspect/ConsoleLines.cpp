#include "ConsoleLines.h"

#include <algorithm>
#include <utility>

ConsoleLines::ConsoleLines(int limit, Formatter formatter)
    : lineLimit(qMax(1, limit)), format(std::move(formatter))
{
}

std::deque<ConsoleLines::Entry>::const_iterator ConsoleLines::entryOf(qint64 serial) const
{
    // The last entry whose first line is at or before the serial.
    auto it = std::upper_bound(entries.begin(), entries.end(), serial,
                               [](qint64 s, const Entry &e) { return s < e.first; });
    return it == entries.begin() ? entries.end() : std::prev(it);
}

QString ConsoleLines::line(qint64 serial) const
{
    if (serial < first || serial >= end)
        return QString();
    const auto it = entryOf(serial);
    if (it == entries.end())
        return QString();
    return format(it->bytes, it->tag, int(serial - it->first));
}

QString ConsoleLines::text() const
{
    QString out;
    for (qint64 s = first; s < end; ++s) {
        if (s > first)
            out += QLatin1Char('\n');
        out += line(s);
    }
    return out;
}

qint64 ConsoleLines::characterCount() const
{
    return chars + qMax(0, count() - 1);
}

void ConsoleLines::append(const QByteArray &bytes, quint64 tag, int lines, qint64 count)
{
    lines = qMax(1, lines);
    entries.push_back(Entry{end, bytes, tag, lines, count});
    end += lines;
    chars += count;
    dropPastLimit();
}

void ConsoleLines::extendLast(const char *data, int size, qint64 count)
{
    if (entries.empty() || entries.back().lines != 1)
        return;
    entries.back().bytes.append(data, size);
    entries.back().chars += count;
    chars += count;
}

QByteArray ConsoleLines::lastBytes() const
{
    return entries.empty() ? QByteArray() : entries.back().bytes;
}

void ConsoleLines::clear()
{
    entries.clear();
    first = end;
    chars = 0;
}

void ConsoleLines::dropPastLimit()
{
    if (end - first <= lineLimit)
        return;
    first = end - lineLimit;
    // Whole entries before the first kept line go; an entry cut in two keeps
    // its bytes and shows only its later lines.
    while (!entries.empty()) {
        const Entry &e = entries.front();
        if (e.first + e.lines > first)
            break;
        chars -= e.chars;
        entries.pop_front();
    }
}
