/*
 * Checks PackageView as the user meets it: the table, the pending records that a flush moves into
 * it, the log file, the suggested file name, column widths and scrolling. Messages reach the view
 * through the rig's parsers, by direct calls of its receive functions, or in one test over a
 * pseudo-terminal with a simulated receiver. They wait as pending records until flush() delivers
 * the timer event that moves them to the table and, while logging is on, to the file. Most checks
 * therefore go in the order feed, flush, look at the model. The save dialog is replaced by a hook,
 * which has to be set before the save button is clicked.
 */
#include "MainWindow.h"
#include "PackageLogModel.h"
#include "PackageView.h"
#include "PtyPair.h"
#include "ReceiverDeviceModel.h"
#include "SimulatedReceiver.h"
#include "dialog_hooks.h"
#include "follow_probe.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"
#include "nmea_test_support.h"
#include "time_limits.h"
#include "skip_reasons.h"
#include "window_test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestPackageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tableLayout();
    void bothDirectionsOverAPort();
    void pendingCapAndClear();
    void floodLogsEveryMessage();
    void logFileLines();
    void logWriteFailureStopsLogging();
    void suggestedName_data();
    void suggestedName();
    void tableKeepsItsNewestRows();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();
    void followsWhileScrollBarsComeAndGo();

private:
    // Sends the view a timer event carrying its own timer's id, so the normal flush code runs at
    // once and the tests needn't wait for the clock. sendEvent is synchronous: the rows are in the
    // model when this returns.
    void flush(PackageView *view)
    {
        QTimerEvent event(view->flushTimer());
        QCoreApplication::sendEvent(view, &event);
    }
    // Finds the table by its object name, without a null check; renaming the widget crashes the
    // tests here.
    QAbstractItemModel *model(PackageView *view)
    {
        return view->findChild<QTableView *>("tableWidget")->model();
    }
    // Columns are 0 Time, 1 Name, 2 Direction, 3 Type, 4 Length and 5 Detail, the order that
    // tableLayout() pins.
    QString cell(PackageView *view, int row, int column)
    {
        return model(view)->index(row, column).data().toString();
    }
    QPushButton *saveButton(PackageView *view)
    {
        return view->findChild<QPushButton *>("pushButtonSave");
    }

    // Describes a few messages of each kind, as incoming ones.
    void describeSome(int times)
    {
        for (int i = 0; i < times; ++i) {
            view->recvNavGpsInfo(NavGnssInfo{});
            view->recvNavGlnInfo(NavGnssInfo{});
            view->recvNavTimeUtc(NavTimeUtc{});
            view->recvRxmSensor(rxm_sensor{});
            view->recvAidIni(AidIni{});
            view->recvNavDop(NavDop{});
        }
    }

    InspectWindowRig *rig = nullptr;
    PackageView *view = nullptr;
    // Holds the font to go back to when a test has changed the application's font.
    QFont appFont;
};

void TestPackageView::init()
{
    rig = new InspectWindowRig;
    view = rig->open<PackageView>(14);
    QVERIFY(view);
}

void TestPackageView::cleanup()
{
    // The hooks capture local variables of the test functions by reference, so none may stay set
    // after its test has returned.
    dialog_hooks::setSaveFileHook(nullptr);
    // A default QFont is the application's present font. The two therefore differ only if a test
    // saved the old font here and then set another.
    if (appFont != QFont())
        QApplication::setFont(appFont);
    // Has to follow the restore, so that the default font taken here is the original one again.
    appFont = QFont();
    delete rig;
    rig = nullptr;
}

