#include "DataView.h"
#include "ui_DataView.h"

#include "SateTablePublisher.h"
#include "color_contrast.h"
#include "gnss_helpers.h"
#include "position_text.h"
#include "view_colors.h"
#include "view_scroll.h"

#include <QActionGroup>
#include <QDebug>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTableWidgetItem>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const int kTableRows = 80;
// The satellites the table shows without the view scrolling.
const int kRowsInSight = 3;
const int kTableColumns = 8;

enum Column
{
    ColId,
    ColGnss,
    ColSignals,
    ColUse,
    ColCn0,
    ColCn0Avg,
    ColElev,
    ColAzim
};

// Whether any of an entry's sixteen signal slots holds a valid signal of
// this report. Every valid entry of several tables an epoch passes here:
// with SSE2 each slot is one load and three operations instead of two tests.
bool anyReported(const gnss_sate_signal *slots)
{
#if defined(__SSE2__)
    static_assert(sizeof(gnss_sate_signal) == 16 && offsetof(gnss_sate_signal, reported) == 1 &&
                      offsetof(gnss_sate_signal, valid) == 3,
                  "a slot is one 16-byte load with its flags in the first 32-bit lane");
    __m128i any = _mm_setzero_si128();
    for (int k = 0; k < 16; ++k) {
        const __m128i slot = _mm_loadu_si128(reinterpret_cast<const __m128i *>(slots + k));
        // Byte 1 of the lane becomes the smaller of the reported and the
        // valid flag: not zero when both are set.
        any = _mm_or_si128(any, _mm_min_epu8(slot, _mm_srli_epi32(slot, 16)));
    }
    return (_mm_cvtsi128_si32(any) & 0xFF00) != 0;
#else
    bool reported = false;
    for (int k = 0; k < 16; ++k)
        reported |= (slots[k].valid != 0) & (slots[k].reported != 0);
    return reported;
#endif
}

// Appends to a fixed text buffer without ever running past its end.
void append(char *text, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

void append(char *text, size_t size, const char *format, ...)
{
    const size_t used = std::strlen(text);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, size - used, format, args);
    va_end(args);
}

void dropTrailingSlash(char *text)
{
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '/')
        text[n - 1] = 0;
}

} // namespace

DataView::DataView(QWidget *parent)
    : QWidget(parent), ui(new Ui::DataView), m_placeholder(new QTableWidgetItem),
      m_validIcon(QStringLiteral(":/gfx/valid.png")),
      m_invalidIcon(QStringLiteral(":/gfx/invalid.png"))
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("Data View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/tableview.png")));
    ui->tableWidget->setFont(font());
    qDebug() << "App Font" << font().family();
    qDebug() << "Label Font" << ui->labelAlt->font().family();
    qDebug() << "Table Font" << ui->tableWidget->font().family();

    m_latlongFormat = m_settings.value(QStringLiteral("DataView/LatlongFormat"), 2).toInt();
    m_speedUnit = m_settings.value(QStringLiteral("DataView/SpeedUnit"), 1).toInt();

    m_constellGroup = new QActionGroup(this);
    m_constellGroup->setExclusive(false);
    m_bandGroup = new QActionGroup(this);
    m_bandGroup->setExclusive(false);

    m_menu.addAction(QIcon(QStringLiteral(":/gfx/remove.png")), tr("Clear C/N0 data"), this,
                     &DataView::onClearCN0);
    QAction *increase =
        m_menu.addAction(QIcon(QStringLiteral(":/gfx/zoomin.png")), tr("Increase Row Height"), this,
                         &DataView::onIncreaseRowHeight);
    increase->setShortcut(QKeySequence(QStringLiteral("+")));
    QAction *decrease =
        m_menu.addAction(QIcon(QStringLiteral(":/gfx/zoomout.png")), tr("Decrease Row Height"),
                         this, &DataView::onDecreaseRowHeight);
    decrease->setShortcut(QKeySequence(QStringLiteral("-")));

    m_menu.addSection(tr("Satellites filter"));
    m_constellFilter = m_settings.value(QStringLiteral("DataView/Filter"), 0xFFFF).toUInt();
    const QString constellations[] = {tr("GPS"),  tr("BDS"),  tr("GLN"),  tr("GAL"),
                                      tr("QZSS"), tr("SBAS"), tr("IRNSS")};
    for (int i = 0; i < 7; ++i) {
        QAction *a = m_menu.addAction(constellations[i]);
        a->setCheckable(true);
        a->setData(i);
        a->setChecked(m_constellFilter & (1u << i));
        m_constellGroup->addAction(a);
    }
    connect(m_constellGroup, &QActionGroup::triggered, this, &DataView::onConstellFilter);

    m_menu.addSection(tr("Signal band"));
    m_bandFilter = m_settings.value(QStringLiteral("DataView/FreqBandFilter"), 15).toUInt();
    const char *bands[] = {"L1", "L2", "L5"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = m_menu.addAction(QString::fromLatin1(bands[i]));
        a->setCheckable(true);
        a->setData(i);
        a->setChecked(m_bandFilter & (1u << i));
        m_bandGroup->addAction(a);
    }
    connect(m_bandGroup, &QActionGroup::triggered, this, &DataView::onFreqBandFilter);

    setupTable();

    ui->labelLat->installEventFilter(this);
    ui->labelLong->installEventFilter(this);
    ui->labelSpeed->installEventFilter(this);
    // The table takes a right click for itself; its menu must still come up.
    ui->tableWidget->viewport()->installEventFilter(this);
    ui->readouts->installEventFilter(this);

    m_latlong.valid = 0;
    m_velocity.valid = 0;
    std::memset(m_cn0Stats, 0, sizeof m_cn0Stats);
    m_listed.resize(kTableRows);
    m_tableTimer.setSingleShot(true);
    m_tableTimer.setInterval(100);
    connect(&m_tableTimer, &QTimer::timeout, this, &DataView::writePendingTable);
}

