/*
 * Turns the latest satellite table into rows of bars. Tables arrive in onGnssSatesInfo(), wait in
 * m_latest and are merged into m_table just before a paint or when table() is read. Each paint
 * then asks fitScrollBar() for a Layout, computed by layOut() from m_table, the filters and the
 * menu's ticks, and drawSate2() draws the satellites one by one, moving the painter's origin
 * along. The measures in layOut(), paintEvent() and drawSate2() depend on each other, so a gap or
 * height changed in one must change in the others. The settings are read in the constructor and
 * written when the view closes.
 */
#include "CN0View.h"
#include "ui_cn0view.h"

#include "WrapCntDlg.h"
#include "color_contrast.h"
#include "dialog_hooks.h"
#include "gnss_helpers.h"
#include "view_colors.h"
#include "view_menus.h"

#include <QActionGroup>
#include <QDebug>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstring>

namespace {

// Bars of satellites not in use get this grey in either colour scheme.
const QColor kUnusedBar(0x95, 0xA5, 0xA6);
// The height of the box a bar's value is centred in.
const int kValueHeight = 18;

// Fills the rectangle between two corners (both included) and draws its
// outline on the same pixels.
void fillOutlined(QPainter *painter, const QRect &r, const QColor &fill, const QColor &outline)
{
    painter->fillRect(r, fill);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // by one: unshrunk, the outline of a 32-pixel bar would cover 33 columns and run into its
    // neighbour.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
}

// A bar or box on the window's colour: outlined in that colour, which keeps
// neighbours apart, where its fill stands out from it; where it does not (a
// blue box on the dark theme's grey), inside a rim of the text colour.
void fillOnWindow(QPainter *painter, const QRect &r, const QColor &fill, const QColor &bg,
                  const QColor &fg)
{
    fillOutlined(painter, r, fill, bg);
    // A box of two pixels or less either way has no inside left for a rim once its outline is
    // drawn. The brush is still off from fillOutlined(), so only the rim is painted.
    if (color_contrast(fill, bg) < kGraphicsContrast && r.width() > 2 && r.height() > 2) {
        painter->setPen(fg);
        painter->drawRect(r.adjusted(1, 1, -2, -2));
    }
}

} // namespace

// The filters, scheme and bar width must be read before buildContextMenu(), which ticks its
// entries from them. Split and auto adjust live only in their menu actions, so they wait in locals
// until those exist.
CN0View::CN0View(QWidget *parent) : QWidget(parent), ui(new Ui::CN0View), m_repaint(this)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/cn0view.png")));
    setWindowTitle(tr("CN0 View"));
    // All entries start out invalid, so a paint before the first table draws no satellites.
    std::memset(&m_table, 0, sizeof m_table);

    m_filter = m_settings.value(QStringLiteral("CN0View/Filter"), 0xFFFF).toInt();
    m_bandFilter = m_settings.value(QStringLiteral("CN0View/FreqBandFilter"), 15).toInt();
    m_scheme = m_settings.value(QStringLiteral("CN0View/Scheme"), 1).toInt();
    const bool split = m_settings.value(QStringLiteral("CN0View/IsSplit"), false).toBool();
    const bool autoAdjust =
        m_settings.value(QStringLiteral("CN0View/AutoAdjustBarWidth"), true).toBool();
    m_minBarWidth = m_settings.value(QStringLiteral("CN0View/MinBarWidth"), 32).toInt();
    m_wrapCount = m_settings.value(QStringLiteral("CN0View/WrapCount"), 80).toInt();

    // Rows that do not fit the view's height scroll.
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));

    buildContextMenu();
    // Ticking an action from code does not emit triggered(), so no slot runs here.
    m_actSplit->setChecked(split);
    m_actAutoAdjust->setChecked(autoAdjust);
    m_timerId = startTimer(500);
}

CN0View::~CN0View()
{
    // The form object has no parent to delete it; the menu and the scroll bar are children of this
    // widget and go with it.
    delete ui;
}

