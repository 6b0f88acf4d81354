// LatLongEdit and HexSpinBox parsing and formatting, and the wrap-count
// dialog's range.
#include "HexSpinBox.h"
#include "LatLongEdit.h"
#include "timer_turns.h"
#include "WrapCntDlg.h"
#include "time_limits.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <QTest>

// Drives the angle edit, the hex spin box and the wrap-count dialog through their public calls
// and, for the latter two, through their child editors too, comparing results with literal text
// and numbers. Most checks are table-driven: a _data slot fills the rows and the slot of the same
// name runs once per row on a fresh widget, so rows share no widget state. The other slots depend
// on a running event loop or on an order of calls that a table cannot express.
class TestInputWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void latLongValue_data();
    void latLongValue();
    void latLongNormalisedByTimer();
    void latLongToolTipStaysEnglish();
    void latLongFormats_data();
    void latLongFormats();
    void latLongModeChange();
    void hexText_data();
    void hexText();
    void hexValidate_data();
    void hexValidate();
    void wrapCount_data();
    void wrapCount();
    void wrapCountButtons();
};

void TestInputWidgets::latLongValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // The sum mirrors the parsing: 30 + 30/60 + 15.5/3600 is about 30.504306. QCOMPARE on doubles
    // allows a tiny relative difference, so rounding in the last bits does not matter, but an
    // expected 0.0 must be met exactly.
    QTest::newRow("d for degree, lower-case hemisphere")
        << "30d30'15.5\"n" << 30.0 + 30.0 / 60 + 15.5 / 3600;
    QTest::newRow("mode 0 text") << " 30.50000000°N" << 30.5;
    QTest::newRow("south suffix") << "30.5°S" << -30.5;
    QTest::newRow("south prefix") << "S30.5°" << -30.5;
    QTest::newRow("minus") << "-30.5°" << -30.5;
    QTest::newRow("west suffix") << "120°W" << -120.0;
    QTest::newRow("west prefix") << "W120°" << -120.0;
    // Digits count only when a mark follows them, so this gives 0 rather than 30.5. Two rows
    // further down, 30°30 gives 30.0 because the trailing 30 is dropped.
    QTest::newRow("no marks") << "30.5" << 0.0;
    QTest::newRow("minutes alone") << "30'" << 0.5;
    QTest::newRow("no minute mark") << "30°30" << 30.0;
    QTest::newRow("no second mark") << "30°30'15" << 30.5;
    // The lower-case s does not make the angle negative, unlike the capital S in the rows above.
    QTest::newRow("lower-case letter without d") << "30°s" << 30.0;
    QTest::newRow("mode 1 text") << " 30°30.000000'S" << -30.5;
    // 30/60 is 0.5 and 36/3600 is 0.01, which makes 120.51, and W turns it negative.
    QTest::newRow("mode 2 text") << "120°30'36.0000\"W" << -120.51;
    QTest::newRow("beyond 90 accepted") << "95°N" << 95.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestInputWidgets::latLongValue()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    LatLongEdit edit;
    edit.setText(text);
    QCOMPARE(edit.value(), expected);
}

void TestInputWidgets::latLongNormalisedByTimer()
{
    LatLongEdit edit;
    edit.setText(QStringLiteral("30d30'15.5\"n"));
    // The rewrite comes from a timer after setText() has returned, so the text is polled for
    // instead of being compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(edit.text(), QStringLiteral("30°30'15.5\"N"), time_limit(5000));
    // Without a d the text stays as typed, lower case included.
    edit.setText(QStringLiteral("30°s"));
    // Polling cannot prove that a text stays unchanged, since it would succeed before any timer
    // had run. The pending timers get their turn first.
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(edit.text(), QStringLiteral("30°s"));
}

void TestInputWidgets::latLongToolTipStaysEnglish()
{
    QTranslator chinese;
    // Loading has to succeed, or the English tooltip below would prove nothing.
    QVERIFY(chinese.load(QStringLiteral(":/translate/zh")));
    QCoreApplication::installTranslator(&chinese);
    // Built while the Chinese translator is installed, so a tooltip translated during construction
    // would show up in the comparison.
    LatLongEdit edit;
    QCoreApplication::removeTranslator(&chinese);
    QCOMPARE(edit.toolTip(), QStringLiteral("This is LatLongEdit.\n'D' for degree('°')\n'N' for "
                                            "North\n'S' for South\n'E' for East\n'W' for West"));
}

void TestInputWidgets::latLongFormats_data()
{
    QTest::addColumn<int>("longitude");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("text");
    // Degrees are padded with blanks to three places, hence one blank before 30 and none before
    // 120. Modes 0, 1 and 2 put the decimals on degrees (8), minutes (6) and seconds (4).
    QTest::newRow("lat mode 0") << 0 << 0 << 30.5 << " 30.50000000°N";
    QTest::newRow("lat mode 1") << 0 << 1 << 30.5 << " 30°30.000000'N";
    QTest::newRow("lat mode 2") << 0 << 2 << 30.5 << " 30°30'00.0000\"N";
    QTest::newRow("lon west") << 1 << 0 << -120.25 << "120.25000000°W";
    // Negative zero compares equal to zero, so it must get N or E. Choosing the letter by the sign
    // bit would give S or W.
    QTest::newRow("minus zero is north") << 0 << 0 << -0.0 << "  0.00000000°N";
    QTest::newRow("minus zero is east") << 1 << 0 << -0.0 << "  0.00000000°E";
}