DataView::~DataView() = default;

void DataView::setupTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setRowCount(kTableRows);
    table->setColumnCount(kTableColumns);
    table->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("GNSS"),
                                      QStringLiteral("CF"), QStringLiteral("Use"),
                                      QStringLiteral("C/N0"), QStringLiteral("C/N0 Avg"),
                                      QStringLiteral("Elev"), QStringLiteral("Azim")});
    const int widths[kTableColumns] = {50, 80, 100, 40, 100, 160, 40, 50};
    for (int c = 0; c < kTableColumns; ++c)
        table->setColumnWidth(c, widths[c]);
    for (int r = 0; r < kTableRows; ++r) {
        m_rowUsed[r] = -1;
        m_rowConstellation[r] = -1;
        for (int c = 0; c < kTableColumns; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, item);
        }
    }
    QFont headerFont = table->horizontalHeader()->font();
    headerFont.setWeight(QFont::Bold);
    table->horizontalHeader()->setFont(headerFont);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFont(font());

    m_rowHeight = QFontMetrics(font()).height();
    qDebug() << "DataView height" << height() << m_rowHeight;
    applyRowHeight();
}

int DataView::tableLeastHeight() const
{
    const QTableWidget *table = ui->tableWidget;
    // The columns are wider than a tiled view: the table has a horizontal
    // scroll bar there.
    return 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
           kRowsInSight * m_rowHeight +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
}

void DataView::applyRowHeight()
{
    QHeaderView *header = ui->tableWidget->verticalHeader();
    header->setMinimumSectionSize(m_rowHeight);
    header->setDefaultSectionSize(m_rowHeight);
    for (int r = 0; r < ui->tableWidget->rowCount(); ++r)
        ui->tableWidget->setRowHeight(r, m_rowHeight);
}

QTableWidgetItem *DataView::cell(int row, int column)
{
    writePendingTable();
    return tableCell(row, column);
}

QTableWidgetItem *DataView::tableCell(int row, int column)
{
    QTableWidget *table = ui->tableWidget;
    if (row >= 0 && row < table->rowCount() && column >= 0 && column < table->columnCount()) {
        if (QTableWidgetItem *item = table->item(row, column))
            return item;
    }
    return m_placeholder.get();
}

void DataView::setCellText(int row, int column, const QString &text)
{
    QTableWidgetItem *item = tableCell(row, column);
    if (item->text() != text)
        item->setText(text);
}