void CN0View::buildContextMenu()
{
    m_menu = new QMenu(this);
    QAction *capture =
        m_menu->addAction(QIcon(QStringLiteral(":/gfx/camera.png")), tr("Capture View"));
    connect(capture, &QAction::triggered, this, &CN0View::captureView);

    m_actAutoAdjust = m_menu->addAction(tr("Auto Adjust Bar Width"));
    m_actAutoAdjust->setCheckable(true);

    m_barWidthMenu = m_menu->addMenu(tr("Minimum Bar Width"));
    m_barWidthGroup = new QActionGroup(this);
    m_barWidthGroup->setExclusive(true);
    for (int width : {20, 24, 28, 32, 36}) {
        QAction *a = m_barWidthMenu->addAction(QString::number(width));
        a->setData(width);
        a->setCheckable(true);
        // A stored width that is not in the list, such as 30, leaves every entry unticked but
        // still applies.
        a->setChecked(width == m_minBarWidth);
        m_barWidthGroup->addAction(a);
        connect(a, &QAction::triggered, this, &CN0View::onActionBarWidth);
    }

    QAction *mapping = m_menu->addAction(tr("Signal ID Mapping"));
    connect(mapping, &QAction::triggered, this, &CN0View::onSignalIDMapping);

    m_actSplit = m_menu->addAction(tr("Split"));
    m_actSplit->setCheckable(true);
    connect(m_actSplit, &QAction::triggered, this, &CN0View::onSplitModeChanged);

    m_actWrapCount = m_menu->addAction(tr("Wrap Count"));
    connect(m_actWrapCount, &QAction::triggered, this, &CN0View::onEditWrapCount);

    m_menu->addSection(tr("Color Scheme"));
    m_schemeGroup = new QActionGroup(this);
    m_schemeGroup->setExclusive(true);
    const QString schemes[] = {tr("Classical"), tr("Colorful")};
    for (int i = 0; i < 2; ++i) {
        QAction *a = m_menu->addAction(schemes[i]);
        // The index is what m_scheme holds: 0 colours bars by carrier and shows the band legend, 1
        // colours them by their value.
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(i == m_scheme);
        m_schemeGroup->addAction(a);
    }
    connect(m_schemeGroup, &QActionGroup::triggered, this, &CN0View::onScheme);

    m_menu->addSection(tr("Satellites Filter"));
    m_constellGroup = add_filter_actions(m_menu, constellation_filter_texts(), m_filter);
    connect(m_constellGroup, &QActionGroup::triggered, this, &CN0View::onConstellFilter);

    m_menu->addSection(tr("Signal Band"));
    QStringList bands;
    for (int i = 0; i < 4; ++i)
        bands << QString::fromLatin1(gnss_band_name(i));
    m_bandGroup = add_filter_actions(m_menu, bands, m_bandFilter);
    connect(m_bandGroup, &QActionGroup::triggered, this, &CN0View::onFreqBandFilter);
}

void CN0View::onGnssSatesInfo(const gnss_sate_table &st)
{
    // The bars show the latest table alone: it is taken in when they are
    // drawn, not with each of the tables an epoch brings.
    if (!m_latest.hold(st, sender()))
        takeTable(st);
    m_repaint.schedule();
}

// Merges st into m_table, so an entry the walk does not visit stays as it was.
void CN0View::takeTable(const gnss_sate_table &st)
{
    // Only valid entries are drawn: one that turns invalid is only marked so.
    gnss_sate_table_walk(m_validEntries, &st, [&](int i) {
        // An entry marked invalid keeps its old signals and number, so readers must test valid
        // first, as layOut() and paintEvent() do.
        if (st.sates[i].valid)
            gnss_sate_copy(&m_table.sates[i], &st.sates[i]);
        else
            m_table.sates[i].valid = 0;
    });
}

// Without a waiting table m_table stays as it is. The cast suits const callers because takeTable()
// writes mutable members only; a write to another member there would break that.
void CN0View::takeLatest() const
{
    if (const gnss_sate_table *latest = m_latest.take())
        const_cast<CN0View *>(this)->takeTable(*latest);
}

// The reference is to the live table, whose contents change with the next table taken in.
const gnss_sate_table &CN0View::table() const
{
    takeLatest();
    return m_table;
}

bool CN0View::event(QEvent *e)
{
    // Taken in before paintEvent() runs, so that the layout and the drawing read one and the same
    // table.
    if (e->type() == QEvent::Paint)
        takeLatest();
    return QWidget::event(e);
}

