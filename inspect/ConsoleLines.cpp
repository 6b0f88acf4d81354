#include "ConsoleLines.h"

#include <algorithm>
#include <cstring>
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
    return format(bytesOf(*it), it->tag, int(serial - it->first));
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

QByteArray ConsoleLines::bytesOf(const Entry &e) const
{
    const QByteArray &block = blocks[size_t(e.block - firstBlock)];
    return QByteArray::fromRawData(block.constData() + e.offset, e.size);
}

char *ConsoleLines::reserve(Entry &e, qint64 size)
{
    if (!blocks.empty() && e.block == firstBlock + qint64(blocks.size()) - 1 &&
        blockUsed + size <= blocks.back().size()) {
        char *at = blocks.back().data() + blockUsed;
        blockUsed += int(size);
        return at;
    }
    // A new block for the whole entry; its old block keeps the copy until
    // the block is dropped.
    const qint64 need = e.size + size;
    QByteArray block(int(qMin<qint64>(qMax<qint64>(BlockSize, 2 * need), MaxLine + BlockSize)),
                     Qt::Uninitialized);
    if (e.size > 0)
        std::memcpy(block.data(), bytesOf(e).constData(), size_t(e.size));
    blocks.push_back(std::move(block));
    e.block = firstBlock + qint64(blocks.size()) - 1;
    e.offset = 0;
    blockUsed = int(need);
    return blocks.back().data() + e.size;
}

void ConsoleLines::append(QByteArrayView bytes, quint64 tag, int lines, qint64 count)
{
    lines = qMax(1, lines);
    Entry e{end, firstBlock + qint64(blocks.size()) - 1, count, tag, blockUsed, 0, lines};
    char *at = reserve(e, bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
    e.size = int(bytes.size());
    entries.push_back(e);
    end += lines;
    chars += count;
    dropPastLimit();
}

void ConsoleLines::extendLast(const char *data, int size, qint64 count)
{
    if (entries.empty() || entries.back().lines != 1)
        return;
    Entry &e = entries.back();
    // A line of a gigabyte is as long as a line gets.
    if (qint64(e.size) + size > MaxLine)
        return;
    char *at = reserve(e, size);
    std::memcpy(at, data, size_t(size));
    e.size += size;
    e.chars += count;
    chars += count;
}

QByteArray ConsoleLines::lastBytes() const
{
    return entries.empty() ? QByteArray() : QByteArray(bytesOf(entries.back()));
}

void ConsoleLines::clear()
{
    entries.clear();
    blocks.clear();
    firstBlock = 0;
    blockUsed = 0;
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
    // Blocks before the oldest entry's hold nothing kept.
    const qint64 keep =
        entries.empty() ? firstBlock + qint64(blocks.size()) - 1 : entries.front().block;
    while (firstBlock < keep) {
        blocks.pop_front();
        ++firstBlock;
    }
}
