/*
 * Drives the flash and RAM dump view from its input fields to its dump text, first alone and then
 * inside the main window with a simulated device on a pseudo-terminal. The standalone tests type
 * into a MemWidget, catch the frames emitted through sendMessage, or hand reply blocks straight to
 * the view's slots. The port test sends the same kind of query over the serial line to a memory
 * model, then reads and writes a register record over that line. Expected frames come from
 * request(), which is pinned to literal bytes before the other tests run.
 */
#include "CfgRfView.h"
#include "FlashRamView.h"
#include "MainWindow.h"
#include "MemWidget.h"
#include "MemoryDeviceModel.h"
#include "PtyPair.h"
#include "ReceiverDeviceModel.h"
#include "SimulatedReceiver.h"
#include "dialog_hooks.h"
#include "keobin_reader.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <QTest>

#include <sys/stat.h>

class TestFlashRamView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requests_data();
    void requests();
    void badAddress();
    void dumpAndExport();
    void overAPort();

private:
    // Widgets are found by object name, so renaming one breaks these helpers at run time, not at
    // compile time.
    static MemWidget *flash(FlashRamView &v) { return v.findChild<MemWidget *>("widgetFlash"); }
    static QString message(MemWidget *w) { return w->findChild<QLabel *>("labelMessage")->text(); }
    // The address is hex text without a prefix. setValue() clamps to the spin box's range, so a
    // size outside it would silently ask for fewer or more blocks.
    static void query(MemWidget *w, const QString &address, int size)
    {
        w->findChild<QLineEdit *>("lineEditAddress")->setText(address);
        w->findChild<QSpinBox *>("spinBoxSize")->setValue(size);
        w->findChild<QPushButton *>("pushButtonQuery")->click();
    }
};

static QByteArray request(int sub, quint32 address)
{
    // The address travels as four little-endian bytes: 0x400 becomes 00 04 00 00.
    QByteArray payload(4, '\0');
    qToLittleEndian<quint32>(address, payload.data());
    return keobin_make_frame(0x0A, sub, payload);
}

void TestFlashRamView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // The other tests compare the view with request(), so the helper itself is held against fixed
    // bytes here. After bace come the length 0400, the ids 0a and 20, and four address bytes; for
    // address 0 the last four bytes repeat length and ids.
    QCOMPARE(request(0x20, 0), QByteArray::fromHex("bace04000a200000000004000a20"));
}

void TestFlashRamView::requests_data()
{
    QTest::addColumn<bool>("ram");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<quint32>>("addresses");
    // The size counts blocks of 0x400 bytes, and each block has its own request.
    QTest::newRow("flash 400, 2 blocks") << false << "400" << 2 << QList<quint32>{0x400, 0x800};
    QTest::newRow("flash 0") << false << "0" << 1 << QList<quint32>{0};
    // 0xFFFFFC00 + 0x400 is 2^32, which leaves 0 in 32 bits.
    QTest::newRow("wraps at 2^32") << false << "FFFFFC00" << 2 << QList<quint32>{0xFFFFFC00, 0};
    QTest::newRow("backup RAM") << true << "10" << 1 << QList<quint32>{0x10};
}

void TestFlashRamView::requests()
{
    QFETCH(bool, ram);
    QFETCH(QString, address);
    QFETCH(int, size);
    QFETCH(QList<quint32>, addresses);
    FlashRamView view;
    QSignalSpy sent(&view, &FlashRamView::sendMessage);
    MemWidget *w = view.findChild<MemWidget *>(ram ? "widgetRam" : "widgetFlash");
    QStringList progress;
    // The label is read while each frame is being emitted, so the view has to set the progress
    // text before it sends. Read after the click, it could only show the last block.
    connect(&view, &FlashRamView::sendMessage, this, [&] { progress << message(w); });
    query(w, address, size);
    QCOMPARE(sent.size(), addresses.size());
    for (int i = 0; i < addresses.size(); ++i) {
        QCOMPARE(sent.at(i).at(0).toByteArray(), request(ram ? 0x21 : 0x20, addresses[i]));
        QCOMPARE(progress[i], QString::asprintf("Query block at: %08X", addresses[i]));
    }
    QVERIFY(w->findChild<QPushButton *>("pushButtonQuery")->isEnabled());
}

void TestFlashRamView::badAddress()
{
    FlashRamView view;
    QSignalSpy sent(&view, &FlashRamView::sendMessage);
    // G is no hex digit, so the whole text is refused and not cut down to 12.
    query(flash(view), "12G4", 1);
    QCOMPARE(message(flash(view)), QStringLiteral("Error address: 12G4"));
    QCOMPARE(sent.size(), 0);
}