void TestPackageView::tableLayout()
{
    QCOMPARE(view->windowTitle(), QStringLiteral("Package View"));
    QCOMPARE(view->minimumSizeHint(), QSize(0, 0));
    auto *table = view->findChild<QTableView *>("tableWidget");
    QCOMPARE(model(view)->columnCount(), 6);
    QStringList labels;
    for (int c = 0; c < 6; ++c)
        labels << model(view)->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(labels, QStringList({"Time", "Name", "Direction", "Type", "Length", "Detail"}));
    QVERIFY(table->columnWidth(3) >= 60); // wider where the font needs it
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QVERIFY(table->alternatingRowColors());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 20);

    // 80 payload bytes make a frame of 90, the length checked at the end.
    rig->feed(keobin_make_frame(0x01, 0x03, QByteArray(80, '\0')));
    flush(view);
    QCOMPARE(model(view)->rowCount(), 1);
    // Rows are read-only, the name is centred and the detail is left-aligned.
    QVERIFY(!(model(view)->flags(model(view)->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(model(view)->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model(view)->index(0, 5).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(cell(view, 0, 4), QStringLiteral("90"));
}

void TestPackageView::bothDirectionsOverAPort()
{
    // This test brings its own main window. The pointer must be null afterwards, or cleanup()
    // would delete the rig twice; the view member went with the rig, so only v is used from here
    // on.
    delete rig;
    rig = nullptr;
    PtyPair pty;
    QVERIFY(pty.start());
    SimulatedReceiver receiver;
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    ReceiverDeviceModel device(receiver);
    // The record that the simulated receiver answers with: port 1 in byte 0 and the baud rate in
    // little-endian order from byte 4. Its 20 bytes give the answer's length of 30.
    QByteArray prt(20, '\0');
    prt[0] = 1;
    qToLittleEndian<uint32_t>(115200, prt.data() + 4);
    device.setCfgRecord(0x00, prt);

    // A default QSettings finds its storage through these two names, so they come before the first
    // use. The port name is stored before the main window exists, ready for the click that opens
    // the port.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QSettings().clear();
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    MainWindow main;
    main.show();
    window_tool_button(main, QStringLiteral("Select serial port"))->click();
    QVERIFY(main.serialPortObject()->isOpen());
    main.findChild<QButtonGroup *>()->button(14)->click();
    auto *v = main.findChild<PackageView *>();
    QVERIFY(v);
    QCOMPARE(v->serialPort, main.serialPortObject());

    // A reboot command and a CFG-PRT poll through the window's send road.
    main.onSendSerialData(nmea_test_sentence("PKEO10,1"));
    // The empty payload makes this a poll, which the receiver answers. With the two outgoing
    // messages that makes three records.
    main.onSendSerialData(keobin_make_frame(0x06, 0x00, QByteArray()));
    // The view's pacer may show some rows before the answer comes, on a
    // busy machine: what counts is every message once, shown or waiting.
    QTRY_COMPARE_WITH_TIMEOUT(v->pendingCount() + model(v)->rowCount(), 3, time_limit(5000));
    flush(v);
    QCOMPARE(model(v)->rowCount(), 3);
    // Expected cells from the Name column on; the time is left out, hence the c - 1 below. The
    // lengths count framing: 8 characters plus '$', checksum and line end are 14, an empty frame
    // is 10.
    const QStringList expected[] = {{"PKEO10", "->", "NMEA", "14", "reboot=warm"},
                                    {"CFG-QUERY", "->", "KEOBIN", "10", "query: CFG-PRT"},
                                    {"CFG-PRT", "<-", "KEOBIN", "30", "port=1 baudrate=115200"}};
    for (int row = 0; row < 3; ++row)
        for (int c = 1; c < 6; ++c)
            QCOMPARE(cell(v, row, c), expected[row][c - 1]);
    QCOMPARE(cell(v, 0, 0), cell(v, 2, 0)); // one flush, one time
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(cell(v, 0, 0)).hasMatch());
}

void TestPackageView::pendingCapAndClear()
{
    const QByteArray txt = nmea_test_sentence("GPTXT,01,01,02,hello");
    // No events run inside this loop, so the view's own timer can't flush halfway and spoil the
    // count.
    for (int i = 0; i < 1025; ++i)
        rig->feed(txt);
    QCOMPARE(view->pendingCount(), 1024);
    flush(view);
    // The message past the table's share is counted in a row of its own.
    QCOMPARE(model(view)->rowCount(), 1025);
    QCOMPARE(cell(view, 1024, 1), QStringLiteral("..."));
    QCOMPARE(cell(view, 1024, 5), QStringLiteral("1 messages not shown"));
    QCOMPARE(cell(view, 1024, 0), cell(view, 0, 0));
    // Direction, type and length belong to single messages and stay empty in the counting row.
    for (int c = 2; c <= 4; ++c)
        QCOMPARE(cell(view, 1024, c), QString());
    QCOMPARE(view->pendingCount(), 0);
    rig->feed(txt);
    QCOMPARE(view->pendingCount(), 1);

    // Clear empties the table; what was pending still comes at the flush.
    view->findChild<QPushButton *>("pushButtonClear")->click();
    QCOMPARE(model(view)->rowCount(), 0);
    flush(view);
    QCOMPARE(model(view)->rowCount(), 1);
}

// A second with more messages than the table takes, as a replay at Maximum
// brings them: the log file gets every one in order, the table its share and
// one row that counts the rest.
void TestPackageView::floodLogsEveryMessage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.csv"));
    // Stands in for the file dialog; the returned path is taken as the user's choice, an empty one
    // as a cancel.
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    saveButton(view)->click();
    QVERIFY(view->logging());

    const int total = 2990;
    // Used both to send a message and to work out its expected length, which grows with the digits
    // of i.
    const auto sentence = [](int i) {
        return nmea_test_sentence(("GPTXT,01,01,02,m" + QByteArray::number(i)).constData());
    };
    QByteArray burst;
    for (int i = 0; i < total; ++i)
        burst += sentence(i);
    // A binary frame right behind the sentences in the same bytes: the log must keep the order
    // across both kinds of message.
    burst += keobin_make_frame(0x01, 0x03, QByteArray(80, '\0'));
    rig->feed(burst);
    // 2991 messages arrive, 1024 are kept for the table and the other 1967 are only counted.
    QCOMPARE(view->pendingCount(), PackageView::PendingRecords);
    QCOMPARE(view->notShownCount(), total + 1 - PackageView::PendingRecords);
    flush(view);

    QCOMPARE(model(view)->rowCount(), PackageView::PendingRecords + 1);
    // The table keeps the first messages of the burst, not the last: numbering starts at 0, so row
    // 1023 holds m1023.
    QCOMPARE(cell(view, PackageView::PendingRecords - 1, 5), QStringLiteral("m1023"));
    QCOMPARE(cell(view, PackageView::PendingRecords, 5),
             QStringLiteral("%1 messages not shown").arg(total + 1 - PackageView::PendingRecords));
    QCOMPARE(view->notShownCount(), 0);

    // Logging is still on while the file is read, so flush() must have handed its lines to the
    // system by now, not left them in a buffer.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), total + 2); // the last line break leaves an empty tail
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected text ends in one. The time in front varies and isn't compared.
    for (int i = 0; i < total; ++i)
        QVERIFY2(lines[i].endsWith("\tTXT\t<-\tNMEA\t" + QByteArray::number(sentence(i).size())
                                   + "\tm" + QByteArray::number(i) + "\r"),
                 lines[i].constData());
    QVERIFY(lines[total].contains("\tNAV-PV\t<-\tKEOBIN\t90\t"));

    // The next second starts afresh.
    rig->feed(nmea_test_sentence("GPTXT,01,01,02,after"));
    flush(view);
    // 1025 rows from the burst, its counting row included, and one new row without another
    // counting row.
    QCOMPARE(model(view)->rowCount(), PackageView::PendingRecords + 2);
    QCOMPARE(cell(view, PackageView::PendingRecords + 1, 5), QStringLiteral("after"));
}

void TestPackageView::logFileLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    // Answers with the path only for the expected caption and filter. Anything else looks like a
    // cancelled dialog, and the button check below then fails.
    dialog_hooks::setSaveFileHook([&](QWidget *, const QString &caption, const QString &,
                                      const QString &filter) {
        return caption == "Save package log" && filter == "CSV(*.CSV);;All files(*.*)" ? path
                                                                                       : QString();
    });
    // Records flushed before logging began are not written.
    rig->feed(nmea_test_sentence("GPTXT,01,01,02,before"));
    flush(view);
    saveButton(view)->click();
    QVERIFY(saveButton(view)->isChecked());
    QVERIFY(view->logging());

    // A tab inside a field stays one line in the file.
    rig->feed(nmea_test_sentence("GPTXT,01,01,02,a\tb"));
    rig->feed(keobin_make_frame(0x01, 0x03, QByteArray(80, '\0')));
    flush(view);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Anchored at both ends, so a line for the earlier "before" message would fail the match. The
    // \1 requires both lines to carry the same time, as they come from one flush. The tab in
    // a<tab>b counts as one character in the length of 24 and is written as a space.
    const QRegularExpression re(QStringLiteral(
        "^(\\d\\d:\\d\\d:\\d\\d)\\tTXT\\t<-\\tNMEA\\t24\\ta b\\r\\n"
        "\\1\\tNAV-PV\\t<-\\tKEOBIN\\t90\\tpos_valid=Invalid\\(0\\) num_sv=0 lat=0.00000000 "
        "lon=0.00000000 height=0.0 speed2d=0.0 heading=0.0\\r\\n$"));
    QVERIFY2(re.match(QString::fromLatin1(text)).hasMatch(), text.constData());
    // The table shows the text as received.
    QCOMPARE(cell(view, 1, 5), QStringLiteral("a\tb"));

    // A second click on the checked button ends the log and opens no dialog.
    saveButton(view)->click();
    QVERIFY(!saveButton(view)->isChecked());
    // A cancelled dialog leaves logging off.
    dialog_hooks::setSaveFileHook(
        [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    saveButton(view)->click();
    QVERIFY(!saveButton(view)->isChecked());
}

void TestPackageView::logWriteFailureStopsLogging()
{
    // Skips the test on systems without /dev/full. That device opens normally and refuses every
    // write for lack of space, so logging starts and only the flush runs into the error.
    QSKIP_WITHOUT_DEV_FULL();
    dialog_hooks::setSaveFileHook([](QWidget *, const QString &, const QString &, const QString &) {
        return QStringLiteral("/dev/full");
    });
    // Must listen before the failure happens, as a spy records only what is emitted after its
    // creation.
    QSignalSpy told(view, &PackageView::showStatusMessage);
    saveButton(view)->click();
    QVERIFY(saveButton(view)->isChecked());
    rig->feed(nmea_test_sentence("GPTXT,01,01,02,lost"));
    flush(view);
    QVERIFY(!view->logging());
    QVERIFY(!saveButton(view)->isChecked());
    // Losing the log doesn't cost the table its row.
    QCOMPARE(model(view)->rowCount(), 1);
    // Said where the user looks, once.
    QCOMPARE(told.size(), 1);
    // Only the start is compared, since the system's error text follows it.
    QVERIFY(told.at(0).at(0).toString().startsWith(
        QStringLiteral("Package log stopped, can not write /dev/full: ")));
}

void TestPackageView::suggestedName_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("no port open") << "COM3" << false << "";
    QTest::newRow("port path") << "/dev/ttyUSB0" << true << "_dev_ttyUSB0_";
}

void TestPackageView::suggestedName()
{
    QFETCH(QString, portName);
    QFETCH(bool, open);
    QFETCH(QString, prefix);
    PtyPair pty;
    QSerialPort port;
    if (open) {
        // A real open port whose name holds separators.
        QVERIFY(pty.start());
        port.setPortName(pty.appEnd());
        QVERIFY(port.open(QIODevice::ReadWrite));
        // The pseudo-terminal's name is known only at run time, so the expected prefix is worked
        // out here: /dev/pts/3 would give _dev_pts_3_. The slashes must go, or the suggestion
        // would read as a path.
        prefix = pty.appEnd().replace('/', '_') + "_";
    } else {
        // Named but never opened: the name must not get into the suggestion.
        port.setPortName(portName);
    }
    view->serialPort = &port;
    QStringList offered;
    QTemporaryDir dir;
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &, const QString &suggested, const QString &) {
            offered << suggested;
            return dir.filePath(QStringLiteral("first.csv"));
        });
    // The three clicks turn logging on, off and on again. Only turning it on opens the dialog, so
    // two names are offered.
    saveButton(view)->click();
    saveButton(view)->click();
    saveButton(view)->click();
    QCOMPARE(offered.size(), 2);
    // The prefix is escaped because a port name may hold characters that mean something in a
    // pattern.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(prefix) + "PKG_\\d{8}_\\d{6}$")
                 .match(offered[0])
                 .hasMatch(),
             qPrintable(offered[0]));
    // After a log, the suggestion starts in that log's folder.
    QVERIFY2(offered[1].startsWith(dir.path() + "/" + prefix + "PKG_"), qPrintable(offered[1]));
    // The port is a local variable; the view must let go of it before it is destroyed.
    view->serialPort = nullptr;
}

