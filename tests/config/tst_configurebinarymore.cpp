// The configuration view's later binary pages on their own: CFG-NAVX,
// CFG-RESTART, CFG-TPX, CFG-SYS, CFG-WNREF, CFG-NAVLMT and CFG-TPGRP frames
// byte for byte from the widgets, and the receiver's answers entering as
// frames through a real KeobinParser.
#include "ConfigureView.h"
#include "KeobinParser.h"
#include "config_records.h"
#include "config_test_support.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "view_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTest>
#include <memory>

namespace {

// The payload is hex text, two digits per byte, and the class byte is fixed at 0x06. For sub 0x11
// and "10000000" the result is bace 0400 06 11 10000000 14000611: two sync bytes, a little-endian
// length, class, sub, payload and checksum. The payload therefore starts at frame offset 6, which
// the tests below rely on when they index into a sent frame.
QByteArray cfgOf(int sub, const QByteArray &payloadHex)
{
    return keobin_make_frame(0x06, sub, QByteArray::fromHex(payloadHex));
}

// The navigation page's thirteen mask boxes in bit order (bit 4 has none).
const char *const kNavXMasks[] = {
    "checkBoxCfgNavXDyModel",     "checkBoxCfgNavXFixMode",   "checkBoxCfgNavXMinMaxSVs",
    "checkBoxCfgNavXMinCN0",      "checkBoxCfgNavXInit3DFix", "checkBoxCfgNavXMinElev",
    "checkBoxCfgNavXDrLimit",     "checkBoxCfgNavXNavSystem", "checkBoxCfgNavXWNRollOver",
    "checkBoxCfgNavXAltAiding",   "checkBoxCfgNavXpDopLimit", "checkBoxCfgNavXtDopLimit",
    "checkBoxCfgNavXStaticHoldTh"};

// Listed in bit order of the first payload byte, so index 0 is bit 0 (MinSVs) and index 7 is bit 7
// (tAcc). kLimitValues must keep the same order, because limitMasksEnableTheirValueBoxes() uses
// one index for both arrays.
const char *const kLimitMasks[] = {
    "checkBoxBinaryCfgNavLmtMask_MinSVs", "checkBoxBinaryCfgNavLmtMask_MaxSVs",
    "checkBoxBinaryCfgNavLmtMask_MinCN0", "checkBoxBinaryCfgNavLmtMask_MinElev",
    "checkBoxBinaryCfgNavLmtMask_pDop",   "checkBoxBinaryCfgNavLmtMask_tDop",
    "checkBoxBinaryCfgNavLmtMask_pAcc",   "checkBoxBinaryCfgNavLmtMask_tAcc"};
// The first four are one-byte integers at payload offsets 4 to 7; the last four are little-endian
// floats at offsets 8, 12, 16 and 20.
const char *const kLimitValues[] = {
    "spinBoxBinaryCfgNavLmt_MinSVs",     "spinBoxBinaryCfgNavLmt_MaxSVs",
    "spinBoxBinaryCfgNavLmt_MinCN0",     "spinBoxBinaryCfgNavLmt_MinElev",
    "doubleSpinBoxBinaryCfgNavLmt_pDop", "doubleSpinBoxBinaryCfgNavLmt_tDop",
    "doubleSpinBoxBinaryCfgNavLmt_pAcc", "doubleSpinBoxBinaryCfgNavLmt_tAcc"};

} // namespace

// kNavX, a navigation answer (model Automotive, 3D with the speed filter
// off, elevation -90, GPS and GLN, week 2048, seven floats), and kNavXShown.
using namespace config_records;

// Two paths are driven. Outgoing: widgets are set by object name, the Send button is clicked, and
// sendMessage fills m_sent. Incoming: feed() pushes frame bytes through m_parser, whose broadcast
// signals reach the view's slots, and the widgets are then read back. The echo tests join both
// paths. Qt Test runs init() and cleanup() around each data row, so a row never sees widgets left
// by another one.
class TestConfigureBinaryMore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void send_data();
    void send();
    void answer_data();
    void answer();
    void answersTheCombosLackLeaveThemEmpty_data();
    void answersTheCombosLackLeaveThemEmpty();
    void navXAnswerLeavesTheMasksAndMovesTheNmeaModel();
    void navXStartStateAndHiddenBoxes();
    void limitMasksEnableTheirValueBoxes();
    void answerEchoesSendTheSameBytes_data();
    void answerEchoesSendTheSameBytes();