void DataView::setRowUsed(int row, int used, int constellation)
{
    if (m_rowUsed[row] == used && m_rowConstellation[row] == constellation)
        return;
    m_rowUsed[row] = used;
    m_rowConstellation[row] = constellation;
    QTableWidgetItem *id = tableCell(row, ColId);
    if (used) {
        id->setBackground(QBrush(constellation_color(constellation)));
        id->setForeground(QBrush(color_text_on(constellation_color(constellation))));
    } else {
        id->setBackground(QBrush(Qt::transparent));
        id->setForeground(QBrush(palette().color(QPalette::Text)));
    }
    tableCell(row, ColUse)->setIcon(used ? m_validIcon : m_invalidIcon);
}

void DataView::clearRow(int row)
{
    for (int c = 0; c < kTableColumns; ++c)
        setCellText(row, c, QString());
    if (m_rowUsed[row] == -1)
        return;
    m_rowUsed[row] = -1;
    m_rowConstellation[row] = -1;
    tableCell(row, ColUse)->setIcon(QIcon());
    tableCell(row, ColId)->setBackground(QBrush(Qt::transparent));
}

void DataView::onGnssLatlong(gnss_latlong latlong)
{
    m_latlong = latlong;
    if (latlong.valid) {
        m_labels.format(ui->labelLat, [=, style = m_latlongFormat] {
            return latitude_qstring(latlong.lat, style);
        });
        m_labels.format(ui->labelLong, [=, style = m_latlongFormat] {
            return longitude_qstring(latlong.lon, style);
        });
    } else {
        m_labels.setText(ui->labelLat, QString());
        m_labels.setText(ui->labelLong, QString());
    }
}

void DataView::onGnssFixQuality(fix_quality quality)
{
    m_labels.format(ui->labelFixQuality, [=] { return fix_quality_qstring(quality); });
}

void DataView::onGnssFixMode(fix_mode fixmode)
{
    m_labels.format(ui->labelFixMode, [=] { return fix_mode_qstring(fixmode); });
}

void DataView::onGnssAltitude(gnss_altitude altitude)
{
    if (altitude.valid)
        m_labels.format(ui->labelAlt,
                        [=] { return QString::asprintf("%.1fm", altitude.altitude); });
    else
        m_labels.setText(ui->labelAlt, QString());
}

void DataView::onGnssTime(gnss_time time)
{
    if (time.valid)
        m_labels.format(ui->labelTime, [=] {
            return QString::asprintf("%02d:%02d:%02d.%03d", time.hour, time.minute, time.second,
                                     time.millisecond);
        });
    else
        m_labels.setText(ui->labelTime, QString());
}

void DataView::onGnssDate(gnss_date date)
{
    if (date.valid)
        m_labels.format(ui->labelDate, [=] {
            return QString::asprintf("%04d-%02d-%02d", date.year, date.month, date.day);
        });
    else
        m_labels.setText(ui->labelDate, QString());
}

void DataView::onGnssVelocity(gnss_velocity velocity)
{
    m_velocity = velocity;
    if (velocity.valid) {
        m_labels.format(ui->labelSpeed,
                        [=, unit = m_speedUnit] { return speed_qstring(velocity.speed, unit); });
        m_labels.format(ui->labelBearing,
                        [=] { return QString::asprintf("%.2f\u00B0", velocity.course); });
    } else {
        m_labels.setText(ui->labelSpeed, QString());
        m_labels.setText(ui->labelBearing, QString());
    }
}

