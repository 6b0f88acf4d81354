#ifndef PLOTSVIEW_H
#define PLOTSVIEW_H

#include "gnss_types.h"
#include "plots_opt.h"

#include <QList>
#include <QSettings>
#include <QWidget>
#include <vector>

class QCustomPlot;
class QCPTextElement;
class QGridLayout;
class QPushButton;
class QScrollArea;
class TimePlotSeries;

namespace Ui {
class ChartView;
}

// Time plots of the fix: latitude, longitude, altitude, fix quality, speed
// and bearing against a key built from the GNSS time of each epoch.
//
// Values go into their series at once; axis ranges and drawing follow on the
// view's 100 ms timer, so a fast receiver costs one point per value and at
// most ten redraws a second per plot.
class PlotsView : public QWidget
{
    Q_OBJECT

public:
    enum Plot
    {
        PlotLatitude,
        PlotLongitude,
        PlotAltitude,
        PlotFixQuality,
        PlotSpeed,
        PlotBearing,
        PlotCount
    };

    explicit PlotsView(QWidget *parent = nullptr);
    ~PlotsView() override;

    QSize minimumSizeHint() const override;

    QCustomPlot *plot(int index) const { return mPlots.at(index); }
    const plots_opt &options() const { return mOpt; }

public Q_SLOTS:
    void onGnssTime(gnss_time t);
    void onGnssLatlong(gnss_latlong latlong);
    void onGnssAltitude(gnss_altitude alt);
    void onGnssVelocity(gnss_velocity vel);
    void onGnssFixQuality(fix_quality q);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onResetAction();
    void onResetAllPlots();
    void onResetAllPlotsAndTimeKey();
    void onOptionButtonClicked();

private:
    void arrangeButtons();
    enum Taken : uint32_t
    {
        TakenPosition = 2,
        TakenFixQuality = 4,
        TakenVelocity = 8,
        TakenAltitude = 16
    };

    void setupPlot(int index);
    void applyBand(int index, const plots_opt &opt);
    bool bandOn(int index) const;
    void appendPoint(int index, double value);
    void rescaleValueAxis(int index);
    void redrawPlots();
    void fitKeyAxis(int index);
    int styleAxisWidth(const QCustomPlot *plot) const;
    void showCheckedPlots();
    void resetPlot(int index);
    void clearEpoch();
    double speedValue(float knots) const;

    Ui::ChartView *ui;
    QScrollArea *mScroll = nullptr;

    // The time key: seconds since the start of the first epoch's day, days
    // counted by the roll-overs of the time of day.
    double mFirstKey = 0.0;
    double mCurrentKey = 0.0;
    double mLastSecondsOfDay = 0.0;
    int32_t mRollOverCount = 0;
    bool mStarted = false;

    // The epoch: the first value of each kind after the epoch's time is drawn.
    gnss_time mLastEpochTime{};
    double mLatitude = 0.0;
    double mLongitude = 0.0;
    int32_t mPositionValid = 0;
    double mAltitude = 0.0;
    float mSpeed = 0.0f;
    float mCourse = 0.0f;
    int32_t mVelocityValid = 0;
    fix_quality mFixQuality = 0;
    uint32_t mTaken = 0;

    QList<QCustomPlot *> mPlots;
    QList<QPushButton *> mButtons;
    // The toggle buttons, in one row or, when the view is narrow, in two or
    // three.
    QGridLayout *mButtonGrid = nullptr;
    int mButtonColumns = 0;
    QList<QCPTextElement *> mTitles;
    std::vector<TimePlotSeries> mSeries;
    plots_opt mOpt{};
    int mTimerId = 0;
    QSettings mSettings;
};

#endif // PLOTSVIEW_H