private:
    // Looks a widget up by object name below the current view. Callers use the result without a
    // check, so the name and type must match a widget that exists; renaming one in the form shows
    // up here only at run time.
    template <class T> T *w(const char *name) const
    {
        return view_test_child<T>(m_view.get(), name);
    }
    // Making the item current is what switches the view to the page. The ids used here run from 18
    // (navigation) to 24 (group delays), and 8 is the NMEA dynamic model page.
    void select(int pageId)
    {
        auto *tree = w<QTreeWidget>("treeWidget");
        tree->setCurrentItem(config_test_item(tree, pageId));
    }
    // Bytes go in one at a time and m_reader holds the frame assembled so far. Sender and receiver
    // live in one thread, so the connections are direct and the view's slots have finished when
    // this returns; callers check the widgets at once.
    void feed(const QByteArray &bytes)
    {
        // The cast keeps a byte such as 0xba at 186 where plain char is signed, instead of a
        // negative number.
        for (const char c : bytes)
            m_parser.parseByte(m_reader, uchar(c));
    }
    // Returns the first message the click produced, or an empty array if there was none.
    QByteArray sendPage(int pageId)
    {
        select(pageId);
        // Cleared after the page change and before the click, so nothing sent earlier, or by the
        // selection itself, can be taken for the page's frame.
        m_sent.clear();
        w<QPushButton>("pushButtonSend")->click();
        return m_sent.value(0);
    }
    // Each entry reads "objectName=value". The part before the first '=' picks the widget, and the
    // whole entry is compared with what config_test_get() reports, so the text must match its
    // formatting exactly.
    void expectShown(const QStringList &shown)
    {
        // A failed QCOMPARE returns from this helper only. The calling test is marked as failed
        // but carries on with its next statement.
        for (const QString &expected : shown)
            QCOMPARE(config_test_get(m_view.get(), expected.section(QLatin1Char('='), 0, 0)),
                     expected);
    }

    // Built anew in init() and destroyed in cleanup().
    std::unique_ptr<ConfigureView> m_view;
    // Lives as long as the test object, across all rows. Destroying a view drops its connections,
    // so the connects in init() do not pile up.
    KeobinParser m_parser;
    // Holds partial frame state between parseByte() calls, so init() has to clear it or an
    // unfinished frame could run into the next row.
    keobin_reader m_reader;
    // Messages from the view in the order they were emitted.
    QList<QByteArray> m_sent;
};