void DataView::onGnssSatesInfo(const gnss_sate_table &satetable)
{
    // The running averages take in every table; the cells show the latest
    // one, rewritten at most every 100 ms while the view is shown (a live
    // receiver or a replay hands over several tables per epoch, and their
    // text costs far more than the eye can use), and when shown or read.
    // A parser that publishes the table says which entries can hold
    // anything and which a signal of this report: the walk visits those,
    // in the same order, and skips only entries that cannot count.
    const gnss_sate_table_marks *marks = nullptr;
    if (auto *publisher = qobject_cast<SateTablePublisher *>(sender()))
        marks = publisher->publishedMarks(satetable);
    int row = 0;
    int used = 0;
    const auto take = [&](int index) {
        const gnss_sate &sate = satetable.sates[index];
        if (row >= kTableRows || !sate.valid)
            return;
        if (sate.used)
            ++used;
        // The averages go by the order of the sorted signals; only an entry
        // with a signal in this report adds to them.
        const bool mayReport = !marks || gnss_entry_bit_test(marks->reported, index);
        if (mayReport && anyReported(sate.signals)) {
            gnss_sate_signal sorted[16];
            const int count =
                gnss_sorted_signals(gnss_index_to_constellation(index), &sate, sorted);
            for (int k = 0; k < count && k < 16; ++k) {
                cn0_stat &stat = m_cn0Stats[index][k];
                if (sorted[k].valid && sorted[k].reported) {
                    stat.count += 1;
                    stat.sum += sorted[k].cn0;
                }
            }
        }
        ++row;
    };
    if (marks) {
        gnss_for_each_entry_bit(marks->filled, take);
    } else {
        for (int index = 0; index < GNSS_SATE_TABLE_SIZE && row < kTableRows; ++index)
            take(index);
    }
    if (!m_latest.hold(satetable, sender()))
        listTable(satetable);
    m_labels.format(ui->labelSvInUseView, [=] { return QString::asprintf("%d/%d", used, row); });
    m_tablePending = true;
    if (isVisible() && !m_tableTimer.isActive())
        m_tableTimer.start();
}

void DataView::listTable(const gnss_sate_table &satetable)
{
    int row = 0;
    for (int index = 0; index < GNSS_SATE_TABLE_SIZE && row < kTableRows; ++index) {
        const gnss_sate &sate = satetable.sates[index];
        if (!sate.valid)
            continue;
        listed_sate &listed = m_listed[size_t(row)];
        listed.index = int16_t(index);
        listed.prn = sate.prn;
        listed.used = sate.used;
        listed.elevation = sate.elevation;
        listed.azimuth = sate.azimuth;
        std::memcpy(static_cast<void *>(listed.slots), sate.signals, sizeof listed.slots);
        ++row;
    }
    m_listedCount = row;
}

void DataView::writePendingTable()
{
    if (!m_tablePending)
        return;
    m_tablePending = false;
    m_tableTimer.stop();
    if (const gnss_sate_table *latest = m_latest.take())
        listTable(*latest);
    int row = 0;
    for (; row < m_listedCount; ++row) {
        const listed_sate &listed = m_listed[size_t(row)];
        const int index = listed.index;
        const int constellation = gnss_index_to_constellation(index);
        // The valid signals in their slots' order sort as the entry's own.
        gnss_sate valid{};
        int placed = 0;
        for (const gnss_sate_signal &taken : listed.slots) {
            if (!taken.valid)
                continue;
            gnss_sate_signal &slot = valid.signals[placed++];
            slot.id = taken.id;
            slot.cn0 = taken.cn0;
            slot.valid = taken.valid;
        }
        gnss_sate_signal sorted[16];
        const int count = gnss_sorted_signals(constellation, &valid, sorted);

        char text[256];
        std::snprintf(text, sizeof text, "%c%02d", gnss_constellation_letter(constellation),
                      listed.prn);
        setCellText(row, ColId, QString::fromLatin1(text));
        setCellText(row, ColGnss,
                    QString::fromLatin1(constellation == 5
                                            ? gnss_sbas_system_name(listed.prn)
                                            : gnss_constellation_name(constellation)));
        setCellText(row, ColUse, listed.used ? QStringLiteral("Y") : QStringLiteral("N"));
        setRowUsed(row, listed.used ? 1 : 0, constellation);
        setCellText(row, ColElev, QString::asprintf("%02d\u00B0", listed.elevation));
        setCellText(row, ColAzim, QString::asprintf("%03d\u00B0", listed.azimuth));

        char names[256] = {0};
        char cn0s[256] = {0};
        char averages[256] = {0};
        const bool shown = m_constellFilter & (1u << constellation);
        for (int k = 0; k < count; ++k) {
            const gnss_sate_signal &signal = sorted[k];
            if (!signal.valid)
                continue;
            const cn0_stat &stat = m_cn0Stats[index][k];
            if (shown && (gnss_signal_band_bit(constellation, signal.id) & m_bandFilter)) {
                append(names, sizeof names, "%3s/", gnss_signal_name(constellation, signal.id));
                append(cn0s, sizeof cn0s, "%02d/", signal.cn0);
                append(averages, sizeof averages, "%02.1f/",
                       stat.count < 1 ? 0.0 : stat.sum / stat.count);
            }
        }
        dropTrailingSlash(names);
        dropTrailingSlash(cn0s);
        dropTrailingSlash(averages);
        setCellText(row, ColSignals, QString::fromLatin1(names));
        setCellText(row, ColCn0, QString::fromLatin1(cn0s));
        setCellText(row, ColCn0Avg, QString::fromLatin1(averages));
    }
    for (; row < kTableRows; ++row)
        clearRow(row);
}

