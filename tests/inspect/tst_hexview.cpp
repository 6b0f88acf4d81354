/*
 * Feeds binary frames to a hex view and compares its console text with dumps built from the same
 * frame bytes. Each test gets a new rig and view from init, sets the buttons and the column count,
 * feeds frames through the rig, and reads the pane after a flush. Expected lines come from a table
 * whose placeholders dump fills in from the real frame, so the checksum is never written out by
 * hand.
 */
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "HexView.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestHexView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startState();
    void dump_data();
    void dump();
    void togglesApplyToLaterFrames();

private:
    // Looked up by type alone, which is enough as long as the view holds a single console pane.
    ConsolePane *pane() const { return view->findChild<ConsolePane *>(); }
    QPushButton *button(const char *name) const { return view->findChild<QPushButton *>(name); }
    // The flush writes out what the view still holds back; without it the last frame could be
    // missing.
    QString text()
    {
        InspectWindowRig::flush(view);
        return pane()->lines()->text();
    }

    InspectWindowRig *rig = nullptr;
    // Set by init for each test and valid only until cleanup deletes the rig.
    HexView *view = nullptr;
};

// Payload bytes 0x00, 0x01, ... as the dumps below expect them.
static QByteArray counting(int n)
{
    QByteArray bytes(n, 0);
    for (int i = 0; i < n; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Each byte takes three characters, the last a space, so a dumped row ends in a space: 1C and 00
// give "1C 00 ".
static QString hexBytes(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes)
        out += QString::asprintf("%02X ", uchar(c));
    return out;
}

void TestHexView::init()
{
    rig = new InspectWindowRig;
    view = rig->open<HexView>(1);
    // If a check in init fails, Qt Test skips the test function, so no test runs with a null view.
    QVERIFY(view);
}

void TestHexView::cleanup()
{
    delete rig;
    rig = nullptr;
}

void TestHexView::startState()
{
    QCOMPARE(view->windowTitle(), QStringLiteral("Hex View"));
    QVERIFY(button("pushButtonTimeStamp")->isChecked());
    QVERIFY(button("pushButtonDetail")->isChecked());
    QVERIFY(button("pushButtonScrollBottom")->isChecked());
    QCOMPARE(view->findChild<QComboBox *>()->currentText(), QStringLiteral("16"));
    QCOMPARE(pane()->lines()->limit(), 1000000);
}

void TestHexView::dump_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("payload");
    // Lines after the stamp, with %P for the payload's hex and %C for the
    // checksum's four bytes.
    QTest::addColumn<QStringList>("lines");

    const QByteArray p = counting(28);
    // The length is sent low byte first: 28 is 0x1C, hence 1C 00. The payload splits into rows of
    // 16 and 12 bytes, the second indented to line up with the first.
    QTest::newRow("detail, NAV2-DOP") << true << true << 16 << 28
                                      << QStringList{"Header  --> BA CE",
                                                     "Length  --> 1C 00 (28)",
                                                     "ClsId   --> 11",
                                                     "SubId   --> 01",
                                                     "Payload --> " + hexBytes(p.left(16)),
                                                     "            " + hexBytes(p.mid(16)),
                                                     "Chksum  --> %C"};
    // With no payload the label still gets its line, ending in the space after the arrow.
    QTest::newRow("detail, empty payload")
        << true << true << 16 << 0
        << QStringList{"Header  --> BA CE", "Length  --> 00 00 (0)", "ClsId   --> 11",
                       "SubId   --> 01",    "Payload --> ",          "Chksum  --> %C"};
    // 16 bytes at 8 a row fill exactly two rows, and no empty third row may follow.
    QTest::newRow("detail, payload a multiple of N")
        << true << true << 8 << 16
        << QStringList{"Header  --> BA CE",
                       "Length  --> 10 00 (16)",
                       "ClsId   --> 11",
                       "SubId   --> 01",
                       "Payload --> " + hexBytes(counting(8)),
                       "            " + hexBytes(counting(16).mid(8)),
                       "Chksum  --> %C"};
    // 28 payload bytes and 10 around them (header 2, length 2, ids 2, checksum 4) make 38, so 16 a
    // row gives rows of 16, 16 and 6. At 32 a row, as below, there are two.
    QTest::newRow("raw, 38 bytes at 16")
        << false << true << 16 << 28 << QStringList{"%F0", "%F1", "%F2"};
    QTest::newRow("raw, no stamp") << false << false << 32 << 28 << QStringList{"%F0", "%F1"};
}

void TestHexView::dump()
{
    QFETCH(bool, detail);
    QFETCH(bool, stamp);
    QFETCH(int, columns);
    QFETCH(int, payload);
    QFETCH(QStringList, lines);
    // Both buttons start checked, so a click is needed only to turn one off.
    if (!detail)
        button("pushButtonDetail")->click();
    if (!stamp)
        button("pushButtonTimeStamp")->click();
    view->findChild<QComboBox *>()->setCurrentText(QString::number(columns));

    const QByteArray frame = keobin_make_frame(0x11, 0x01, counting(payload));
    rig->feed(frame);
    // The same frame a second time shows how two dumps are separated.
    rig->feed(frame);

    QStringList expected;
    for (QString line : lines) {
        // The checksum line has no space at its end, unlike the payload rows, so the one from
        // hexBytes is trimmed.
        line.replace("%C", hexBytes(frame.right(4)).trimmed());
        if (line.startsWith("%F")) {
            // The digit after %F is the row number: row 2 at 16 columns starts at byte 32, and mid
            // stops at the frame's end, leaving 6 bytes.
            const int row = line.mid(2).toInt();
            line = hexBytes(frame.mid(row * columns, columns));
        }
        expected << line;
    }
    QString one;
    // With stamps on, each line starts with a tab, and the stamp stands once, before the first tab
    // of the frame.
    if (stamp) {
        for (const QString &line : expected)
            one += "\t" + line + "\n";
    } else {
        one = expected.join('\n') + "\n";
    }
    // The time of day is not known beforehand, so only its form is matched. The dump itself is
    // escaped, as its brackets in "(28)" would otherwise act as a group.
    const QString stampRe = stamp ? QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d\\]") : QString();
    // Two frames, each its own paragraph ending in an empty line.
    const QRegularExpression re("^" + stampRe + QRegularExpression::escape(one) + "\n" + stampRe +
                                QRegularExpression::escape(one) + "$");
    QVERIFY2(re.match(text()).hasMatch(), qPrintable(text()));
}

void TestHexView::togglesApplyToLaterFrames()
{
    // 6 payload bytes make a frame of 16, exactly one row at the default 16 columns, so the raw
    // dump at the end is a single line.
    const QByteArray frame = keobin_make_frame(0x01, 0x07, counting(6));
    rig->feed(frame);
    const QString before = text();
    button("pushButtonDetail")->click();
    button("pushButtonTimeStamp")->click();
    rig->feed(frame);
    // The earlier dump must stay as it was written, with its labels and stamp, after both buttons
    // are off.
    QVERIFY(text().startsWith(before));
    QVERIFY(text().endsWith("\n" + hexBytes(frame) + "\n"));

    button("pushButtonClear")->click();
    QVERIFY(text().isEmpty());
    // Clearing empties the text but leaves the chosen options alone.
    QVERIFY(!button("pushButtonDetail")->isChecked());
}

QTEST_MAIN(TestHexView)
#include "tst_hexview.moc"
