#ifndef DATAVIEW_H
#define DATAVIEW_H

// The latest fix as a grid of read-outs and the satellites in view as a
// table with a running C/N0 average per signal.

#include "LabelThrottle.h"
#include "LatestSateTable.h"
#include "gnss_types.h"

#include <QIcon>
#include <QMargins>
#include <QMenu>
#include <QPair>
#include <QSettings>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QTableWidgetItem;

namespace Ui {
class DataView;
}

class QLabel;

class DataView : public QWidget
{
    Q_OBJECT

public:
    explicit DataView(QWidget *parent = nullptr);
    ~DataView() override;

    bool eventFilter(QObject *obj, QEvent *e) override;
    QSize sizeHint() const override { return QSize(380, 640); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The table's cell, or the placeholder for a row or column outside it;
    // the cells show the latest satellite table once read.
    QTableWidgetItem *cell(int row, int column);
    int latlongFormat() const { return m_latlongFormat; }
    int speedUnit() const { return m_speedUnit; }
    int rowHeight() const { return m_rowHeight; }
    uint32_t constellationFilter() const { return m_constellFilter; }
    uint32_t bandFilter() const { return m_bandFilter; }
    QMenu *contextMenu() { return &m_menu; }
    // The running C/N0 figures of an entry's signal at a place of its sorted
    // list: how many reports were taken in and the sum of their C/N0.
    int cn0Count(int index, int position) const { return m_cn0Stats[index][position].count; }
    double cn0Sum(int index, int position) const { return m_cn0Stats[index][position].sum; }

public Q_SLOTS:
    void onGnssLatlong(gnss_latlong latlong);
    void onGnssFixQuality(fix_quality quality);
    void onGnssFixMode(fix_mode fixmode);
    void onGnssAltitude(gnss_altitude altitude);
    void onGnssTime(gnss_time time);
    void onGnssDate(gnss_date date);
    void onGnssVelocity(gnss_velocity velocity);
    void onGnssSatesInfo(const gnss_sate_table &satetable);
    void onGnssHDop(double hdop);
    void onGnssVDop(double vdop);
    void onGnssPDop(double pdop);
    void onGnssYaw(double yaw);
    void onPrRMS(double rms);
    void onGnssStd(double stdLat, double stdLon, double stdAlt);
    void onClearCN0();
    void onConstellFilter(QAction *a);
    void onFreqBandFilter(QAction *a);
    void onIncreaseRowHeight();
    void onDecreaseRowHeight();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitReadouts();
    void endReadoutsOnAWholeRow();
    struct cn0_stat
    {
        int32_t count;
        double sum;
    };

    void setupTable();
    void applyRowHeight();
    int tableLeastHeight() const;
    QTableWidgetItem *tableCell(int row, int column);
    void writePendingTable();
    void listTable(const gnss_sate_table &table);
    void setCellText(int row, int column, const QString &text);
    void setRowUsed(int row, int used, int constellation);
    void clearRow(int row);

    std::unique_ptr<Ui::DataView> ui;
    std::unique_ptr<QTableWidgetItem> m_placeholder;
    int m_latlongFormat = 2;
    int m_speedUnit = 1;
    gnss_latlong m_latlong{};
    gnss_velocity m_velocity{};
    cn0_stat m_cn0Stats[GNSS_SATE_TABLE_SIZE][16]{};
    // The rows of the latest satellite table (its valid satellites, as many
    // as the table shows), not yet in the cells while pending: only what the
    // cells show. Several tables come every epoch: the rows are taken from
    // the latest one when the cells are written, an entry's slots whole, as
    // one block copy, and the valid ones picked out then.
    struct listed_sate
    {
        int16_t index;
        uint8_t prn;
        uint8_t used;
        uint8_t elevation;
        int16_t azimuth;
        gnss_sate_signal slots[16];
    };
    // kTableRows rows; the first m_listedCount hold the latest table.
    std::vector<listed_sate> m_listed;
    int m_listedCount = 0;
    bool m_tablePending = false;
    LatestSateTable m_latest;
    QTimer m_tableTimer;
    LabelThrottle m_labels{this};
    QActionGroup *m_constellGroup = nullptr;
    QActionGroup *m_bandGroup = nullptr;
    uint32_t m_constellFilter = 0xFFFF;
    uint32_t m_bandFilter = 15;
    QMenu m_menu;
    int m_rowHeight = 0;
    // The caption and value labels above the table, in the form's order, and
    // how many pairs a row they stand in now.
    QVector<QPair<QLabel *, QLabel *>> m_readouts;
    int m_readoutColumns = 3;
    // The most height the read-outs' area may take, as last fitted.
    int m_readoutRoom = 0;
    bool m_readoutEdgeDue = false;
    QMargins m_formMargins;
    QSettings m_settings;

    // What each row shows now, so that a refresh touches only what changed:
    // -1 for an empty row, else the used flag and the constellation.
    int m_rowUsed[80];
    int m_rowConstellation[80];
    QIcon m_validIcon;
    QIcon m_invalidIcon;
};

#endif // DATAVIEW_H