namespace {

// The widest text each read-out can show, so the font is chosen once for the
// size of the view rather than changing as the values change. Receivers
// report range RMS and position errors of six digits and more in metres
// while they have no fix.
const char *widestReadout(const QString &name)
{
    static const struct
    {
        const char *label;
        const char *text;
    } widest[] = {
        {"labelAlt", "-9999.9m"},
        {"labelSpeed", "9999.99km/h"},
        {"labelBearing", "359.99\u00b0"},
        {"labelFixQuality", "2(Differential)"},
        {"labelTime", "23:59:59.999"},
        {"labelDate", "2026-12-31"},
        {"labelHDOP", "99.9"},
        {"labelPDOP", "99.9"},
        {"labelVDOP", "99.9"},
        {"labelFixMode", "D(Differential)"},
        {"labelPrRMS", "9999999.999m"},
        {"labelStdLat", "9999999.999m"},
        {"labelStdLon", "9999999.999m"},
        {"labelStdAlt", "9999999.999m"},
        {"labelYaw", "359.999\u00b0"},
        {"labelSvInUseView", "80/80"},
    };
    for (const auto &w : widest)
        if (name == QLatin1String(w.label))
            return w.text;
    return "";
}

// Below this the read-outs are hard to read; they scroll instead.
const qreal kSmallestReadoutPoints = 8.0;
const qreal kSmallestNarrowReadoutPoints = 7.5;
// The grid's side margins where the read-outs stand two or one a row.
const int kNarrowSideMargin = 3;

} // namespace

void DataView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitReadouts();
}