void CN0View::onGnssNavMode(nav_mode) {}

// The filter changes the counts as well as the bars: layOut() counts only what passes, so the row
// breaks can move too.
void CN0View::onConstellFilter(QAction *act)
{
    m_filter = apply_filter_action(m_filter, act);
    qDebug() << "Action triggered" << act->text() << act->data().toInt();
    qDebug().noquote() << QString::asprintf("Filer=0x%02X", m_filter);
    update();
}

void CN0View::onFreqBandFilter(QAction *a)
{
    m_bandFilter = apply_filter_action(m_bandFilter, a);
    qDebug() << "Freq band action:" << a->text() << a->data().toInt();
    qDebug().noquote() << QString::asprintf("Freq band filter = 0x%02X", m_bandFilter);
    update();
}

void CN0View::onScheme(QAction *act)
{
    m_scheme = act->data().toInt();
    update();
}

void CN0View::onActionBarWidth()
{
    // The width comes from the action that sent the signal; called directly, without a sender,
    // this only repaints.
    if (auto *a = qobject_cast<QAction *>(sender()))
        m_minBarWidth = a->data().toInt();
    update();
}

void CN0View::onEditWrapCount()
{
    auto *dlg = new WrapCntDlg(this);
    dlg->setValue(m_wrapCount);
    if (dialog_hooks::execDialog(dlg) == QDialog::Accepted)
        m_wrapCount = dlg->value();
    delete dlg;
    update();
}

void CN0View::onSplitModeChanged()
{
    update();
}

void CN0View::onSignalIDMapping()
{
    qDebug() << "SignalIDMapping";
    char text[4096];
    // Terminated beforehand, so the text is a valid empty string even if nothing is written to it.
    text[0] = '\0';
    gnss_signal_id_table_text(text, sizeof text);
    auto *dlg = new QDialog(this);
    auto *layout = new QVBoxLayout(dlg);
    auto *edit = new QPlainTextEdit(dlg);
    edit->setReadOnly(true);
    edit->setPlainText(QString::fromLatin1(text));
    layout->addWidget(edit);
    dlg->setMinimumSize(700, 400);
    dlg->setWindowTitle(QStringLiteral("NMEA Signal ID/Channel Table"));
    dialog_hooks::execDialog(dlg);
    // The dialog is a child of the view, so without this each opening would leave one behind until
    // the view goes. Its layout and text box go with it.
    delete dlg;
}

void CN0View::captureView()
{
    copy_view_to_clipboard(this);
    Q_EMIT showStatusMessage(tr("Copy CN0 image to clipboard"), 3000);
}

void CN0View::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        m_menu->popup(e->globalPosition().toPoint());
}

// Changes are saved here and not as they are made. The keys must match those the constructor
// reads.
void CN0View::closeEvent(QCloseEvent *e)
{
    m_settings.setValue(QStringLiteral("CN0View/Filter"), m_filter);
    m_settings.setValue(QStringLiteral("CN0View/FreqBandFilter"), m_bandFilter);
    m_settings.setValue(QStringLiteral("CN0View/Scheme"), m_scheme);
    m_settings.setValue(QStringLiteral("CN0View/IsSplit"), m_actSplit->isChecked());
    m_settings.setValue(QStringLiteral("CN0View/AutoAdjustBarWidth"), m_actAutoAdjust->isChecked());
    m_settings.setValue(QStringLiteral("CN0View/MinBarWidth"), m_minBarWidth);
    m_settings.setValue(QStringLiteral("CN0View/WrapCount"), m_wrapCount);
    QWidget::closeEvent(e);
}

// Keeps the menu entry in step by polling: the wrap count has no effect in split mode, so it is
// greyed out there, and a new count shows within about half a second.
void CN0View::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_timerId)
        return;
    m_actWrapCount->setEnabled(!m_actSplit->isChecked());
    m_actWrapCount->setText(tr("Wrap Count (%1)").arg(m_wrapCount));
}

// A filter of 0 lets nothing through, whatever bits the signal has.
bool CN0View::passesBand(int constellation, int id) const
{
    // A signal of no known band has all bits set and passes any selection.
    return (gnss_signal_band_bit(constellation, id) & m_bandFilter) != 0;
}

