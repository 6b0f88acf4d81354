/*
 * Sets, types and reads back a latitude and longitude in a CenterPointEditor, which spreads each
 * over boxes for degrees, minutes and seconds according to a format from 0 to 2. The tests find
 * the boxes by object name and check both their contents and the totals from latitude() and
 * longitude(). A recurring hard case is a value between -1 and 0, where the degree box holds a
 * zero that must still carry the minus sign. The chosen format also lives in QSettings, so the
 * store is cleared before each test.
 */
#include "CenterPointEditor.h"
#include "SignedDegreeSpinBox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// findChild() returns null for an unknown name and the callers use the result unchecked, so the
// names must match the editor's object names.
QDoubleSpinBox *box(CenterPointEditor &e, const char *name)
{
    return e.findChild<QDoubleSpinBox *>(name);
}

QComboBox *combo(CenterPointEditor &e)
{
    return e.findChild<QComboBox *>("comboBoxFormat");
}

// Types text into a spin box the way a user does, then leaves the field.
void type(QDoubleSpinBox *b, const QString &text)
{
    // Found as a child because QAbstractSpinBox::lineEdit() is protected.
    QLineEdit *edit = b->findChild<QLineEdit *>();
    // With everything selected, the first key replaces the old number instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Leaving the field is imitated by raising the signal by name, since the focus does not move
    // here.
    QMetaObject::invokeMethod(b, "editingFinished");
    b->interpretText();
}

} // namespace

class TestCenterPointEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }

    void roundTrip_data();
    void roundTrip();
    void formatSwitchKeepsTheValue();
    void negativeZeroShowsItsSign();
    void typedNegativeZero();
    void secondsRounding();
    void storedFormat_data();
    void storedFormat();
    void fillWithAverage();
};

void TestCenterPointEditor::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // The points stress the sign and the carry: -0.0001 degrees is 0.36 seconds, which leaves both
    // degrees and minutes at zero, and -0.999975 is 59 minutes 59.91 seconds, just short of a
    // whole degree.
    const struct
    {
        const char *name;
        double lat, lon;
    } points[] = {
        {"north east", 31.5, 121.25},
        {"south west", -33.8675, -151.2075},
        {"just south of the equator, just west of Greenwich", -0.5, -0.25},
        {"a hair below zero", -0.0001, -0.999975},
        {"a hair above zero", 0.0001, 0.75},
        {"near the poles and the date line", -89.75, 179.5},
    };
    // Crosses six points with three formats, giving 18 rows.
    for (int format = 0; format < 3; ++format)
        for (const auto &p : points)
            QTest::addRow("format %d, %s", format, p.name) << format << p.lat << p.lon;
}

void TestCenterPointEditor::roundTrip()
{
    QFETCH(int, format);
    QFETCH(double, lat);
    QFETCH(double, lon);
    CenterPointEditor editor;
    editor.setLatlongFormat(format);
    editor.setLatlong(lat, lon);
    QVERIFY2(std::fabs(editor.latitude() - lat) < 1e-9,
             qPrintable(QString::number(editor.latitude(), 'f', 12)));
    QVERIFY2(std::fabs(editor.longitude() - lon) < 1e-9,
             qPrintable(QString::number(editor.longitude(), 'f', 12)));
    QCOMPARE(QSettings().value("LatLongFormat").toInt(), format);

    // Through every other format and back again.
    for (int next = 0; next < 3; ++next)
        editor.setLatlongFormat((format + 1 + next) % 3);
    // Starting from format 1 the loop sets 2, 0 and 1, so it ends where it began, and any loss in
    // a conversion would show in the values below.
    QCOMPARE(combo(editor)->currentIndex(), format);
    QVERIFY(std::fabs(editor.latitude() - lat) < 1e-9);
    QVERIFY(std::fabs(editor.longitude() - lon) < 1e-9);
    QCOMPARE(std::signbit(editor.latitude()), std::signbit(lat));
    QCOMPARE(std::signbit(editor.longitude()), std::signbit(lon));
}

void TestCenterPointEditor::formatSwitchKeepsTheValue()
{
    CenterPointEditor editor;
    editor.setLatlongFormat(0);
    editor.setLatlong(31.5, 0);
    editor.setLatlongFormat(1);
    QCOMPARE(box(editor, "doubleSpinBoxLatDegree")->value(), 31.0);
    QCOMPARE(box(editor, "doubleSpinBoxLatMinute")->value(), 30.0);
    QCOMPARE(box(editor, "doubleSpinBoxLatSecond")->value(), 0.0);
    // This switch goes through the combo box, as a user's would, and must convert the boxes and
    // store the format just as setLatlongFormat() does.
    combo(editor)->setCurrentIndex(0);
    QCOMPARE(box(editor, "doubleSpinBoxLatDegree")->value(), 31.5);
    QCOMPARE(box(editor, "doubleSpinBoxLatMinute")->value(), 0.0);
    QCOMPARE(QSettings().value("LatLongFormat").toInt(), 0);

    // Fractional degrees typed in format 1 stay and add to the minutes.
    editor.setLatlongFormat(1);
    type(box(editor, "doubleSpinBoxLatDegree"), "10.5");
    type(box(editor, "doubleSpinBoxLatMinute"), "6");
    QCOMPARE(box(editor, "doubleSpinBoxLatDegree")->value(), 10.5);
    // 10.5 degrees and 6 minutes make 10.5 + 6 / 60 = 10.6.
    QVERIFY(std::fabs(editor.latitude() - 10.6) < 1e-12);
}

