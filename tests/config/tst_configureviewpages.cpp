// Steps through every item of the configuration view's tree at the view's
// form size and checks that each page fits the view and draws something;
// then the binary pages again, filled by the receiver's answers, whose
// names and values must show whole.
// With ORBALYX_SCREENSHOT_DIR set it saves one PNG per page there;
// ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance, as for the other
// view screenshots (run under Xvfb with QT_QPA_PLATFORM=xcb to look at them).
#include "ConfigureView.h"
#include "appearance.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <QTest>

class TestConfigureViewPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPageFitsAndDraws();
    void answeredBinaryPagesShowWhole();

private:
    // Shows the item's page and checks it; saves it as NN-suffix-page.png
    // under ORBALYX_SCREENSHOT_DIR when that is set.
    void checkPage(ConfigureView &view, QTreeWidgetItem *item, const QString &suffix);
};

void TestConfigureViewPages::initTestCase()
{
    screenshot_appearance({});
}

void TestConfigureViewPages::checkPage(ConfigureView &view, QTreeWidgetItem *item,
                                       const QString &suffix)
{
    auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *stack = view.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    tree->setCurrentItem(item);
    QCoreApplication::processEvents();
    QWidget *page = stack->currentWidget();
    const int pageId = item->data(0, Qt::UserRole).toInt();
    QCOMPARE(stack->currentIndex(), pageId);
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
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (dir.isEmpty())
        return;
    const QString name = QStringLiteral("%1-%2-ConfigureView-%3%4-%5.png")
                             .arg(appTheme, QSettings().value("Language").toString())
                             .arg(pageId, 2, 10, QLatin1Char('0'))
                             .arg(suffix, page->objectName());
    img.save(QDir(dir).filePath(name));
}

void TestConfigureViewPages::everyPageFitsAndDraws()
{
    ConfigureView view;
    // The size a tiled sub-window of a 1500 by 950 main window gives it.
    view.resize(900, 560);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    int pages = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++pages) {
        checkPage(view, *it, QString());
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(pages, 28);
}