// A default-constructed QSettings takes its location from these two names, so they must be set
// before init() first uses one.
void TestConfigureBinaryMore::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConfigureBinaryMore::init()
{
    // Must come before the view is constructed, so that no value stored by an earlier row can
    // influence its start state.
    QSettings().clear();
    keobin_reader_clear(m_reader);
    m_sent.clear();
    m_view = std::make_unique<ConfigureView>();
    ConfigureView *view = m_view.get();
    // The lambda captures only this, and the connection ends with the view that sends the signal.
    connect(view, &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    connect(&m_parser, &KeobinParser::broadcastCfgNavX, view, &ConfigureView::onCfgNavX);
    connect(&m_parser, &KeobinParser::broadcastCfgRestart, view, &ConfigureView::onCfgRestart);
    connect(&m_parser, &KeobinParser::broadcastCfgTpx, view, &ConfigureView::onCfgTpx);
    connect(&m_parser, &KeobinParser::broadcastCfgSys, view, &ConfigureView::onCfgSys);
    connect(&m_parser, &KeobinParser::broadcastCfgWnRef, view, &ConfigureView::onCfgWnRef);
    connect(&m_parser, &KeobinParser::broadcastCfgNavLmt, view, &ConfigureView::onCfgNavLmt);
    connect(&m_parser, &KeobinParser::broadcastCfgTpGrp, view, &ConfigureView::onCfgTpGrp);
    // send() selects a page and then expects exactly one message, so a selection must not send
    // anything by itself.
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
}

// Runs after a failed row too, and destroys the view while the application object still exists.
void TestConfigureBinaryMore::cleanup()
{
    m_view.reset();
}

// Each row gives a page id, the assignments to make in order, and the whole frame expected. Rows
// with an empty setup fix what a fresh view sends.
void TestConfigureBinaryMore::send_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("expected");
    using L = QStringList;
    QTest::newRow("restart at start") << 19 << L{} << cfgOf(0x11, "00000000");
    // Written out in full so that header and checksum are tested without keobin_make_frame(). The
    // checksum adds little-endian 32-bit words: 04000611 is 0x11060004, plus payload 0x00000010
    // gives 0x11060014, sent as 14000611.
    QTest::newRow("restart refix") << 19 << L{"comboBoxBinaryCfgRst2=Refix(16)"}
                                   << QByteArray::fromHex("bace040006111000000014000611");
    QTest::newRow("restart factory")
        << 19 << L{"comboBoxBinaryCfgRst2=Factory(3)"} << cfgOf(0x11, "03000000");
    QTest::newRow("restart cold search")
        << 19 << L{"comboBoxBinaryCfgRst2=ColdSearchSVs(18)"} << cfgOf(0x11, "12000000");
    QTest::newRow("time pulse X at start") << 20 << L{} << cfgOf(0x12, QByteArray(40, '0'));
    // Offsets: interval 0 (1000000 = 0x000f4240, sent 40420f00), width 4, mode 8, mask 9, polarity
    // 10, time reference 11, source 12, a zero byte 13, cable delay 14 as 16 bits (-5 = fbff),
    // user delay 16 as 32 bits (-1000 = 18fcffff). The mode byte is the number in brackets, 7, not
    // the item's position.
    QTest::newRow("time pulse X, delays -5 and -1000, mode 7, automatic source")
        << 20
        << L{"spinBoxBinaryCfgTpxInterval=1000000",
             "spinBoxBinaryCfgTpxWidth=100000",
             "comboBoxBinaryCfgTpxPPSOutMode=Enable when power on(7)",
             "comboBoxBinaryCfgTpxPPSOutMask=Odd sec(1)",
             "comboBoxBinaryCfgTpxPolar=Falling edge(1)",
             "comboBoxBinaryCfgTpxTimeRef=SV time(1)",
             "comboBoxBinaryCfgTpxTimeSource=Auto mode",
             "spinBoxBinaryCfgTpxAntCableDelay=-5",
             "spinBoxBinaryCfgTpxUserDelay=-1000"}
        << cfgOf(0x12, "40420f00a0860100070101010800fbff18fcffff");
    // Interval, cable delay and user delay sit at the top of their ranges, the same limits the
    // clamped answer row ends up at: 100000000 = 0x05f5e100 and 500000000 = 0x1dcd6500.
    QTest::newRow("time pulse X, mode 3, even, GLN mainly, limits")
        << 20 << L{"spinBoxBinaryCfgTpxInterval=100000000",
                   "comboBoxBinaryCfgTpxPPSOutMode=Enable when fixed(3)",
                   "comboBoxBinaryCfgTpxPPSOutMask=Even sec(2)",
                   "comboBoxBinaryCfgTpxTimeSource=GLN mainly(6)",
                   "spinBoxBinaryCfgTpxAntCableDelay=32767",
                   "spinBoxBinaryCfgTpxUserDelay=500000000"}
        << cfgOf(0x12, "00e1f50500000000030200000600ff7f0065cd1d");
    QTest::newRow("systems at start") << 21 << L{} << cfgOf(0x13, "00000000");
    // GLONASS is bit 2 and GALILEO bit 3, so the byte is 0x04 + 0x08 = 0x0c. The checksum is
    // 0x13060004 + 0x0c = 0x13060010, sent as 10000613.
    QTest::newRow("systems GLONASS and GALILEO")
        << 21 << L{"checkBoxBinaryCfgSysGln=1", "checkBoxBinaryCfgSysGal=1"}
        << QByteArray::fromHex("bace040006130c00000010000613");
    QTest::newRow("systems all") << 21
                                 << L{"checkBoxBinaryCfgSysGps=1", "checkBoxBinaryCfgSysBds=1",
                                      "checkBoxBinaryCfgSysGln=1", "checkBoxBinaryCfgSysGal=1"}
                                 << cfgOf(0x13, "0f000000");
    // The week is 16 bits, little-endian, followed by two zero bytes: 2048 = 0x0800 goes out as
    // 0008.
    QTest::newRow("week reference 2048")
        << 22 << L{"spinBoxBinaryCfgWnRollOver=2048"} << cfgOf(0x14, "00080000");
    QTest::newRow("week reference 10000")
        << 22 << L{"spinBoxBinaryCfgWnRollOver=10000"} << cfgOf(0x14, "10270000");
    // The value boxes are disabled without their masks, and still sent.
    QTest::newRow("limits without masks")
        << 23
        << L{"spinBoxBinaryCfgNavLmt_MinSVs=4",       "spinBoxBinaryCfgNavLmt_MaxSVs=30",
             "spinBoxBinaryCfgNavLmt_MinCN0=20",      "spinBoxBinaryCfgNavLmt_MinElev=5",
             "doubleSpinBoxBinaryCfgNavLmt_pDop=2.5", "doubleSpinBoxBinaryCfgNavLmt_tDop=1.25",
             "doubleSpinBoxBinaryCfgNavLmt_pAcc=50",  "doubleSpinBoxBinaryCfgNavLmt_tAcc=99999"}
        << cfgOf(0x15, "00000000041e1405000020400000a03f00004842804fc347");
    // One bit per box fills the first byte, 0xff. The values stay at their start state, which is
    // zero in all eight.
    QTest::newRow("limits, all masks")
        << 23 << L{"checkBoxBinaryCfgNavLmtMask_MinSVs=1", "checkBoxBinaryCfgNavLmtMask_MaxSVs=1",
                   "checkBoxBinaryCfgNavLmtMask_MinCN0=1", "checkBoxBinaryCfgNavLmtMask_MinElev=1",
                   "checkBoxBinaryCfgNavLmtMask_pDop=1",   "checkBoxBinaryCfgNavLmtMask_tDop=1",
                   "checkBoxBinaryCfgNavLmtMask_pAcc=1",   "checkBoxBinaryCfgNavLmtMask_tAcc=1"}
        << cfgOf(0x15, "ff000000000000000000000000000000"
                     "0000000000000000");
    // Three signed 16-bit delays in the order GPS, BDS, GLN, then two zero bytes: -100 = 0xff9c is
    // sent as 9cff, and -32767 = 0x8001 as 0180.
    QTest::newRow("group delays") << 24
                                  << L{"spinBoxCfgTpGrp_hwDelayGps=-100",
                                       "spinBoxCfgTpGrp_hwDelayBds=200",
                                       "spinBoxCfgTpGrp_hwDelayGln=-32767"}
                                  << cfgOf(0x20, "9cffc80001800000");
    // The start state: every mask clear, both filters on.
    QTest::newRow("navigation at start")
        << 18 << L{} << QByteArray::fromHex("bace2c000607" + QByteArray(88, '0') + "2c000607");
    // Reserved is mode 0 and a checked filter adds no bit, so byte 5 is 0 and the frame equals the
    // one at start.
    QTest::newRow("navigation, Reserved with both filters")
        << 18 << L{"comboBoxCfgNavXFixMode=Reserved"}
        << keobin_make_frame(0x06, 0x07, QByteArray(44, 0));
    // Byte 5 holds the fix mode in its low four bits, and bits 4 and 5 are set when a filter is
    // off: 0x30 + 3 = 0x33. The elevation is a signed byte at offset 11, where -90 is 0xa6.
    QTest::newRow("navigation, auto 2D/3D without filters, elevation -90")
        << 18
        << L{"comboBoxCfgNavXFixMode=Auto 2D/3D", "checkBoxCfgNavXSpeedFilter=0",
             "checkBoxCfgNavXHeadingFilter=0", "spinBoxCfgNavXMinElev=-90"}
        << cfgOf(0x07, QByteArray("00000000003300000000"
                                "00a6" +
                                QByteArray(64, '0')));
    // Thirteen masks give 0x3fef, sent as ef3f: bits 0 to 13 without bit 4, so the reserved box
    // adds nothing. Then come model 7 at offset 4, system bits 0x02 at 13, week 65535 at 14, and
    // the altitude variance as a float at 20 (-1000000 = 0xc9742400).
    QTest::newRow("navigation, every mask and the reserved box")
        << 18
        << L{"checkBoxCfgNavXDyModel=1",
             "checkBoxCfgNavXFixMode=1",
             "checkBoxCfgNavXMinMaxSVs=1",
             "checkBoxCfgNavXMinCN0=1",
             "checkBoxCfgNavXReserved=1",
             "checkBoxCfgNavXInit3DFix=1",
             "checkBoxCfgNavXMinElev=1",
             "checkBoxCfgNavXDrLimit=1",
             "checkBoxCfgNavXNavSystem=1",
             "checkBoxCfgNavXWNRollOver=1",
             "checkBoxCfgNavXAltAiding=1",
             "checkBoxCfgNavXpDopLimit=1",
             "checkBoxCfgNavXtDopLimit=1",
             "checkBoxCfgNavXStaticHoldTh=1",
             "comboBoxCfgNavXDynModel=Airborne <4g",
             "checkBoxCfgNavXNavBDS=1",
             "spinBoxCfgNavXWnRollOver=65535",
             "doubleSpinBoxCfgNavXFixedAltVar=-1000000"}
        << cfgOf(0x07, QByteArray("ef3f0000070000000000000000"
                                "02ffff"
                                "00000000"
                                "002474c9") +
                         QByteArray(40, '0'));
}

