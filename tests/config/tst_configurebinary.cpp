// The configuration view's first binary pages on their own: CFG-PRT,
// CFG-MSG, CFG-RST, CFG-TP and CFG-TMODE frames byte for byte from the
// widgets, and the receiver's answers entering as frames through a real
// KeobinParser.
#include "ConfigureView.h"
#include "KeobinParser.h"
#include "ManualMonotonicClock.h"
#include "config_test_support.h"
#include "keobin_reader.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtEndian>
#include <QTest>
#include <memory>

namespace {

QByteArray cfg(int sub, const char *payloadHex)
{
    return keobin_make_frame(0x06, sub, QByteArray::fromHex(payloadHex));
}

const char *const kUartBoxes[] = {"checkBoxBinaryInputUART", "checkBoxBinaryOutputUART",
                                  "checkBoxNmeaInputUART", "checkBoxNmeaOutputUART"};

} // namespace

class TestConfigureBinary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void send_data();
    void send();
    void uartSendWaitsForTheRetuneBeforeIt();
    void allOnSetsAndClearsTheTenBoxes();
    void messageTables_data();
    void messageTables();
    void changingTheClassSelectsItsFirstMessage();
    void portAnswer_data();
    void portAnswer();
    void timePulseAnswer_data();
    void timePulseAnswer();
    void timePulseNamesFollowTheirValues();
    void timingModeAnswerAndAnUnknownMode();
    void pollEchoesFillNothing();

private:
    template <class T> T *w(const char *name) const
    {
        return view_test_child<T>(m_view.get(), name);
    }
    void select(int pageId)
    {
        auto *tree = w<QTreeWidget>("treeWidget");
        tree->setCurrentItem(config_test_item(tree, pageId));
    }
    void feed(const QByteArray &bytes)
    {
        for (const char c : bytes)
            m_parser.parseByte(m_reader, uchar(c));
    }
    void pressSend() { w<QPushButton>("pushButtonSend")->click(); }

    std::unique_ptr<ConfigureView> m_view;
    KeobinParser m_parser;
    keobin_reader m_reader;
    QList<QByteArray> m_sent;
};

