#include "GNAView.h"
#include "GnssUpdateDialog.h"
#include "K2RnxDlg.h"
#include "MainWindow.h"
#include "MakeUBFDlg.h"
#include "NMEAtoKMLDialog.h"
#include "QCustomPlotWrapper.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "tile_wholeness.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <functional>
#include <map>
#include <memory>

// Every view of the factory and every tool dialog, in English and Chinese,
// at the size Tile gives each of the 23 views and maximized in a window of
// 1600 x 1000, 1280 x 800 and 1024 x 768, and at a quarter of the largest: no two visible sibling
// widgets overlap, and no visible widget with text is smaller than its minimum size hint, inside a
// scroll area or not: a view too small for its content scrolls, it neither squeezes its content
// inside the scroll area nor draws one widget over another. Inside a plot, every axis rect keeps
// its minimum size, and a legend lies either wholly inside its axis rect or clear of it.
class TestViewLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void viewsKeepWidgetsApart_data();
    void viewsKeepWidgetsApart();
    void toolDialogsKeepWidgetsApart_data();
    void toolDialogsKeepWidgetsApart();
    void analysisViewOpensWithItsButtonsWhole_data();
    void analysisViewOpensWithItsButtonsWhole();

private:
    void useLanguage(const QString &language);
    MainWindow *windowWithAllViews(const QString &language);

    QTranslator m_translator;
    QString m_language;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<ScratchWorkDir> m_work;
};