// At the size Tile gives the view, the captions and read-outs at the
// application's font are wider than the view, and the layout would squeeze
// them until values run into the next caption. The grid's font shrinks
// instead, just enough for the widest text of every column to fit; where
// three read-outs a row do not fit even at the smallest font, they go two a
// row, the long values on the left and the short on the right, and below
// that one a row, so that none is cut at the view's edge.
void DataView::fitReadouts()
{
    QGridLayout *grid = ui->gridLayout;
    if (m_readouts.isEmpty()) {
        // The form's order, row by row, three caption/value pairs a row.
        for (int row = 0; row <= 5; ++row)
            for (int pair = 0; pair < 3; ++pair) {
                QLayoutItem *caption = grid->itemAtPosition(row, 2 * pair + 1);
                QLayoutItem *value = grid->itemAtPosition(row, 2 * pair + 2);
                auto *c = caption ? qobject_cast<QLabel *>(caption->widget()) : nullptr;
                auto *v = value ? qobject_cast<QLabel *>(value->widget()) : nullptr;
                if (c && v)
                    m_readouts.append(qMakePair(c, v));
            }
        m_readoutColumns = 3;
    }
    // The form's margins; read-outs two or one a row keep narrower ones at
    // the sides, for the room they lack.
    if (m_formMargins.isNull())
        m_formMargins = ui->viewLayout->contentsMargins();
    const auto marginsFor = [this](int columns) {
        QMargins m = m_formMargins;
        if (columns < 3) {
            m.setLeft(std::min(m.left(), kNarrowSideMargin));
            m.setRight(std::min(m.right(), kNarrowSideMargin));
        }
        return m;
    };
    const QMargins margins = m_formMargins;
    int spacing = grid->horizontalSpacing();
    if (spacing < 0)
        spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    // Longitude in degrees, minutes and seconds is the widest position text.
    const QString widestPosition = longitude_qstring(-179.9999999, 2);

    // The pairs in the order they fill a grid of the given columns, column
    // by column: the form's own for three; for fewer, the form's first two
    // columns but the DOPs (the long values), then the DOPs and its third
    // column.
    const auto ordered = [this](int columns) {
        QVector<QPair<QLabel *, QLabel *>> byColumn, longer, shorter;
        for (int column = 0; column < 3; ++column)
            for (int i = column; i < m_readouts.size(); i += 3)
                byColumn.append(m_readouts.at(i));
        if (columns == 3)
            return byColumn;
        for (const auto &pair : std::as_const(byColumn)) {
            const QString name = pair.second->objectName();
            const bool dop = name == QLatin1String("labelHDOP") ||
                             name == QLatin1String("labelPDOP") ||
                             name == QLatin1String("labelVDOP");
            (dop || m_readouts.indexOf(pair) % 3 == 2 ? shorter : longer).append(pair);
        }
        return longer + shorter;
    };
    const auto rowsOf = [](int columns) { return (18 + columns - 1) / columns; };

    // The values' font, or the captions' (bold), at a size.
    const auto fontAt = [this](qreal points, bool bold) {
        QFont f = font();
        f.setPointSizeF(points);
        if (bold)
            f.setWeight(QFont::Bold);
        return f;
    };
    const auto requiredWidth = [&](qreal points, int columns) {
        const QFontMetrics plainMetrics(fontAt(points, false)), boldMetrics(fontAt(points, true));
        const auto pairs = ordered(columns);
        const int rows = rowsOf(columns);
        int total = 0;
        for (int column = 0; column < columns; ++column) {
            int caption = 0, value = 0;
            for (int i = column * rows; i < std::min(int(pairs.size()), (column + 1) * rows); ++i) {
                const QLabel *c = pairs.at(i).first;
                const QLabel *v = pairs.at(i).second;
                caption = std::max(caption, boldMetrics.horizontalAdvance(c->text()) +
                                                2 * c->margin() + 2 * c->frameWidth());
                const QString name = v->objectName();
                const QString longest =
                    name == QLatin1String("labelLat") || name == QLatin1String("labelLong")
                        ? widestPosition
                        : QString::fromUtf8(widestReadout(name));
                value = std::max(value, std::max({plainMetrics.horizontalAdvance(longest),
                                                  plainMetrics.horizontalAdvance(v->text()),
                                                  v->minimumWidth()}) +
                                            2 * v->margin() + 2 * v->frameWidth());
            }
            total += caption + value;
        }
        return total;
    };
    // The view's width but a vertical scroll bar's, which the satellite
    // table below may bring.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const auto available = [&](int columns) {
        return width() - scrollBar - marginsFor(columns).left() - marginsFor(columns).right() -
               (2 * columns - 1) * spacing - 4;
    };
    // The read-outs' rows stand within the view's height where they can,
    // scrolling in their own area where they cannot.
    int rowSpacing = grid->verticalSpacing();
    if (rowSpacing < 0)
        rowSpacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    int viewSpacing = ui->viewLayout->spacing();
    if (viewSpacing < 0)
        viewSpacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    // Below them the table keeps room for its header and three satellites.
    const int tableLeast = tableLeastHeight();
    ui->tableWidget->setMinimumHeight(tableLeast);
    const int readoutRoom = height() - margins.top() - margins.bottom() - viewSpacing - tableLeast;
    const QLabel *sample = m_readouts.first().second;
    const int labelExtra = sample->sizeHint().height() - sample->fontMetrics().height();
    const auto fitsHeight = [&](qreal points, int columns) {
        // Laid out, as a caption in another script takes its own font's
        // height.
        const QFontMetrics plainMetrics(fontAt(points, false)), boldMetrics(fontAt(points, true));
        int line = std::max(plainMetrics.height(), boldMetrics.height());
        for (const auto &pair : std::as_const(m_readouts))
            line = std::max({line, boldMetrics.size(0, pair.first->text()).height(),
                             plainMetrics.size(0, pair.second->text()).height()});
        line += labelExtra + rowSpacing;
        return rowsOf(columns) * line <= readoutRoom - 4;
    };
    const auto fits = [&](qreal points, int columns) {
        return requiredWidth(points, columns) <= available(columns) && fitsHeight(points, columns);
    };

    // The most read-outs a row that fit at a size still easy to read, and
    // the largest font up to the view's own at which they do; where none
    // fit, as many a row as the width allows.
    const qreal base = font().pointSizeF();
    // Two or one a row, the values stand closer to their captions, and a
    // little smaller still reads as easily.
    const auto smallestFor = [base](int columns) {
        return std::min(base, columns < 3 ? kSmallestNarrowReadoutPoints : kSmallestReadoutPoints);
    };
    int columns = 3;
    if (base > 0) {
        while (columns > 1 && !fits(smallestFor(columns), columns))
            --columns;
        if (!fits(smallestFor(columns), columns))
            for (columns = 3;
                 columns > 1 && requiredWidth(smallestFor(columns), columns) > available(columns);)
                --columns;
    }
    const qreal smallest = smallestFor(columns);
    qreal points = base;
    if (base > 0) {
        const int room = available(columns);
        const int needed = requiredWidth(base, columns);
        if (needed > room && room > 0)
            points = std::max(smallest, base * room / needed);
        while (points > smallest && !fits(points, columns))
            points = std::max(smallest, points - 0.25);
    }
    if (columns != m_readoutColumns) {
        m_readoutColumns = columns;
        const auto pairs = ordered(columns);
        const int rows = rowsOf(columns);
        for (const auto &pair : pairs) {
            grid->removeWidget(pair.first);
            grid->removeWidget(pair.second);
        }
        for (int i = 0; i < pairs.size(); ++i) {
            grid->addWidget(pairs.at(i).first, i % rows, 2 * (i / rows) + 1);
            grid->addWidget(pairs.at(i).second, i % rows, 2 * (i / rows) + 2);
        }
        ui->viewLayout->setContentsMargins(marginsFor(columns));
    }
    for (const auto &pair : std::as_const(m_readouts)) {
        for (QLabel *label : {pair.first, pair.second}) {
            if (label->font().pointSizeF() == points)
                continue;
            QFont f = label->font();
            f.setPointSizeF(points);
            label->setFont(f);
        }
    }
    // The table's header and three satellites come first: the read-outs take
    // what height is left and scroll in it where it is less than they need;
    // never less than one line of them, the view scrolling below that.
    const int needed = ui->readouts->sizeHint().height();
    const int line = m_readouts.first().second->sizeHint().height();
    m_readoutRoom = std::max(line, readoutRoom);
    const int shown = std::min(needed, m_readoutRoom);
    ui->readoutScroll->setFixedHeight(shown);
    // Narrower than the read-outs the view scrolls across, as before; where
    // they scroll down, their scroll bar takes its width beside them.
    ui->readoutScroll->setMinimumWidth(ui->readouts->minimumSizeHint().width() +
                                       (shown < needed ? scrollBar : 0));
    endReadoutsOnAWholeRow();
}