// Assignments are made after the page is selected. The list comparison demands exactly one
// message, so an extra one fails as surely as a wrong byte. The send line must show that same
// frame as hex text.
void TestConfigureBinaryMore::send()
{
    QFETCH(int, pageId);
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, expected);
    select(pageId);
    for (const QString &assignment : setup)
        QVERIFY2(config_test_set(m_view.get(), assignment), qPrintable(assignment));
    w<QPushButton>("pushButtonSend")->click();
    QCOMPARE(m_sent, QList<QByteArray>{expected});
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), config_test_hex(expected));
}

// Rows hold only the payload; answer() adds the frame around it. Widgets missing from a row's list
// are not checked.
void TestConfigureBinaryMore::answer_data()
{
    QTest::addColumn<int>("subId");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("shown");
    using L = QStringList;
    QTest::newRow("restart hot search")
        << 0x11 << QByteArray("11000000") << L{"comboBoxBinaryCfgRst2=HotSearchSVs(17)"};
    // The type is taken from the first byte alone; the three ff bytes after it must not matter.
    QTest::newRow("restart warm") << 0x11 << QByteArray("01ffffff")
                                  << L{"comboBoxBinaryCfgRst2=Warm(1)"};
    QTest::newRow("time pulse X, delays -5 and -1000, mode 7")
        << 0x12 << QByteArray("40420f00a0860100070101010800fbff18fcffff")
        << L{"spinBoxBinaryCfgTpxInterval=1000000",
             "spinBoxBinaryCfgTpxWidth=100000",
             "comboBoxBinaryCfgTpxPPSOutMode=Enable when power on(7)",
             "comboBoxBinaryCfgTpxPPSOutMask=Odd sec(1)",
             "comboBoxBinaryCfgTpxPolar=Falling edge(1)",
             "comboBoxBinaryCfgTpxTimeRef=SV time(1)",
             "comboBoxBinaryCfgTpxTimeSource=Auto mode",
             "spinBoxBinaryCfgTpxAntCableDelay=-5",
             "spinBoxBinaryCfgTpxUserDelay=-1000"};
    // Out of range: the spin boxes clamp.
    QTest::newRow("time pulse X clamped")
        << 0x12 << QByteArray("ffffffff0000000002000000040000800065cd1e")
        << L{"spinBoxBinaryCfgTpxInterval=100000000",
             "spinBoxBinaryCfgTpxWidth=0",
             "comboBoxBinaryCfgTpxPPSOutMode=Enable when time from SV(2)",
             "comboBoxBinaryCfgTpxTimeSource=BDS mainly(4)",
             "spinBoxBinaryCfgTpxAntCableDelay=-32767",
             "spinBoxBinaryCfgTpxUserDelay=500000000"};
    // 0xf3 has bits 0 and 1 set and bits 2 and 3 clear. The high four bits name no box and must be
    // ignored.
    QTest::newRow("systems F3") << 0x13 << QByteArray("f3000000")
                                << L{"checkBoxBinaryCfgSysGps=1", "checkBoxBinaryCfgSysBds=1",
                                     "checkBoxBinaryCfgSysGln=0", "checkBoxBinaryCfgSysGal=0"};
    // Only the first two bytes are the week, so the trailing ffff must not change 2048.
    QTest::newRow("week reference")
        << 0x14 << QByteArray("0008ffff") << L{"spinBoxBinaryCfgWnRollOver=2048"};
    // 65535 is above the box's maximum, so it shows 10000.
    QTest::newRow("week reference clamped")
        << 0x14 << QByteArray("ffff0000") << L{"spinBoxBinaryCfgWnRollOver=10000"};
    // 0x81 is bit 0 and bit 7, so the first and the last mask are set. The floats are
    // little-endian: 00006040 is 0x40600000, or 3.5.
    QTest::newRow("limits, mask 81")
        << 0x15 << QByteArray("810000000a1428050000604000000040000048410000803e")
        << L{"checkBoxBinaryCfgNavLmtMask_MinSVs=1",   "checkBoxBinaryCfgNavLmtMask_MaxSVs=0",
             "checkBoxBinaryCfgNavLmtMask_pAcc=0",     "checkBoxBinaryCfgNavLmtMask_tAcc=1",
             "spinBoxBinaryCfgNavLmt_MinSVs=10",       "spinBoxBinaryCfgNavLmt_MaxSVs=20",
             "spinBoxBinaryCfgNavLmt_MinCN0=40",       "spinBoxBinaryCfgNavLmt_MinElev=5",
             "doubleSpinBoxBinaryCfgNavLmt_pDop=3.5",  "doubleSpinBoxBinaryCfgNavLmt_tDop=2",
             "doubleSpinBoxBinaryCfgNavLmt_pAcc=12.5", "doubleSpinBoxBinaryCfgNavLmt_tAcc=0.25"};
    // 0.125 shows with the boxes' two decimals; NaN leaves the box.
    QTest::newRow("limits rounded, clamped and NaN")
        << 0x15 << QByteArray("00ff0000ff6400000000003e0000c07f00c8c34700000000")
        << L{"spinBoxBinaryCfgNavLmt_MinSVs=99",        "spinBoxBinaryCfgNavLmt_MaxSVs=99",
             "doubleSpinBoxBinaryCfgNavLmt_pDop=0.13",  "doubleSpinBoxBinaryCfgNavLmt_tDop=0",
             "doubleSpinBoxBinaryCfgNavLmt_pAcc=99999", "doubleSpinBoxBinaryCfgNavLmt_tAcc=0",
             "checkBoxBinaryCfgNavLmtMask_MinSVs=0"};
    // 0080 is -32768, one below the box's minimum, and shows as -32767. The last two bytes belong
    // to no delay and are ignored.
    QTest::newRow("group delays") << 0x20 << QByteArray("9cff0080ff7fffff")
                                  << L{"spinBoxCfgTpGrp_hwDelayGps=-100",
                                       "spinBoxCfgTpGrp_hwDelayBds=-32767",
                                       "spinBoxCfgTpGrp_hwDelayGln=32767"};
    QTest::newRow("navigation") << 0x07 << QByteArray(kNavX) << kNavXShown;
}