namespace {

QString widgetName(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QLatin1String(w->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QLatin1String(" \"") + label->text().left(30) + QLatin1Char('"');
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        name += QLatin1String(" \"") + button->text().left(30) + QLatin1Char('"');
    return name;
}

// The content widget of the scroll area whose viewport holds w (a
// QScrollArea's widget), or null.
const QWidget *scrolledContent(const QWidget *w)
{
    const auto *area = qobject_cast<const QScrollArea *>(
        w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
    return area && area->viewport() == w->parentWidget() && area->widget() == w ? w : nullptr;
}

// What a plot draws over itself: an axis rect smaller than its minimum (its
// tick labels and titles then print over each other), or a legend that lies
// partly over its axis rect's frame and tick labels, one line each.
QStringList plotFaults(const QCustomPlot *plot)
{
    QStringList faults;
    const QString name =
        plot->objectName().isEmpty() ? QStringLiteral("QCustomPlot") : plot->objectName();
    for (QCPAxisRect *rect : plot->axisRects()) {
        if (!rect->visible())
            continue;
        const QSize least = rect->minimumSize();
        if (rect->width() < least.width() || rect->height() < least.height())
            faults << QStringLiteral("%1: axis rect %2x%3, needs %4x%5")
                          .arg(name)
                          .arg(rect->width())
                          .arg(rect->height())
                          .arg(least.width())
                          .arg(least.height());
    }
    for (int i = 0; i < plot->plotLayout()->elementCount(); ++i) {
        // The legends are in the axis rects' inset layouts or in the plot's own.
        QList<QCPLayoutElement *> elements{plot->plotLayout()->elementAt(i)};
        if (auto *rect = qobject_cast<QCPAxisRect *>(elements.first()))
            for (int j = 0; j < rect->insetLayout()->elementCount(); ++j)
                elements << rect->insetLayout()->elementAt(j);
        for (QCPLayoutElement *e : elements) {
            auto *legend = qobject_cast<QCPLegend *>(e);
            if (!legend || !legend->visible() || legend->itemCount() == 0)
                continue;
            const QRect box = legend->outerRect();
            for (QCPAxisRect *rect : plot->axisRects()) {
                const bool inside = legend->layout() == rect->insetLayout();
                if (inside ? !rect->rect().contains(box) : box.intersects(rect->rect()))
                    faults << QStringLiteral("%1: legend %2,%3 %4x%5 %6 axis rect %7,%8 %9x%10")
                                  .arg(name)
                                  .arg(box.x())
                                  .arg(box.y())
                                  .arg(box.width())
                                  .arg(box.height())
                                  .arg(inside ? QStringLiteral("juts out of its")
                                              : QStringLiteral("lies over the"))
                                  .arg(rect->left())
                                  .arg(rect->top())
                                  .arg(rect->width())
                                  .arg(rect->height());
            }
        }
    }
    return faults;
}

// The text a widget shows, empty for one that shows none. A plot's text is
// its axes' labels and titles: smaller than its axes need, they are printed
// over each other.
QString shownText(const QWidget *w)
{
    if (qobject_cast<const QCustomPlot *>(w))
        return QStringLiteral("axes");
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (const auto *tool = qobject_cast<const QToolButton *>(w))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : tool->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return QString();
}

// What is drawn over what inside root, and which text is cut, one line each.
QStringList layoutFaults(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> parents = root->findChildren<QWidget *>();
    parents.prepend(root);
    for (QWidget *parent : parents) {
        if (!parent->isVisible() || (parent != root && parent->isWindow()))
            continue;
        QList<QWidget *> kids;
        for (QObject *o : parent->children()) {
            auto *kid = qobject_cast<QWidget *>(o);
            if (kid && !kid->isWindow() && kid->isVisible() && !kid->geometry().isEmpty())
                kids.append(kid);
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().intersects(kids[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2 (%3,%4 %5x%6 / %7,%8 %9x%10)")
                                  .arg(widgetName(kids[i]), widgetName(kids[j]))
                                  .arg(kids[i]->x())
                                  .arg(kids[i]->y())
                                  .arg(kids[i]->width())
                                  .arg(kids[i]->height())
                                  .arg(kids[j]->x())
                                  .arg(kids[j]->y())
                                  .arg(kids[j]->width())
                                  .arg(kids[j]->height());
        if (const auto *plot = qobject_cast<const QCustomPlot *>(parent))
            faults << plotFaults(plot);
        // Text squeezed below what it needs is cut or drawn over; so is all
        // of a scroll area's content squeezed below what its layout needs,
        // where it should scroll instead.
        if (parent == root || (shownText(parent).isEmpty() && !scrolledContent(parent)))
            continue;
        const QSize need = parent->minimumSizeHint();
        if (parent->width() < need.width() || parent->height() < need.height())
            faults << QStringLiteral("%1 is %2x%3, needs %4x%5")
                          .arg(widgetName(parent))
                          .arg(parent->width())
                          .arg(parent->height())
                          .arg(need.width())
                          .arg(need.height());
    }
    return faults;
}

// Lets layouts settle after a resize: posted layout requests and resizes,
// and the queued replots with which a plot fits its ticks and legend to the
// layout before.
void settleLayout()
{
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

void TestViewLayout::initTestCase()
{
    screenshot_appearance();
    m_work = std::make_unique<ScratchWorkDir>();
}

void TestViewLayout::cleanupTestCase()
{
    m_main.reset();
    QCoreApplication::removeTranslator(&m_translator);
}

void TestViewLayout::useLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_main.reset();
    QCoreApplication::removeTranslator(&m_translator);
    QSettings().setValue(QStringLiteral("Language"), language);
    setupAppearance(m_translator);
    m_language = language;
}

MainWindow *TestViewLayout::windowWithAllViews(const QString &language)
{
    if (m_main && language == m_language)
        return m_main.get();
    useLanguage(language);
    QSettings settings;
    for (int id = 0; id < 23; ++id)
        settings.remove(QStringLiteral("SubWindow%1").arg(id));
    m_main = std::make_unique<MainWindow>();
    m_main->resize(1600, 1000);
    m_main->show();
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        return nullptr;
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        QMetaObject::invokeMethod(m_main.get(), "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    return m_main.get();
}

void TestViewLayout::viewsKeepWidgetsApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("view");
    for (const char *language : {"en", "zh"})
        for (int i = 0; i < ViewFactory::rowCount(); ++i)
            QTest::addRow("%s %s", language, ViewFactory::rowAt(i).className)
                << QString::fromLatin1(language)
                << QString::fromLatin1(ViewFactory::rowAt(i).className);
}

void TestViewLayout::viewsKeepWidgetsApart()
{
    QFETCH(QString, language);
    QFETCH(QString, view);
    MainWindow *main = windowWithAllViews(language);
    QVERIFY(main);
    auto *area = main->findChild<QMdiArea *>();
    QCOMPARE(area->subWindowList().size(), ViewFactory::rowCount());
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *s : area->subWindowList())
        if (QLatin1String(s->widget()->metaObject()->className()) == view)
            sub = s;
    QVERIFY(sub);

    QStringList faults;
    const auto check = [&](const QString &size) {
        settleLayout();
        for (const QString &f : layoutFaults(sub->widget()))
            faults << QStringLiteral("%1 at %2 (%3x%4): %5")
                          .arg(view, size)
                          .arg(sub->widget()->width())
                          .arg(sub->widget()->height())
                          .arg(f);
    };
    // The window at three screen sizes: tiled among all views and alone.
    for (const QSize window : {QSize(1600, 1000), QSize(1280, 800), QSize(1024, 768)}) {
        main->resize(window);
        settleLayout();
        const QString at =
            QStringLiteral(" in a %1x%2 window").arg(window.width()).arg(window.height());
        area->tileSubWindows();
        check(QStringLiteral("the tile of all views") + at);
        // The last views of the tile take two rows.
        QVERIFY2(sub->width() < 400 && sub->height() < 400,
                 qPrintable(QStringLiteral("the tile is %1x%2, its least %3x%4")
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(sub->minimumSizeHint().width())
                                .arg(sub->minimumSizeHint().height())));
        const QRect tile = sub->geometry();
        sub->showMaximized();
        check(QStringLiteral("maximized") + at);
        // Back from the maximize by every road to its tile: the view comes
        // back whole there, not at the maximized width it laid out for.
        const std::pair<const char *, std::function<void()>> roads[] = {
            {"tiled", [&] { area->tileSubWindows(); }},
            {"restored", [&] { sub->showNormal(); }},
            {"restored and tiled",
             [&] {
                 sub->showNormal();
                 settleLayout();
                 area->tileSubWindows();
             }},
            {"cascaded and tiled", [&] {
                 area->cascadeSubWindows();
                 settleLayout();
                 area->tileSubWindows();
             }}};
        for (const auto &road : roads) {
            sub->showMaximized();
            settleLayout();
            road.second();
            settleLayout();
            for (const QString &f : view_tile_faults(sub, tile))
                faults << QStringLiteral("maximized, then %1%2: %3").arg(road.first, at, f);
            check(QStringLiteral("maximized, then %1").arg(road.first) + at);
        }
    }
    main->resize(1600, 1000);
    settleLayout();
    sub->resize(800, 500);
    check(QStringLiteral("a quarter of the window"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestViewLayout::toolDialogsKeepWidgetsApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dialog");
    for (const char *language : {"en", "zh"})
        for (const char *dialog : {"GnssUpdateDialog", "MakeUBFDlg", "K2RnxDlg", "NMEAtoKMLDialog"})
            QTest::addRow("%s %s", language, dialog)
                << QString::fromLatin1(language) << QString::fromLatin1(dialog);
}

void TestViewLayout::toolDialogsKeepWidgetsApart()
{
    QFETCH(QString, language);
    QFETCH(QString, dialog);
    m_main.reset();
    useLanguage(language);
    const std::map<QString, std::function<QDialog *()>> make = {
        {QStringLiteral("GnssUpdateDialog"), [] { return new GnssUpdateDialog; }},
        {QStringLiteral("MakeUBFDlg"), [] { return new MakeUBFDlg; }},
        {QStringLiteral("K2RnxDlg"), [] { return new K2RnxDlg; }},
        {QStringLiteral("NMEAtoKMLDialog"), [] { return new NMEAtoKMLDialog; }},
    };
    std::unique_ptr<QDialog> d(make.at(dialog)());
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QStringList faults;
    const auto check = [&](const QString &size) {
        settleLayout();
        for (const QString &f : layoutFaults(d.get()))
            faults << QStringLiteral("%1 at %2 (%3x%4): %5")
                          .arg(dialog, size)
                          .arg(d->width())
                          .arg(d->height())
                          .arg(f);
    };
    // A dialog is as small as its layout lets it be; asked for less it
    // stays at that.
    d->resize(270, 160);
    check(QStringLiteral("the smallest size"));
    d->resize(800, 500);
    check(QStringLiteral("a quarter of the screen"));
    d->showMaximized();
    check(QStringLiteral("maximized"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestViewLayout::analysisViewOpensWithItsButtonsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh";
}

// The analysis view opened from its button on a first start, with a plot
// folder kept from an earlier run: the plot tab shows its row of buttons
// whole, the last one not cut behind a scroll bar.
void TestViewLayout::analysisViewOpensWithItsButtonsWhole()
{
    QFETCH(QString, language);
    m_main.reset();
    useLanguage(language);
    QTemporaryDir dir;
    const QString folder =
        dir.filePath(QStringLiteral("results of the analysis program/2026-12-14 rooftop run"));
    QVERIFY(QDir().mkpath(folder));
    QSettings settings;
    settings.remove(QStringLiteral("SubWindow21"));
    settings.setValue(QStringLiteral("GNAView/PlotDirHistory"), QStringList{folder});
    settings.setValue(QStringLiteral("GNAView/OutputDirHistory"), QStringList{folder});
    settings.setValue(QStringLiteral("GNAView/LLAHistory"),
                      QStringList{QStringLiteral("22.5431234567 113.9512345678 40.123 rooftop")});
    MainWindow main;
    main.resize(1600, 1000);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked", Q_ARG(int, 21));
    settleLayout();
    auto *view = main.findChild<GNAView *>();
    QVERIFY(view);
    auto *scroll = view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const QString out = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!out.isEmpty())
        QVERIFY(view->parentWidget()->grab().save(QDir(out).filePath(
            QStringLiteral("%1-%2-GNAView-opened.png").arg(appTheme, language))));
    QWidget *viewport = scroll->viewport();
    for (const char *name : {"label_3", "comboBoxPlotDir", "pushButtonBrowse", "pushButtonPlot",
                             "pushButtonExpand", "pushButtonStaticsPanel"}) {
        auto *w = view->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w && w->isVisible(), name);
        const QRect shown(w->mapTo(viewport, QPoint(0, 0)), w->size());
        QVERIFY2(viewport->rect().contains(shown), name);
    }
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    settings.remove(QStringLiteral("GNAView"));
}

QTEST_MAIN(TestViewLayout)
#include "tst_viewlayout.moc"