void TestConfigureBinary::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConfigureBinary::init()
{
    QSettings().clear();
    keobin_reader_clear(m_reader);
    m_sent.clear();
    m_view = std::make_unique<ConfigureView>();
    ConfigureView *view = m_view.get();
    connect(view, &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    connect(&m_parser, &KeobinParser::broadcastCfgPrt, view, &ConfigureView::onCfgPrt);
    connect(&m_parser, &KeobinParser::broadcastCfgTp, view, &ConfigureView::onCfgTp);
    connect(&m_parser, &KeobinParser::broadcastCfgTMode, view, &ConfigureView::onCfgTMode);
    // Sending from a page does not poll it first.
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
}

void TestConfigureBinary::cleanup()
{
    m_view.reset();
}

void TestConfigureBinary::send_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("expected");
    using L = QStringList;
    QTest::newRow("port at start")
        << 13 << L{} << QByteArray::fromHex("bace08000600ff00c008c0120000c713c608");
    QTest::newRow("port 115200, all four")
        << 13
        << L{"comboBoxBaudRateUART=115200", "checkBoxBinaryInputUART=1",
             "checkBoxBinaryOutputUART=1", "checkBoxNmeaInputUART=1", "checkBoxNmeaOutputUART=1"}
        << QByteArray::fromHex("bace08000600ff33c00800c2010007f6c708");
    QTest::newRow("port 38400, binary in, NMEA out")
        << 13
        << L{"comboBoxBaudRateUART=38400", "checkBoxBinaryInputUART=1", "checkBoxNmeaOutputUART=1"}
        << cfg(0x00, "ff21c00800960000");
    QTest::newRow("message NMEA GGA 1")
        << 14 << L{"comboBoxCfgMsgClass=NMEA", "comboBoxCfgMsgId=GGA", "spinBoxCfgMsgInterval=1"}
        << QByteArray::fromHex("bace040006014e00010052000701");
    QTest::newRow("message NAV PV 0")
        << 14 << L{"comboBoxCfgMsgId=PV"} << QByteArray::fromHex("bace040006010103000005030601");
    // The sub id, not the position in the list.
    QTest::newRow("message NAV TIMEUTC 7")
        << 14 << L{"comboBoxCfgMsgId=TIMEUTC", "spinBoxCfgMsgInterval=7"} << cfg(0x01, "01100700");
    QTest::newRow("message MON CWI 65535")
        << 14 << L{"comboBoxCfgMsgClass=MON", "comboBoxCfgMsgId=CWI", "spinBoxCfgMsgInterval=65535"}
        << cfg(0x01, "0a00ffff");
    QTest::newRow("message at start") << 14 << L{} << cfg(0x01, "01000000");
    QTest::newRow("reset at start")
        << 15 << L{} << QByteArray::fromHex("bace04000602ff03000003040602");
    QTest::newRow("reset all on") << 15 << L{"checkBoxCfgRstAllOn=click"} << cfg(0x02, "00000000");
    // A checked box clears its bit.
    QTest::newRow("reset ephemeris and config, GPS only, cold")
        << 15
        << L{"checkBoxCfgRstEph=1", "checkBoxCfgRstConfig=1",
             "comboBoxCfgRstResetMode=Controlled Software reset (GPS only)",
             "comboBoxCfgRstStartMode=Cold"}
        << cfg(0x02, "fe010202");
    QTest::newRow("reset watchdog after shutdown sends 4")
        << 15
        << L{"comboBoxCfgRstResetMode=Hardware reset (Watchdog) after shutdown",
             "comboBoxCfgRstStartMode=Factory"}
        << cfg(0x02, "ff030403");
    QTest::newRow("time pulse at start")
        << 16 << L{} << cfg(0x03, "00000000000000000000000000000000");
    // -5000 ns: the f32 nearest to -5e-6.
    QTest::newRow("time pulse, delay -5000 ns")
        << 16
        << L{"spinBoxCfgTpInterval=1000000", "spinBoxCfgTpWidth=100000", "spinBoxCfgTpEnable=3",
             "spinBoxCfgTpPolar=1",          "spinBoxCfgTpTimeRef=1",    "spinBoxCfgTpTimeSource=8",
             "spinBoxCfgTpUserDelay=-5000"}
        << cfg(0x03, "40420f00a086010003010108acc5a7b6");
    QTest::newRow("time pulse, delay 1 ns") << 16 << L{"spinBoxCfgTpUserDelay=1"}
                                            << cfg(0x03, "000000000000000000000000"
                                                         "5f708930");
    // X at offset 4; the accuracy 0.1 rounded to single precision.
    QTest::newRow("timing mode")
        << 17
        << L{"comboBoxCfgTModeMode=Timing when user input location",
             "doubleSpinBoxCfgTModeFixedPosX=-2148412.125",
             "doubleSpinBoxCfgTModeFixedPosY=4426641.5",
             "doubleSpinBoxCfgTModeFixedPosZ=4044675.75",
             "doubleSpinBoxCfgTModeFixedPosAcc=0.1",
             "spinBoxCfgTModeSvinMinDur=-7",
             "doubleSpinBoxCfgTModeSvinVarLimit=2.5"}
        << cfg(0x06, "02000000000000101e6440c100000060e4e25041000000e0c1db4e41cdcccc3df9ffffff"
                     "00002040");
    QTest::newRow("timing mode at start")
        << 17 << L{} << keobin_make_frame(0x06, 0x06, QByteArray(40, '\0'));
}

