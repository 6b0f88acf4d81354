// The module's firmware update through the window's entry, over a
// pseudo-terminal to the device model in module mode: the sequence of
// sentences and frames per chip, files with one image, a refused chip
// selection, a cancel, and the quiet after an end.
#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "KorvaUpdater.h"
#include "MainWindow.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "ubf_fixtures.h"
#include "update_window_rig.h"

#include <QDir>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QTest>

using Model = UpdateReceiverModel;

namespace {

QByteArray chipsImage()
{
    return ubf_fixture::firmware(6100, 1, 3, 0x01020304, "chips", 5);
}

QByteArray controllerImage()
{
    return ubf_fixture::firmware(5800, 1, UBF_CONTROLLER_CHIP, 0x02000001, "mcu", 6);
}

// The UBF section of an image: the image and its CRC-32.
QByteArray sectionOf(const QByteArray &image)
{
    // Builds a complete file and cuts out what the device is expected to hold: the header is
    // skipped, and the 4 added to the image size takes in the CRC. Bytes after the CRC are left
    // out.
    const QByteArray file = ubf_fixture::file(image);
    return file.mid(UBF_HEADER_SIZE, image.size() + 4);
}

// The trim drops the CR LF at the end, because the traffic lists compared below hold sentences
// without line ends.
QString sentence(const char *body)
{
    return QString::fromLatin1(Model::sentence(body).trimmed());
}

// Chips first, controller second, so a run with this file has all three chips to update.
QString writeBothImages(UpdateWindowRig &rig)
{
    return rig.writeFile(QStringLiteral("korva.ubf"), ubf_fixture::file(chipsImage(), "chips.bin") +
                                                          ubf_fixture::file(controllerImage()));
}

// What the device should receive for one chip, in order. Chip 2 with 6 packages gives the
// selection, the PKEO20 sentence, the options, packages 1/6 to 6/6, the reboot and the selection
// of chip 0: 11 entries. Chip 0 gives 9.
QStringList chipTraffic(int chip, int packages)
{
    QStringList out;
    // Chip 0 is updated without a selection of its own.
    if (chip != 0)
        out << sentence(QByteArray("PKEO60,").append(QByteArray::number(chip)));
    out << QStringLiteral("$PKEO20*13") << QStringLiteral("options 1");
    for (int n = 1; n <= packages; ++n)
        out << QStringLiteral("package %1/%2").arg(n).arg(packages);
    out << QStringLiteral("reboot");
    // The next chip, or the closing rate sentence, is sent with the controller selected again.
    if (chip != 0)
        out << sentence("PKEO60,0");
    return out;
}

} // namespace

class TestKorvaUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sentences();
    void wholeUpdate_data();
    void wholeUpdate();
    void chipSelectRefused();
    void cancelDuringChip1();
    void nothingAfterAnEnd();

private:
    // A member, so the folder outlasts all the tests that run with it as their current directory;
    // it is removed with the object.
    QTemporaryDir m_work;
};