void TestPackageView::tableKeepsItsNewestRows()
{
    PackageLogModel m;
    std::vector<package_record> block(1000);
    // Fills the model to exactly its limit, 500 blocks of 1000, numbering the details from 0 to
    // 499999. A row's text thus tells which record it was.
    for (int i = 0; i < 500; ++i) {
        for (int k = 0; k < 1000; ++k)
            std::snprintf(block[k].detail, sizeof block[k].detail, "%d", i * 1000 + k);
        m.appendRecords(block.data(), 1000, 0);
    }
    QCOMPARE(m.rowCount(), PackageLogModel::MaxRows);
    QCOMPARE(m.text(0, 5), QStringLiteral("0"));
    std::snprintf(block[0].detail, sizeof block[0].detail, "last");
    // One record over the limit drops a whole batch from the front, leaving 450,001 rows, so the
    // costly removal isn't repeated for each new record.
    m.appendRecords(block.data(), 1, 0);
    // The oldest 50,000 go at once.
    QCOMPARE(m.rowCount(), PackageLogModel::MaxRows - PackageLogModel::DropRows + 1);
    QCOMPARE(m.text(0, 5), QStringLiteral("50000"));
    QCOMPARE(m.text(m.rowCount() - 1, 5), QStringLiteral("last"));
}