void TestConfigureBinary::send()
{
    QFETCH(int, pageId);
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, expected);
    select(pageId);
    for (const QString &assignment : setup)
        QVERIFY2(config_test_set(m_view.get(), assignment), qPrintable(assignment));
    if (pageId == ConfigureView::PageCfgTMode)
        QTest::ignoreMessage(QtDebugMsg, "Size of struct tmode 40");
    pressSend();
    QCOMPARE(m_sent, QList<QByteArray>{expected});
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), config_test_hex(expected));
    // Only the port page retunes the port afterwards.
    QCOMPARE(m_view->baudChangePending(), pageId == ConfigureView::PageUart);
}

// A second CFG-PRT sent while the port still retunes for the first waits
// for that retune, goes right after it, and the port follows it a second
// later: each frame reaches the receiver at the rate it listens at.
void TestConfigureBinary::uartSendWaitsForTheRetuneBeforeIt()
{
    ManualMonotonicClock monotonic;
    QSignalSpy changed(m_view.get(), &ConfigureView::baudrateChanged);
    select(13);
    config_test_set(m_view.get(), QStringLiteral("comboBoxBaudRateUART=38400"));
    pressSend();
    monotonic.advance(300);
    config_test_set(m_view.get(), QStringLiteral("comboBoxBaudRateUART=115200"));
    pressSend();
    QCOMPARE(m_sent.size(), 1);
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 300 - 1);
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QVERIFY(changed.isEmpty());
    QCOMPARE(m_sent.size(), 1);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 2, time_limit(5000));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 38400);
    QCOMPARE(m_view->pendingBaudrate(), 115200);
    monotonic.advance(ConfigureView::kBaudChangeDelayMs - 1);
    QVERIFY(let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100));
    QCOMPARE(changed.size(), 1);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, time_limit(5000));
    QCOMPARE(changed.at(1).at(0).toInt(), 115200);
    monotonic.advance(5000);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(m_sent.size(), 2);
}

void TestConfigureBinary::allOnSetsAndClearsTheTenBoxes()
{
    const auto boxes = w<QWidget>("pageCfgRst")->findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 11);
    auto *allOn = w<QCheckBox>("checkBoxCfgRstAllOn");
    w<QCheckBox>("checkBoxCfgRstPos")->setChecked(true);
    allOn->click();
    for (const QCheckBox *box : boxes)
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    allOn->click();
    for (const QCheckBox *box : boxes)
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
}

void TestConfigureBinary::messageTables_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("classId");
    QTest::addColumn<QStringList>("messages"); // "name=sub id" in list order
    using L = QStringList;
    QTest::newRow("NAV") << "NAV" << 0x01
                         << L{"STATUS=0", "DOP=1",     "SOL=2",      "PV=3",       "TIMEUTC=16",
                              "CLOCK=17", "CLOCKB=19", "GPSINFO=32", "BDSINFO=33", "GLNINFO=34",
                              "IMUATT=6", "PT=48",     "SUV=49",     "SATINFO=50", "SVT=51"};
    QTest::newRow("NAV2") << "NAV2" << 0x11
                          << L{"DOP=1", "SOL=2", "PVH=3", "SAT=4", "TIME-UTC=5", "CLK=7", "TP=8"};
    QTest::newRow("TIM") << "TIM" << 0x02 << L{"TP=0", "DTSYS=48"};
    QTest::newRow("RXM") << "RXM" << 0x03 << L{"MEASX=16", "SVPOS=17", "SENSOR=7"};
    QTest::newRow("RXM2") << "RXM2" << 0x13 << L{"MEASX=0", "SVPOS=1", "SFRBX=5"};
    QTest::newRow("MSG") << "MSG" << 0x08
                         << L{"BDSUTC=0", "BDSION=1", "BDSEPH=2", "GPSUTC=5", "GPSION=6",
                              "GPSEPH=7", "GLNEPH=8", "SFGPS=32", "SFBDS=33", "SFGLN=34"};
    QTest::newRow("MON") << "MON" << 0x0A << L{"VER=4", "HW=9", "VER1=10", "CWI=0"};
    QTest::newRow("AID") << "AID" << 0x0B << L{"INI=1", "HUI=3"};
    QTest::newRow("NMEA") << "NMEA" << 0x4E << L{"GGA=0", "GLL=1", "GSA=2",  "GSV=3", "RMC=4",
                                                 "VTG=5", "ZDA=8", "DHV=19", "GST=7"};
}

