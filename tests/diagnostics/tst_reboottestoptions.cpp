// The reboot test's stored options and its options dialog, run from the
// view's Option button with the test answering in place of the user.
#include "RebootTestOptionDialog.h"
#include "RebootTestView.h"
#include "SignedDegreeSpinBox.h"
#include "dialog_hooks.h"
#include "time_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The view's own options share this prefix; LatLongFormat and RebootTestOption/HistoryCmd lie
// outside it, so tests spell those two keys in full.
QString key(const char *name)
{
    return QStringLiteral("RebootTestView/") + QLatin1String(name);
}

// Matches by object name and by class, so a widget that was renamed or turned into an unrelated
// class gives null, and the warning names the lookup that failed.
template <class W> W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning() << "no widget" << name;
    return w;
}

// Reads the store afresh on each call. A missing key gives an empty list, which
// removeHistoryThenCancel relies on after the history is gone.
QStringList history()
{
    return QSettings().value(QStringLiteral("RebootTestOption/HistoryCmd")).toStringList();
}

} // namespace

// A test writes its settings first and builds the view or dialog afterwards, because the stored
// values are picked up during construction. Dialog tests then go through runDialog() and check the
// record or the store once it has returned.
class TestRebootTestOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void defaultsWhenNothingIsStored();
    void keysRoundTrip();
    void dialogShowsAndReadsTheRecord();
    void holdingBoundsInEitherOrder();
    void historyOnOk_data();
    void historyOnOk();
    void historyMenu();
    void removeHistoryThenCancel();
    void restoreDefaultsIsPartial();
    void formats();
    void negativeZeroDegreesKeepTheirSign_data();
    void negativeZeroDegreesKeepTheirSign();
    void storedFormatIsClamped_data();
    void storedFormatIsClamped();
    void widgetsFollowModeAndPolicy();

private:
    // Presses the view's Option button; script plays the user and says
    // whether the dialog ends with OK.
    void runDialog(RebootTestView &view, const std::function<bool(QDialog *)> &script);
};

// A QSettings built without arguments finds its store through these two names, so they must be set
// before init() first touches the settings.
void TestRebootTestOptions::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

// Runs before each test function and each data row, so no row sees the keys left by the row before
// it.
void TestRebootTestOptions::init()
{
    QSettings().clear();
}

// The hook left by runDialog() holds references to arguments that are gone by now. Removing it
// here, which also happens after a failed check, keeps a later dialog from calling into them.
void TestRebootTestOptions::cleanup()
{
    dialog_hooks::setExecDialogHook(nullptr);
}

// The hook captures script by reference. That works because click() runs the view's slot, and with
// it the whole dialog, before this function returns. A script cannot use QCOMPARE, whose failure
// path is a plain return, so it either reports a condition through its bool or stores what it saw
// in the caller's locals.
void TestRebootTestOptions::runDialog(RebootTestView &view,
                                      const std::function<bool(QDialog *)> &script)
{
    dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
        if (script(dialog))
            dialog->accept();
        else
            dialog->reject();
        // The view learns from this value whether to take over the dialog's contents, so accept()
        // or reject() has to come first.
        return dialog->result();
    });
    child<QPushButton>(&view, "pushButtonOption")->click();
}

// init() has emptied the store, so these are the values the view falls back on. Other tests lean
// on them, for instance on the command CCSIR,3,0 being one of the menu's presets.
void TestRebootTestOptions::defaultsWhenNothingIsStored()
{
    RebootTestView view;
    const reboot_test_option &o = view.option();
    QCOMPARE(view.userCommand(), QByteArray("CCSIR,3,0"));
    QCOMPARE(o.TestCount, 20);
    QCOMPARE(o.MinHolding, 6);
    QCOMPARE(o.MaxHolding, 12);
    QCOMPARE(o.TestTimeout, 120);
    QCOMPARE(o.FixError, 0.0);
    QCOMPARE(o.IsTestAcc, false);
    QCOMPARE(o.TypeAcc, 1);
    QCOMPARE(o.RebootMode, 0);
    QCOMPARE(o.AGNSS, false);
    QCOMPARE(o.AutoCfg, 0);
    QCOMPARE(o.TimePloy, 0);
    QCOMPARE(o.RebootProtectionTime, 1.0f);
    // The field is a character array; wrapping it compares the text up to the terminating zero and
    // not the address.
    QCOMPARE(QByteArray(o.Keywords), QByteArray("Pemrix,GASGN"));
}

