#include "ConstellationView.h"
#include "ui_constellationview.h"

#include "appearance.h"
#include "color_contrast.h"
#include "gnss_helpers.h"
#include "view_colors.h"
#include "view_menus.h"

#include <QActionGroup>
#include <QDebug>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QColor kUnused(0x95, 0xA5, 0xA6);

// The ink of a text drawn centred in box.
QRectF inkOf(const QFontMetrics &fm, const QString &text, const QRectF &box)
{
    const double left = box.center().x() - fm.horizontalAdvance(text) / 2.0;
    const double baseline = box.center().y() - fm.height() / 2.0 + fm.ascent();
    return QRectF(fm.tightBoundingRect(text)).translated(left, baseline);
}

// The least height of ink a name's digits show: below it "13", "16" and
// "18" are hard to tell apart.
const int kLeastDigitInk = 6;

// The rows of ink of the shortest digit as drawn: rows where some pixel is
// darker than a third of the way from the paper to the ink, not the font's
// own measure, which counts the faint edges of a small font's glyphs.
int digitInk(const QFont &font)
{
    int least = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString(QLatin1Char(digit)));
        painter.end();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            rows += std::any_of(line, line + image.width(), [](QRgb c) { return qGray(c) < 170; });
        }
        least = digit == '0' ? rows : std::min(least, rows);
    }
    return least;
}

// The smallest pixel size of the font at which its digits show that ink.
int legiblePixels(QFont font)
{
    // Drawn once per font, not at every paint.
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.constEnd())
        return found.value();
    int pixels = 4;
    for (; pixels < 40; ++pixels) {
        font.setPixelSize(pixels);
        if (digitInk(font) >= kLeastDigitInk)
            break;
    }
    known.insert(key, pixels);
    return pixels;
}

} // namespace

ConstellationView::ConstellationView(QWidget *parent)
    : QWidget(parent), ui(new Ui::ConstellationView), m_repaint(this)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/constellation.png")));
    setWindowTitle(tr("Constellation View"));
    std::memset(m_entries, 0, sizeof m_entries);

    const QString sheet = appTheme == QLatin1String("light")
                              ? QStringLiteral(":/gfx/digital7x.png")
                              : QStringLiteral(":/gfx/digital7xd.png");
    m_digits.load(sheet, QStringLiteral("1234567890$\u00b0.-km COUNT:EWS"), 27, 1);

    buildContextMenu();
    m_filter = m_settings.value(QStringLiteral("ConstellView/Filter"), 0xFFFF).toInt();
    m_actSimple->setChecked(m_settings.value(QStringLiteral("ConstellView/Simple"), true).toBool());
    m_actShowTrack->setChecked(
        m_settings.value(QStringLiteral("ConstellationView/ShowTrack"), true).toBool());
    const auto actions = m_constellGroup->actions();
    for (QAction *a : actions)
        a->setChecked(m_filter & (1 << a->data().toInt()));

    std::memset(m_grid, 0, sizeof m_grid);
    std::memset(m_tracks, 0, sizeof m_tracks);
    std::fill(std::begin(m_reportedElevation), std::end(m_reportedElevation), int16_t(-1));
    m_markCount = 0;
    setMouseTracking(true);
    qDebug() << "ConstellView font" << font().family();
}

ConstellationView::~ConstellationView()
{
    delete ui;
}