// The final check makes sure that taking in an answer does not itself trigger a message to the
// receiver.
void TestConfigureBinaryMore::answer()
{
    QFETCH(int, subId);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, shown);
    feed(cfgOf(subId, payload.constData()));
    expectShown(shown);
    QVERIFY(m_sent.isEmpty());
}

void TestConfigureBinaryMore::answersTheCombosLackLeaveThemEmpty_data()
{
    // An answer of zeros but one byte; Send then writes `sent` at that offset.
    QTest::addColumn<int>("subId");
    // Counted from the start of the payload, both in the answer and in the frame sent back.
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<int>("sent");
    // The combo has no item numbered 5. It must go empty rather than keep its old choice, and an
    // empty combo is sent as 0xff.
    QTest::newRow("restart 5") << 0x11 << 0 << 5 << "comboBoxBinaryCfgRst2" << 19 << 0xff;
    QTest::newRow("restart 19") << 0x11 << 0 << 19 << "comboBoxBinaryCfgRst2" << 19 << 0xff;
    // Output mode 4 is no mode: it must not show the fifth item, "(7)".
    QTest::newRow("output mode 4")
        << 0x12 << 8 << 4 << "comboBoxBinaryCfgTpxPPSOutMode" << 20 << 0xff;
    QTest::newRow("output mode 6")
        << 0x12 << 8 << 6 << "comboBoxBinaryCfgTpxPPSOutMode" << 20 << 0xff;
    QTest::newRow("output mask 3")
        << 0x12 << 9 << 3 << "comboBoxBinaryCfgTpxPPSOutMask" << 20 << 0xff;
    QTest::newRow("polarity 2") << 0x12 << 10 << 2 << "comboBoxBinaryCfgTpxPolar" << 20 << 0xff;
    QTest::newRow("time source 9")
        << 0x12 << 12 << 9 << "comboBoxBinaryCfgTpxTimeSource" << 20 << 0xff;
    QTest::newRow("navigation model 8")
        << 0x07 << 4 << 8 << "comboBoxCfgNavXDynModel" << 18 << 0xff;
    // The fix-mode bits then carry 0x0F beside the heading filter's bit.
    QTest::newRow("navigation fix mode 5")
        << 0x07 << 5 << 0x25 << "comboBoxCfgNavXFixMode" << 18 << 0x2f;
}