// Where the read-outs scroll, their area ends below the last row it holds
// whole, not across the next. A row's height follows its labels (an empty
// value stands taller than a number), so this runs again after they are
// laid out anew, as values arrive.
void DataView::endReadoutsOnAWholeRow()
{
    if (m_readoutRoom <= 0)
        return;
    const int needed = ui->readouts->sizeHint().height();
    int shown = std::min(needed, m_readoutRoom);
    if (shown < needed) {
        // Each row's top and bottom as laid out.
        QMap<int, int> rows;
        for (const auto &pair : std::as_const(m_readouts))
            for (const QLabel *label : {pair.first, pair.second})
                if (!label->isHidden())
                    rows[label->y()] = std::max(rows.value(label->y()), label->geometry().bottom() + 1);
        int bottom = 0;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (bottom > 0 && it.value() > shown)
                break;
            bottom = std::max(bottom, it.value());
        }
        if (bottom > 0)
            shown = bottom;
    }
    if (ui->readoutScroll->height() != shown || ui->readoutScroll->minimumHeight() != shown)
        ui->readoutScroll->setFixedHeight(shown);
}

void DataView::showEvent(QShowEvent *e)
{
    writePendingTable();
    QWidget::showEvent(e);
}

void DataView::onGnssHDop(double hdop)
{
    m_labels.format(ui->labelHDOP, [=] { return QString::asprintf("%.1f", hdop); });
}