void TestConfigureBinary::messageTables()
{
    QFETCH(QString, className);
    QFETCH(int, classId);
    QFETCH(QStringList, messages);
    auto *classes = w<QComboBox>("comboBoxCfgMsgClass");
    // Every class but ACK and CFG, in the receiver's order; NAV at start.
    QStringList names;
    for (int i = 0; i < classes->count(); ++i)
        names << classes->itemText(i);
    QCOMPARE(names,
             (QStringList{"NAV", "NAV2", "TIM", "RXM", "RXM2", "MSG", "MON", "AID", "NMEA"}));
    QCOMPARE(classes->currentText(), QStringLiteral("NAV"));

    classes->setCurrentIndex(classes->findText(className));
    QCOMPARE(classes->currentData().toInt(), classId);
    auto *ids = w<QComboBox>("comboBoxCfgMsgId");
    QStringList shown;
    for (int i = 0; i < ids->count(); ++i)
        shown << QStringLiteral("%1=%2").arg(ids->itemText(i)).arg(ids->itemData(i).toInt());
    QCOMPARE(shown, messages);
    QCOMPARE(ids->currentIndex(), 0);
}

void TestConfigureBinary::changingTheClassSelectsItsFirstMessage()
{
    auto *classes = w<QComboBox>("comboBoxCfgMsgClass");
    auto *ids = w<QComboBox>("comboBoxCfgMsgId");
    QCOMPARE(ids->currentText(), QStringLiteral("STATUS"));
    ids->setCurrentIndex(ids->findText(QStringLiteral("SATINFO")));
    classes->setCurrentIndex(classes->findText(QStringLiteral("NAV2")));
    QCOMPARE(ids->currentText(), QStringLiteral("DOP"));
    ids->setCurrentIndex(ids->count() - 1);
    classes->setCurrentIndex(0);
    QCOMPARE(ids->currentText(), QStringLiteral("STATUS"));
    QCOMPARE(ids->count(), 15);
}

void TestConfigureBinary::portAnswer_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("boxes"); // binary in, binary out, NMEA in, NMEA out
    QTest::newRow("all on at 115200") << QByteArray("ff33c00800c20100") << "4800"
                                      << "115200"
                                      << "1111";
    // Port id and mode are not the page's; other bits are ignored.
    QTest::newRow("binary out, 460800") << QByteArray("00dcffff00080700") << "9600"
                                        << "460800"
                                        << "0100";
    QTest::newRow("rate outside the list keeps the selection")
        << QByteArray("ff22c00839300000") << "19200"
        << "19200"
        << "0011";
    QTest::newRow("nothing") << QByteArray("ff00c00800000000") << "57600"
                             << "57600"
                             << "0000";
}

void TestConfigureBinary::portAnswer()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, boxes);
    for (const char *box : kUartBoxes)
        w<QCheckBox>(box)->setChecked(true);
    config_test_set(m_view.get(), QStringLiteral("comboBoxBaudRateUART=") + before);
    feed(cfg(0x00, payload.constData()));
    QCOMPARE(w<QComboBox>("comboBoxBaudRateUART")->currentText(), after);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(w<QCheckBox>(kUartBoxes[i])->isChecked() == (boxes.at(i) == QLatin1Char('1')),
                 kUartBoxes[i]);
    QVERIFY(m_sent.isEmpty());
}