void TestConfigureViewPages::answeredBinaryPagesShowWhole()
{
    ConfigureView view;
    view.resize(900, 560);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The longest names and values the answers can bring.
    CfgPrt prt{};
    prt.protoMask = 0x33;
    prt.baudRate = 460800u;
    view.onCfgPrt(prt);
    CfgTp tp{};
    tp.interval = 1000000u;
    tp.width = 999999u;
    tp.enable = 3;
    tp.polarity = 1;
    tp.timeRef = 1;
    tp.timeSource = 8;
    tp.userDelay = -4.999e-6f;
    view.onCfgTp(tp);
    cfg_tmode tmode{};
    tmode.mode = 1;
    tmode.fixedPosX = -99999999999999.875;
    tmode.fixedPosY = 4426641.5;
    tmode.fixedPosZ = -4044675.75;
    tmode.fixedPosAcc = 1e15f;
    tmode.svinMinDur = -1000000;
    tmode.svinVarLimit = 12345.5f;
    view.onCfgTMode(tmode);
    for (auto *box :
         view.findChild<QWidget *>(QStringLiteral("pageCfgRst"))->findChildren<QCheckBox *>())
        box->setChecked(true);
    auto *reset = view.findChild<QComboBox *>(QStringLiteral("comboBoxCfgRstResetMode"));
    reset->setCurrentIndex(3);
    // The longest message name, after the combos took their width.
    auto *classes = view.findChild<QComboBox *>(QStringLiteral("comboBoxCfgMsgClass"));
    classes->setCurrentIndex(classes->findText(QStringLiteral("NAV2")));
    auto *messages = view.findChild<QComboBox *>(QStringLiteral("comboBoxCfgMsgId"));
    messages->setCurrentIndex(messages->findText(QStringLiteral("TIME-UTC")));
    cfg_navx navx{};
    navx.dynModel = 7;
    navx.fixMode = 0x03;
    navx.minSVs = 255;
    navx.maxSVs = 255;
    navx.minCN0 = 255;
    navx.init3DFix = 255;
    navx.minElev = -90;
    navx.drLimit = 255;
    navx.navSystem = 7;
    navx.wnRollOver = uint16_t(65535);
    navx.fixedAlt = -9999999.5f;
    navx.fixedAltVar = -999999.5f;
    navx.pDop = -9999.5f;
    navx.tDop = 99.99f;
    navx.pAcc = -9999.5f;
    navx.tAcc = -9999.5f;
    navx.staticHoldTh = 999999.5f;
    view.onCfgNavX(navx);
    // Half of the masks, so that enabled and disabled widgets both show.
    for (const char *mask :
         {"checkBoxCfgNavXDyModel", "checkBoxCfgNavXMinMaxSVs", "checkBoxCfgNavXNavSystem",
          "checkBoxCfgNavXAltAiding", "checkBoxCfgNavXtDopLimit"})
        view.findChild<QCheckBox *>(QLatin1String(mask))->setChecked(true);
    cfg_restart restart{};
    restart.startMode = 18;
    view.onCfgRestart(restart);
    cfg_tpx tpx{};
    tpx.interval = 100000000u;
    tpx.width = 99999999u;
    tpx.ppsOutMode = 1;
    tpx.ppsOutMask = 2;
    tpx.polarity = 1;
    tpx.timeRef = 1;
    tpx.timeSource = 8;
    tpx.antCableDelay = int16_t(-32767);
    tpx.userDelay = -500000000;
    view.onCfgTpx(tpx);
    cfg_sys sys{};
    sys.systemMask = 0x0B;
    view.onCfgSys(sys);
    cfg_wnref wnref{};
    wnref.wnRollOver = uint16_t(10000);
    view.onCfgWnRef(wnref);
    cfg_navlmt navlmt{};
    navlmt.mask = 0xA5u;
    navlmt.minSVs = 99;
    navlmt.maxSVs = 99;
    navlmt.minCN0 = 99;
    navlmt.minElev = 99;
    navlmt.pDop = 99.99f;
    navlmt.tDop = 99.99f;
    navlmt.pAcc = 99999.f;
    navlmt.tAcc = 99999.f;
    view.onCfgNavLmt(navlmt);
    cfg_tpgrp tpgrp{};
    tpgrp.hwDelayGps = int16_t(-32767);
    tpgrp.hwDelayBds = int16_t(32767);
    tpgrp.hwDelayGln = int16_t(-100);
    view.onCfgTpGrp(tpgrp);
    cfg_sat sat{};
    for (int n = 0; n < 48; ++n)
        sat.selection[n] = uint8_t(n % 3);
    view.onCfgSat(sat);

    auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int pageId = (*it)->data(0, Qt::UserRole).toInt();
        if (pageId < ConfigureView::PageKeobin || pageId > ConfigureView::PageCfgSat)
            continue;
        checkPage(view, *it, QStringLiteral("-answered"));
        if (QTest::currentTestFailed())
            return;
        // Names, items and values show whole: nothing is narrower than it
        // needs to be.
        QWidget *page = view.findChild<QStackedWidget *>()->currentWidget();
        for (const QWidget *child : page->findChildren<QWidget *>()) {
            // The satellite grid's cells are the table's to size.
            if (qobject_cast<const QAbstractScrollArea *>(child->parentWidget()->parentWidget()))
                continue;
            if (!child->isVisibleTo(page) ||
                !(qobject_cast<const QLabel *>(child) || qobject_cast<const QComboBox *>(child) ||
                  qobject_cast<const QAbstractSpinBox *>(child) ||
                  qobject_cast<const QCheckBox *>(child)))
                continue;
            if (const auto *combo = qobject_cast<const QComboBox *>(child)) {
                // A combo keeps the width of its first show: its field
                // must hold the text it shows now.
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = combo->isEditable();
                const QRect field = combo->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
                QVERIFY2(
                    field.width() >= combo->fontMetrics().horizontalAdvance(combo->currentText()),
                    qPrintable(combo->objectName() + QLatin1String(": ") + combo->currentText()));
                continue;
            }
            QVERIFY2(child->width() >= child->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(child->objectName())
                                    .arg(child->width())
                                    .arg(child->minimumSizeHint().width())));
        }
    }
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("labelCfgTpTimeSource"))->text(),
             QCoreApplication::translate("ConfigureView", "Automatic"));
}

QTEST_MAIN(TestConfigureViewPages)
#include "tst_configureviewpages.moc"