void TestConfigureBinaryMore::answersTheCombosLackLeaveThemEmpty()
{
    QFETCH(int, subId);
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, combo);
    QFETCH(int, pageId);
    QFETCH(int, sent);
    auto *box = w<QComboBox>(qPrintable(combo));
    // Start from a real selection, so that the -1 checked below can only come from the answer.
    box->setCurrentIndex(1);
    // Payload lengths by message: 44 bytes for navigation, 20 for time pulse X, 4 for restart. A
    // new row with another sub id needs its length added here.
    QByteArray payload(subId == 0x07 ? 44 : subId == 0x12 ? 20 : 4, '\0');
    payload[offset] = char(value);
    feed(keobin_make_frame(0x06, subId, payload));
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(box->currentText().isEmpty());
    const QByteArray frame = sendPage(pageId);
    // The 6 skips sync bytes, length, class and sub. Both sides are cast to unsigned so that 0xff
    // compares as 255.
    QCOMPARE(uint8_t(frame.at(6 + offset)), uint8_t(sent));
}

void TestConfigureBinaryMore::navXAnswerLeavesTheMasksAndMovesTheNmeaModel()
{
    // The answer says every mask is set; the boxes stay as the user left them.
    w<QCheckBox>("checkBoxCfgNavXMinElev")->setChecked(true);
    QByteArray payload = QByteArray::fromHex(kNavX);
    // These two bytes make the mask 0x3fef, that is, every bit that has a box.
    payload[0] = char(0xef);
    payload[1] = char(0x3f);
    feed(keobin_make_frame(0x06, 0x07, payload));
    expectShown(kNavXShown);
    for (const char *mask : kNavXMasks)
        QCOMPARE(w<QCheckBox>(mask)->isChecked(), qstrcmp(mask, "checkBoxCfgNavXMinElev") == 0);
    // Value widgets follow the user's masks and not the answer's. Only the elevation mask is
    // checked, so only the elevation box is enabled, though the disabled ones have taken the new
    // values.
    QVERIFY(!w<QComboBox>("comboBoxCfgNavXDynModel")->isEnabled());
    QVERIFY(!w<QDoubleSpinBox>("doubleSpinBoxCfgNavXpAcc")->isEnabled());
    QVERIFY(w<QSpinBox>("spinBoxCfgNavXMinElev")->isEnabled());
    // The navigation answer also sets the model on the NMEA page, here to index 3.
    QCOMPARE(w<QComboBox>("comboBoxDynamicModel")->currentIndex(), 3);

    // Sending it back: the user's mask, the answer's values to the bit.
    const QByteArray frame = sendPage(18);
    QByteArray expected = QByteArray::fromHex(kNavX);
    // The elevation mask is bit 6, hence 0x40. It is only the sixth name in kNavXMasks, since bit
    // 4 has no entry there.
    expected[0] = 0x40;
    QCOMPARE(frame, keobin_make_frame(0x06, 0x07, expected));

    // A model the combos lack empties the page's own; the NMEA page keeps
    // the model it showed, and its Send still names that one.
    for (const int model : {8, 9, 255}) {
        // The model byte is at offset 4; the rest of the payload stays as it was fed before.
        payload[4] = char(model);
        feed(keobin_make_frame(0x06, 0x07, payload));
        QCOMPARE(w<QComboBox>("comboBoxCfgNavXDynModel")->currentIndex(), -1);
        QCOMPARE(w<QComboBox>("comboBoxDynamicModel")->currentIndex(), 3);
        // Page 8 is built from its own combo, so the sentence still carries 3 after an unknown
        // model has arrived.
        QCOMPARE(sendPage(8), nmea_make_sentence("PKEO11,3"));
    }
}

