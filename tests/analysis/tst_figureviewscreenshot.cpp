// The figure view as a user sees it: two frames of two plots each, with
// legend names, the statistics panels on and then off, in the application's
// own appearance. With ORBALYX_SCREENSHOT_DIR set it saves both states as
// PNG; ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance.
#include "FigureFrame.h"
#include "FigureView.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "appearance.h"
#include "figure_options.h"
#include "window_test_support.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cmath>
#include <cstring>

// Stores figure options first, then feeds 600 computed epochs to a FigureView, checks its panels
// and a legend name, and grabs the window before and after a click on the statistics button. The
// options must be in place before the view is built, since the second frame and the legend names
// depend on them. The two grabs are also compared with each other, so the test has a result even
// when nothing is saved.
class TestFigureViewScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twoFrames();
};

void TestFigureViewScreenshot::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    figure_opt_s o = defaultFigureOptions();
    o.figureVisible[1] = 1;
    o.plotVisible[1] = 1;
    // Index 1 is the second plot of the first figure and 5 the second plot of the second: 1 * 4 +
    // 1, with four slots a figure.
    o.plotVisible[5] = 1;
    parseLegendText(o.legend, QStringLiteral("Clock bias,GPS,BDS,GAL\nPos error,North,East,Up"));
    screenshot_appearance({{QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(o)}});
}

static void plot(figure_s &f, int p, const char *title, float x, std::initializer_list<float> ys)
{
    // The title and the values must fit the arrays of the slot, and f must be zeroed beforehand so
    // that has_y stays 0 past the last value.
    figure_plot &r = f.plots[p];
    r.valid = 1;
    std::strcpy(r.title, title);
    r.x = x;
    int i = 0;
    for (float y : ys) {
        r.y[i] = y;
        r.has_y[i++] = 1;
    }
    r.count = i;
}

static QImage shoot(QWidget &view, const QString &name)
{
    // Pending layout and paint events are handled first, so the grab shows the latest state.
    QCoreApplication::processEvents();
    const QImage shot = view.grab().toImage();
    const QString out = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!out.isEmpty())
        shot.save(
            QDir(out).filePath(QStringLiteral("figureview-%1-%2-%3.png")
                                   .arg(name, appTheme, QSettings().value("Language").toString())));
    return shot;
}

void TestFigureViewScreenshot::twoFrames()
{
    FigureView view;
    view.resize(1500, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 600; ++i) {
        const float t = float(i) / 10;
        figure_s f;
        std::memset(&f, 0, sizeof f);
        f.number = 1;
        plot(f, 0, "Clock bias", t,
             {std::sin(t / 8) * 20 + 5, std::cos(t / 5) * 12, std::sin(t / 3) * 6 - 10});
        plot(f, 1, "Drift", t, {std::fmod(t, 7.0f) - 3.5f});
        view.onFigure(f);
        // The struct is reused without clearing: both slots get as many values as before, so
        // nothing of figure 1 remains. Numbers start at 1, so this figure is frame(1) below.
        f.number = 2;
        plot(f, 0, "Pos error", t,
             {std::sin(t / 4) * 1.5f, std::cos(t / 6) * 1.2f, std::sin(t / 2) * 3});
        plot(f, 1, "Satellites", t, {std::round(12 + std::sin(t / 9) * 4)});
        view.onFigure(f);
    }
    for (int k = 0; k < 2; ++k)
        view.frame(k)->replotNow();
    QVERIFY(!view.frame(0)->panel(1)->isHidden());
    QVERIFY(!view.frame(1)->panel(1)->isHidden());
    QCOMPARE(view.frame(1)->plot(0)->graph(2)->name(), QStringLiteral("Up"));
    const QImage on = shoot(view, QStringLiteral("panels"));

    auto *button = view.findChild<QPushButton *>(QStringLiteral("pushButtonStatisticsPanel"));
    button->click();
    QVERIFY(view.frame(0)->panel(0)->isHidden());
    const QImage off = shoot(view, QStringLiteral("nopanels"));
    // With equal sizes, the next check can only pass on a difference in content.
    QCOMPARE(on.size(), off.size());
    QVERIFY(on != off);
    // Without panels the plots take the width.
    QVERIFY(view.frame(0)->plot(0)->width() > view.frame(0)->panel(0)->minimumWidth());
}

QTEST_MAIN(TestFigureViewScreenshot)
#include "tst_figureviewscreenshot.moc"
