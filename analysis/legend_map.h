#ifndef LEGEND_MAP_H
#define LEGEND_MAP_H

// The legend mapping: lines "PlotTitle,Legend1,...,Legend16" kept as raw
// records (they are stored byte for byte inside the figure options), naming
// graph j of every plot with that title after label j.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <type_traits>

struct legend_entry_s
{
    char text[512]; // the line, separating commas turned into zero bytes
    int32_t labelCount;
    int32_t labelOffsets[16];
    int32_t length; // text bytes the parse covered
};

struct legend_map_s
{
    int32_t count;
    legend_entry_s entries[64];
};

static_assert(sizeof(legend_entry_s) == 584);
static_assert(sizeof(legend_map_s) == 37380);
static_assert(std::is_trivially_copyable_v<legend_map_s>);

void addLegendLine(legend_map_s &map, const QByteArray &line);
void parseLegendText(legend_map_s &map, const QString &text);
QByteArray legendSummary(const legend_map_s &map);

// Readers for records that may come from the settings store: they never
// leave the 64 entries, the 16 labels or the 512 text bytes.
int legendEntryCount(const legend_map_s &map);
int legendLabelCount(const legend_entry_s &entry);
QByteArray legendTitle(const legend_entry_s &entry);
QByteArray legendLabel(const legend_entry_s &entry, int j);
// The last entry whose title is exactly title; null when none is.
const legend_entry_s *findLegendEntry(const legend_map_s &map, const QByteArray &title);
// The entry as the options text shows it: the line as it was typed.
QString legendLineText(const legend_entry_s &entry);

#endif // LEGEND_MAP_H
