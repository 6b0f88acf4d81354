#ifndef CN0VIEW_H
#define CN0VIEW_H

#include "gnss_entry_bits.h"
#include "gnss_types.h"

#include "LatestSateTable.h"
#include "RepaintThrottle.h"

#include <QSettings>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class QPainter;
class QScrollBar;

namespace Ui {
class CN0View;
}

// Carrier-to-noise density of every satellite in view: one bar per received
// signal, grouped per satellite, with filters by constellation and band.
class CN0View : public QWidget
{
    Q_OBJECT

public:
    explicit CN0View(QWidget *parent = nullptr);
    ~CN0View() override;

    QSize sizeHint() const override { return QSize(480, 250); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    const gnss_sate_table &table() const;
    int constellationFilter() const { return m_filter; }
    int bandFilter() const { return m_bandFilter; }
    int scheme() const { return m_scheme; }
    int minBarWidth() const { return m_minBarWidth; }
    int wrapCount() const { return m_wrapCount; }
    QMenu *contextMenu() const { return m_menu; }
    // Where the last paint put the box under satellite index's bars, in the
    // coordinates of all rows (scrolled by the scroll bar's value); null
    // when it was not drawn.
    QRect satelliteBox(int index) const;
    QScrollBar *scrollBar() const { return m_scrollBar; }

Q_SIGNALS:
    void showStatusMessage(QString text, int duration = 3000);

public Q_SLOTS:
    void onGnssSatesInfo(const gnss_sate_table &st);
    void onGnssNavMode(nav_mode navmode);
    void onConstellFilter(QAction *act);
    void onFreqBandFilter(QAction *a);
    void onScheme(QAction *act);
    void onActionBarWidth();
    void onEditWrapCount();
    void onSplitModeChanged();
    void onSignalIDMapping();
    void drawSate2(QPainter *painter, int width, int height, int svid, int signal_count,
                   const gnss_sate &sate);

protected:
    bool event(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    // Where the rows break and how big everything is, for a width and height.
    struct Layout
    {
        int viewed = 0;
        int used = 0;
        bool present[8] = {};
        int sigViewed[8][16] = {};
        int sigUsed[8][16] = {};
        int bandViewed[4] = {};
        int bandUsed[4] = {};
        bool opensRow[GNSS_SATE_TABLE_SIZE] = {};
        // The row goes on from the one above: it was too wide for the view.
        bool continues[GNSS_SATE_TABLE_SIZE] = {};
        int barCount[GNSS_SATE_TABLE_SIZE] = {};
        int barWidth[GNSS_SATE_TABLE_SIZE] = {};
        int rows = 0;
        int W = 0;
        int H = 0;
        int b = 0;
        int line = 0;
        int legendY = 0;
        int offset = 0;
        int contentHeight = 0;
        bool bandLine = false;
        QString usedView;
    };
    Layout layOut(int width, int height) const;
    // Shows the scroll bar where the rows need it; the layout beside it.
    Layout fitScrollBar();

    void buildContextMenu();
    void captureView();
    bool passesBand(int constellation, int id) const;
    void takeTable(const gnss_sate_table &st);
    void takeLatest() const;

    Ui::CN0View *ui;
    // The bars' table, brought up to date from the latest published one
    // when the view paints or is read.
    mutable gnss_sate_table m_table;
    mutable uint32_t m_validEntries[GNSS_ENTRY_BIT_WORDS] = {}; // of m_table
    mutable LatestSateTable m_latest;
    QMenu *m_menu = nullptr;
    QMenu *m_barWidthMenu = nullptr;
    QAction *m_actAutoAdjust = nullptr;
    QAction *m_actSplit = nullptr;
    QAction *m_actWrapCount = nullptr;
    QActionGroup *m_schemeGroup = nullptr;
    QActionGroup *m_constellGroup = nullptr;
    QActionGroup *m_bandGroup = nullptr;
    QActionGroup *m_barWidthGroup = nullptr;
    int m_filter = 0xFFFF;
    int m_wrapCount = 80;
    int m_minBarWidth = 32;
    int m_bandFilter = 15;
    int m_scheme = 1;
    int m_timerId = 0;
    QScrollBar *m_scrollBar = nullptr;
    QRect m_boxes[GNSS_SATE_TABLE_SIZE];
    QSettings m_settings;
    RepaintThrottle m_repaint;
};

#endif // CN0VIEW_H