void TestKorvaUpdate::initTestCase()
{
    // QSettings() finds its store by these two names, so they are set before a test reads
    // KorvaUbfPath back.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestKorvaUpdate::sentences()
{
    // The two hex digits are the XOR of the characters between $ and *. PKEO60, gives 0x3B; with
    // the final 2 (0x32) that makes 09, with 0 (0x30) it makes 0B.
    QCOMPARE(KorvaUpdater::updater_nmea_sentence("PKEO60,2"), QByteArray("$PKEO60,2*09\r\n"));
    QCOMPARE(KorvaUpdater::updater_nmea_sentence("PKEO60,0"), QByteArray("$PKEO60,0*0B\r\n"));
    QCOMPARE(KorvaUpdater::updater_nmea_sentence("PKEO01,5"), QByteArray("$PKEO01,5*09\r\n"));
    // Slots run in update order, chip 2 first and the controller last; a slot past the third gives
    // -1.
    QCOMPARE(KorvaUpdater::chipOfSlot(0), 2);
    QCOMPARE(KorvaUpdater::chipOfSlot(1), 1);
    QCOMPARE(KorvaUpdater::chipOfSlot(2), 0);
    QCOMPARE(KorvaUpdater::chipOfSlot(3), -1);
}

void TestKorvaUpdate::wholeUpdate_data()
{
    // Each flag puts one image into the file. The chips image serves chips 2 and 1 alike, so the
    // rows update three chips, one and two.
    QTest::addColumn<bool>("chips");
    QTest::addColumn<bool>("controller");
    QTest::newRow("three images") << true << true;
    QTest::newRow("controller only") << false << true;
    QTest::newRow("without the controller") << true << false;
}

void TestKorvaUpdate::wholeUpdate()
{
    QFETCH(bool, chips);
    QFETCH(bool, controller);
    UpdateWindowRig rig;
    QVERIFY2(rig.start(true, 9600), "the serial rig did not start");
    QByteArray file;
    if (chips)
        file += ubf_fixture::file(chipsImage(), "chips.bin");
    if (controller)
        file += ubf_fixture::file(controllerImage(), "mcu.bin");
    const QString path = rig.writeFile(QStringLiteral("korva.ubf"), file);

    UpdateRun run;
    rig.runEntryOnQuietClock(true, path, run, 3000, 10000);
    QCOMPARE(run.fileCaption, QStringLiteral("Select Korva code file"));
    QCOMPARE(QSettings().value(QStringLiteral("KorvaUbfPath")).toString(), path);
    QCOMPARE(run.title, QStringLiteral("Update Korva"));
    QCOMPARE(run.finished, QList<bool>{true});
    QCOMPARE(run.button, QStringLiteral("Exit"));
    QCOMPARE(run.resends(), 0);

    // Code 5 raises the rate before any chip is touched; the packages are checked at 115200
    // further down.
    QStringList expected{sentence("PKEO01,5")};
    QStringList sectionTexts;
    QList<int> chipOrder;
    if (chips) {
        // One image in the file, two passes over the line: chip 2 gets it whole, reboot included,
        // before chip 1 is selected.
        expected << chipTraffic(2, 6) << chipTraffic(1, 6);
        sectionTexts << QStringLiteral("[1/3]Chip 2: chips.bin V1.2.3.4")
                     << QStringLiteral("[2/3]Chip 1: chips.bin V1.2.3.4");
        chipOrder << 2 << 1;
    }
    if (controller) {
        expected << chipTraffic(0, 6);
        // The number comes from the slot and not from the images present: with the controller
        // alone the text still says 3/3.
        sectionTexts << QStringLiteral("[3/3]Chip 0: mcu.bin V2.0.0.1");
        chipOrder << 0;
    }
    // Back at the saved rate, 9600: code 1.
    expected << sentence("PKEO01,1");
    // Compared as a whole list, so an extra, missing or swapped sentence fails as well as a wrong
    // one.
    QCOMPARE(update_traffic(rig.device().received()), expected);
    sectionTexts << QStringLiteral("Update succeed!");
    // The first section text came out inside begin(), before the dialog ran.
    sectionTexts.removeFirst();
    QCOMPARE(run.sectionTexts, sectionTexts);
    if (chips)
        QVERIFY(run.statuses.contains(QStringLiteral("Select chip: 1.")));

    // What the device put together from the packages, chip by chip, must match the image and its
    // CRC byte for byte.
    const QList<Model::Section> &got = rig.device().sections();
    QCOMPARE(got.size(), chipOrder.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].chip, chipOrder[i]);
        QCOMPARE(got[i].data, sectionOf(chipOrder[i] == 0 ? controllerImage() : chipsImage()));
    }
    for (int rate : run.ratesAtPackages)
        QCOMPARE(rate, 115200);
    // Both ends are checked, since a port and a device left at different rates could not talk to
    // each other.
    QCOMPARE(rig.port()->baudRate(), 9600);
    QCOMPARE(rig.device().baudrate(), 9600);
}

void TestKorvaUpdate::chipSelectRefused()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(true, 9600), "the serial rig did not start");
    const QString path =
        rig.writeFile(QStringLiteral("korva.ubf"), ubf_fixture::file(chipsImage(), "chips.bin"));
    // The refusal applies once, so the second attempt at the same selection goes through.
    rig.device().addFault(Model::ChipSelect, Model::Refuse, 1);
    UpdateRun run;
    rig.runEntryOnQuietClock(true, path, run, 600, 900);
    QVERIFY(run.statuses.contains(QStringLiteral("Chip select NACK.")));
    QCOMPARE(run.resends(), 1);
    QCOMPARE(run.finished, QList<bool>{true});
    const QStringList traffic = update_traffic(rig.device().received());
    // The refused sentence and its resend. The run then carries on as usual, and both chips end
    // with their section.
    QCOMPARE(traffic.count(sentence("PKEO60,2")), 2);
    QCOMPARE(rig.device().sections().size(), 2);
}