void ConstellationView::buildContextMenu()
{
    m_menu = new QMenu(this);
    QAction *capture =
        m_menu->addAction(QIcon(QStringLiteral(":/gfx/camera.png")), tr("Capture view"));
    connect(capture, &QAction::triggered, this, &ConstellationView::captureView);

    m_actSimple = m_menu->addAction(tr("Simple mode"));
    m_actSimple->setCheckable(true);
    connect(m_actSimple, &QAction::triggered, this, qOverload<>(&QWidget::update));

    QAction *clearCn0 =
        m_menu->addAction(QIcon(QStringLiteral(":/gfx/remove")), tr("Clear CN0 samples"));
    connect(clearCn0, &QAction::triggered, this, &ConstellationView::clearCn0Samples);

    m_actShowTrack = m_menu->addAction(tr("Show track"));
    m_actShowTrack->setCheckable(true);
    connect(m_actShowTrack, &QAction::triggered, this, qOverload<>(&QWidget::update));

    QAction *clearTracks = m_menu->addAction(tr("Clear SV tracks"));
    connect(clearTracks, &QAction::triggered, this, &ConstellationView::onClearSVTracks);

    m_menu->addSection(tr("Satellites filter"));
    m_constellGroup = add_filter_actions(m_menu, constellation_filter_texts(), 0);
    connect(m_constellGroup, &QActionGroup::triggered, this, &ConstellationView::onConstellFilter);
}

void ConstellationView::onGnssSatesInfo(const gnss_sate_table &st)
{
    // Tracks and the C/N0 grid take the entries each table updated; the
    // plot keeps the heads of the latest table, taken when it is drawn.
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &e = st.sates[i];
        if (!e.valid || !e.updated)
            continue;
        sv_track_push(&m_tracks[i], e.elevation, e.azimuth);
        // A negative azimuth would truncate into sector 0; it is as invalid
        // as one of 360 or more.
        const int sector = e.azimuth / 15;
        if (e.elevation > 89 || e.azimuth < 0 || sector > 23) {
            if (m_reportedElevation[i] != e.elevation)
                reportBadPosition(i, e);
            continue;
        }
        m_reportedElevation[i] = -1;
        sky_cn0_cell_add(&m_grid[sector][e.elevation / 10], e.cn0);
    }
    if (!m_latest.hold(st, sender()))
        takeHeads(st);
    m_repaint.schedule();
}

void ConstellationView::takeHeads(const gnss_sate_table &st)
{
    gnss_sate_table_walk(m_validEntries, &st, [&](int i) {
        const gnss_sate &e = st.sates[i];
        sky_entry &kept = m_entries[i];
        kept.prn = e.prn;
        kept.cn0 = e.cn0;
        kept.azimuth = e.azimuth;
        kept.elevation = e.elevation;
        kept.used = e.used;
        kept.valid = e.valid;
    });
}

bool ConstellationView::event(QEvent *e)
{
    if (e->type() == QEvent::Paint) {
        if (const gnss_sate_table *latest = m_latest.take())
            takeHeads(*latest);
    }
    return QWidget::event(e);
}

// Out of the pass over every table, which it would otherwise weigh down.
Q_DECL_COLD_FUNCTION void ConstellationView::reportBadPosition(int index, const gnss_sate &e)
{
    m_reportedElevation[index] = e.elevation;
    Q_EMIT showStatusMessage(
        QString::asprintf("Invalid azim and elev in constell view, prn=%d azim=%d elev=%d", e.prn,
                          e.azimuth, e.elevation),
        5000);
}

void ConstellationView::onConstellFilter(QAction *action)
{
    m_filter = apply_filter_action(m_filter, action);
    update();
}

void ConstellationView::onClearSVTracks()
{
    std::memset(m_tracks, 0, sizeof m_tracks);
    update();
}

void ConstellationView::clearCn0Samples()
{
    std::memset(m_grid, 0, sizeof m_grid);
    update();
}

void ConstellationView::captureView()
{
    copy_view_to_clipboard(this);
    Q_EMIT showStatusMessage(tr("Copy constellation image to clipboard"), 3000);
}

void ConstellationView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        m_menu->popup(e->globalPosition().toPoint());
}

QString ConstellationView::markTextAt(const QPoint &pos) const
{
    QString text;
    for (unsigned i = 0; i < m_markCount; ++i) {
        const sky_mark &m = m_marks[i];
        const float dx = m.x - pos.x();
        const float dy = m.y - pos.y();
        if (dx * dx + dy * dy < 225)
            text += QString::asprintf("%c%-3d %2d\u00b0 %3d\u00b0 %c\n",
                                      gnss_constellation_letter(m.constellation), m.prn,
                                      m.elevation, m.azimuth, m.used ? 'U' : ' ');
    }
    return text.trimmed();
}