void TestPackageView::columnsFitTheirTexts_data()
{
    QTest::addColumn<int>("points"); // 0: the application's font as it is
    QTest::newRow("application font") << 0;
    QTest::newRow("large font") << 20;
}

// Names that differ only at their end (NAV-GPSINFO, NAV-GLNINFO), the
// other columns' texts and the headers show whole in the view's font,
// whatever its size.
void TestPackageView::columnsFitTheirTexts()
{
    QFETCH(int, points);
    // The font is set first and the rig rebuilt after it, so the view is constructed under the
    // large font. The view pointer has to be fetched again, since the old one went with the old
    // rig.
    if (points > 0) {
        appFont = QApplication::font();
        QFont font = appFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        delete rig;
        rig = new InspectWindowRig;
        view = rig->open<PackageView>(14);
    }
    view->parentWidget()->resize(900, 400);
    describeSome(1);
    view->recvNmeaUnknown(nmea_common{}); // a name of nothing: no width
    flush(view);
    // Lets pending resize and layout events take effect before widths are measured.
    QCoreApplication::processEvents();
    auto *table = view->findChild<QTableView *>("tableWidget");
    QCOMPARE(model(view)->rowCount(), 7);
    // What the table needs to show every text in sight, and each header,
    // whole ("KEOBIN" in the Type column too).
    for (int column = 0; column < 5; ++column) {
        // QTableView makes sizeHintForColumn protected; it is public in the base class, and being
        // virtual it still runs the table's version. The Detail column is left out of the loop
        // because it stretches to the remaining width.
        const int needed = qMax(static_cast<QAbstractItemView *>(table)->sizeHintForColumn(column),
                                table->horizontalHeader()->sectionSizeHint(column));
        QVERIFY2(needed <= table->columnWidth(column),
                 qPrintable(QStringLiteral("column %1: %2 > %3")
                                .arg(column)
                                .arg(needed)
                                .arg(table->columnWidth(column))));
    }
    QVERIFY(table->columnWidth(1) >= 80);
}

