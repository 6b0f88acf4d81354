#ifndef CONSTELLATIONVIEW_H
#define CONSTELLATIONVIEW_H

#include "BitmapFont.h"
#include "gnss_entry_bits.h"
#include "gnss_types.h"
#include "sky_plot.h"

#include "LatestSateTable.h"
#include "RepaintThrottle.h"

#include <QFont>
#include <QLineF>
#include <QSettings>
#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;

namespace Ui {
class ConstellationView;
}

// Polar sky plot of the last satellite table, with each satellite's recent
// track and a grid of the mean C/N0 seen in every part of the sky.
class ConstellationView : public QWidget
{
    Q_OBJECT

public:
    explicit ConstellationView(QWidget *parent = nullptr);
    ~ConstellationView() override;

    QSize sizeHint() const override { return QSize(300, 300); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    int constellationFilter() const { return m_filter; }
    const sky_cn0_cell &cell(int sector, int ring) const { return m_grid[sector][ring]; }
    const sv_track &track(int index) const { return m_tracks[index]; }
    unsigned markCount() const { return m_markCount; }
    const sky_mark &mark(int i) const { return m_marks[i]; }
    // The diameter of the markers the last paint drew, and the boxes its
    // N, E, S and W letters took (empty where none was drawn).
    int markerSize() const { return m_markerSize; }
    QRect compassBox(int quarter) const { return m_compass[quarter & 3]; }
    // What else the last paint drew, in widget pixels: the plot's centre and
    // horizon radius, and the box of each label it drew, by kind.
    enum LabelKind
    {
        AzimuthLabel,
        ElevationLabel,
        GridNumber,
        MarkerLabel, // inside its marker
        SideLabel    // beside its marker
    };
    struct DrawnLabel
    {
        QRectF box;
        LabelKind kind;
        QString text;
        QFont font;    // a satellite's name: the font it is drawn in
        int mark = -1; // a satellite's name: the index of its mark
    };
    QPoint plotCentre() const { return m_plotCentre; }
    int plotRadius() const { return m_plotRadius; }
    const QVector<DrawnLabel> &drawnLabels() const { return m_drawnLabels; }
    // The spokes the last paint drew, from the horizon inwards.
    const QVector<QLineF> &drawnSpokes() const { return m_drawnSpokes; }
    // The hover text for a pointer at pos; empty when no satellite is near.
    QString markTextAt(const QPoint &pos) const;
    QMenu *contextMenu() const { return m_menu; }
    const BitmapFont &digits() const { return m_digits; }

Q_SIGNALS:
    void showStatusMessage(QString text, int duration = 3000);

public Q_SLOTS:
    void onGnssSatesInfo(const gnss_sate_table &st);
    void onConstellFilter(QAction *action);
    void onClearSVTracks();

protected:
    bool event(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void buildContextMenu();
    void captureView();
    void clearCn0Samples();
    void reportBadPosition(int index, const gnss_sate &entry);
    void takeHeads(const gnss_sate_table &st);

    Ui::ConstellationView *ui;
    // Of each satellite-table entry what the plot shows: not its signals,
    // which are most of an entry and come several times an epoch.
    struct sky_entry
    {
        uint8_t prn;
        uint8_t cn0;
        int16_t azimuth;
        uint8_t elevation;
        uint8_t used;
        uint8_t valid;
    };
    sky_entry m_entries[GNSS_SATE_TABLE_SIZE];
    uint32_t m_validEntries[GNSS_ENTRY_BIT_WORDS] = {}; // of m_entries
    // The heads are taken from the latest table when the plot is drawn.
    LatestSateTable m_latest;
    BitmapFont m_digits;
    QMenu *m_menu = nullptr;
    QActionGroup *m_constellGroup = nullptr;
    int m_filter = 0xFFFF;
    sky_cn0_cell m_grid[SKY_SECTORS][SKY_RINGS];
    QAction *m_actSimple = nullptr;
    QAction *m_actShowTrack = nullptr;
    sv_track m_tracks[GNSS_SATE_TABLE_SIZE];
    // The elevation last reported as invalid per satellite (-1: none), so a
    // satellite out of range is said once, not with every table.
    int16_t m_reportedElevation[GNSS_SATE_TABLE_SIZE];
    unsigned m_markCount = 0;
    sky_mark m_marks[SKY_MARKS_MAX];
    int m_markerSize = 0;
    QRect m_compass[4];
    QPoint m_plotCentre;
    int m_plotRadius = 0;
    QVector<DrawnLabel> m_drawnLabels;
    QVector<QLineF> m_drawnSpokes;
    QSettings m_settings;
    RepaintThrottle m_repaint;
};

#endif // CONSTELLATIONVIEW_H
