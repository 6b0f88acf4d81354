// Steps through every item of the configuration view's tree at the view's
// form size and checks that each page fits the view and draws something.
// With ORBALYX_SCREENSHOT_DIR set it saves one PNG per page there;
// ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance, as for the other
// view screenshots (run under Xvfb with QT_QPA_PLATFORM=xcb to look at them).
#include "ConfigureView.h"
#include "appearance.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

class TestConfigureViewPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPageFitsAndDraws();
};

void TestConfigureViewPages::initTestCase()
{
    screenshot_appearance({});
}

void TestConfigureViewPages::everyPageFitsAndDraws()
{
    ConfigureView view;
    // The size a tiled sub-window of a 1500 by 950 main window gives it.
    view.resize(900, 560);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *stack = view.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    const QString prefix = QStringLiteral("%1-%2-ConfigureView")
                               .arg(appTheme, QSettings().value("Language").toString());

    int pages = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++pages) {
        tree->setCurrentItem(*it);
        QCoreApplication::processEvents();
        QWidget *page = stack->currentWidget();
        QCOMPARE(stack->currentIndex(), (*it)->data(0, Qt::UserRole).toInt());
        // Every shown widget of the page lies inside the page.
        const auto children = page->findChildren<QWidget *>();
        for (const QWidget *child : children) {
            if (!child->isVisibleTo(page) || child->parentWidget() != page)
                continue;
            QVERIFY2(page->rect().contains(child->geometry()),
                     qPrintable(page->objectName() + QLatin1Char('/') + child->objectName()));
        }
        const QImage img = view.grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                colours.insert(img.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(page->objectName()));
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QStringLiteral("%1-%2-%3.png")
                                            .arg(prefix)
                                            .arg(pages, 2, 10, QLatin1Char('0'))
                                            .arg(page->objectName())));
    }
    QCOMPARE(pages, 28);
}

QTEST_MAIN(TestConfigureViewPages)
#include "tst_configureviewpages.moc"