// Works in two passes over m_table. The first counts what the filters let through and marks where
// rows open; the second, once the bar width is known, breaks rows that are still too wide. It
// draws and stores nothing, so fitScrollBar() can call it twice for different widths.
CN0View::Layout CN0View::layOut(int width, int height) const
{
    Layout l;
    const bool split = m_actSplit->isChecked();

    // Counts, and where the rows break by the wrap count or, split, by
    // constellation.
    int prevConstellation = GNSS_UNKNOWN;
    // running counts bars towards the wrap count. rowPixels adds up only the 8-pixel gaps of a row
    // and rowSignals its bars, since the bar width is not known yet.
    int running = 0;
    int rowPixels = 0;
    int rowSignals = 0;
    int maxRowPixels = 0;
    int maxRowSignals = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &sate = m_table.sates[i];
        const int c = gnss_index_to_constellation(i);
        if (!(m_filter & (1 << c)) || !sate.valid)
            continue;
        ++l.viewed;
        if (sate.used)
            ++l.used;
        // Set only past the filter, so present[c] together with valid stands for the whole filter
        // test in the second pass and in paintEvent().
        l.present[c] = true;
        int bars = 0;
        for (int k = 0; k < 16; ++k) {
            const gnss_sate_signal &sig = sate.signals[k];
            // drawSate2() skips signals by the same band and zero tests; if the two differed, the
            // bars would no longer fill the width reserved here.
            if (!sig.valid || !passesBand(c, sig.id) || sig.cn0 == 0)
                continue;
            ++bars;
            ++l.sigViewed[c][k];
            if (sate.used)
                ++l.sigUsed[c][k];
            const int band = gnss_signal_band_index(c, k);
            if (band >= 0 && band <= 3) {
                ++l.bandViewed[band];
                if (sate.used)
                    ++l.bandUsed[band];
            }
        }
        // A satellite without bars still takes the width of one, for the box with its number.
        const int n = qMax(bars, 1);
        l.barCount[i] = n;
        running += n;
        bool opens = false;
        if (split) {
            // Without split, the satellite that reaches the count opens the new row and its own
            // bars are not carried over. With a count of 80 and three bars each, the 27th
            // satellite brings the sum to 81 and opens row two, leaving 78 bars in row one.
            opens = c != prevConstellation;
        } else if (running >= m_wrapCount) {
            opens = true;
            running = 0;
        } else if (prevConstellation == GNSS_UNKNOWN && c != GNSS_UNKNOWN) {
            opens = true;
        }
        prevConstellation = c;
        if (opens) {
            l.opensRow[i] = true;
            maxRowPixels = qMax(maxRowPixels, rowPixels);
            maxRowSignals = qMax(maxRowSignals, rowSignals);
            rowPixels = 8;
            rowSignals = n;
        } else {
            rowPixels += 8;
            rowSignals += n;
        }
    }
    // No later row opens to close the last one, so it is compared here.
    maxRowPixels = qMax(maxRowPixels, rowPixels);
    maxRowSignals = qMax(maxRowSignals, rowSignals);

    l.W = qMax(width, 200);
    const QFontMetrics fm(font());
    l.line = qMax(20, fm.height());
    l.usedView = QStringLiteral("Used/View: %1/%2").arg(l.used).arg(l.viewed);
    l.bandLine =
        !split && (l.bandViewed[0] || l.bandViewed[1] || l.bandViewed[2] || l.bandViewed[3]);

    // The lines above the bars: the count and the band line, and the band
    // legend of the Classical scheme centred on the count's line while it
    // clears the count, else on a line of its own. The rows of bars start
    // below them, so no bar is drawn over their text.
    int headerLines = split ? 0 : (l.bandLine ? 2 : 1);
    l.legendY = 5;
    // The legend is 160 wide, four bands of 40. In a view 480 wide it starts at 160, so it shares
    // the line while the count's text is at most 147 wide.
    if (m_scheme == 0 && (split || (l.W - 160) / 2 < 5 + fm.horizontalAdvance(l.usedView) + 8)) {
        l.legendY = 5 + headerLines * l.line;
        ++headerLines;
    }
    const int headerBottom = headerLines > 0 ? 5 + headerLines * l.line + 2 : 0;
    // A full-height bar ends 10 below its row's top, as its foot is at H - 40 and its height H -
    // 50. With two header lines of 20 the header ends at 47, so the offset is 37 and such a bar
    // stops at 47.
    l.offset = qMax(0, headerBottom - 10);

    l.b = m_minBarWidth;
    // Shares out what the gaps leave in the fullest row. For W = 480, ten satellites and 20 bars,
    // (470 - 80) / 20 gives 19, so a least width of 32 wins and the pass below breaks the row.
    // Counting at least 12 bars keeps a few signals from becoming very wide.
    if (m_actAutoAdjust->isChecked())
        l.b = qMax(((l.W - 10) - maxRowPixels) / qMax(maxRowSignals, 12), m_minBarWidth);

    // A row wider than the view goes on in a row of its own below, so that
    // no satellite is drawn past the right edge.
    int x = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const int c = gnss_index_to_constellation(i);
        if (!l.present[c] || !m_table.sates[i].valid)
            continue;
        // A satellite with more bars than the view is wide has them
        // narrower than the least width, rather than cut.
        const int n = qMax(l.barCount[i], 1);
        // For example, 8 bars of 32 do not fit in a view 200 wide, so each gets 190 / 8 = 23.
        l.barWidth[i] = qMin(l.b, qMax((l.W - 10) / n, 1));
        const int group = l.barWidth[i] * n;
        if (l.opensRow[i]) {
            x = 0;
        } else if (x > 0 && 5 + x + group > l.W - 5) {
            l.opensRow[i] = true;
            l.continues[i] = true;
            x = 0;
        }
        if (l.opensRow[i])
            ++l.rows;
        x += group + 8;
    }
    // With no satellites there is no row, and the height below is divided by this.
    l.rows = qMax(l.rows, 1);
    // Rows keep their least height; those that do not fit scroll.
    l.H = qMax((height - l.offset) / l.rows, 120);
    l.contentHeight = qMax(height, l.offset + l.rows * l.H);
    return l;
}

