// Firmware from the engineer's own files to the device, end to end: images
// and a parameter file made into UBF files with the window's maker, joined, and sent through the
// main window's update entries over a pseudo-terminal to the update device model. The device must
// end up holding exactly each image with its CRC-32, on the chip it belongs to, and the port must
// be back at its rate.
#include "MainWindow.h"
#include "MakeUBFDlg.h"
#include "dialog_hooks.h"
#include "ubf_fixtures.h"
#include "update_window_rig.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

using Model = UpdateReceiverModel;

namespace {

// The image and its CRC-32, little-endian, as the device stores a section.
QByteArray withCrc(const QByteArray &image)
{
    const quint32 crc = ~ubf_fixture::standard_crc32(image);
    QByteArray out = image;
    for (int k = 0; k < 4; ++k)
        out += char(crc >> (8 * k));
    return out;
}

// Makes the inputs into UBF files with the window's maker as a user does:
// Tools > Make UBF, Add choosing them, Make UBF, Exit. Returns the status
// line the maker ended with; the files stand beside their inputs.
QString makeWithTheMaker(MainWindow *window, const QStringList &inputs)
{
    QAction *entry = window_menu_entry(*window, QStringLiteral("&Tools"),
                                       QCoreApplication::translate("MainWindow", "Make UBF"));
    if (!entry)
        return QStringLiteral("no Make UBF entry");
    QString status;
    int questions = 0;
    dialog_hooks::setOpenFilesHook(
        [&inputs](QWidget *, const QString &, const QString &, const QString &) { return inputs; });
    dialog_hooks::setMessageBoxHook([&questions](QWidget *, QMessageBox::Icon, const QString &,
                                                 const QString &, QMessageBox::StandardButtons) {
        ++questions;
        return QMessageBox::Cancel;
    });
    dialog_hooks::setExecDialogHook([&status](QDialog *d) {
        auto *maker = qobject_cast<MakeUBFDlg *>(d);
        if (!maker)
            return int(QDialog::Rejected);
        maker->show();
        const auto button = [maker](const char *name) {
            return maker->findChild<QPushButton *>(QLatin1String(name));
        };
        button("pushButtonAdd")->click();
        button("pushButtonMakeUBF")->click();
        status = maker->findChild<QLabel *>(QStringLiteral("labelStatus"))->text();
        button("pushButtonExit")->click();
        return maker->result();
    });
    entry->trigger();
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFilesHook({});
    dialog_hooks::setMessageBoxHook({});
    return questions ? QStringLiteral("asked to overwrite") : status;
}

QString join(const UpdateWindowRig &rig, const QStringList &parts, const QString &name)
{
    QByteArray all;
    for (const QString &part : parts) {
        QFile f(part);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return rig.writeFile(name, all);
}

} // namespace

class TestUpdateEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gnssImageAndParameters_data();
    void gnssImageAndParameters();
    void moduleControllerAndChips();

private:
    QTemporaryDir m_work;
};

void TestUpdateEndToEnd::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestUpdateEndToEnd::gnssImageAndParameters_data()
{
    QTest::addColumn<int>("portRate");
    QTest::addColumn<int>("updateRate");
    QTest::newRow("9600") << 9600 << 115200;
    QTest::newRow("230400") << 230400 << 230400;
}

void TestUpdateEndToEnd::gnssImageAndParameters()
{
    QFETCH(int, portRate);
    QFETCH(int, updateRate);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(false, portRate), "the serial rig did not start");
    // An image of six and a bit packages, a parameter file of one.
    const QByteArray image =
        ubf_fixture::firmware(6 * 1024 + 300, 0x00010000, 0, 0x03000102, "gnss-fw", 21);
    const QByteArray params = ubf_fixture::param(777, 22);
    QCOMPARE(makeWithTheMaker(rig.window(), {rig.writeFile(QStringLiteral("gnss.2.bin"), image),
                                             rig.writeFile(QStringLiteral("params.bin"), params)}),
             QStringLiteral("2 ubf(s) made."));
    const QStringList made{rig.filePath(QStringLiteral("gnss.ubf")),
                           rig.filePath(QStringLiteral("params.ubf"))};
    const QString path = join(rig, made, QStringLiteral("all.ubf"));

    UpdateRun run;
    rig.runEntryOnQuietClock(false, path, run, 1500, 3000);
    QCOMPARE(run.finished, QList<bool>{true});
    QCOMPARE(run.lastSection, QStringLiteral("Update succeed!"));
    QCOMPARE(run.resends(), 0);
    QCOMPARE(run.sectionTexts.first(), QStringLiteral("Section[1/2]: gnss.2 V3.0.1.2."));

    const QList<Model::Section> &got = rig.device().sections();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].data, withCrc(image));
    QCOMPARE(got[1].data, withCrc(params));
    for (const Model::Section &section : got)
        QCOMPARE(section.checkResult, 0);
    QCOMPARE(run.ratesAtPackages.size(), 8);
    for (int rate : run.ratesAtPackages)
        QCOMPARE(rate, updateRate);
    QCOMPARE(rig.port()->baudRate(), portRate);
}

void TestUpdateEndToEnd::moduleControllerAndChips()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(true, 9600), "the serial rig did not start");
    const QByteArray controller =
        ubf_fixture::firmware(5700, 1, UBF_CONTROLLER_CHIP, 0x02000003, "mcu", 31);
    const QByteArray chips = ubf_fixture::firmware(6200, 1, 3, 0x01000007, "chips", 32);
    QCOMPARE(makeWithTheMaker(rig.window(), {rig.writeFile(QStringLiteral("mcu.bin"), controller),
                                             rig.writeFile(QStringLiteral("chips.bin"), chips)}),
             QStringLiteral("2 ubf(s) made."));
    const QStringList made{rig.filePath(QStringLiteral("mcu.ubf")),
                           rig.filePath(QStringLiteral("chips.ubf"))};
    const QString path = join(rig, made, QStringLiteral("module.ubf"));

    UpdateRun run;
    rig.runEntryOnQuietClock(true, path, run, 1500, 3000);
    QCOMPARE(run.title, QStringLiteral("Update Korva"));
    QCOMPARE(run.finished, QList<bool>{true});
    QCOMPARE(run.resends(), 0);

    // Each chip holds its own image: the controller chip 0, the others 1 and 2.
    QMap<int, QByteArray> held;
    for (const Model::Section &section : rig.device().sections()) {
        QCOMPARE(section.checkResult, 0);
        QVERIFY2(!held.contains(section.chip), "a chip was written twice");
        held.insert(section.chip, section.data);
    }
    QCOMPARE(held.keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(held[0], withCrc(controller));
    QCOMPARE(held[1], withCrc(chips));
    QCOMPARE(held[2], withCrc(chips));
    QCOMPARE(rig.port()->baudRate(), 9600);
    QCOMPARE(rig.device().baudrate(), 9600);
}

QTEST_MAIN(TestUpdateEndToEnd)
#include "tst_updateendtoend.moc"
