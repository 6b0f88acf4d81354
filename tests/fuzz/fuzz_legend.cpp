// Arbitrary figure option records, as the settings store may hand them back,
// through the legend readers; and arbitrary options text through the legend
// parse, whose entries must read back as the lines that were typed.

#include "figure_options.h"
#include "legend_map.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

figure_opt_s g_options;
legend_map_s g_map;

void readAll(const legend_map_s &map)
{
    const int count = legendEntryCount(map);
    if (count < 0 || count > 64)
        abort();
    for (int i = 0; i < count; ++i) {
        const legend_entry_s &e = map.entries[i];
        const int labels = legendLabelCount(e);
        if (labels < 0 || labels > 16)
            abort();
        const QByteArray title = legendTitle(e);
        if (title.size() > int(sizeof e.text))
            abort();
        for (int j = -1; j <= labels; ++j)
            if (legendLabel(e, j).size() > int(sizeof e.text))
                abort();
        if (legendLineText(e).size() > int(sizeof e.text))
            abort();
        const legend_entry_s *found = findLegendEntry(map, title);
        if (!found || legendTitle(*found) != title)
            abort();
    }
    if (legendSummary(map).size() > 1023)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));

    // The record read back: the raw bytes, padded out to the record's size
    // so that every field is the fuzzer's.
    QByteArray record = input.left(int(sizeof(figure_opt_s)));
    const int copies = record.isEmpty() ? 0 : int(sizeof(figure_opt_s)) / int(record.size());
    record = record.repeated(copies + 1).left(int(sizeof(figure_opt_s)));
    record.resize(int(sizeof(figure_opt_s)), '\0');
    g_options = figureOptionsFromBytes(record);
    readAll(g_options.legend);
    if (figureOptionsToBytes(g_options) != record)
        abort();

    // The text typed into the options dialog.
    const QString text = QString::fromUtf8(input);
    parseLegendText(g_map, text);
    readAll(g_map);
    int line = 0;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QString typed = l.trimmed();
        if (typed.isEmpty())
            continue;
        if (line >= 64)
            break;
        const QByteArray bytes = typed.toLocal8Bit();
        const legend_entry_s &e = g_map.entries[line++];
        // A line that fits and holds no zero byte reads back as typed.
        if (bytes.size() < int(sizeof e.text) && !bytes.contains('\0') &&
            legendLineText(e) != QString::fromUtf8(bytes))
            abort();
    }
    if (legendEntryCount(g_map) != line)
        abort();
    return 0;
}