// Whether to scroll is decided once, from the full width. Only then are the rows laid out again in
// the width left beside the bar, which may break them differently.
CN0View::Layout CN0View::fitScrollBar()
{
    const int extent = m_scrollBar->sizeHint().width();
    Layout l = layOut(width(), height());
    const bool scrolls = l.contentHeight > height();
    if (scrolls)
        l = layOut(width() - extent, height());
    m_scrollBar->setGeometry(width() - extent, 0, extent, height());
    // The range also pulls the value back when the content shrinks, so paintEvent() must read the
    // value after this call.
    m_scrollBar->setRange(0, scrolls ? l.contentHeight - height() : 0);
    m_scrollBar->setPageStep(qMax(height(), 1));
    m_scrollBar->setSingleStep(40);
    m_scrollBar->setVisible(scrolls);
    return l;
}

void CN0View::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitScrollBar();
}

void CN0View::wheelEvent(QWheelEvent *e)
{
    // isHidden() tells whether the bar itself was hidden, even while the window is not on screen,
    // where isVisible() would be false either way.
    if (!m_scrollBar->isHidden())
        QCoreApplication::sendEvent(m_scrollBar, e);
    else
        QWidget::wheelEvent(e);
}

QRect CN0View::satelliteBox(int index) const
{
    return index >= 0 && index < GNSS_SATE_TABLE_SIZE ? m_boxes[index] : QRect();
}