void TestConfigureBinary::timePulseAnswer_data()
{
    QTest::addColumn<QByteArray>("payload");
    // interval, width, enable, polarity, time ref, time source, user delay
    QTest::addColumn<QList<int>>("values");
    // the names of enable, polarity, time ref and time source
    QTest::addColumn<QStringList>("names");
    using L = QStringList;
    // Out of range: clamped; time source 200 means 8. A name label that saw
    // no change of value stays empty.
    QTest::newRow("clamped") << QByteArray("80841e00ffffffff070100c80000803f")
                             << QList<int>{1000000, 1000000, 7, 1, 0, 8, 5000}
                             << L{"Power ON", "Falling edge", "", "Automatic"};
    // The delay in single precision, truncated toward zero: -1234.5 ns is -1234.
    QTest::newRow("in range") << QByteArray("40420f00a0860100050001031"
                                            "9b1a5b5")
                              << QList<int>{1000000, 100000, 5, 0, 1, 3, -1234}
                              << L{"", "", "SV time", "Reserved"};
    QTest::newRow("delay -5e-6") << QByteArray("e8030000640000000100000"
                                               "0acc5a7b6")
                                 << QList<int>{1000, 100, 1, 0, 0, 0, -5000}
                                 << L{"Enable", "", "", ""};
    QTest::newRow("delay 2999.9 ns")
        << QByteArray("00000000000000000200010"
                      "4e4514936")
        << QList<int>{0, 0, 2, 0, 1, 4, 2999} << L{"Always enable", "", "SV time", "Main BDS"};
    // Not a number: the delay keeps what it showed.
    QTest::newRow("delay NaN") << QByteArray("000000000000000003000005"
                                             "0000c07f")
                               << QList<int>{0, 0, 3, 0, 0, 5, 0}
                               << L{"Enable if fixed", "", "", "Main GPS"};
    QTest::newRow("delay -inf") << QByteArray("000000000000000000000006"
                                              "000080ff")
                                << QList<int>{0, 0, 0, 0, 0, 6, -5000} << L{"", "", "", "Main GLN"};
}

void TestConfigureBinary::timePulseAnswer()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, names);
    feed(cfg(0x03, payload.constData()));
    const char *spins[] = {"spinBoxCfgTpInterval", "spinBoxCfgTpWidth",   "spinBoxCfgTpEnable",
                           "spinBoxCfgTpPolar",    "spinBoxCfgTpTimeRef", "spinBoxCfgTpTimeSource",
                           "spinBoxCfgTpUserDelay"};
    for (int i = 0; i < 7; ++i)
        QVERIFY2(
            w<QSpinBox>(spins[i])->value() == values.at(i),
            qPrintable(QStringLiteral("%1: %2").arg(spins[i]).arg(w<QSpinBox>(spins[i])->value())));
    const char *labels[] = {"labelCfgTpEnable", "labelCfgTpPolar", "labelCfgTpTimeRef",
                            "labelCfgTpTimeSource"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w<QLabel>(labels[i])->text(), names.at(i));
}

void TestConfigureBinary::timePulseNamesFollowTheirValues()
{
    const char *labels[] = {"labelCfgTpEnable", "labelCfgTpPolar", "labelCfgTpTimeRef",
                            "labelCfgTpTimeSource"};
    for (const char *label : labels)
        QVERIFY(w<QLabel>(label)->text().isEmpty());
    auto *enable = w<QSpinBox>("spinBoxCfgTpEnable");
    auto *polar = w<QSpinBox>("spinBoxCfgTpPolar");
    polar->setValue(1);
    QCOMPARE(w<QLabel>("labelCfgTpPolar")->text(), QStringLiteral("Falling edge"));
    polar->setValue(0);
    QCOMPARE(w<QLabel>("labelCfgTpPolar")->text(), QStringLiteral("Rising edge"));
    // An answer renames as the user's change does; 4 to 6 have no name.
    feed(cfg(0x03, "00000000000000000700000000000000"));
    QCOMPARE(enable->value(), 7);
    QCOMPARE(w<QLabel>("labelCfgTpEnable")->text(), QStringLiteral("Power ON"));
    feed(cfg(0x03, "00000000000000000500000000000000"));
    QCOMPARE(w<QLabel>("labelCfgTpEnable")->text(), QString());
    const QStringList sources = {"Single GPS", "Single BDS", "Single GLN", "Reserved", "Main BDS",
                                 "Main GPS",   "Main GLN",   "Reserved",   "Automatic"};
    auto *source = w<QSpinBox>("spinBoxCfgTpTimeSource");
    for (int v = 8; v >= 0; --v) {
        source->setValue(v);
        QCOMPARE(w<QLabel>("labelCfgTpTimeSource")->text(), sources.at(v));
    }
    // Nothing is sent by an answer.
    QVERIFY(m_sent.isEmpty());
}