void TestRebootTestOptions::keysRoundTrip()
{
    // 60 repeats of 3 bytes make 180, more than the record holds. 127 characters survive, that is
    // 42 whole "kw," and one more "k".
    const QByteArray longKeywords = QByteArray("kw,").repeated(60); // 180 bytes
    // Where defaultsWhenNothingIsStored checks a field, the value here differs from that default,
    // so a key skipped on loading would come back as the default and fail the comparison. The
    // holding bounds are stored in reverse order on purpose: the view must keep them as they are.
    const QList<QPair<const char *, QVariant>> stored = {
        {"UserDefinedCommand", QByteArray("B5 62 06 04")},
        {"TestCount", 345},
        {"MinHolding", 12},
        {"MaxHolding", 6},
        {"TestTimeout", 77},
        {"FixError", 2.5},
        {"Altitude", -12.25},
        {"Latitude", -0.5},
        {"Longitude", 121.123456789},
        {"IsTestAcc", true},
        {"TypeAcc", 3},
        {"RebootButton", 2},
        {"AGNSS", true},
        {"AutoCfg", 9},
        {"TimePloy", 1},
        {"RebootProtectionTime", 2.5f},
        {"Keywords", longKeywords},
    };
    // Ties the list to the key count expected after saving; a new option needs an entry here and a
    // new number in both checks.
    QCOMPARE(stored.size(), 17);
    for (const auto &entry : stored)
        QSettings().setValue(key(entry.first), entry.second);

    auto view = std::make_unique<RebootTestView>();
    QCOMPARE(qstrlen(view->option().Keywords), size_t(127));
    QCOMPARE(view->option().MinHolding, 12);
    // Emptied between loading and saving, so whatever is found afterwards was written by the view
    // from its own record and did not just stay in the store.
    QSettings().clear();
    view->close(); // closing saves
    QSettings settings;
    // An exact count also catches keys written in excess, such as a LatLongFormat saved by the
    // view.
    QCOMPARE(settings.allKeys().size(), 17);
    for (const auto &entry : stored) {
        const QVariant value = settings.value(key(entry.first));
        // The one value that does not return as stored: it was cut to 127 bytes while loading.
        if (qstrcmp(entry.first, "Keywords") == 0)
            QCOMPARE(value.toByteArray(), longKeywords.left(127));
        else
            QCOMPARE(value, entry.second);
    }
}

void TestRebootTestOptions::dialogShowsAndReadsTheRecord()
{
    QSettings().setValue(key("TestCount"), 0);
    QSettings().setValue(key("Latitude"), 31.25);
    QSettings().setValue(key("Longitude"), -121.5);
    QSettings().setValue(key("Altitude"), 8.5);
    QSettings().setValue(key("TypeAcc"), 2);
    QSettings().setValue(key("IsTestAcc"), true);
    QSettings().setValue(key("FixError"), 3.125);
    QSettings().setValue(key("RebootButton"), 1);
    QSettings().setValue(key("TimePloy"), 1);
    QSettings().setValue(key("Keywords"), QByteArray("boot,ready"));
    QSettings().setValue(key("UserDefinedCommand"), QByteArray("$CCSIR,1,0*49"));
    RebootTestView view;
    // A copy, so that the values from before the dialog remain for comparison whatever OK does to
    // the record.
    const reboot_test_option before = view.option();
    // If one of these conditions fails, the script returns false and the dialog is cancelled.
    // TestCount then stays 0, and the comparison with 1 below reports it.
    runDialog(view, [](QDialog *d) {
        // A stored count of 0 shows as the lowest the box takes.
        return child<QSpinBox>(d, "spinBoxTestCount")->value() == 1 &&
               child<QRadioButton>(d, "radioButton3DAcc")->isChecked() &&
               child<QLineEdit>(d, "lineEditKeyword")->text() == QStringLiteral("boot,ready") &&
               child<QLineEdit>(d, "lineEditUserCommand")->text() ==
                   QStringLiteral("$CCSIR,1,0*49") &&
               d->windowTitle() == QStringLiteral("Test option");
    });
    const reboot_test_option &after = view.option();
    QCOMPARE(after.TestCount, 1);
    // The coordinates pass through the dialog's boxes and back. Pressing OK without touching them
    // must not shift the position.
    QCOMPARE(after.Latitude, before.Latitude);
    QCOMPARE(after.Longitude, before.Longitude);
    QCOMPARE(after.Altitude, before.Altitude);
    QCOMPARE(after.TypeAcc, 2);
    QCOMPARE(after.IsTestAcc, true);
    QCOMPARE(after.FixError, 3.125);
    QCOMPARE(after.RebootMode, 1);
    QCOMPARE(after.TimePloy, 1);
    QCOMPARE(QByteArray(after.Keywords), QByteArray("boot,ready"));
    // Accepting saves at once.
    QCOMPARE(QSettings().value(key("TestCount")).toInt(), 1);

    // Cancel changes nothing.
    runDialog(view, [](QDialog *d) {
        child<QSpinBox>(d, "spinBoxTestCount")->setValue(99);
        // False makes runDialog() reject, so the 99 must be dropped together with the dialog.
        return false;
    });
    QCOMPARE(view.option().TestCount, 1);

    // No criterion selected reads as 0.
    QSettings().setValue(key("TypeAcc"), 7);
    // A second view is needed because the first one loaded its options when it was built and does
    // not see the 7.
    RebootTestView odd;
    runDialog(odd, [](QDialog *d) {
        return !child<QRadioButton>(d, "radioButton2DAcc")->isChecked() &&
               !child<QRadioButton>(d, "radioButton3DAcc")->isChecked() &&
               !child<QRadioButton>(d, "radioButtonAltAcc")->isChecked();
    });
    // Proves two things: the buttons were all off, since otherwise the dialog would have been
    // cancelled and the 7 kept, and OK turns that state into 0.
    QCOMPARE(odd.option().TypeAcc, 0);
}

