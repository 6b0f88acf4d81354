/*
 * Drives a live NmeaView through its widgets and checks what ends up in its two panes, one for
 * messages and one for checksum errors. Input takes one of two routes: bytes fed to the rig, or
 * signals emitted directly on the rig's nmea object, which fixes exactly what the view receives.
 * Pane writes are paced, so results are read through helpers that flush the view first. A new rig
 * and view are made for each test and data row, so button states and pane contents never carry
 * over.
 */
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "FlushPacer.h"
#include "ManualMonotonicClock.h"
#include "NmeaView.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"
#include "nmea_test_support.h"
#include "timer_turns.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

class TestNmeaView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startState();
    void sentenceLine_data();
    void sentenceLine();
    void filter_data();
    void filter();
    void keobinLine_data();
    void keobinLine();
    void checksumErrors_data();
    void checksumErrors();
    void clearTouchesItsOwnPane();
    void writesArePaced();
    void consoleKeepsItsNewestLines();
    void scrollFollowsOrHolds();

private:
    // Widgets are found by exact object name, and findChild() gives null for a name that does not
    // match. The callers use the result unchecked, so renaming a widget in the view means changing
    // the string here too.
    ConsolePane *console() const { return view->findChild<ConsolePane *>("plainTextEditConsole"); }
    QPlainTextEdit *errors() const
    {
        return view->findChild<QPlainTextEdit *>("plainTextEditErrors");
    }
    QPushButton *button(const char *name) const { return view->findChild<QPushButton *>(name); }
    // Flushes first, so lines still waiting for the pane are counted. The empty check matters
    // because splitting an empty string gives a list holding one empty string, which would make a
    // cleared pane look like one line.
    QStringList consoleLines()
    {
        InspectWindowRig::flush(view);
        const QString text = console()->lines()->text();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QStringList errorLines()
    {
        InspectWindowRig::flush(view);
        const QString text = errors()->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    InspectWindowRig *rig = nullptr;
    NmeaView *view = nullptr;
};

void TestNmeaView::init()
{
    rig = new InspectWindowRig;
    view = rig->open<NmeaView>(0);
    QVERIFY(view);
}

// Deletes only the rig. The view pointer is left as it is and must not be used until init() has
// set it again.
void TestNmeaView::cleanup()
{
    delete rig;
    rig = nullptr;
}

void TestNmeaView::startState()
{
    QCOMPARE(view->windowTitle(), QStringLiteral("Nmea View"));
    QCOMPARE(view->minimumSizeHint(), QSize(0, 0));
    // The other tests rely on these five starting checked: a single click() in them means
    // switching the option off.
    for (const char *name : {"pushButtonTimestamp", "pushButtonMsgLength", "pushButtonShowKeobin",
                             "pushButtonFilter", "pushButtonScrollBottom"}) {
        QVERIFY2(button(name)->isCheckable() && button(name)->isChecked(), name);
    }
    QVERIFY(!button("pushButtonScrollButtom2")->isCheckable());
    QCOMPARE(console()->lines()->limit(), 57600);
    QCOMPARE(errors()->maximumBlockCount(), 10000);
    QCOMPARE(view->findChild<QLineEdit *>("lineEditFilter")->statusTip(),
             QStringLiteral("Filter expression, e.g: GGA|GSA|GSV."));
}

// The expected text is built from the same sentence that sentenceLine() feeds, so the two literals
// must stay equal. It is escaped because '$', '*' and '.' have meanings of their own in a regular
// expression. The anchors at both ends make a leftover stamp or length fail the row that switched
// it off.
void TestNmeaView::sentenceLine_data()
{
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<bool>("length");
    QTest::addColumn<QString>("pattern");
    const QString gga = QRegularExpression::escape(
        QString::fromLatin1(nmea_test_sentence("GPGGA,123519.000,4807.0380,N,01131.0000,E,1,08,0.9,"
                                               "545.40,M,46.9,M,,")
                                .trimmed()));
    QTest::newRow("both") << true << true
                          << QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] \\(  74B\\) ") + gga + "$";
    QTest::newRow("length only") << false << true << QStringLiteral("^\\(  74B\\) ") + gga + "$";
    QTest::newRow("stamp only") << true << false
                                << QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ") + gga + "$";
    QTest::newRow("bare") << false << false << "^" + gga + "$";
}

void TestNmeaView::sentenceLine()
{
    QFETCH(bool, stamp);
    QFETCH(bool, length);
    QFETCH(QString, pattern);
    if (!stamp)
        button("pushButtonTimestamp")->click();
    if (!length)
        button("pushButtonMsgLength")->click();
    const QByteArray gga =
        nmea_test_sentence("GPGGA,123519.000,4807.0380,N,01131.0000,E,1,08,0.9,545.40,M,46.9,M,,");
    // The length shown counts the raw bytes, line ending included: 74 here, although the trimmed
    // text on screen has 72 characters. The number is padded to four places, hence two spaces
    // before 74.
    QCOMPARE(gga.size(), 74);
    rig->feed(gga);
    const QStringList lines = consoleLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(pattern).match(lines.first()).hasMatch(),
             qPrintable(lines.first()));
}