// The log shows its newest row after every flush while a scroll bar comes
// (the view narrowed below its columns) and the rows' room shrinks; scrolled
// up by the user, it stays.
void TestPackageView::followsWhileScrollBarsComeAndGo()
{
    auto *table = view->findChild<QTableView *>("tableWidget");
    view->parentWidget()->resize(800, 300);
    QCoreApplication::processEvents();
    // Each width from 800 to 300 is used twice, so the newest row is checked both when the size
    // has just changed and when it has stayed the same.
    for (int width : {800, 800, 300, 300, 250}) {
        view->parentWidget()->resize(width, 300);
        QCoreApplication::processEvents();
        describeSome(8);
        flush(view);
        QCoreApplication::processEvents();
        QVERIFY2(follow_table_newest_in_sight(table), qPrintable(QString::number(width)));
    }
    // Proves that the narrow widths really brought up the horizontal bar, without which the loop
    // would have tested nothing special.
    QVERIFY(table->horizontalScrollBar()->isVisible());

    // Stands for the user scrolling up, far from the end of the 240 rows added so far. The value
    // must survive the next flush unchanged.
    table->verticalScrollBar()->setValue(3);
    describeSome(8);
    flush(view);
    QCoreApplication::processEvents();
    QCOMPARE(table->verticalScrollBar()->value(), 3);
    QVERIFY(!follow_table_newest_in_sight(table));
    // Back at the end by the user: following again.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    // Adds 48 rows below the old end, so the newest can be in sight only if the view scrolled by
    // itself.
    describeSome(8);
    flush(view);
    QCoreApplication::processEvents();
    QVERIFY(follow_table_newest_in_sight(table));
}

// Provides main() with a QApplication, which widgets need. The .moc include comes last because the
// class with Q_OBJECT is defined in this source file and must be known by then.
QTEST_MAIN(TestPackageView)
#include "tst_packageview.moc"