// The dialog sorts the bounds for display but does not hold them in order afterwards. Stored 12
// and 6 show as 6 and 12; raising the lower one to 30 leaves 30 and 12 in the record, an order
// that reboot_holding_ms() accepts.
void TestRebootTestOptions::holdingBoundsInEitherOrder()
{
    QSettings().setValue(key("MinHolding"), 12);
    QSettings().setValue(key("MaxHolding"), 6);
    RebootTestView view;
    // Kept outside the script so that the values can be compared after the dialog has closed,
    // where a failure prints both numbers.
    int shownMin = 0, shownMax = 0;
    runDialog(view, [&](QDialog *d) {
        shownMin = child<QSpinBox>(d, "spinBoxMinHolding")->value();
        shownMax = child<QSpinBox>(d, "spinBoxMaxHolding")->value();
        child<QSpinBox>(d, "spinBoxMinHolding")->setValue(30);
        return true;
    });
    QCOMPARE(shownMin, 6);
    QCOMPARE(shownMax, 12);
    QCOMPARE(view.option().MinHolding, 30);
    QCOMPARE(view.option().MaxHolding, 12);
}

// The rows give the rules for OK: the text is trimmed, then added at the end of the history unless
// it is empty, a preset or already there.
void TestRebootTestOptions::historyOnOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const QStringList old = {QStringLiteral("$PKEO10,1*0D")};
    QTest::newRow("a preset") << "CCSIR,1,0" << old;
    // The surrounding blanks go before the comparison, so this counts as a duplicate.
    QTest::newRow("already in the history") << " $PKEO10,1*0D " << old;
    QTest::newRow("blanks only") << "   " << old;
    // Comparison respects case: CCSIR,1,0 is a preset, but its lower-case spelling is not and is
    // added.
    QTest::newRow("lower case is new") << "ccsir,1,0" << (old + QStringList{"ccsir,1,0"});
    QTest::newRow("trimmed") << "  AA BB " << (old + QStringList{"AA BB"});
}

void TestRebootTestOptions::historyOnOk()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QSettings().setValue(QStringLiteral("RebootTestOption/HistoryCmd"),
                         QStringList{QStringLiteral("$PKEO10,1*0D")});
    RebootTestView view;
    runDialog(view, [&](QDialog *d) {
        child<QLineEdit>(d, "lineEditUserCommand")->setText(typed);
        return true;
    });
    QCOMPARE(history(), expected);
    // The command is taken over in trimmed form even when the history refuses it; for the row of
    // blanks it becomes empty.
    QCOMPARE(view.userCommand(), typed.trimmed().toUtf8());
}

