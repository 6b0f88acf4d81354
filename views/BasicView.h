#ifndef BASICVIEW_H
#define BASICVIEW_H

// Position, altitude, UTC time and date in large type that grows and
// shrinks with the view.

#include "LabelThrottle.h"
#include "gnss_types.h"

#include <QFont>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace Ui {
class BaseView;
}

class BasicView : public QWidget
{
    Q_OBJECT

public:
    explicit BasicView(QWidget *parent = nullptr);
    ~BasicView() override;

    bool eventFilter(QObject *obj, QEvent *e) override;
    QSize sizeHint() const override { return QSize(350, 148); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    int latlongFormat() const { return m_latlongFormat; }
    // The point size the last fitting chose for every label.
    int fittedPointSize() const { return m_fittedPointSize; }
    // Below this size the digits are hard to read: the labels keep room for
    // it and the view scrolls instead of fitting a smaller font.
    static constexpr int LeastPointSize = 9;

public Q_SLOTS:
    void onGnssLatlong(gnss_latlong ll);
    void onGnssTime(gnss_time tt);
    void onGnssDate(gnss_date dd);
    void onAltitude(gnss_altitude alt);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void fitFont();
    // The text the font is fitted to in the current format.
    QString fitSample() const;
    // Keeps the labels big enough for the least legible size.
    void keepRoomForLeastFont();

    std::unique_ptr<Ui::BaseView> ui;
    QFont m_font;
    QSettings m_settings;
    int m_latlongFormat = 2;
    gnss_latlong m_latlong{};
    int m_fittedPointSize = 0;
    // Type this large is filled as outlines on every repaint rather than
    // copied from the glyph cache.
    LabelThrottle m_labels{this};
};

#endif // BASICVIEW_H