void DataView::onGnssVDop(double vdop)
{
    m_labels.format(ui->labelVDOP, [=] { return QString::asprintf("%.1f", vdop); });
}

void DataView::onGnssPDop(double pdop)
{
    m_labels.format(ui->labelPDOP, [=] { return QString::asprintf("%.1f", pdop); });
}

void DataView::onGnssYaw(double yaw)
{
    m_labels.format(ui->labelYaw, [=] { return QString::asprintf("%.3f\u00B0", yaw); });
}

void DataView::onPrRMS(double rms)
{
    m_labels.format(ui->labelPrRMS, [=] { return QString::asprintf("%.3fm", rms); });
}

void DataView::onGnssStd(double stdLat, double stdLon, double stdAlt)
{
    m_labels.format(ui->labelStdLat, [=] { return QString::asprintf("%.3fm", stdLat); });
    m_labels.format(ui->labelStdLon, [=] { return QString::asprintf("%.3fm", stdLon); });
    m_labels.format(ui->labelStdAlt, [=] { return QString::asprintf("%.3fm", stdAlt); });
}

void DataView::onClearCN0()
{
    std::memset(m_cn0Stats, 0, sizeof m_cn0Stats);
}

void DataView::onConstellFilter(QAction *a)
{
    const uint32_t bit = 1u << a->data().toInt();
    if (a->isChecked())
        m_constellFilter |= bit;
    else
        m_constellFilter &= ~bit;
    qDebug().noquote() << QString::asprintf("Filer=0x%02X", m_constellFilter);
}

void DataView::onFreqBandFilter(QAction *a)
{
    const uint32_t bit = 1u << a->data().toInt();
    if (a->isChecked())
        m_bandFilter |= bit;
    else
        m_bandFilter &= ~bit;
    qDebug().noquote() << QString::asprintf("Freq band filter = 0x%02X", m_bandFilter);
}

void DataView::onIncreaseRowHeight()
{
    m_rowHeight += 1;
    applyRowHeight();
    fitReadouts();
}

void DataView::onDecreaseRowHeight()
{
    // A row of no height could never be made taller again by eye.
    if (m_rowHeight > 1)
        m_rowHeight -= 1;
    applyRowHeight();
    fitReadouts();
}

void DataView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal)
        onIncreaseRowHeight();
    else if (e->key() == Qt::Key_Minus)
        onDecreaseRowHeight();
}

void DataView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        m_menu.popup(e->globalPosition().toPoint());
}

bool DataView::eventFilter(QObject *obj, QEvent *e)
{
    // Laid out anew (the layout has run before any filter sees the event).
    if (obj == ui->readouts && !m_readoutEdgeDue &&
        (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)) {
        // Once the layouts this started have all run.
        m_readoutEdgeDue = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_readoutEdgeDue = false;
                endReadoutsOnAWholeRow();
            },
            Qt::QueuedConnection);
    }
    if (obj == ui->tableWidget->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
        m_menu.popup(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (obj == ui->labelLat || obj == ui->labelLong) {
            m_latlongFormat = (m_latlongFormat + 1) % 3;
            onGnssLatlong(m_latlong);
        } else if (obj == ui->labelSpeed) {
            m_speedUnit = (m_speedUnit + 1) % 3;
            onGnssVelocity(m_velocity);
        }
    }
    return QWidget::eventFilter(obj, e);
}

void DataView::closeEvent(QCloseEvent *e)
{
    m_settings.setValue(QStringLiteral("DataView/LatlongFormat"), m_latlongFormat);
    m_settings.setValue(QStringLiteral("DataView/SpeedUnit"), m_speedUnit);
    m_settings.setValue(QStringLiteral("DataView/Filter"), int(m_constellFilter));
    m_settings.setValue(QStringLiteral("DataView/FreqBandFilter"), int(m_bandFilter));
    QWidget::closeEvent(e);
}