void TestNmeaView::filter_data()
{
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"GPGGA", "GPGSA", "GPRMC", "GPTXT"};
    // GPTXT is expected too because its text contains "GSA": the expression is matched against the
    // whole sentence, not just its type.
    QTest::newRow("alternatives") << true << "GGA|GSA" << QStringList{"GPGGA", "GPGSA", "GPTXT"};
    QTest::newRow("case counts") << true << "gga" << QStringList();
    QTest::newRow("empty matches all") << true << "" << all;
    // The unclosed parenthesis makes the expression invalid, which hides every sentence rather
    // than letting them all through.
    QTest::newRow("invalid matches none") << true << "(GGA" << QStringList();
    QTest::newRow("off shows all") << false << "XYZ" << all;
}

void TestNmeaView::filter()
{
    QFETCH(bool, filterOn);
    QFETCH(QString, expression);
    QFETCH(QStringList, shown);
    // With stamp and length off, a line starts with '$', so mid(1, 5) below picks out the five
    // letters after it, such as GPGGA.
    button("pushButtonTimestamp")->click();
    button("pushButtonMsgLength")->click();
    auto *edit = view->findChild<QLineEdit *>("lineEditFilter");
    edit->setText(expression);
    if (!filterOn)
        button("pushButtonFilter")->click();
    QCOMPARE(edit->isEnabled(), filterOn);
    rig->feed(nmea_test_sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,"));
    rig->feed(nmea_test_sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    rig->feed(nmea_test_sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"));
    rig->feed(nmea_test_sentence("GPTXT,01,01,02,contains GSA"));
    // Checksum failures are never filtered away.
    Q_EMIT rig->nmea->broadcastNmeaChecksumError("$GPGGA,bad*00\r\n");
    QStringList got;
    for (const QString &line : consoleLines())
        got << line.mid(1, 5);
    QCOMPARE(got, shown);
    QCOMPARE(errorLines().size(), 1);
}

void TestNmeaView::keobinLine_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("16-byte frame") << 6 << "(  16B) BA CE 06 00 01 07 ";
    // The frame adds 10 bytes to the payload, so 8191 gives 8201. The length field is the payload
    // size with its low byte first: 8191 is 0x1FFF, shown as FF 1F.
    QTest::newRow("largest frame") << 8191 << "(8201B) BA CE FF 1F 01 07 ";
}

void TestNmeaView::keobinLine()
{
    QFETCH(int, payload);
    QFETCH(QString, prefix);
    button("pushButtonTimestamp")->click();
    const QByteArray frame = keobin_make_frame(0x01, 0x07, QByteArray(payload, '\x5A'));
    rig->feed(frame);
    QStringList lines = consoleLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(prefix), qPrintable(lines.first().left(40)));
    // Each byte takes two hex digits and a space, less the space after the last one. For the
    // 16-byte frame the bracket is at index 6, so 6 + 2 + 16 * 3 - 1 = 55 characters.
    QCOMPARE(lines.first().size(), prefix.indexOf(QLatin1Char(')')) + 2 + frame.size() * 3 - 1);
    QVERIFY(!lines.first().endsWith(QLatin1Char(' ')));

    // Hidden frames leave no trace in either pane.
    button("pushButtonShowKeobin")->click();
    rig->feed(frame);
    QCOMPARE(consoleLines().size(), 1);
    QVERIFY(errorLines().isEmpty());
}

void TestNmeaView::checksumErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    // This row and the next sit on either side of the limit: 8 printable bytes out of 10 are
    // shown, 7 are not. The line feed counts as not printable.
    QTest::newRow("8 of 10 printable") << QByteArray("$GPGGA*1\x01\n") << true;
    QTest::newRow("7 of 10 printable") << QByteArray("$GPGGA*\x01\x02\n") << false;
    QTest::newRow("high bytes count as not printable")
        << QByteArray("$GP\xB5\xB5\xB5GA*1") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestNmeaView::checksumErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    // Emitted directly, so the view gets exactly these bytes, even an empty array, with no parser
    // in between.
    Q_EMIT rig->nmea->broadcastNmeaChecksumError(bytes);
    const QStringList lines = errorLines();
    QCOMPARE(lines.size(), shown ? 1 : 0);
    if (shown)
        QCOMPARE(lines.first(), "[NMEA]:" + QString::fromUtf8(bytes).trimmed());
    QVERIFY(consoleLines().isEmpty());
}