void TestRebootTestOptions::historyMenu()
{
    RebootTestView view;
    QStringList withoutHistory, withHistory;
    QString picked;
    // Writes each action as text=data so that a whole menu can be compared as one list. Both
    // separator conditions are needed because a section heading made by QMenu::addSection is a
    // separator with text, and its title should show.
    auto texts = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() && a->text().isEmpty()
                        ? QStringLiteral("--")
                        : a->text() + QLatin1Char('=') + a->data().toString());
        return out;
    };
    runDialog(view, [&](QDialog *d) {
        QMenu *menu = child<QPushButton>(d, "pushButtonHistory")->menu();
        // The menu is filled when it is about to show. It never pops up here, so the signal has to
        // be sent by hand before the actions are read.
        Q_EMIT menu->aboutToShow();
        withoutHistory = texts(menu);
        // Not a preset, so accepting puts it into the history that the second dialog is to list.
        child<QLineEdit>(d, "lineEditUserCommand")->setText(QStringLiteral("FF 01"));
        return true;
    });
    runDialog(view, [&](QDialog *d) {
        QMenu *menu = child<QPushButton>(d, "pushButtonHistory")->menu();
        Q_EMIT menu->aboutToShow();
        Q_EMIT menu->aboutToShow(); // rebuilt, not appended to
        withHistory = texts(menu);
        menu->actions().at(4)->trigger(); // CCSIR,GPS,COLD
        // Read while the dialog is still open; choosing an entry changes the line at once, and the
        // Cancel that follows would hide that.
        picked = child<QLineEdit>(d, "lineEditUserCommand")->text();
        return false;
    });
    // In the data the first number is the system, 1 for BDS, 2 for GPS and 3 for both, and the
    // second is 0 for hot and 1 for cold. Picking an entry enters the data, not the label.
    const QStringList presets = {"CCSIR,BDS,HOT=CCSIR,1,0",     "CCSIR,GPS,HOT=CCSIR,2,0",
                                 "CCSIR,GPS+BDS,HOT=CCSIR,3,0", "CCSIR,BDS,COLD=CCSIR,1,1",
                                 "CCSIR,GPS,COLD=CCSIR,2,1",    "CCSIR,GPS+BDS,COLD=CCSIR,3,1"};
    // With an empty history the menu stops after the presets: no heading, no separator and no
    // Remove entry.
    QCOMPARE(withoutHistory, presets);
    const QStringList historyPart = {"History=", "FF 01=FF 01", "--", "Remove history="};
    QCOMPARE(withHistory, presets + historyPart);
    QCOMPARE(picked, QStringLiteral("CCSIR,2,1"));
}

// Removing takes effect with OK. The first run removes and cancels, so both entries must survive;
// the second removes and accepts, so the list must be empty.
void TestRebootTestOptions::removeHistoryThenCancel()
{
    const QStringList old = {QStringLiteral("A"), QStringLiteral("B")};
    QSettings().setValue(QStringLiteral("RebootTestOption/HistoryCmd"), old);
    RebootTestView view;
    auto removeAll = [](QDialog *d) {
        QMenu *menu = child<QPushButton>(d, "pushButtonHistory")->menu();
        // Fills the menu; as the history is not empty, its last entry is then Remove history,
        // which the trigger below depends on.
        Q_EMIT menu->aboutToShow();
        QString before = child<QLineEdit>(d, "lineEditUserCommand")->text();
        menu->actions().last()->trigger();
        // Remove history does not touch the command line.
        return child<QLineEdit>(d, "lineEditUserCommand")->text() == before;
    };
    runDialog(view, [&](QDialog *d) {
        removeAll(d);
        return false;
    });
    QCOMPARE(history(), old);
    bool commandKept = false;
    runDialog(view, [&](QDialog *d) {
        // Stored and checked later instead of being returned, so that the dialog ends with OK
        // whatever the outcome.
        commandKept = removeAll(d);
        return true;
    });
    QVERIFY(commandKept);
    // Accepting also offers the command line to the history. It stays empty because the line still
    // holds the default CCSIR,3,0, which is a preset.
    QCOMPARE(history(), QStringList());
}