void TestKorvaUpdate::cancelDuringChip1()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(true, 9600), "the serial rig did not start");
    const QString path = writeBothImages(rig);
    UpdateRun run;
    int sentBeforeCancel = 0;
    rig.runEntry(true, path, run, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &) {
        // Chip 2's image takes six packages, so the eighth package is the second of chip 1: the
        // cancel lands in the middle of a transfer.
        QTRY_VERIFY_WITH_TIMEOUT(rig.device().selectedChip() == 1 &&
                                     rig.device().seen(Model::Package) >= 8,
                                 time_limit(5000));
        // Marks where the traffic before the click ends, so that the check after the run can look
        // at the rest alone.
        sentBeforeCancel = int(rig.device().received().size());
        // Abort while packages go out asks first; the user confirms.
        int asked = 0;
        dialog_hooks::setMessageBoxHook(
            [&](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                QMessageBox::StandardButtons) {
                ++asked;
                return QMessageBox::Yes;
            });
        rig.button(dialog)->click();
        QCOMPARE(asked, 1);
    });
    QCOMPARE(run.finished, QList<bool>{false});
    QCOMPARE(run.sectionTexts.last(), QStringLiteral("Update failed."));
    // The chip is rebooted, the controller selected and set back to the
    // saved rate, and the port follows.
    const QStringList after = update_traffic(rig.device().received().mid(sentBeforeCancel));
    // Packages may still have gone out between the mark and the reboot, so the comparison starts
    // at the reboot and runs to the last sentence.
    QCOMPARE(after.mid(after.indexOf(QStringLiteral("reboot"))),
             (QStringList{QStringLiteral("reboot"), sentence("PKEO60,0"), sentence("PKEO01,1")}));
    QCOMPARE(rig.port()->baudRate(), 9600);
    QCOMPARE(rig.device().selectedChip(), 0);
    // Waited for, because the updater may go away later than the dialog's run ends.
    QTRY_COMPARE_WITH_TIMEOUT(rig.updaterCount(), 0, time_limit(5000));
}

void TestKorvaUpdate::nothingAfterAnEnd()
{
    UpdateWindowRig rig;
    QVERIFY2(rig.start(true, 9600), "the serial rig did not start");
    const QString path = writeBothImages(rig);
    // Chip 2's code data fails its check: the update ends with code 2 while
    // the dialog stays up, at the watchdog's own intervals.
    rig.device().addFault(Model::Check, Model::FailCheck, 1, 1, 1);
    UpdateRun run;
    rig.runEntry(true, path, run, [&](GnssUpdater *, GnssUpdateDialog *dialog, UpdateRun &r) {
        QVERIFY(UpdateWindowRig::waitForEnd(dialog, r));
        // The end's own sentence: the controller selected again.
        QTRY_COMPARE_WITH_TIMEOUT(update_traffic(rig.device().received()).last(),
                                  sentence("PKEO60,0"), time_limit(5000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.device().selectedChip(), 0, time_limit(5000));
        // Taken after the controller's selection has arrived and taken effect; any earlier, that
        // sentence would look like traffic after the end.
        const QByteArray received = rig.device().received();
        const int statuses = int(r.statuses.size());
        // Timers still pending get their turn here, so a late resend or status would show in the
        // comparisons that follow.
        QVERIFY(let_earlier_timers_fire(10000));
        QCOMPARE(rig.device().received(), received);
        QCOMPARE(int(r.statuses.size()), statuses);
        QCOMPARE(r.finished, QList<bool>{false});
    });
    QVERIFY(run.statuses.contains(QStringLiteral("Code data check error, ack=1")));
    QCOMPARE(run.lastSection, QStringLiteral("Update failed."));
    QCOMPARE(run.button, QStringLiteral("Retry"));
    // Chip 1 was not reached, so this one selection is the failure's own. A run through both chips
    // would hold two, one after each reboot.
    QCOMPARE(update_traffic(rig.device().received()).count(sentence("PKEO60,0")), 1);
    // The module and the port stay at the update rate after a failure.
    QCOMPARE(rig.port()->baudRate(), 115200);
}

QTEST_MAIN(TestKorvaUpdate)
#include "tst_korvaupdate.moc"