void CN0View::paintEvent(QPaintEvent *)
{
    // The layout beside the scroll bar as it now stands.
    const Layout l = fitScrollBar();
    QPainter painter(this);
    const QColor fg = palette().color(QPalette::WindowText);
    const QColor bg = palette().color(QPalette::Window);
    const bool split = m_actSplit->isChecked();
    const bool scrolls = !m_scrollBar->isHidden();
    const int scroll = scrolls ? m_scrollBar->value() : 0;
    const QFontMetrics fm = painter.fontMetrics();
    const int W = l.W;
    const int H = l.H;
    const int line = l.line;
    const int offset = l.offset;
    // Cleared first, so a satellite that is filtered out or gone has a null box, not its old one.
    for (QRect &box : m_boxes)
        box = QRect();

    painter.fillRect(rect(), bg);
    painter.translate(0, -scroll);

    if (m_scheme == 0) {
        painter.save();
        // Each band shown moves the origin by 40, so an unticked one leaves no gap; restore()
        // undoes the moves.
        painter.translate((W - 160) / 2, l.legendY);
        for (int band = 0; band < 4; ++band) {
            if (!(m_bandFilter & (1 << band)))
                continue;
            painter.fillRect(QRect(QPoint(0, 0), QPoint(15, 15)), band_legend_color(band));
            painter.setPen(fg);
            if (color_contrast(band_legend_color(band), bg) < kGraphicsContrast)
                painter.drawRect(QRect(QPoint(0, 0), QPoint(14, 14)));
            painter.drawText(QRect(18, 0, 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromLatin1(gnss_band_name(band)));
            painter.translate(40, 0);
        }
        painter.restore();
    }

    if (!split) {
        painter.setPen(fg);
        painter.drawText(QRect(5, 5, 1000, line), Qt::AlignLeft, l.usedView);
        if (l.bandLine) {
            QString summary;
            for (int band = 0; band < 4; ++band)
                summary += QString::asprintf("%s:%d/%d ", gnss_band_name(band), l.bandUsed[band],
                                             l.bandViewed[band]);
            painter.drawText(QRect(5, 5 + line, 1000, line), Qt::AlignLeft, summary);
        }
        painter.translate(5, offset + H - 40);
    }
    // In split rows the signal counts head each row above its bars.
    const int barHeight = H - 50 - (split ? line - 3 : 0);

    int r = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &sate = m_table.sates[i];
        const int c = gnss_index_to_constellation(i);
        if (!l.present[c] || !sate.valid)
            continue;
        if (l.opensRow[i]) {
            ++r;
            // Drops the shifts drawSate2() made along the previous row, and the scroll with them,
            // which is why it is subtracted again. With H = 121 and an offset of 37 the bars of
            // row one stand on 118 and those of row two on 239; the 40 pixels below hold the
            // labels.
            painter.resetTransform();
            painter.translate(5, offset + H * r - 40 - scroll);
            qDebug() << "Part Index" << r;
            // A row that goes on from the one above keeps its counts there.
            if (split && !l.continues[i]) {
                QString header;
                for (int k = 0; k < 16; ++k) {
                    if (l.sigViewed[c][k] <= 0)
                        continue;
                    const char *name = gnss_signal_name(c, k);
                    header += QString::asprintf("%s:%d/%d ", *name ? name : "U/V", l.sigUsed[c][k],
                                                l.sigViewed[c][k]);
                }
                painter.setPen(fg);
                // The counts stop short of the constellation name at the right.
                const QString name = QString::fromLatin1(gnss_constellation_name(c));
                const int room = W - 10 - fm.horizontalAdvance(name) - 20;
                // The origin is at the foot of the bars, 40 above the row's lower edge, so the
                // row's top is at 40 - H and this text starts 5 below it.
                painter.drawText(QRect(5, 45 - H, qMax(room, 0), line), Qt::AlignLeft,
                                 fm.elidedText(header, Qt::ElideRight, qMax(room, 0)));
                painter.drawText(QRect(QPoint(W - 196, 40 - H), QPoint(W - 15, 39 + line - H)),
                                 Qt::AlignRight | Qt::AlignVCenter, name);
            }
            if (split) {
                painter.setPen(fg);
                painter.setBrush(Qt::NoBrush);
                painter.drawLine(-5, 40, W - 4, 40);
            }
        }
        // Recorded before drawSate2() moves the origin. Adding the scroll back makes the box
        // independent of it: with a foot at 239 and a scroll of 100 the origin maps to 139, and
        // the box starts at 139 + 19 + 100 = 258.
        const QPointF origin = painter.transform().map(QPointF(0, 0));
        m_boxes[i] = QRect(int(origin.x()), int(origin.y()) + 19 + scroll,
                           l.barWidth[i] * l.barCount[i], 18);
        drawSate2(&painter, l.barWidth[i], barHeight, i, l.barCount[i], sate);
    }
}