// Covers the fresh page, then the select-all slot in both directions, each time comparing the
// boxes, the enabled state and the mask bytes that are sent.
void TestConfigureBinaryMore::navXStartStateAndHiddenBoxes()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    select(18);
    QVERIFY(w<QCheckBox>("checkBoxCfgNavXAllOn")->isHidden());
    QVERIFY(w<QCheckBox>("checkBoxCfgNavXReserved")->isHidden());
    const auto boxes = w<QWidget>("pageBinaryCfgNavX")->findChildren<QCheckBox *>();
    // A fixed count: adding or removing a check box on this page means changing it. Besides the
    // thirteen masks it takes in the two hidden boxes and the two filters.
    QCOMPARE(boxes.size(), 20);
    for (const QCheckBox *box : boxes) {
        const QString name = box->objectName();
        // Only the speed and heading filter boxes have names ending in "Filter", and they are the
        // only ones checked at the start.
        const bool filter = name.endsWith(QLatin1String("Filter"));
        QVERIFY2(box->isChecked() == filter, qPrintable(name));
    }
    // Every value widget starts disabled; only the mask boxes are live.
    for (QWidget *value : w<QWidget>("pageBinaryCfgNavX")->findChildren<QAbstractSpinBox *>())
        QVERIFY2(!value->isEnabled(), qPrintable(value->objectName()));
    QVERIFY(!w<QWidget>("comboBoxCfgNavXFixMode")->isEnabled());

    // The select-all slot sets every mask, the reserved one too, which
    // Send still leaves out; the widgets follow their masks.
    QMetaObject::invokeMethod(m_view.get(), "on_checkBoxCfgNavXAllOn_clicked", Q_ARG(bool, true));
    QVERIFY(w<QCheckBox>("checkBoxCfgNavXReserved")->isChecked());
    for (QWidget *value : w<QWidget>("pageBinaryCfgNavX")->findChildren<QAbstractSpinBox *>())
        QVERIFY2(value->isEnabled(), qPrintable(value->objectName()));
    QVERIFY(w<QWidget>("checkBoxCfgNavXNavGlonass")->isEnabled());
    // Takes the four mask bytes that follow the 6-byte frame start. 0x3fef lacks bit 4 although
    // the reserved box is checked.
    QCOMPARE(sendPage(18).mid(6, 4), QByteArray::fromHex("ef3f0000"));
    QMetaObject::invokeMethod(m_view.get(), "on_checkBoxCfgNavXAllOn_clicked", Q_ARG(bool, false));
    for (const char *mask : kNavXMasks)
        QVERIFY(!w<QCheckBox>(mask)->isChecked());
    QVERIFY(!w<QWidget>("checkBoxCfgNavXSpeedFilter")->isEnabled());
    QCOMPARE(sendPage(18).mid(6, 4), QByteArray(4, 0));
}

