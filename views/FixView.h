#ifndef FIXVIEW_H
#define FIXVIEW_H

// Position fixes as coloured dots around a centre point, with distance rings,
// a side panel of the current fix, running means, epoch counts per fix
// quality and the horizontal accuracy figures about the centre.

#include "LabelThrottle.h"
#include "RepaintThrottle.h"
#include "fixpoint.h"

#include <QImage>
#include <QMenu>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QSettings>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QScrollArea;
class QLabel;
class QPainter;

namespace Ui {
class FixView;
}

class FixView : public QWidget
{
    Q_OBJECT

public:
    // A week of one fix per second.
    static constexpr size_t kMaxPoints = 604800;

    explicit FixView(QWidget *parent = nullptr);
    ~FixView() override;

    bool eventFilter(QObject *obj, QEvent *e) override;
    QSize sizeHint() const override { return QSize(200, 200); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // Metres per pixel at a zoom level 0..20.
    static double zoomScale(int level);

    size_t pointCount() const { return m_points.size(); }
    // Points oldest first.
    const fixpoint &point(size_t i) const;
    bool centerSet() const { return m_centerSet != 0; }
    double centerLatitude() const { return m_centerLat; }
    double centerLongitude() const { return m_centerLon; }
    int zoomLevel() const { return m_zoom; }
    int latlongFormat() const { return m_latlongFormat; }
    int speedUnit() const { return m_speedUnit; }
    uint32_t filterMask() const { return m_filterMask; }
    bool followCurrentPoint() const { return m_follow; }
    QMenu *contextMenu() { return &m_menu; }
    // The points the last paint counted ("Points: %d").
    int paintedPointCount() const { return m_lastCounted; }

    // Paints the canvas of size w x h; the canvas's paint events come here.
    void paintCanvas(QPainter &painter, int w, int h);

    // Where the texts over the canvas go on a canvas of w x h, in canvas
    // pixels, for a line height of lineHeight and the centre text's one-line
    // and two-line widths (0 when no centre is set): the point count at the
    // top left, the north mark at the top right, the centre lines at the
    // bottom left and the legend at the bottom right, the legend only when
    // asked for and there is room for it outside the plot's middle. None of
    // them lies over another.
    struct overlays
    {
        QRect points;
        QRect north;
        QRect legend; // empty when hidden
        QVector<QRect> centre;
    };
    // With rings every ringSpacing pixels the legend keeps clear of each
    // ring that lies whole on the canvas, or hides.
    static overlays placeOverlays(int w, int h, int lineHeight, int pointsWidth, int centreOneLine,
                                  int centreTwoLines, bool legend, int ringSpacing = 0);
    // Where each ring's distance goes on a canvas of w x h with a ring every
    // spacing pixels out to reach, for the sizes of their texts (advance and
    // font height, the first ring's first), in canvas pixels: beside its
    // ring, outside it in a box 4 pixels wider and higher where there is
    // room and inside it where not, clear of the canvas's edge, of the texts
    // o places, of the crosshair, of every ring and of each other. An empty
    // rectangle where a ring goes without.
    static QVector<QRect> placeRingLabels(const overlays &o, int w, int h, int spacing, int reach,
                                          const QVector<QSize> &texts);
    // What the last paint drew over the canvas, in canvas pixels: the
    // overlays (the centre lines empty where points lay under them) and
    // the ring distances' boxes.
    const overlays &paintedOverlays() const { return m_paintedOverlays; }
    const QVector<QRect> &paintedRingLabels() const { return m_paintedRingLabels; }
    // The least canvas: below it the view scrolls.
    static constexpr int CanvasLeast = 160;

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    void onGnssTime(gnss_time time);
    void onGnssLatlong(gnss_latlong latlong);
    void onGnssFixQuality(fix_quality fix_quality);
    void onGnssFixMode(fix_mode fix_mode);
    void onGnssAltitude(gnss_altitude altitude);
    void onGnssVelocity(gnss_velocity velocity);
    void onRemoveAllPoints();
    void onFilterAction(QAction *action);
    void onCaptureView();
    void onToggleGizmo();
    void onToggleLegend();
    void onToggleFollowCurrentPoint();
    void onGnssHDop(double hdop);
    void onNumSvInUse(int count);
    void onGnssStd(double stdLat, double stdLon, double stdAlt);

private Q_SLOTS:
    void on_pushButtonCalculate_clicked();
    void on_setCenterPoint();
    void on_pollAverageLatlong();
    void onResetButtonClicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    struct accumulator
    {
        int32_t count;
        double sum;
        void add(double v)
        {
            count += 1;
            sum += v;
        }
        double mean() const { return count < 1 ? 0.0 : sum / count; }
    };

    fixpoint &latest();
    fixpoint &pointAt(size_t i);
    void setZoom(int level);
    void refreshCounts();
    void buildCountRows();
    void setSidePanelVisible(bool visible);
    void refreshCanvas();
    // New data: the canvas repaints from the latest points at most every
    // 100 ms, as the live stream may arrive in a hundred reads a second.
    void scheduleCanvas();
    void invalidateLayer() { m_layerValid = false; }
    bool prepareLayer(int w, int h, qreal dpr);
    int layerPixel(const fixpoint &p, bool *counted) const;
    QRect dotRect(int pixel) const;
    void blitDot(int pixel, int level, const QRect &clip);
    void foldPoints(size_t begin, size_t end);
    void unfoldOldest();
    QImage dotSprite(int level, qreal dpr) const;

    std::unique_ptr<Ui::FixView> ui;
    QPixmap m_marker;
    QPixmap m_northMark;

    // The points, oldest first, in a ring that reuses the oldest record once
    // it holds kMaxPoints: m_head is the oldest when the ring is full.
    std::vector<fixpoint> m_points;
    size_t m_head = 0;

    double m_centerLat = 0;
    double m_centerLon = 0;
    int32_t m_centerSet = 0;
    int m_ringSpacing = 50;
    int m_zoom = 4;

    double m_dragX = 0;
    double m_dragY = 0;
    double m_dragLat = 0;
    double m_dragLon = 0;
    int32_t m_dragCenterSet = 0;

    QMenu m_menu;
    QActionGroup *m_filterGroup = nullptr;
    uint32_t m_filterMask = 0xFF;
    bool m_follow = false;
    bool m_showLegend = true;

    accumulator m_latAcc{};
    accumulator m_lonAcc{};
    accumulator m_altAcc{};

    int m_latlongFormat = 2;
    gnss_latlong m_latlong{};
    gnss_velocity m_velocity{};
    int m_speedUnit = 1;

    QLabel *m_countLabels[7] = {};
    QLabel *m_totalLabel = nullptr;
    uint32_t m_counts[7] = {};
    uint32_t m_total = 0;

    QScrollArea *m_infoScroll = nullptr;
    QSettings m_settings;
    std::unique_ptr<RepaintThrottle> m_canvasRepaint;
    LabelThrottle m_labels{this};

    // The dots of every point but the latest, drawn once into a layer and
    // redrawn whole only when the canvas size, centre, scale or filter
    // change. Each canvas pixel chains the ring slots of its points, oldest
    // first (-1 ends a chain), so the oldest point can leave at the cap
    // without a redraw of the whole layer.
    static constexpr int32_t kNoSlot = -1;
    QImage m_layer;
    uchar *m_layerBits = nullptr;
    size_t m_layerStride = 0;
    std::vector<int32_t> m_pixelFirst;
    std::vector<int32_t> m_pixelLast;
    std::vector<int32_t> m_nextOnPixel;
    double m_eastPerPixel = 0;
    double m_northPerPixel = 0;
    int m_layerW = 0;
    int m_layerH = 0;
    qreal m_layerDpr = 0;
    bool m_layerValid = false;
    double m_layerCenterLat = 0;
    double m_layerCenterLon = 0;
    double m_layerScale = 0;
    uint32_t m_layerMask = 0;
    size_t m_layerFolded = 0;
    int m_layerCounted = 0;
    QImage m_dotSprites[7];
    qreal m_spriteDpr = 0;
    QPair<QRgb, QRgb> m_spriteInk; // the text and window colours of the sprites' rims
    // Whether a drawn point lies under a box of the w x h canvas at scale
    // metres per pixel.
    bool pointsUnder(const QRect &box, int w, int h, double scale) const;
    int m_lastCounted = 0;
    overlays m_paintedOverlays;
    QVector<QRect> m_paintedRingLabels;
};

#endif // FIXVIEW_H