void TestConfigureBinary::timingModeAnswerAndAnUnknownMode()
{
    const QByteArray payload = QByteArray::fromHex(
        "01000000000000101e6440c100000060e4e25041000000e0c1db4e41cdcccc3df9ffffff00002040");
    feed(keobin_make_frame(0x06, 0x06, payload));
    QCOMPARE(w<QComboBox>("comboBoxCfgTModeMode")->currentIndex(), 1);
    QCOMPARE(w<QDoubleSpinBox>("doubleSpinBoxCfgTModeFixedPosX")->value(), -2148412.125);
    QCOMPARE(w<QDoubleSpinBox>("doubleSpinBoxCfgTModeFixedPosZ")->value(), 4044675.75);
    QCOMPARE(w<QSpinBox>("spinBoxCfgTModeSvinMinDur")->value(), -7);
    // The page sends back what it was told, the floats to the bit.
    select(17);
    QTest::ignoreMessage(QtDebugMsg, "Size of struct tmode 40");
    pressSend();
    QCOMPARE(m_sent.last(), keobin_make_frame(0x06, 0x06, payload));

    // Mode 3 is no item: the combo is left without one and Send writes -1.
    QByteArray unknown = payload;
    unknown[0] = 3;
    feed(keobin_make_frame(0x06, 0x06, unknown));
    QCOMPARE(w<QComboBox>("comboBoxCfgTModeMode")->currentIndex(), -1);
    QVERIFY(w<QComboBox>("comboBoxCfgTModeMode")->currentText().isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Size of struct tmode 40");
    pressSend();
    QCOMPARE(m_sent.last().mid(6, 4), QByteArray::fromHex("ffffffff"));
    QCOMPARE(m_sent.last().mid(10, 36), payload.mid(4));
}

void TestConfigureBinary::pollEchoesFillNothing()
{
    QStringList setup = {"comboBoxBaudRateUART=57600",         "checkBoxNmeaInputUART=1",
                         "spinBoxCfgTpInterval=500",           "spinBoxCfgTpEnable=2",
                         "spinBoxCfgTpUserDelay=-12",          "comboBoxCfgTModeMode=Auto timing",
                         "doubleSpinBoxCfgTModeFixedPosY=12.5"};
    for (const QString &assignment : setup)
        QVERIFY(config_test_set(m_view.get(), assignment));
    QTest::ignoreMessage(QtDebugMsg, "Size of struct tmode 40");
    const QByteArray tp = m_view->pageMessage(16);
    const QByteArray tmode = m_view->pageMessage(17);
    QSignalSpy queries(&m_parser, &KeobinParser::broadcastCfgQuery);
    // The receiver's echo of each poll, and the polls of the later pages.
    for (int sub : {0x00, 0x01, 0x02, 0x03, 0x06, 0x07})
        feed(keobin_make_frame(0x06, sub, QByteArray()));
    QCOMPARE(queries.size(), 6);
    QCOMPARE(w<QComboBox>("comboBoxBaudRateUART")->currentText(), QStringLiteral("57600"));
    QVERIFY(w<QCheckBox>("checkBoxNmeaInputUART")->isChecked());
    QCOMPARE(m_view->pageMessage(16), tp);
    QTest::ignoreMessage(QtDebugMsg, "Size of struct tmode 40");
    QCOMPARE(m_view->pageMessage(17), tmode);
}

QTEST_MAIN(TestConfigureBinary)
#include "tst_configurebinary.moc"
