// The RINEX converter dialog after a run of the converter built beside the
// suites, its output shown in the console's tool tip, in the application's
// own appearance. With ORBALYX_SCREENSHOT_DIR set it saves the dialog as PNG
// and, under Xvfb, the part of the screen with the dialog and its tool tip;
// ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance.
#include "K2RnxDlg.h"
#include "appearance.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTest>

class TestK2RnxScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void afterARun();
};

void TestK2RnxScreenshot::afterARun()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("B12_20230105_143000_M1_roof.bin"));
    // A recording with raw measurements, as a receiver logs them.
    QVERIFY(QFile::copy(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/inspection-1hz.log"), input));
    screenshot_appearance({{QStringLiteral("k2rnx/Input"), input},
                           {QStringLiteral("k2rnx/Output"), K2RnxDlg::derivedOutput(input)},
                           {QStringLiteral("k2rnx/Runby"), QStringLiteral("Li Wei")},
                           {QStringLiteral("k2rnx/Agency"), QStringLiteral("Pemrix GNSS Lab")},
                           {QStringLiteral("k2rnx/Observer"), QStringLiteral("roof antenna")},
                           {QStringLiteral("k2rnx/Interval"), 5}});

    K2RnxDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *console = dlg.findChild<QLabel *>(QStringLiteral("labelConsole"));
    dlg.findChild<QPushButton *>(QStringLiteral("pushButtonCreate"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(console->text(),
                              QStringLiteral("Convert finished. ExitCode=0, ExitStatus=0"),
                              time_limit(30000));
    QVERIFY(console->toolTip().contains(QLatin1String("k2rnx: done")));

    QCoreApplication::processEvents();
    const QImage shot = dlg.grab().toImage();
    QCOMPARE(shot.size(), dlg.size() * dlg.devicePixelRatio());
    QVERIFY(screenshot_colour_count(shot) > 16);

    // What the user sees on pointing at the console, shown at once.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QToolTip::showText(console->mapToGlobal(console->rect().center()), console->toolTip(), console);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), time_limit(5000));
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), console->toolTip(), time_limit(5000));

    const QString out = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (out.isEmpty())
        return;
    const QString name =
        QStringLiteral("k2rnx-%1-%2")
            .arg(appTheme, QSettings().value(QStringLiteral("Language")).toString());
    QVERIFY(shot.save(QDir(out).filePath(name + QStringLiteral(".png"))));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QRect area = dlg.frameGeometry();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QTipLabel")) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            area |= w->frameGeometry();
        }
    QCoreApplication::processEvents();
    area.adjust(-8, -8, 8, 8);
    QCOMPARE(QProcess::execute(QStringLiteral("import"),
                               {QStringLiteral("-window"), QStringLiteral("root"),
                                QStringLiteral("-crop"),
                                QStringLiteral("%1x%2+%3+%4")
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(qMax(0, area.x()))
                                    .arg(qMax(0, area.y())),
                                QDir(out).filePath(name + QStringLiteral("-screen.png"))}),
             0);
}

QTEST_MAIN(TestK2RnxScreenshot)
#include "tst_k2rnxscreenshot.moc"