void TestConfigureBinaryMore::limitMasksEnableTheirValueBoxes()
{
    for (int i = 0; i < 8; ++i)
        QVERIFY(!w<QWidget>(kLimitValues[i])->isEnabled());
    // The user's click and an answer both drive the boxes.
    w<QCheckBox>(kLimitMasks[2])->click();
    QVERIFY(w<QWidget>(kLimitValues[2])->isEnabled());
    // A 24-byte payload with mask 0x81 and all values zero. Bits 0 and 7 must enable the first and
    // last value box, and the clear bit 2 must disable again the one the click enabled.
    feed(cfgOf(0x15, "81000000000000000000000000000000"
                   "0000000000000000"));
    for (int i = 0; i < 8; ++i)
        QVERIFY2(w<QWidget>(kLimitValues[i])->isEnabled() == (i == 0 || i == 7), kLimitValues[i]);
}

// Rows must survive the widgets unchanged: values within the boxes' ranges, at most two decimals,
// numbers the combos offer, and zeros in unused bytes. Anything else would be clamped, rounded or
// dropped, and the frame would differ.
void TestConfigureBinaryMore::answerEchoesSendTheSameBytes_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<int>("subId");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("restart") << 19 << 0x11 << QByteArray("10000000");
    // Mode 3, mask 2, polarity 1, time reference 0 and source 5, with both delays negative, so the
    // signs have to survive the round trip.
    QTest::newRow("time pulse X") << 20 << 0x12
                                  << QByteArray("40420f00a0860100030201000500fbff18fcffff");
    QTest::newRow("systems") << 21 << 0x13 << QByteArray("05000000");
    QTest::newRow("week reference") << 22 << 0x14 << QByteArray("e8030000");
    QTest::newRow("limits") << 23 << 0x15
                            << QByteArray("810000000a1428050000604000000040000048410000803e");
    QTest::newRow("group delays") << 24 << 0x20 << QByteArray("9cffc80001800000");
}

// Answer in, Send out, same bytes. A field read at one offset and written at another fails here
// even if each direction looks right by itself.
void TestConfigureBinaryMore::answerEchoesSendTheSameBytes()
{
    QFETCH(int, pageId);
    QFETCH(int, subId);
    QFETCH(QByteArray, payload);
    feed(cfgOf(subId, payload.constData()));
    QCOMPARE(sendPage(pageId), cfgOf(subId, payload.constData()));
}

QTEST_MAIN(TestConfigureBinaryMore)
#include "tst_configurebinarymore.moc"