// Draws one satellite with the origin at the left foot of its bars: bars upwards, signal labels
// and the number's box below. It leaves the origin at the next satellite's place, so calls must
// follow the order of the row.
void CN0View::drawSate2(QPainter *painter, int width, int height, int svid, int signal_count,
                        const gnss_sate &sate)
{
    const QColor fg = palette().color(QPalette::WindowText);
    const QColor bg = palette().color(QPalette::Window);
    const int b = width;
    const int n = signal_count;
    const int c = gnss_index_to_constellation(svid);

    gnss_sate_signal sorted[16];
    const int count = gnss_sorted_signals(c, &sate, sorted);
    int j = 0;
    for (int s = 0; s < count; ++s) {
        const gnss_sate_signal &sig = sorted[s];
        if (!passesBand(c, sig.id) || sig.cn0 == 0)
            continue;
        // A value of 60 fills the height: 45 in a height of 71 gives 53 pixels. Higher values rise
        // above it.
        const int h = int(sig.cn0 / 60.0 * height);
        QColor color = kUnusedBar;
        if (sate.used)
            color = m_scheme == 1 ? cn0_hue_color(sig.cn0) : signal_carrier_color(c, sig.id);
        const int x0 = j * b;
        const int x1 = j * b + b - 1;
        fillOnWindow(painter, QRect(QPoint(x0, -h), QPoint(x1, -1)), color, bg, fg);
        // The value at the top of a bar tall enough to hold it, in the
        // colour that reads on the bar; above a shorter one, on the window
        // in the text colour, clear of the bar's top and its rim.
        const bool inside = h >= kValueHeight;
        // A value of 10 in a height of 71 gives a bar of 11, too short for the text, which then
        // covers -29 to -12, just above the bar's top at -11.
        const int top = inside ? -h : -h - kValueHeight;
        painter->setPen(inside ? color_text_on(color) : fg);
        painter->drawText(QRect(QPoint(x0, top), QPoint(x1, top + kValueHeight - 1)),
                          Qt::AlignCenter, QString::number(sig.cn0));

        // Slot id 0 names no single signal: label it as the main signal.
        const int id = sig.id != 0 ? sig.id : (c == GNSS_GAL ? 7 : 1);
        const char *name = gnss_signal_name(c, id);
        if (*name) {
            const QRect box(QPoint(x0, 1), QPoint(x1, 18));
            // The label keeps its carrier colour in both schemes and for unused satellites, so the
            // signal can be told where the bar's colour does not show it.
            fillOnWindow(painter, box, signal_carrier_color(c, id), bg, fg);
            QString label = QString::fromLatin1(name);
            if (painter->fontMetrics().horizontalAdvance(label) > b)
                label = label.left(2);
            painter->setPen(color_text_on(signal_carrier_color(c, id)));
            painter->drawText(box, Qt::AlignCenter, label);
        }
        // Counts the bars drawn, not the signals sorted, so skipped signals leave no gap.
        ++j;
    }

    painter->setPen(fg);
    // Reaches across the 8-pixel gap to the next satellite, so the base line looks unbroken along
    // the row.
    painter->drawLine(-4, 0, b * n + 8, 0);

    // The same 18 rows, 19 to 36, that paintEvent() records in m_boxes.
    const QRect satBox(QPoint(0, 19), QPoint(b * n - 1, 36));
    QString label = QString::asprintf("%c%d", gnss_constellation_letter(c), sate.prn);
    // Too narrow for letter and number, the box shows the number alone.
    if (painter->fontMetrics().horizontalAdvance(label) > b * n)
        label = QString::number(sate.prn);
    if (sate.used) {
        fillOnWindow(painter, satBox, constellation_color(c), bg, fg);
        painter->setPen(color_text_on(constellation_color(c)));
    } else {
        fillOutlined(painter, QRect(QPoint(1, 20), QPoint(b * n - 2, 35)), bg, fg);
        painter->setPen(fg);
    }
    painter->drawText(satBox, Qt::AlignCenter, label);

    // The same step as in layOut()'s second pass; a wider one here would carry rows past the right
    // edge.
    painter->translate(b * n + 8, 0);
}