void ConstellationView::mouseMoveEvent(QMouseEvent *e)
{
    const QString text = markTextAt(e->position().toPoint());
    if (!text.isEmpty())
        QToolTip::showText(e->globalPosition().toPoint(), text);
}

void ConstellationView::closeEvent(QCloseEvent *e)
{
    m_settings.setValue(QStringLiteral("ConstellView/Filter"), m_filter);
    m_settings.setValue(QStringLiteral("ConstellView/Simple"), m_actSimple->isChecked());
    m_settings.setValue(QStringLiteral("ConstellationView/ShowTrack"), m_actShowTrack->isChecked());
    QWidget::closeEvent(e);
}

void ConstellationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fg = palette().color(QPalette::WindowText);
    const QColor bg = palette().color(QPalette::Window);
    const bool simple = m_actSimple->isChecked();
    const bool showTrack = m_actShowTrack->isChecked();

    painter.fillRect(rect(), bg);
    // The legend and the scale keep clear of the plot: in its corners while
    // they fit there, else beside it.
    int items = 0;
    int nameWidth = 0;
    for (int c = 0; c < 7; ++c) {
        if (!(m_filter & (1 << c)))
            continue;
        ++items;
        nameWidth = std::max(nameWidth, 22 + painter.fontMetrics().horizontalAdvance(
                                                 QString::fromLatin1(gnss_constellation_name(c))));
    }
    nameWidth = std::max(nameWidth, 65);
    const sky_frame frame = sky_choose_frame(size(), items, nameWidth, !simple);
    const int R0 = frame.r0;
    const int R = R0 - 30;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(frame.centre);

    // The satellites: each marker sized to the plot, at its own place; one
    // on the horizon drawn in by its radius at most, so it stays inside.
    int shown[GNSS_SATE_TABLE_SIZE];
    QPointF at[GNSS_SATE_TABLE_SIZE];
    int count = 0;
    // A marker holds a two-digit number in a legible font: on a small plot
    // it grows to that, up to half the plot's radius.
    QFont legibleFont = painter.font();
    const int leastPixels = legiblePixels(legibleFont);
    legibleFont.setPixelSize(leastPixels);
    const int d = std::max(
        sky_marker_size(R),
        std::min(QFontMetrics(legibleFont).horizontalAdvance(QStringLiteral("00")) + 2, R / 2));
    m_markerSize = d;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const sky_entry &e = m_entries[i];
        const int c = gnss_index_to_constellation(i);
        // Below the horizon (negative elevations arrive as 166 to 255): no
        // place on the plot.
        if (!(m_filter & (1 << c)) || !e.valid || !sky_elevation_visible(e.elevation))
            continue;
        shown[count] = i;
        at[count] = sky_marker_centre(sky_point(R, e.elevation, e.azimuth), d, R);
        ++count;
    }
    // A marker no other overlaps (by more than a pixel) is clear: its name
    // must show; one under or over others may leave its name to the tool tip.
    bool clear[GNSS_SATE_TABLE_SIZE];
    for (int k = 0; k < count; ++k) {
        clear[k] = true;
        for (int j = 0; j < count && clear[k]; ++j)
            clear[k] = j == k || QLineF(at[k], at[j]).length() >= d - 1;
    }

    // What the satellites' labels beside their markers must keep clear of,
    // in plot coordinates, beyond the plot's lines: every other label and
    // marker, the legend and the scale.
    QVector<QRectF> taken;
    m_drawnLabels.clear();
    m_plotCentre = frame.centre;
    m_plotRadius = R;
    // Whether a box (plot coordinates) lies clear of every marker.
    const auto clearOfMarkers = [&](const QRectF &box) {
        for (int k = 0; k < count; ++k) {
            const double nx = std::clamp(at[k].x(), box.left(), box.right());
            const double ny = std::clamp(at[k].y(), box.top(), box.bottom());
            if (std::hypot(nx - at[k].x(), ny - at[k].y()) < d / 2.0 + 1)
                return false;
        }
        return true;
    };
    const auto drawn = [&](const QRectF &box, LabelKind kind, const QString &text,
                           const QFont &font = QFont(), int mark = -1) {
        m_drawnLabels.append({box.translated(frame.centre), kind, text, font, mark});
    };

    // C/N0 grid: each cell an annular sector, because inner rings are drawn
    // over outer ones.
    int sector0Mean[SKY_RINGS] = {};
    struct gridNumber
    {
        QRect box;
        int mean;
    };
    QVector<gridNumber> gridNumbers;
    if (!simple) {
        painter.setPen(Qt::NoPen);
        for (int s = 0; s < SKY_SECTORS; ++s) {
            const int a = 15 * s;
            for (int k = 0; k < SKY_RINGS; ++k) {
                const sky_cn0_cell &cell = m_grid[s][k];
                const int mean = cell.count > 0 ? int(cell.sum / cell.count) : 0;
                painter.setBrush(mean != 0 ? cn0_hue_color(mean) : bg);
                const int r = (9 - k) * R / 9;
                const int corner = (s >= 7 && s <= 17) ? -r - 1 : -r;
                painter.setPen(Qt::NoPen);
                painter.drawPie(QRect(corner, corner, 2 * r + 1, 2 * r + 1), (90 - a) * 16,
                                -15 * 16);
                if (s == 0)
                    sector0Mean[k] = mean;
                if (k <= 7 && mean != 0)
                    gridNumbers.append({sky_label_rect(r - R / 18, a + 7.5, 40, 20), mean});
            }
        }
    }

    // A cell's number where no marker covers it; the markers come later.
    painter.setPen(Qt::black);
    for (const gridNumber &g : std::as_const(gridNumbers)) {
        const QString text = QString::number(g.mean);
        const QRectF ink = inkOf(painter.fontMetrics(), text, g.box);
        if (!clearOfMarkers(ink))
            continue;
        painter.drawText(g.box, Qt::AlignCenter, text);
        drawn(ink, GridNumber, text);
        taken.append(ink);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(fg, 1, Qt::SolidLine));
    painter.drawEllipse(QRect(QPoint(-R, -R), QPoint(R - 1, R - 1)));

    QPen dashed(fg, 1, Qt::CustomDashLine);
    dashed.setDashPattern({4, 2});
    painter.setPen(dashed);
    const int rings = simple ? 3 : 9;
    for (int i = 1; i < rings; ++i) {
        const int F = (rings - i) * R / rings;
        painter.drawEllipse(QRect(QPoint(-F, -F), QPoint(F - 1, F - 1)));
    }
    // The elevation labels stand across the north spoke, and near the
    // zenith across its neighbours too: a spoke that would run through one
    // ends outside it, short of the zenith.
    struct elevationLabel
    {
        QRect box;
        QRectF ink;
        QString text;
    };
    QVector<elevationLabel> elevationLabels;
    if (!simple) {
        const double s75 = std::sin(qDegreesToRadians(7.5));
        const double c75 = std::cos(qDegreesToRadians(7.5));
        const int ringStep = sky_elevation_label_step(R, m_digits.glyphHeight());
        for (int k = 0; k < SKY_RINGS; ++k) {
            if (sector0Mean[k] != 0 || (k + 1) % ringStep != 0)
                continue;
            const int rr = int((9 - k) * R / 9 - (R / 9) * 0.7);
            const QString text = QString::asprintf("%d\u00b0", 10 * (k + 1));
            const QSizeF size(m_digits.glyphWidth() * text.size(), m_digits.glyphHeight());
            // Clear of the north spoke, whole on its right.
            const int x = std::max(int(rr * s75), int(std::ceil(size.width() / 2)) + 4);
            const int y = int(-rr * c75);
            const QRectF ink(QPointF(x - size.width() / 2, y - size.height() / 2), size);
            if (clearOfMarkers(ink))
                elevationLabels.append(
                    {QRect(QPoint(x - 20, y - 10), QPoint(x + 19, y + 9)), ink, text});
        }
    }
    const int spokes = simple ? 12 : 24;
    m_drawnSpokes.clear();
    painter.save();
    for (int j = 0; j < spokes; ++j) {
        const double angle = 360.0 * j / spokes;
        double inner = 0;
        for (const elevationLabel &l : std::as_const(elevationLabels))
            inner = std::max(inner, sky_spoke_leaves_box(angle, l.ink, 2));
        painter.setRenderHint(QPainter::Antialiasing, j % 3 != 0);
        if (inner < R) {
            painter.drawLine(QPointF(0, -R), QPointF(0, -inner));
            const QPointF along(std::sin(qDegreesToRadians(angle)),
                                -std::cos(qDegreesToRadians(angle)));
            m_drawnSpokes.append(QLineF(frame.centre + along * R, frame.centre + along * inner));
        }
        painter.rotate(360.0 / spokes);
    }
    painter.restore();
    painter.setPen(QPen(fg, 1, Qt::SolidLine));

    const QFont baseFont = painter.font();
    QFont compassFont = baseFont;
    if (compassFont.pointSizeF() > 0)
        compassFont.setPointSizeF(compassFont.pointSizeF() + 2);
    else
        compassFont.setPixelSize(compassFont.pixelSize() + 2);
    compassFont.setWeight(QFont::Weight(700));
    // On a small plot only every second or third spoke keeps its label.
    const QFontMetrics compassMetrics(compassFont);
    const QSize labelSize(
        std::max(painter.fontMetrics().horizontalAdvance(QStringLiteral("345\u00b0")),
                 compassMetrics.horizontalAdvance(QLatin1Char('W'))) +
            2,
        std::max(painter.fontMetrics().height(), compassMetrics.height()));
    const int labelStep = sky_azimuth_label_step(spokes, R0 - 15, labelSize);
    // Each label outside the horizon, where no marker reaches it.
    for (int j = 0; j < spokes; j += labelStep) {
        const int a = 360 * j / spokes;
        const bool compassPoint = a % 90 == 0;
        static const char *const compass[] = {"N", "E", "S", "W"};
        const QString text =
            compassPoint ? QString::fromLatin1(compass[a / 90]) : QStringLiteral("%1\u00b0").arg(a);
        const QFontMetrics &metrics = compassPoint ? compassMetrics : painter.fontMetrics();
        const QRectF around = inkOf(metrics, text, QRectF(-20, -15, 40, 30));
        const QRect box = sky_label_rect(sky_label_distance(R0 - 15, a, around, R + 2), a, 40, 30);
        QRect inked;
        painter.setFont(compassPoint ? compassFont : baseFont);
        painter.drawText(box, Qt::AlignCenter, text, &inked);
        painter.setFont(baseFont);
        if (compassPoint)
            m_compass[a / 90] = inked.translated(frame.centre);
        drawn(inkOf(metrics, text, box), AzimuthLabel, text);
        taken.append(inked);
    }
    taken.append(QRectF(frame.legend.translated(-frame.centre)));
    if (!frame.scale.isEmpty())
        taken.append(QRectF(frame.scale.translated(-frame.centre)));

    for (const elevationLabel &l : std::as_const(elevationLabels)) {
        m_digits.drawTextAligned(&painter, l.box, l.text, Qt::AlignCenter);
        drawn(l.ink, ElevationLabel, l.text);
        taken.append(l.ink);
    }

    // A name goes inside its marker in a font that fits it there, no
    // smaller than its digits stay legible; where the whole name does not
    // fit, the number alone (the colour tells the system). A clear marker
    // whose number does not fit either is named beside it, in the view's
    // own font, where that covers nothing and no line of the plot runs
    // through it.
    QFont markFont = baseFont;
    const auto labelOf = [](int c, int prn) {
        return QString::asprintf("%c%d", gnss_constellation_letter(c), prn);
    };
    int fontPixels = QFontInfo(baseFont).pixelSize();
    markFont.setPixelSize(fontPixels);
    while (fontPixels > leastPixels &&
           QFontMetrics(markFont).horizontalAdvance(QStringLiteral("G00")) + 2 > d) {
        --fontPixels;
        markFont.setPixelSize(fontPixels);
    }
    const auto fits = [d](const QFont &f, const QString &text) {
        return QFontMetrics(f).horizontalAdvance(text) + 2 <= d;
    };

    m_markCount = 0;
    QVector<int> beside;
    for (int k = 0; k < count; ++k)
        taken.append(QRectF(at[k].x() - d / 2.0, at[k].y() - d / 2.0, d, d));
    // Whether a later marker covers any of box.
    const auto coveredLater = [&](int k, const QRectF &box) {
        for (int j = k + 1; j < count; ++j) {
            const double nx = std::clamp(at[j].x(), box.left(), box.right());
            const double ny = std::clamp(at[j].y(), box.top(), box.bottom());
            if (std::hypot(nx - at[j].x(), ny - at[j].y()) < d / 2.0)
                return true;
        }
        return false;
    };
    for (int k = 0; k < count; ++k) {
        const int i = shown[k];
        const sky_entry &e = m_entries[i];
        const int c = gnss_index_to_constellation(i);
        const QColor color = e.used ? constellation_color(c) : kUnused;
        if (showTrack) {
            const sv_track &t = m_tracks[i];
            for (int l = 0; l < SV_TRACK_POINTS; ++l) {
                const sv_track_point &tp = t.points[(t.n + l) % SV_TRACK_POINTS];
                if (!tp.present)
                    continue;
                const QPoint p = sky_point(R, tp.elevation, tp.azimuth);
                painter.fillRect(QRect(QPoint(p.x() - 2, p.y() - 2), QPoint(p.x() + 1, p.y() + 1)),
                                 color);
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at[k], d / 2.0, d / 2.0);
        // A fill too close to the window's colour (a blue marker on the dark
        // theme's grey) gets a rim in the text colour, inside its disc, so
        // the marker stands out as its colour alone would not.
        if (color_contrast(color, bg) < kGraphicsContrast) {
            painter.setPen(QPen(fg, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at[k], d / 2.0 - 1, d / 2.0 - 1);
        }
        const QString name = labelOf(c, e.prn);
        const QString number = QString::number(e.prn);
        QString text;
        QFont font = markFont;
        if (fits(markFont, name)) {
            text = name;
        } else if (fits(markFont, number)) {
            text = number;
        } else {
            for (int px = fontPixels - 1; px >= leastPixels && text.isEmpty(); --px) {
                font.setPixelSize(px);
                if (fits(font, number))
                    text = number;
            }
        }
        const QRectF box(at[k].x() - 20, at[k].y() - 10, 40, 20);
        const QFontMetrics metrics(font);
        if (!text.isEmpty() && (clear[k] || !coveredLater(k, inkOf(metrics, text, box)))) {
            painter.setFont(font);
            painter.setPen(color_text_on(color));
            painter.drawText(box, Qt::AlignCenter, text);
            drawn(inkOf(metrics, text, box), MarkerLabel, text, font,
                  m_markCount < SKY_MARKS_MAX ? int(m_markCount) : -1);
        } else if (text.isEmpty() && clear[k]) {
            beside.append(k);
        }
        if (m_markCount < SKY_MARKS_MAX) {
            sky_mark &m = m_marks[m_markCount++];
            m.x = float(at[k].x() + frame.centre.x());
            m.y = float(at[k].y() + frame.centre.y());
            m.elevation = e.elevation;
            m.azimuth = uint16_t(e.azimuth);
            m.prn = e.prn;
            m.constellation = c;
            m.used = e.used;
        }
    }
    painter.setFont(baseFont);
    painter.setPen(fg);
    const QFontMetrics fm(baseFont);
    const QRectF view = QRectF(rect()).translated(-frame.centre);
    for (int k : std::as_const(beside)) {
        const int i = shown[k];
        const QString name = labelOf(gnss_index_to_constellation(i), m_entries[i].prn);
        bool placed = false;
        for (const QString &text : {name, QString::number(m_entries[i].prn)}) {
            const QSizeF box(fm.horizontalAdvance(text) + 2, fm.height());
            const double r = d / 2.0 + 1;
            const QPointF corners[] = {{at[k].x() + r, at[k].y() - box.height() / 2},
                                       {at[k].x() - r - box.width(), at[k].y() - box.height() / 2},
                                       {at[k].x() - box.width() / 2, at[k].y() - r - box.height()},
                                       {at[k].x() - box.width() / 2, at[k].y() + r}};
            for (const QPointF &corner : corners) {
                const QRectF label(corner, box);
                bool free = view.contains(label) && sky_box_clear_of_lines(label, R, rings, spokes);
                for (int t = 0; t < taken.size() && free; ++t)
                    free = !taken.at(t).intersects(label);
                if (!free)
                    continue;
                painter.drawText(label, Qt::AlignCenter, text);
                taken.append(label);
                drawn(label, SideLabel, text, baseFont, k < SKY_MARKS_MAX ? k : -1);
                placed = true;
                break;
            }
            if (placed)
                break;
        }
    }
    painter.setFont(baseFont);

    painter.resetTransform();
    painter.translate(frame.legend.topLeft());
    // The letters on the squares on whole pixels: a thin stem smoothed
    // across two pixels ("I") reads as a shade of its square, not as ink.
    QFont letterFont = baseFont;
    letterFont.setStyleStrategy(QFont::NoAntialias);
    for (int c = 0; c < 7; ++c) {
        if (!(m_filter & (1 << c)))
            continue;
        painter.fillRect(QRect(QPoint(0, 0), QPoint(15, 15)), constellation_color(c));
        if (color_contrast(constellation_color(c), bg) < kGraphicsContrast) {
            painter.setPen(fg);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(0, 0), QPoint(14, 14)));
        }
        painter.setPen(color_text_on(constellation_color(c)));
        painter.setFont(letterFont);
        painter.drawText(QRect(QPoint(0, 0), QPoint(15, 15)), Qt::AlignCenter,
                         QString(QLatin1Char(gnss_constellation_letter(c))));
        painter.setFont(baseFont);
        if (frame.names) {
            const QRect box(QPoint(20, 0), QPoint(frame.legend.width() - 1, 15));
            painter.fillRect(box, bg);
            painter.setPen(fg);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromLatin1(gnss_constellation_name(c)));
        }
        painter.translate(frame.legendRow ? 20 : 0, frame.legendRow ? 0 : 20);
    }

    if (!simple) {
        painter.resetTransform();
        painter.translate(frame.scale.topLeft());
        QLinearGradient gradient(0, 80, 0, 0);
        for (int i = 0; i <= 4; ++i)
            gradient.setColorAt(i * 0.25, QColor::fromHsv(30 * i, 220, 235, 255));
        painter.fillRect(QRect(QPoint(0, 0), QPoint(15, 79)), gradient);
        m_digits.drawTextAligned(&painter, QRect(QPoint(0, 0), QPoint(15, 19)),
                                 QStringLiteral("60"), Qt::AlignHCenter | Qt::AlignTop);
        m_digits.drawTextAligned(&painter, QRect(QPoint(0, 30), QPoint(15, 49)),
                                 QStringLiteral("30"), Qt::AlignCenter);
        m_digits.drawTextAligned(&painter, QRect(QPoint(0, 60), QPoint(15, 79)),
                                 QStringLiteral("0"), Qt::AlignHCenter | Qt::AlignBottom);
    }
}
