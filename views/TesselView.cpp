#include "TesselView.h"
#include "ui_tesselview.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

TesselView::TesselView(QWidget *parent) : QWidget(parent), ui(new Ui::TesselView)
{
    ui->setupUi(this);
    setWindowTitle(tr("Tessel View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/direction.png")));
}

TesselView::~TesselView()
{
    delete ui;
}

void TesselView::onGnssYaw(double newYaw)
{
    // A NaN compares unequal to everything, so it always counts as a change.
    if (newYaw == m_yaw)
        return;
    m_yaw = newYaw;
    update();
}

void TesselView::onTesselFixMode(tessel_fix_mode fixMode)
{
    if (fixMode == m_fixMode)
        return;
    m_fixMode = fixMode;
    update();
}

TesselView::face TesselView::layOut(int w, int h) const
{
    face f;
    // A card needs g = 100 to keep its numbers and badge apart; in a view
    // smaller than that it is drawn whole, scaled down, not cut.
    const int fit = qMin(w / 2, h / 2);
    f.g = qMax(fit, 100);
    if (fit < 100 && fit > 0)
        f.scale = fit / 100.0;
    // On a card under its full size the badge narrows to stay clear of the
    // numbers beside it (90 and 270 at a heading of 0).
    const int half = qBound(30, f.g - 64, 50);
    f.badge = QRect(-half, -15, 2 * half, 30);
    switch (m_fixMode) {
    case 'A':
        f.fill = QColor(0x2E, 0xCC, 0x71);
        f.label = tr("Fix");
        break;
    case 'E':
        f.fill = QColor(0xF1, 0xC4, 0x0F);
        f.label = tr("Float");
        break;
    default:
        f.fill = QColor(0x95, 0xA5, 0xA6);
        f.label = tr("Invalid");
        break;
    }
    const QFontMetrics fm(font());
    f.labelInk = fm.boundingRect(QRect(-49, 16, 100, 30), Qt::AlignCenter, f.label);

    // Card numbers move round with the card but stay upright; one that
    // passes under the badge or the mode's label is hidden there rather
    // than printed over them. A heading that is not a number (a "nan" in the
    // sentence) places no card: its boxes would have no coordinates.
    const QRect keepOff = f.labelInk.adjusted(-1, -1, 1, 1);
    for (int d = 0; d < 360 && std::isfinite(m_yaw); d += 30) {
        const double a = qDegreesToRadians(d - m_yaw);
        const QRect box(int(std::sin(a) * (f.g - 49)) - 12, int(std::cos(a) * (45 - f.g)) - 10, 24,
                        20);
        const QRect ink = fm.boundingRect(box, Qt::AlignCenter, QString::number(d));
        if (!ink.intersects(f.badge) && !ink.intersects(keepOff))
            f.numbers.append({d, box, ink});
    }
    return f;
}

void TesselView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const face f = layOut(w, h);
    const int g = f.g;
    painter.translate(w / 2, h / 2);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (f.scale != 1)
        painter.scale(f.scale, f.scale);
    const QPen pen(Qt::black, 2);
    painter.setPen(pen);

    // Card: outer ring, darker band, inner face.
    const QColor silver(0xBD, 0xC3, 0xC7);
    const QColor concrete(0x95, 0xA5, 0xA6);
    painter.setBrush(silver);
    painter.drawEllipse(QRect(QPoint(5 - g, 5 - g), QPoint(g - 6, g - 6)));
    painter.setBrush(concrete);
    painter.drawEllipse(QRect(QPoint(17 - g, 17 - g), QPoint(g - 18, g - 18)));
    painter.setBrush(silver);
    painter.drawEllipse(QRect(QPoint(25 - g, 25 - g), QPoint(g - 26, g - 26)));

    // Ticks every 6 degrees, long ones every 30, turning with the card.
    painter.save();
    painter.rotate(-m_yaw);
    for (int i = 0; i < 60; ++i) {
        painter.drawLine(0, 26 - g, 0, (i % 5 == 0) ? 35 - g : 30 - g);
        painter.rotate(6);
    }
    painter.restore();

    // Fixed index mark at the top, its tip on the inner face.
    const QPoint mark[3] = {QPoint(0, 25 - g), QPoint(-16, 9 - g), QPoint(16, 9 - g)};
    painter.setBrush(QColor(0xE7, 0x4C, 0x3C));
    painter.drawPolygon(mark, 3);

    // Needle: red half towards the card's 0 mark, white half opposite.
    painter.save();
    painter.rotate(-m_yaw);
    painter.setPen(Qt::NoPen);
    const QPoint needle[3] = {QPoint(-15, 0), QPoint(0, 25 - g), QPoint(15, 0)};
    painter.setBrush(QColor(0xC0, 0x39, 0x2B).lighter(150));
    painter.drawPolygon(needle, 3);
    painter.rotate(180);
    painter.setBrush(Qt::white);
    painter.drawPolygon(needle, 3);
    painter.restore();

    painter.setPen(pen);
    painter.setBrush(f.fill);
    painter.drawRoundedRect(f.badge, 6, 6, Qt::AbsoluteSize);
    painter.drawText(f.badge, Qt::AlignCenter, QString::asprintf("%.2f\u00b0", m_yaw));
    painter.drawText(QRect(-49, 16, 100, 30), Qt::AlignCenter, f.label);
    for (const face::number &n : f.numbers)
        painter.drawText(n.box, Qt::AlignCenter, QString::number(n.degrees));
}
