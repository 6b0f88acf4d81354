/*
 * Shows position, altitude, time and date in labels whose font is refitted as the view changes
 * size. The incoming slots format valid data through one shared m_labels object and blank the
 * labels for invalid data. A resize of the longitude label, caught in the event filter, triggers
 * the search for the largest fitting size, which then goes to every child widget. A left click on
 * latitude or longitude steps the coordinate format, which also changes the sample text used for
 * measuring. The format is read from the settings on construction and written back on close.
 */
#include "BasicView.h"
#include "ui_BaseView.h"

#include "position_text.h"
#include "view_scroll.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

namespace {

// Registered once per process: the font database keeps every registration
// until the process ends, so one per view would grow with every opening.
QString digitFontFamily()
{
    static const QString family = [] {
        const int regular = QFontDatabase::addApplicationFont(
            QStringLiteral(":/gfx/fonts/CourierPrime-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/gfx/fonts/CourierPrime-Bold.ttf"));
        // A failed registration has no families, so value(0) gives an empty string here, and the
        // constructor takes that as the sign to use the system font.
        return QFontDatabase::applicationFontFamilies(regular).value(0);
    }();
    return family;
}

} // namespace

BasicView::BasicView(QWidget *parent) : QWidget(parent), ui(new Ui::BaseView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    const QString family = digitFontFamily();
    if (!family.isEmpty()) {
        m_font.setFamily(family);
        qDebug() << "Self baseview font" << family;
    } else {
        // Without the embedded font the digits still need a fixed pitch.
        m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The point size hardly matters, since measuring and fitting each set their own on a copy
        // of m_font.
        m_font.setPointSize(font().pointSize());
    }
    // Set after both branches, because the fallback assigns a whole new font and would drop an
    // earlier strategy.
    m_font.setStyleStrategy(QFont::PreferAntialias);

    setWindowTitle(tr("Basic View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/clockx.png")));
    ui->labelLat->installEventFilter(this);
    ui->labelLon->installEventFilter(this);
    ui->labelLat->setStatusTip(tr("Latitude in degree"));
    ui->labelLon->setStatusTip(tr("Longitude in degree"));
    ui->labelAlt->setStatusTip(tr("Altitude in meter"));
    ui->labelTime->setStatusTip(tr("Time of UTC"));
    ui->labelDate->setStatusTip(tr("Date of UTC"));
    // Must be read before keepRoomForLeastFont(), whose sample text depends on the format.
    m_latlongFormat = m_settings.value(QStringLiteral("BasicView/LatLongFormat"), 2).toInt();
    m_latlong = gnss_latlong{};
    keepRoomForLeastFont();
}

// Defined here because the header only forward-declares Ui::BaseView, and unique_ptr needs the
// complete type to delete it.
BasicView::~BasicView() = default;

void BasicView::onGnssLatlong(gnss_latlong ll)
{
    // Kept even when invalid, so that a format click can redraw the latest state without waiting
    // for new data.
    m_latlong = ll;
    if (ll.valid) {
        // The closure holds its own copies of the position and the format, so it does not read
        // members when it runs.
        m_labels.format(ui->labelLat,
                        [=, style = m_latlongFormat] { return latitude_qstring(ll.lat, style); });
        m_labels.format(ui->labelLon,
                        [=, style = m_latlongFormat] { return longitude_qstring(ll.lon, style); });
    } else {
        m_labels.setText(ui->labelLat, QString());
        m_labels.setText(ui->labelLon, QString());
    }
}

void BasicView::onGnssTime(gnss_time tt)
{
    if (tt.valid)
        m_labels.format(ui->labelTime, [=] {
            return QString::asprintf("%02d:%02d:%02d.%03d", tt.hour, tt.minute, tt.second,
                                     tt.millisecond);
        });
    else
        m_labels.setText(ui->labelTime, QString());
}

void BasicView::onGnssDate(gnss_date dd)
{
    if (dd.valid)
        m_labels.format(ui->labelDate, [=] {
            return QString::asprintf("%04d-%02d-%02d", dd.year, dd.month, dd.day);
        });
    else
        m_labels.setText(ui->labelDate, QString());
}