void TestInputWidgets::latLongFormats()
{
    QFETCH(int, longitude);
    QFETCH(int, mode);
    QFETCH(double, degrees);
    QFETCH(QString, text);
    LatLongEdit edit;
    // The flag goes in before setValue() because changing it later does not rewrite the text, as
    // latLongModeChange() shows.
    edit.setLongitude(longitude);
    edit.setMode(mode);
    edit.setValue(degrees);
    QCOMPARE(edit.text(), text);
    // What is shown reads back as the same angle (to the shown precision).
    QVERIFY(qAbs(edit.value() - degrees) < 1e-6);
}

void TestInputWidgets::latLongModeChange()
{
    LatLongEdit edit;
    edit.setValue(30.5);
    QCOMPARE(edit.mode(), 0);
    edit.setMode(2);
    QCOMPARE(edit.text(), QStringLiteral(" 30°30'00.0000\"N"));
    // The same mode again leaves the text alone.
    edit.setText(QStringLiteral("31°"));
    // The bare 31° lacks the padding, minutes and hemisphere letter that formatting adds, so any
    // rewrite would be noticed.
    edit.setMode(2);
    QCOMPARE(edit.text(), QStringLiteral("31°"));
    // Changing the longitude flag does not reformat.
    edit.setLongitude(1);
    QCOMPARE(edit.text(), QStringLiteral("31°"));
}

void TestInputWidgets::hexText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("26") << 26 << "0x0000001A";
    // The 32 bits are shown as an unsigned number, so -1 appears as eight F digits.
    QTest::newRow("-1") << -1 << "0xFFFFFFFF";
    QTest::newRow("min") << int(0x80000000) << "0x80000000";
    QTest::newRow("max") << 0x7FFFFFFF << "0x7FFFFFFF";
}

void TestInputWidgets::hexText()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    HexSpinBox box;
    box.setValue(value);
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), shown);
    // Typing the shown text back gives the same value.
    box.setValue(0);
    box.findChild<QLineEdit *>()->setText(shown);
    // The box was set to 0 beforehand, so text that failed to parse could not pass on the value
    // left from the first half.
    box.interpretText();
    QCOMPARE(box.value(), value);
}

void TestInputWidgets::hexValidate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("posAfter");
    // The cursor starts at the end of six characters and must end up after the four that remain
    // once both blanks are gone.
    QTest::newRow("blanks trimmed, upper case")
        << "0x 1a " << 6 << int(QValidator::Acceptable) << "0x1A" << 4;
    QTest::newRow("prefix alone") << "0x" << 2 << int(QValidator::Intermediate) << "0x" << 2;
    // This is 2^32, one more than 32 bits can hold. Refused input keeps both its text and its
    // cursor position.
    QTest::newRow("too large") << "0x100000000" << 11 << int(QValidator::Invalid) << "0x100000000"
                               << 11;
    QTest::newRow("not hex") << "0xG1" << 4 << int(QValidator::Invalid) << "0xG1" << 4;
    QTest::newRow("largest") << "0xffffffff" << 10 << int(QValidator::Acceptable) << "0xFFFFFFFF"
                             << 10;
    // The prefix is put in front but the cursor is not moved along, so it ends up between 0x and
    // AB.
    QTest::newRow("no prefix typed") << "ab" << 2 << int(QValidator::Acceptable) << "0xAB" << 2;
}

void TestInputWidgets::hexValidate()
{
    QFETCH(QString, input);
    QFETCH(int, pos);
    QFETCH(int, state);
    QFETCH(QString, after);
    QFETCH(int, posAfter);
    HexSpinBox box;
    // validate() takes both arguments by reference and may rewrite them, which is why the fetched
    // locals are compared afterwards.
    QCOMPARE(int(box.validate(input, pos)), state);
    QCOMPARE(input, after);
    QCOMPARE(pos, posAfter);
    // Text that is too large or not hex falls back to 0, while 0xFFFFFFFE wraps to -2 as a signed
    // 32-bit value.
    QCOMPARE(box.valueFromText(QStringLiteral("0x100000000")), 0);
    QCOMPARE(box.valueFromText(QStringLiteral("zz")), 0);
    QCOMPARE(box.valueFromText(QStringLiteral("0xFFFFFFFE")), -2);
}

void TestInputWidgets::wrapCount_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("shown");
    QTest::newRow("below") << 5 << 10;
    QTest::newRow("above") << 5000 << 1000;
    // The step of 10 applies to stepping only. A value that is set is clamped to 10..1000 but not
    // rounded, so 85 stays.
    QTest::newRow("not a multiple of 10") << 85 << 85;
}

void TestInputWidgets::wrapCount()
{
    QFETCH(int, set);
    QFETCH(int, shown);
    WrapCntDlg dialog;
    auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxWrapCount"));
    QVERIFY(spin);
    QCOMPARE(spin->value(), 80);
    dialog.setValue(set);
    QCOMPARE(dialog.value(), shown);
    QCOMPARE(spin->value(), shown);
}

void TestInputWidgets::wrapCountButtons()
{
    WrapCntDlg dialog;
    auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxWrapCount"));
    spin->stepUp();
    QCOMPARE(dialog.value(), 90);
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    // exec() blocks in its own event loop, so the click has to be queued beforehand and arrives
    // once that loop runs. The same dialog is then run again for OK.
    QTimer::singleShot(0, buttons->button(QDialogButtonBox::Cancel), &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QTimer::singleShot(0, buttons->button(QDialogButtonBox::Ok), &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Wrap Count"));
}

QTEST_MAIN(TestInputWidgets)
#include "tst_inputwidgets.moc"
