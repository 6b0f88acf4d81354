/*
 * Parses legend lines into fixed-size records and reads them back. addLegendLine splits a line in
 * place, turning commas into zero bytes and noting where each label begins; the readers then take
 * the zero-ended string at such an offset. Counts and offsets found in a record are clamped or
 * checked before use, as its bytes need not come from the parser.
 */
#include "legend_map.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int TextSize = int(sizeof(legend_entry_s::text));

// The zero-terminated string at offset inside the text, cut at the text's end.
QByteArray textAt(const legend_entry_s &entry, int offset)
{
    // An offset equal to TextSize arises when a comma is the last byte of a full text; it yields
    // an empty label.
    if (offset < 0 || offset >= TextSize)
        return QByteArray();
    const char *begin = entry.text + offset;
    const void *zero = std::memchr(begin, 0, size_t(TextSize - offset));
    const int n = zero ? int(static_cast<const char *>(zero) - begin) : TextSize - offset;
    return QByteArray(begin, n);
}

} // namespace

void addLegendLine(legend_map_s &map, const QByteArray &line)
{
    const int count = legendEntryCount(map);
    if (count >= 64)
        return;
    legend_entry_s &e = map.entries[count];
    std::memset(&e, 0, sizeof e);
    // A longer line is cut at 512 bytes. A full text has no terminating zero, which is why textAt
    // bounds its search.
    std::memcpy(e.text, line.constData(), size_t(std::min<qsizetype>(line.size(), TextSize)));

    int pos = 0;
    // "Sky,GPS,GLO" becomes three zero-ended strings with label offsets 4 and 8, labelCount 2 and
    // length 11.
    while (pos < TextSize && e.text[pos] != 0) {
        if (e.text[pos] == ',') {
            e.text[pos] = 0;
            e.labelOffsets[e.labelCount++] = pos + 1;
            if (e.labelCount == 16) {
                ++pos; // the sixteenth comma counts; the rest is the last label
                break;
            }
        }
        ++pos;
    }
    e.length = pos;
    map.count = count + 1;
}

void parseLegendText(legend_map_s &map, const QString &text)
{
    std::memset(&map, 0, sizeof map);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString piece = line.trimmed();
        if (!piece.isEmpty())
            addLegendLine(map, piece.toLocal8Bit());
    }
}

QByteArray legendSummary(const legend_map_s &map)
{
    constexpr int Limit = 1023;
    QByteArray out;
    char piece[800];
    const auto append = [&](int n) {
        // snprintf returns the length the whole text would have had, or a negative value on error,
        // so n is limited to what piece really holds. Once out has 1023 bytes, further pieces add
        // nothing.
        n = std::clamp(n, 0, int(sizeof piece) - 1);
        out.append(piece, std::min(n, Limit - int(out.size())));
    };
    const int count = legendEntryCount(map);
    for (int i = 0; i < count; ++i) {
        const legend_entry_s &e = map.entries[i];
        append(std::snprintf(piece, sizeof piece, "PlotTitle:%s ", legendTitle(e).constData()));
        const int labels = legendLabelCount(e);
        for (int j = 1; j <= labels; ++j)
            append(std::snprintf(piece, sizeof piece, "L%d:%s ", j,
                                 legendLabel(e, j - 1).constData()));
        append(std::snprintf(piece, sizeof piece, "\n"));
    }
    return out;
}

int legendEntryCount(const legend_map_s &map)
{
    return std::clamp(map.count, 0, 64);
}

int legendLabelCount(const legend_entry_s &entry)
{
    return std::clamp(entry.labelCount, 0, 16);
}

QByteArray legendTitle(const legend_entry_s &entry)
{
    return textAt(entry, 0);
}

QByteArray legendLabel(const legend_entry_s &entry, int j)
{
    if (j < 0 || j >= legendLabelCount(entry))
        return QByteArray();
    return textAt(entry, entry.labelOffsets[j]);
}

const legend_entry_s *findLegendEntry(const legend_map_s &map, const QByteArray &title)
{
    for (int i = legendEntryCount(map) - 1; i >= 0; --i)
        if (legendTitle(map.entries[i]) == title)
            return &map.entries[i];
    return nullptr;
}

QString legendLineText(const legend_entry_s &entry)
{
    legend_entry_s copy = entry;
    const int length = std::clamp(copy.length, 0, TextSize);
    // Zeros within length stand for commas; those after it are padding and must stay, as they end
    // the string.
    for (int i = 0; i < length; ++i)
        if (copy.text[i] == 0)
            copy.text[i] = ',';
    return QString::fromUtf8(textAt(copy, 0));
}
