// The NMEA-to-KML dialog as it looks while it converts, in the application's
// own appearance. With ORBALYX_SCREENSHOT_DIR set it saves the dialog as PNG
// (and, with ORBALYX_SCREEN_GRAB, the whole screen under Xvfb);
// ORBALYX_THEME and ORBALYX_LANGUAGE pick the appearance.
#include "NMEAtoKMLDialog.h"
#include "appearance.h"
#include "dialog_hooks.h"
#include "kml_test_support.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestNmeaToKmlScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void whileConverting();
};

void TestNmeaToKmlScreenshot::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // Automatic opening is turned off through the settings, so it has to be stored before the
    // dialog is constructed.
    screenshot_appearance({{QStringLiteral("Nmea2Kml/AutoOpenKML"), false}});
}

void TestNmeaToKmlScreenshot::whileConverting()
{
    QTemporaryDir dir;
    kml_fixture f;
    // All three rows get this same long log, so the second bar moves slowly enough to be caught
    // half way.
    f.epochs = 4000;
    f.gsv = true;
    f.gst = true;
    const QByteArray log = kml_fixture_log(f);
    const QStringList names = {"B12_20230105_143000_M1_roof.txt", "drive_test_north_2023.log",
                               "static_base.nmea"};
    NMEAtoKMLDialog dlg;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
        file.close();
        QVERIFY(QMetaObject::invokeMethod(&dlg, "addNmeaFile", Q_ARG(QString, file.fileName())));
    }
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *table = dlg.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *second = qobject_cast<QProgressBar *>(table->cellWidget(1, 3));
    QPushButton *create = dlg.findChild<QPushButton *>(QStringLiteral("pushButtonCreate"));

    QImage shot;
    QString buttonText;
    int firstBar = -1;
    // The picture is due when the second row reaches 45; once one has been taken, later changes
    // are ignored.
    connect(second, &QProgressBar::valueChanged, this, [&](int value) {
        if (value < 45 || !shot.isNull())
            return;
        // The change reaches the screen with the next paint.
        QTimer::singleShot(0, &dlg, [&] {
            QCoreApplication::processEvents();
            shot = dlg.grab().toImage();
            buttonText = create->text();
            firstBar = qobject_cast<QProgressBar *>(table->cellWidget(0, 3))->value();
            const QString screen = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREEN_GRAB"));
            // Waits for the external program to finish, so the screen still shows this moment of
            // the conversion when it is captured.
            if (!screen.isEmpty())
                QProcess::execute(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"), screen});
            // The button reads Stop at this point, so the click ends the run and lets the outer
            // click return without converting the rest.
            create->click(); // Stop
        });
    });
    create->click();
    QVERIFY(!shot.isNull());
    // Compared with the translation, since the dialog may be running in another language.
    QCOMPARE(buttonText, QCoreApplication::translate("NMEAtoKMLDialog", "Stop"));
    QCOMPARE(firstBar, 100);
    // A grab is measured in device pixels: a dialog of 600 by 400 at a ratio of 2 gives 1200 by
    // 800.
    QCOMPARE(shot.size(), dlg.size() * dlg.devicePixelRatio());
    // A blank or barely painted picture has few colours and fails here.
    QVERIFY(screenshot_colour_count(shot) > 16);

    const QString out = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    // Without the variable the checks still run and nothing is saved. Theme and language go into
    // the name, so pictures of different appearances do not overwrite each other.
    if (!out.isEmpty())
        QVERIFY(shot.save(QDir(out).filePath(
            QStringLiteral("nmea2kml-%1-%2.png")
                .arg(appTheme, QSettings().value(QStringLiteral("Language")).toString()))));
}

QTEST_MAIN(TestNmeaToKmlScreenshot)
#include "tst_nmeatokmlscreenshot.moc"