void TestFlashRamView::dumpAndExport()
{
    FlashRamView view;
    MemWidget *w = flash(view);
    auto *dump = w->findChild<QPlainTextEdit *>();
    // Replies without a query are appended in arrival order.
    mon_flash block{};
    block.address = 0x1000;
    // The value wraps every 256 bytes, so the first dump line runs from 00 to 1F.
    for (int i = 0; i < 1024; ++i)
        block.data[i] = uint8_t(i);
    view.onFlashData(block);
    QCOMPARE(message(w), QStringLiteral("Recv data: 1024/1024bytes"));
    const QStringList lines = dump->toPlainText().split('\n');
    QCOMPARE(lines.size(), 33); // 32 full lines and the empty one after the last feed
    // Each line shows 32 bytes of three characters, two digits and a space, which makes 96.
    QCOMPARE(lines[0].size(), 96);
    QVERIFY(lines[0].startsWith("00 01 02 03 "));
    QVERIFY(lines[0].endsWith("1F "));
    view.onFlashData(block);
    // Without a query the received count grows past the expected total, which stays at one block.
    QCOMPARE(message(w), QStringLiteral("Recv data: 2048/1024bytes"));
    QCOMPARE(dump->blockCount(), 65);
    // A backup-RAM block goes to the other tab's widget.
    view.onBRamData(mon_bram{});
    QCOMPARE(view.findChild<MemWidget *>("widgetRam")->buffer().size(), 1024);

    QTemporaryDir dir;
    const QString path = dir.filePath("flash.bin");
    // The path is handed out only for the exact caption and filter. Any other dialog text gets an
    // empty name, and opening the file below then fails the test.
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &caption, const QString &, const QString &filter) {
            return caption == "Select save file" && filter == "Binary file(*.bin);;All files(*.*)"
                       ? path
                       : QString();
        });
    w->findChild<QPushButton *>("pushButtonExport")->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), w->buffer());
    QCOMPARE(w->buffer().size(), 2048);

    // A pipe without a reader is a file that does not open, not a wait.
    const QString pipe = dir.filePath("pipe.bin");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return pipe; });
    w->findChild<QPushButton *>("pushButtonExport")->click();
    // The hook refers to the local pipe name, so it has to be gone before this function returns.
    dialog_hooks::setSaveFileHook(nullptr);
    QCOMPARE(message(w), QStringLiteral("Can't open file: %1").arg(pipe));
}

void TestFlashRamView::overAPort()
{
    PtyPair pty;
    QVERIFY(pty.start());
    SimulatedReceiver receiver;
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    ReceiverDeviceModel registers(receiver);
    MemoryDeviceModel memory(receiver);
    QByteArray words(64, '\0');
    for (int i = 0; i < 16; ++i)
        qToLittleEndian<quint32>(0x11110000u + quint32(i), words.data() + 4 * i);
    // The sixteen words count up from 0x11110000, so a word's low half tells its row in the table.
    registers.setCfgRecord(0xF0, words);

    QSettings().clear();
    // The port name is stored before the window exists, so that it is there when the port button
    // is clicked.
    QSettings().setValue(QStringLiteral("SerialPortName"), pty.appEnd());
    MainWindow main;
    main.show();
    window_tool_button(main, QStringLiteral("Select serial port"))->click();
    QVERIFY(main.serialPortObject()->isOpen());

    // 64 KiB of flash, read and exported, equal the device's image.
    main.findChild<QButtonGroup *>()->button(15)->click();
    auto *view = main.findChild<FlashRamView *>();
    QVERIFY(view);
    // The first read takes 64 requests, so request 70 falls among the eight of the second.
    memory.dropRequest(70); // the second read loses one block
    query(flash(*view), "20000", 64);
    QTRY_COMPARE_WITH_TIMEOUT(flash(*view)->buffer().size(), 64 * 1024, time_limit(5000));
    QCOMPARE(flash(*view)->buffer(), MemoryDeviceModel::image(0x20000, 64 * 1024));
    query(flash(*view), "0", 8);
    // 64 + 8 requests: the lost block neither stops the later ones nor is asked for again.
    QTRY_COMPARE_WITH_TIMEOUT(memory.requests(), 72, time_limit(5000));
    // The size drops from 64 KiB to 7 KiB, so a new query starts with an empty buffer.
    QTRY_COMPARE_WITH_TIMEOUT(flash(*view)->buffer().size(), 7 * 1024, time_limit(5000));
    QTest::qWait(100); // and no eighth block comes
    QCOMPARE(flash(*view)->buffer().size(), 7 * 1024);
    QCOMPARE(message(flash(*view)), QStringLiteral("Recv data: 7168/8192bytes"));

    // The register view over the same port: the query fills the RF table
    // with the device's words, Setup leaves the edited words in the device.
    main.findChild<QButtonGroup *>()->button(22)->click();
    auto *rf = main.findChild<CfgRfView *>();
    QVERIFY(rf);
    rf->findChild<QTabWidget *>()->setCurrentIndex(0);
    rf->findChild<QPushButton *>("pushButtonQuery")->click();
    auto *table = rf->findChild<QTableWidget *>("tableWidgetRF");
    // Row 15 is the last word of the record. Waiting for it keeps the reply from arriving after
    // the edit below and overwriting it.
    QTRY_COMPARE_WITH_TIMEOUT(table->item(15, 0)->text(), QStringLiteral("1111000F"),
                              time_limit(5000));
    table->item(0, 0)->setText("CAFE");
    rf->findChild<QPushButton *>("pushButtonSetup")->click();
    // The device held 64 bytes until now, so the change to 56 shows that the written record has
    // arrived. Setup writes 14 words, the last of them word 13 at offset 52.
    QTRY_COMPARE_WITH_TIMEOUT(registers.cfgRecord(0xF0).size(), 56, time_limit(5000));
    QCOMPARE(qFromLittleEndian<quint32>(registers.cfgRecord(0xF0).constData()), 0xCAFEu);
    QCOMPARE(qFromLittleEndian<quint32>(registers.cfgRecord(0xF0).constData() + 52), 0x1111000Du);
}

QTEST_MAIN(TestFlashRamView)
#include "tst_flashramview.moc"