void BasicView::onAltitude(gnss_altitude alt)
{
    if (alt.valid)
        m_labels.format(ui->labelAlt, [=] { return QString::asprintf("%.1fm", alt.altitude); });
    else
        m_labels.setText(ui->labelAlt, QString());
}

// Stands in for the widest coordinate: 15 characters in format 0, 16 in format 1 and 17 in format
// 2. Changing the format therefore calls for new minimum sizes and a new fit.
QString BasicView::fitSample() const
{
    QString sample = QStringLiteral("NE000D00000000D");
    if (m_latlongFormat == 1)
        sample += QLatin1Char('M');
    else if (m_latlongFormat == 2)
        sample += QStringLiteral("MM");
    return sample;
}

void BasicView::keepRoomForLeastFont()
{
    QFont least(m_font);
    least.setPointSize(LeastPointSize);
    const QFontMetrics metrics(least);
    const QRect sample = metrics.boundingRect(fitSample());
    // The glyph bounds of the sample can be lower than the full line height, so the larger of the
    // two counts.
    const int height = std::max(sample.height(), metrics.height()) + 2;
    for (QLabel *value : {ui->labelLat, ui->labelLon, ui->labelAlt, ui->labelTime, ui->labelDate}) {
        // The fitting measures against the contents inside the box frame.
        const QMargins inner = value->contentsMargins();
        const int frame = 2 * value->frameWidth();
        value->setMinimumSize(sample.width() + frame + inner.left() + inner.right() + 1,
                              height + frame + inner.top() + inner.bottom());
    }
    for (QLabel *caption : {ui->label, ui->label_4, ui->label_5, ui->label_6, ui->label_7})
        caption->setMinimumSize(metrics.horizontalAdvance(caption->text()) + 2, height);
}

// Tries point sizes upwards from 2 and stops at the first that is too big: if 14 overflows, 13 is
// used. If even 2 overflows the result is 1, and if nothing does it is 120. Only the longitude
// label's area is measured, and its size serves all the labels.
void BasicView::fitFont()
{
    const QString sample = fitSample();
    const QRect area = ui->labelLon->contentsRect();

    int size = 120;
    for (int n = 2; n <= 120; ++n) {
        QFont f(m_font);
        f.setPointSize(n);
        const QFontMetrics metrics(f);
        const QRect bounds = metrics.boundingRect(sample);
        // The captions share the rows; Chinese ones are drawn by a fallback
        // font that may stand taller than the digits.
        const int captionHeight =
            metrics
                .boundingRect(QRect(), 0,
                              ui->label->text() + ui->label_4->text() + ui->label_5->text() +
                                  ui->label_6->text() + ui->label_7->text())
                .height();
        if (std::max(bounds.height(), captionHeight) > area.height() ||
            bounds.width() > area.width()) {
            qDebug() << "Basic View resized" << bounds << area;
            size = n - 1;
            break;
        }
    }
    m_fittedPointSize = size;
    QFont fitted(m_font);
    fitted.setPointSize(size);
    // The search is recursive, so nested widgets get the font as well as direct children.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setFont(fitted);
}

bool BasicView::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == ui->labelLon && e->type() == QEvent::Resize) {
        fitFont();
        // Returning true ends the event here, so the label's own resize handling does not run.
        return true;
    }
    if ((obj == ui->labelLat || obj == ui->labelLon) && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // Cycles 2, 0, 1 and back to 2. The text is redrawn first, then the minimum sizes and the
        // fit follow from the new sample.
        m_latlongFormat = (m_latlongFormat + 1) % 3;
        onGnssLatlong(m_latlong);
        keepRoomForLeastFont();
        // The longer texts of another format would lose their leading
        // digits in the size fitted to the previous one.
        fitFont();
    }
    return QWidget::eventFilter(obj, e);
}

void BasicView::closeEvent(QCloseEvent *e)
{
    // The format is stored only here, so clicks last beyond this view only once it receives a
    // close event.
    m_settings.setValue(QStringLiteral("BasicView/LatLongFormat"), m_latlongFormat);
    QWidget::closeEvent(e);
}