void TestNmeaView::clearTouchesItsOwnPane()
{
    // A real checksum failure through the window's parser.
    QByteArray bad = nmea_test_sentence("GPGGA,1,2,3");
    // The sentence ends in two checksum digits, CR and LF, so size() - 3 is the last digit.
    // Swapping it for '0', or for '1' if it already is '0', guarantees a wrong checksum.
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    rig->feed(nmea_test_sentence("GPGGA,1,2,3") + bad);
    QCOMPARE(consoleLines().size(), 1);
    QCOMPARE(errorLines().size(), 1);
    // No time stamp and no length, whatever the buttons say.
    QVERIFY(errorLines().first().startsWith(QStringLiteral("[NMEA]:$GPGGA,1,2,3*")));

    button("pushButtonClear")->click();
    QCOMPARE(consoleLines().size(), 0);
    QCOMPARE(errorLines().size(), 1);
    rig->feed(nmea_test_sentence("GPGGA,1,2,3"));
    button("pushButtonClearErrors")->click();
    QCOMPARE(errorLines().size(), 0);
    QCOMPARE(consoleLines().size(), 1);

    // A Clear also drops what waits for its pane.
    rig->feed(nmea_test_sentence("GPGGA,4,5,6"));
    // Clicked with no read in between, because consoleLines() would flush the waiting line into
    // the pane first.
    button("pushButtonClear")->click();
    QCOMPARE(consoleLines().size(), 0);
}

void TestNmeaView::writesArePaced()
{
    ManualMonotonicClock clock;
    // Small enough for 100 lines to overflow the pane; without that the scroll bar's maximum would
    // stay 0 and could not show when lines arrive.
    view->parentWidget()->resize(500, 300);
    const QByteArray gga = nmea_test_sentence("GPGGA,1,2,3");
    QScrollBar *bar = console()->verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        Q_EMIT rig->nmea->broadcastNmeaMessage(gga);
    InspectWindowRig::flush(view);
    // The pane laid out at its new size first, so that only lines move the
    // scroll bar from here on.
    QVERIFY(let_earlier_timers_fire());
    const int shown = bar->maximum();
    QVERIFY(shown > 0);
    clock.advance(150);
    // The first line after a quiet spell is shown at once, the next ones
    // together at most 100 ms later; the pane follows the end.
    Q_EMIT rig->nmea->broadcastNmeaMessage(gga);
    QCOMPARE(bar->maximum(), shown + 1);
    Q_EMIT rig->nmea->broadcastNmeaMessage(gga);
    Q_EMIT rig->nmea->broadcastNmeaMessage(gga);
    // The line store already holds all 103 lines (100 + 1 + 2), while the scroll bar still counts
    // just the first of the last three. Only the display waits.
    QCOMPARE(console()->lines()->count(), 103);
    QCOMPARE(bar->maximum(), shown + 1);
    // One millisecond short of the interval nothing may move; the last millisecond then brings
    // both waiting lines at once, from shown + 1 to shown + 3.
    clock.advance(FlushPacer::IntervalMs - 1);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(bar->maximum(), shown + 1);
    clock.advance(1);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(bar->maximum(), shown + 3);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestNmeaView::consoleKeepsItsNewestLines()
{
    button("pushButtonTimestamp")->click();
    button("pushButtonMsgLength")->click();
    // One line more than the limit of 57600, numbered from 0, so exactly line "0" must drop out
    // and "1" becomes the first.
    for (int i = 0; i < 57601; ++i)
        Q_EMIT rig->nmea->broadcastNmeaMessage(QByteArray::number(i) + "\r\n");
    const QStringList lines = consoleLines();
    QCOMPARE(lines.size(), 57600);
    QCOMPARE(lines.first(), QStringLiteral("1"));
    QCOMPARE(lines.last(), QStringLiteral("57600"));
}

void TestNmeaView::scrollFollowsOrHolds()
{
    view->parentWidget()->resize(500, 300);
    for (int i = 0; i < 200; ++i)
        Q_EMIT rig->nmea->broadcastNmeaMessage("$GPGGA,line\r\n");
    InspectWindowRig::flush(view);
    QScrollBar *bar = console()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    button("pushButtonScrollBottom")->click(); // off: the text holds still
    // Set after following is switched off and away from both ends, so a jump either way would
    // show. The 250 lines in total stay far below the console's limit, so no old line is dropped
    // under the held position.
    bar->setValue(10);
    for (int i = 0; i < 50; ++i)
        Q_EMIT rig->nmea->broadcastNmeaMessage("$GPGGA,more\r\n");
    InspectWindowRig::flush(view);
    QCOMPARE(bar->value(), 10);

    button("pushButtonScrollBottom")->click(); // on: jumps to the end
    QCOMPARE(bar->value(), bar->maximum());
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is declared in this source file, not in a header.
QTEST_MAIN(TestNmeaView)
#include "tst_nmeaview.moc"