void TestCenterPointEditor::negativeZeroShowsItsSign()
{
    CenterPointEditor editor;
    editor.setLatlongFormat(2);
    // 0.5125 degrees is 30.75 minutes, or 30 minutes and 45 seconds, which leaves zero whole
    // degrees on both axes.
    editor.setLatlong(-0.5125, 0.5125);
    QDoubleSpinBox *latDeg = box(editor, "doubleSpinBoxLatDegree");
    QDoubleSpinBox *lonDeg = box(editor, "doubleSpinBoxLonDegree");
    // The text is checked because -0.0 equals 0.0, so comparing value() could not see the sign.
    QVERIFY2(latDeg->text().startsWith("-0"), qPrintable(latDeg->text()));
    QVERIFY2(!lonDeg->text().startsWith("-"), qPrintable(lonDeg->text()));
    QCOMPARE(box(editor, "doubleSpinBoxLatMinute")->value(), 30.0);
    QCOMPARE(box(editor, "doubleSpinBoxLatSecond")->value(), 45.0);

    // The sign goes when the degrees become an ordinary value again.
    editor.setLatlong(0.25, 0.25);
    QVERIFY2(!latDeg->text().startsWith("-"), qPrintable(latDeg->text()));
    QVERIFY(editor.latitude() > 0);
}

void TestCenterPointEditor::typedNegativeZero()
{
    CenterPointEditor editor;
    editor.setLatlongFormat(1);
    editor.setLatlong(0, 0);
    type(box(editor, "doubleSpinBoxLonDegree"), "-0");
    type(box(editor, "doubleSpinBoxLonMinute"), "15");
    // The minutes are typed without a sign and take that of the degrees: -(0 + 15 / 60) = -0.25.
    QCOMPARE(editor.longitude(), -0.25);
    QVERIFY(box(editor, "doubleSpinBoxLonDegree")->text().startsWith("-0"));

    // Typing the zero without its sign makes it positive again.
    type(box(editor, "doubleSpinBoxLonDegree"), "0");
    // The 15 minutes typed earlier are still in their box, so only the sign changes.
    QCOMPARE(editor.longitude(), 0.25);
}

void TestCenterPointEditor::secondsRounding()
{
    CenterPointEditor editor;
    editor.setLatlongFormat(2);
    // The excess of 0.00000001 degrees is 0.000036 seconds, which rounds away in the seconds box,
    // so exactly 31.5 is read back.
    editor.setLatlong(31.50000001, 0);
    QCOMPARE(box(editor, "doubleSpinBoxLatDegree")->value(), 31.0);
    QCOMPARE(box(editor, "doubleSpinBoxLatMinute")->value(), 30.0);
    QCOMPARE(box(editor, "doubleSpinBoxLatSecond")->value(), 0.0);
    QCOMPARE(editor.latitude(), 31.5);
}

void TestCenterPointEditor::storedFormat_data()
{
    // The column holds a QVariant so that an invalid one can stand for a key that was never
    // written.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("absent") << QVariant() << 0;
    QTest::newRow("one") << QVariant(1) << 1;
    // Values out of range go to the nearer end; wrapping round would turn 7 into 1.
    QTest::newRow("above the range") << QVariant(7) << 2;
    QTest::newRow("below the range") << QVariant(-1) << 0;
}

void TestCenterPointEditor::storedFormat()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    if (stored.isValid())
        QSettings().setValue("LatLongFormat", stored);
    CenterPointEditor editor;
    QCOMPARE(combo(editor)->currentIndex(), shown);
    QCOMPARE(editor.windowTitle(), "Edit center location");
    // The caller's format is written back at once under the flat key.
    editor.setLatlongFormat((shown + 1) % 3);
    QCOMPARE(QSettings().value("LatLongFormat").toInt(), (shown + 1) % 3);
}

void TestCenterPointEditor::fillWithAverage()
{
    CenterPointEditor editor;
    editor.setLatlongFormat(1);
    QPushButton *fill = editor.findChild<QPushButton *>("pushButtonFillWithAvg");
    fill->click(); // nothing connected: no effect
    QCOMPARE(editor.latitude(), 0.0);
    // The new position comes from whoever listens: the handler calls setLatlong() on the editor,
    // and as a direct connection within one thread it has run before click() returns.
    connect(&editor, &CenterPointEditor::pollAverageLatlong, &editor,
            [&editor] { editor.setLatlong(-0.75, 12.5); });
    // Created after the first click, so it counts the second one alone.
    QSignalSpy polled(&editor, &CenterPointEditor::pollAverageLatlong);
    fill->click();
    QCOMPARE(polled.count(), 1);
    QCOMPARE(editor.latitude(), -0.75);
    QCOMPARE(editor.longitude(), 12.5);
}

QTEST_MAIN(TestCenterPointEditor)
#include "tst_centerpointeditor.moc"
