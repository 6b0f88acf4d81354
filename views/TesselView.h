#ifndef TESSELVIEW_H
#define TESSELVIEW_H

#include "gnss_types.h"

#include <QColor>
#include <QRect>
#include <QVector>
#include <QWidget>

namespace Ui {
class TesselView;
}

// Heading of an attitude receiver: a compass card turning under a fixed
// index mark, the heading as a number and the heading mode as a badge.
class TesselView : public QWidget
{
    Q_OBJECT

public:
    explicit TesselView(QWidget *parent = nullptr);
    ~TesselView() override;

    QSize sizeHint() const override { return QSize(200, 200); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    double yaw() const { return m_yaw; }
    tessel_fix_mode fixMode() const { return m_fixMode; }

    // Where a paint of a w x h view puts its texts, in card units (a card
    // of g = 100 drawn at scale in a view smaller than that): the badge, the
    // mode label's inked text, and the card numbers it draws, each with the
    // box it is centred in and its inked text; a number that would pass
    // under the badge or the label is left out.
    struct face
    {
        int g = 100;
        double scale = 1;
        QRect badge;
        QColor fill;
        QString label;
        QRect labelInk;
        struct number
        {
            int degrees;
            QRect box;
            QRect ink;
        };
        QVector<number> numbers;
    };
    face layOut(int w, int h) const;

public Q_SLOTS:
    void onGnssYaw(double newYaw);
    void onTesselFixMode(tessel_fix_mode fixMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Taken here so that turning the wheel over the card never scrolls the
    // MDI area behind it.
    void wheelEvent(QWheelEvent *) override {}

private:
    Ui::TesselView *ui;
    double m_yaw = 0;
    tessel_fix_mode m_fixMode = 0;
};

#endif // TESSELVIEW_H