// The stored values differ from the defaults, so each comparison shows whether Restore Defaults
// touched that field. OK follows the button because the reset reaches the record and the store
// only on accepting.
void TestRebootTestOptions::restoreDefaultsIsPartial()
{
    QSettings().setValue(key("RebootButton"), 1);
    QSettings().setValue(key("TimePloy"), 1);
    QSettings().setValue(key("RebootProtectionTime"), 4.5f);
    QSettings().setValue(key("Keywords"), QByteArray("x,y"));
    QSettings().setValue(key("AutoCfg"), 7);
    QSettings().setValue(key("FixError"), 9.5);
    QSettings().setValue(key("Latitude"), 12.5);
    QSettings().setValue(key("Longitude"), 13.5);
    QSettings().setValue(key("Altitude"), 14.5);
    QSettings().setValue(key("TypeAcc"), 3);
    QSettings().setValue(key("IsTestAcc"), true);
    QSettings().setValue(key("AGNSS"), true);
    QSettings().setValue(key("TestCount"), 5);
    QSettings().setValue(key("TestTimeout"), 5);
    QSettings().setValue(key("MinHolding"), 1);
    QSettings().setValue(key("MaxHolding"), 2);
    QSettings().setValue(key("UserDefinedCommand"), QByteArray("X"));
    // Stored outside the view's group; the button must leave the display format alone as well.
    QSettings().setValue(QStringLiteral("LatLongFormat"), 1);
    RebootTestView view;
    runDialog(view, [](QDialog *d) {
        auto *box = child<QDialogButtonBox>(d, "buttonBox");
        box->button(QDialogButtonBox::RestoreDefaults)->click();
        return true;
    });
    const reboot_test_option &o = view.option();
    QCOMPARE(o.TestCount, 20);
    QCOMPARE(o.MaxHolding, 12);
    QCOMPARE(o.MinHolding, 6);
    QCOMPARE(o.TestTimeout, 120);
    QCOMPARE(o.AGNSS, false);
    QCOMPARE(view.userCommand(), QByteArray("CCSIR,3,0"));
    QCOMPARE(o.IsTestAcc, false);
    QCOMPARE(o.TypeAcc, 1);
    // Kept:
    QCOMPARE(o.RebootMode, 1);
    QCOMPARE(o.TimePloy, 1);
    QCOMPARE(o.RebootProtectionTime, 4.5f);
    QCOMPARE(QByteArray(o.Keywords), QByteArray("x,y"));
    QCOMPARE(o.AutoCfg, 7);
    QCOMPARE(o.FixError, 9.5);
    QCOMPARE(o.Latitude, 12.5);
    QCOMPARE(o.Longitude, 13.5);
    QCOMPARE(o.Altitude, 14.5);
    QCOMPARE(QSettings().value(QStringLiteral("LatLongFormat")).toInt(), 1);
}

// Switching formats must convert the position without changing it. 30.5° becomes 30° 30' and
// 120.25° gives 15 minutes, and going back restores 30.5. The expected strings are format,
// latitude degrees, minutes and seconds, then longitude minutes.
void TestRebootTestOptions::formats()
{
    QSettings().setValue(key("Latitude"), 30.5);
    QSettings().setValue(key("Longitude"), 120.25);
    RebootTestView view;
    // What the boxes show after each change of format.
    QStringList seen;
    runDialog(view, [&](QDialog *d) {
        auto *format = child<QComboBox>(d, "comboBoxFormat");
        auto *degree = child<QDoubleSpinBox>(d, "doubleSpinBoxLatDegree");
        auto *minute = child<QDoubleSpinBox>(d, "doubleSpinBoxLatMinute");
        auto *second = child<QDoubleSpinBox>(d, "doubleSpinBoxLatSecond");
        auto *lonMinute = child<QDoubleSpinBox>(d, "doubleSpinBoxLonMinute");
        // Takes text() for minutes and seconds so that the number of decimals and the unit sign
        // are compared too, and value() where only the number matters.
        auto look = [&] {
            seen << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(format->currentIndex())
                        .arg(degree->value())
                        .arg(minute->text(), second->text())
                        .arg(lonMinute->value());
        };
        look();
        format->setCurrentIndex(1);
        look();
        format->setCurrentIndex(0);
        look();
        format->setCurrentIndex(2);
        minute->setValue(30);
        second->setValue(36); // 30°30'36" = 30.51°
        format->setCurrentIndex(0);
        look();
        // The dialog is accepted in the third format, so OK has to put the latitude together from
        // three boxes: 30 + 30/60 + 36/3600 = 30.51. The longitude was not edited and must come
        // out as 120.25.
        format->setCurrentIndex(2);
        return true;
    });
    const QStringList expected = {
        QStringLiteral("0|30.5|0.000000'|0.0000\"|0"),
        QStringLiteral("1|30|30.000000'|0.0000\"|15"),
        QStringLiteral("0|30.5|0.000000'|0.0000\"|0"),
        QStringLiteral("0|30.51|0.000000'|0.0000\"|0"),
    };
    QCOMPARE(seen, expected);
    QCOMPARE(view.option().Latitude, 30.51);
    QCOMPARE(view.option().Longitude, 120.25);
    QCOMPARE(QSettings().value(QStringLiteral("LatLongFormat")).toInt(), 2);
}

// Plain degrees need no row: there the box holds -0.5 itself, so the sign is not at risk.
void TestRebootTestOptions::negativeZeroDegreesKeepTheirSign_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("degrees and minutes") << 1;
    QTest::newRow("degrees, minutes and seconds") << 2;
}

// Split up, -0.5 is minus 0 degrees and 30 minutes, and -0.25 is minus 0 degrees and 15 minutes.
// The sign sits on a zero, and if the degree box dropped it, OK would store 0.5 and 0.25.
void TestRebootTestOptions::negativeZeroDegreesKeepTheirSign()
{
    QFETCH(int, format);
    QSettings().setValue(QStringLiteral("LatLongFormat"), format);
    QSettings().setValue(key("Latitude"), -0.5);
    QSettings().setValue(key("Longitude"), -0.25);
    RebootTestView view;
    QString shown;
    runDialog(view, [&](QDialog *d) {
        shown = child<SignedDegreeSpinBox>(d, "doubleSpinBoxLatDegree")->text();
        return true;
    });
    // Looks at the text because a comparison of numbers cannot tell -0.0 from 0.0.
    QVERIFY2(shown.startsWith(QLatin1Char('-')), qPrintable(shown));
    QCOMPARE(view.option().Latitude, -0.5);
    QCOMPARE(view.option().Longitude, -0.25);
}

// Out-of-range numbers go to the nearest end of 0 to 2, so 7 selects 2 and -1 selects 0. The row
// with 1 shows that a valid number is left alone.
void TestRebootTestOptions::storedFormatIsClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("selected");
    QTest::newRow("7") << 7 << 2;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("1") << 1 << 1;
}

void TestRebootTestOptions::storedFormatIsClamped()
{
    QFETCH(int, stored);
    QFETCH(int, selected);
    QSettings().setValue(QStringLiteral("LatLongFormat"), stored);
    // Built without a view, since the dialog reads the format itself in its constructor.
    RebootTestOptionDialog dialog;
    QCOMPARE(child<QComboBox>(&dialog, "comboBoxFormat")->currentIndex(), selected);
}

void TestRebootTestOptions::widgetsFollowModeAndPolicy()
{
    RebootTestOptionDialog dialog;
    auto *mode = child<QComboBox>(&dialog, "comboBoxMode");
    auto *policy = child<QComboBox>(&dialog, "comboBoxTimePloy");
    auto *command = child<QLineEdit>(&dialog, "lineEditUserCommand");
    auto *keyword = child<QLineEdit>(&dialog, "lineEditKeyword");
    auto *protection = child<QDoubleSpinBox>(&dialog, "doubleSpinBoxRebootProtectionTime");
    auto *accuracy = child<QGroupBox>(&dialog, "groupBoxAccTest");
    auto *second = child<QDoubleSpinBox>(&dialog, "doubleSpinBoxLatSecond");
    auto *format = child<QComboBox>(&dialog, "comboBoxFormat");
    // An unchecked QGroupBox disables what it contains, which would mask the effect the format has
    // on the seconds box.
    accuracy->setChecked(true);
    mode->setCurrentIndex(0);
    policy->setCurrentIndex(0);
    format->setCurrentIndex(1);
    // The dialog updates its widgets from a timer, so the state is polled, not read once.
    // isHidden() is used because the dialog itself is not shown, and isVisible() would be false
    // for all its widgets.
    QTRY_VERIFY_WITH_TIMEOUT(!command->isEnabled() && keyword->isHidden() &&
                                 !protection->isHidden() && !second->isEnabled(),
                             time_limit(5000));
    // All three selectors move before the second wait, which expects the exact opposite of the
    // first: mode 2 opens the command line, policy 1 swaps the protection time for the keywords,
    // and format 2 enables the seconds.
    mode->setCurrentIndex(2);
    policy->setCurrentIndex(1);
    format->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(command->isEnabled() && !keyword->isHidden() &&
                                 protection->isHidden() && second->isEnabled(),
                             time_limit(5000));
}

QTEST_MAIN(TestRebootTestOptions)
#include "tst_reboottestoptions.moc"
