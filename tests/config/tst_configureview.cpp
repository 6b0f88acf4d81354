// The configuration view on its own: the command tree and its polls, the
// frame around Send, Save and the ACK/NACK mark, the NMEA pages' messages,
// and the receiver's answers entering as bytes through a real NmeaParser.
#include "ConfigureView.h"
#include "FileSizeLimit.h"
#include "ManualMonotonicClock.h"
#include "NmeaParser.h"
#include "app_files.h"
#include "config_test_support.h"
#include "keobin_reader.h"
#include "nmea_test_support.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTest>
#include <memory>

namespace {

// An empty payload is what makes the frame a poll. It is used for CFG pages 17 to 25, while the
// UART and Time pulse rows spell out their bytes, so a fault in the frame builder cannot hide on
// both sides of every comparison.
QByteArray cfgPoll(int sub)
{
    return keobin_make_frame(0x06, sub, QByteArray());
}

// Takes what follows the fixed GPTXT fields, such as "BR=115200", and leaves the framing to
// nmea_test_sentence. The text passes as a C string, so it would end at an embedded null byte.
QByteArray txt(const char *text)
{
    return nmea_test_sentence((QByteArray("GPTXT,01,01,02,") + text).constData());
}

} // namespace

// Each test gets a fresh view from init(), drives its widgets by object name and compares what the
// view emits. Outgoing messages collect in m_sent. Incoming ones go through feed(), which runs
// bytes through the reader and m_parser, whose signals init() wires to the view's slots. The
// parser and reader outlive the views, so init() clears the reader and rewires the parser each
// time. A test that builds its own view gets none of that wiring and has to call slots or read
// widgets directly.
class TestConfigureView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheNmeaGroup();
    void declaresItsInterfaceInOrder();
    void poll_data();
    void poll();
    void selectingPollsOnlyWithQueryOnSelect();
    void bannersAndDevInfoReadouts();
    void send_data();
    void send();
    void groupPagesSendNothing();
    void saveSendsTheSameOnEveryPage();
    void baudChangeWaitsForTheRetuneBeforeIt();
    void closingDuringTheRetuneSendsWhatItHeld();
    void ackMarkShowsAndHides();
    void answers_data();
    void answers();
    void rateAnswerFillsTheFieldsButNotTheReserved();
    void constellationAnswerLeavesSignals();
    void signalMaskAnswer_data();
    void signalMaskAnswer();
    void chipIdsAreAppendedOnlyWithAutoSave();
    void explanationLabels();
    void settingsRoundTrip();

private:
    // Looks the widget up in the current m_view on every call, so it also works after a test has
    // replaced the view. A pointer kept from before the replacement would dangle.
    template <class T> T *w(const char *name) const
    {
        return view_test_child<T>(m_view.get(), name);
    }
    QTreeWidget *tree() const { return w<QTreeWidget>("treeWidget"); }
    QTreeWidgetItem *item(int pageId) const;
    // Emits the tree's signal without a mouse event, so the current item does not change. Whatever
    // is polled then comes from the double-click handler and not from the selection.
    void doubleClick(int pageId) { Q_EMIT tree()->itemDoubleClicked(item(pageId), 0); }
    // Takes "objectName=value". A failed assignment returns from this helper alone: the test is
    // marked failed, but the caller runs on.
    void setWidget(const QString &assignment);
    // Sets page 1's rate and presses Send.
    void sendBaudrate(int rate);
    void recordSendsAndRetunes(QList<QByteArray> &events);
    void feed(const QByteArray &bytes) { nmea_test_feed(m_parser, *m_reader, bytes); }
    // Sends for whichever page is current, so the caller has to select the page first.
    void pressSend() { w<QPushButton>("pushButtonSend")->click(); }

    // Replaced for each data row. The connections made in init() belong to that one object and end
    // with it.
    std::unique_ptr<ConfigureView> m_view;
    NmeaParser m_parser;
    // Made once in initTestCase() and kept for the whole run. It holds input between feeds, hence
    // the clearing in init().
    std::unique_ptr<nmea_reader> m_reader;
    QList<QByteArray> m_sent; // sendMessage, with "poll rate" for the rate poll
};

void TestConfigureView::initTestCase()
{
    // A QSettings built without arguments takes its place from these two names, so they must be
    // set before init() first uses one. The chip list's tool tip is checked against the same pair.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    m_reader = std::make_unique<nmea_reader>();
}

void TestConfigureView::init()
{
    // Must come before the view is built, because the view reads its stored settings as it starts.
    // Otherwise values saved by an earlier test would replace the defaults the tests count on.
    QSettings().clear();
    // Drops whatever an earlier test left half read, so that it cannot join the first sentence of
    // this one.
    nmea_reader_clear(*m_reader);
    m_sent.clear();
    m_view = std::make_unique<ConfigureView>();
    ConfigureView *view = m_view.get();
    // Connected after construction, so m_sent holds nothing the constructor might emit.
    connect(view, &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    // The window answers the rate poll at once with its port's rate.
    connect(view, &ConfigureView::pollSerialportBaudrate, this, [this, view] {
        // The marker shares the list with the real messages, so a test can check that the window
        // is asked before the receiver.
        m_sent.append("poll rate");
        // Answers inside the signal, before the emit returns, so the combo box is already filled
        // when the double-click in poll() is done.
        view->onSerialportBaudrate(115200);
    });
    // From here on feed() ends in the view's slots. The view is the receiving object, so Qt drops
    // these connections when it is destroyed, and the parser never signals an old view.
    connect(&m_parser, &NmeaParser::broadcastBaudrate, view, &ConfigureView::onNmeaBaudrate);
    connect(&m_parser, &NmeaParser::broadcastFixFreq, view, &ConfigureView::onFixFreq);
    connect(&m_parser, &NmeaParser::broadcastNmeaVersion, view, &ConfigureView::onNmeaVersion);
    connect(&m_parser, &NmeaParser::broadcastDynamicModel, view, &ConfigureView::onDynamicModel);
    connect(&m_parser, &NmeaParser::broadcastNmeaSensFreq, view, &ConfigureView::onNmeaSensFreq);
    connect(&m_parser, &NmeaParser::broadcastConstellMode, view, &ConfigureView::onConstellMode);
    connect(&m_parser, &NmeaParser::broadcastSignalMask, view, &ConfigureView::onSignalMask);
    connect(&m_parser, &NmeaParser::broadcastGnssCodeVersion, view,
            &ConfigureView::onGnssCodeVersion);
    connect(&m_parser, &NmeaParser::broadcastHardwareType, view, &ConfigureView::onHardwareType);
    connect(&m_parser, &NmeaParser::broadcastBootloaderVersion, view,
            &ConfigureView::onBootloaderVersion);
    connect(&m_parser, &NmeaParser::broadcastChipId, view, &ConfigureView::onChipId);
}

void TestConfigureView::cleanup()
{
    // Runs after a failed test too. Anything the view stores as it goes is wiped by the next
    // init().
    m_view.reset();
}

QTreeWidgetItem *TestConfigureView::item(int pageId) const
{
    return config_test_item(tree(), pageId);
}

void TestConfigureView::setWidget(const QString &assignment)
{
    QVERIFY2(config_test_set(m_view.get(), assignment), qPrintable(assignment));
}

void TestConfigureView::sendBaudrate(int rate)
{
    // Needs page 1 to be current already, since Send acts on the current page. With query on
    // select off beforehand, selecting that page adds no polls to the recorded events.
    setWidget(QStringLiteral("comboBoxBaudrate=%1").arg(rate));
    pressSend();
}

// Every sentence the view sends and every retune it asks for, in order.
void TestConfigureView::recordSendsAndRetunes(QList<QByteArray> &events)
{
    // Both lambdas refer to the caller's list for as long as the view lives, so a caller must
    // leave nothing pending when it returns. The two tests using this check that with
    // baudChangePending() and a further five seconds on the clock. The connections of init() stay,
    // so m_sent fills alongside.
    connect(m_view.get(), &ConfigureView::sendMessage, this,
            [&events](const QByteArray &message) { events << message; });
    connect(m_view.get(), &ConfigureView::baudrateChanged, this,
            [&events](int rate) { events << "retune " + QByteArray::number(rate); });
}

void TestConfigureView::opensOnTheNmeaGroup()
{
    QCOMPARE(m_view->windowTitle(), QStringLiteral("Configuration View"));
    QVERIFY(!m_view->windowIcon().isNull());
    QCOMPARE(w<QStackedWidget>("stackedWidget")->count(), 28);
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QCOMPARE(w<QLabel>("labelBanner")->text(), QStringLiteral("NMEA"));
    QVERIFY(w<QPushButton>("pushButtonQueryOnSelect")->isChecked());
    // The view has not been shown, so isVisible() would be false for every child. isHidden() tells
    // whether the button itself was hidden on purpose.
    QVERIFY(w<QPushButton>("pushButtonPoll")->isHidden());
    // Query on select is on, yet opening on the group page asks the receiver nothing.
    QVERIFY(m_sent.isEmpty());

    // Four top items; the pages' ids in tree order are 0 to 27, the page
    // objects in the same order.
    QCOMPARE(tree()->topLevelItemCount(), 4);
    // The ids add up as 4 top items, 11 children and 13 children, which makes 28. The first group
    // is id 0 with pages 1 to 11, the second is id 12 with pages 13 to 25, and the last two top
    // items are 26 and 27.
    QCOMPARE(tree()->topLevelItem(0)->childCount(), 11);
    QCOMPARE(tree()->topLevelItem(1)->childCount(), 13);
    int expected = 0;
    // The iterator visits a parent before its children, so the ids must rise by one at every step.
    // A page inserted in the middle shifts all the later ids, and with them the numbers used
    // throughout these tests.
    for (QTreeWidgetItemIterator it(tree()); *it; ++it, ++expected) {
        QCOMPARE((*it)->data(0, Qt::UserRole).toInt(), expected);
        if ((*it)->childCount())
            QVERIFY((*it)->isExpanded());
    }
    // Catches a tree that ends early, which the loop alone would accept.
    QCOMPARE(expected, 28);
    QCOMPARE(item(1)->text(1), QStringLiteral("PKEO01"));
    QCOMPARE(item(11)->text(0), QStringLiteral("RMO"));
    QCOMPARE(item(25)->text(0), QStringLiteral("SV attr"));
    QCOMPARE(item(25)->text(1), QStringLiteral("CFG-SAT"));
    // Indexed by page id. The view switches the stack by that id, so a page moved in the form but
    // not in the tree would open the wrong widget.
    const char *pages[] = {"nmeaPage",
                           "baudratePage",
                           "updateRatePage",
                           "sentencesPage",
                           "constellationPage",
                           "versionPage",
                           "devInfoPage",
                           "rebootPage",
                           "pageDynamicModel",
                           "standbyPage",
                           "CCSIRPage",
                           "CCRMOPage",
                           "binaryPage",
                           "pageUART",
                           "pageCfgMsg",
                           "pageCfgRst",
                           "pageBinaryCfgTp",
                           "pageBinaryCfgTMode",
                           "pageBinaryCfgNavX",
                           "pageBinaryCfgRst2",
                           "pageBinaryCfgTpx",
                           "pageBinaryCfgSys",
                           "pageBinaryCfgWnRollOver",
                           "pageBinaryCfgNavLmt",
                           "pageBinaryCfgTpGrp",
                           "pageCfgSat",
                           "customPage",
                           "pageSendFile"};
    for (int i = 0; i < 28; ++i)
        QCOMPARE(w<QStackedWidget>("stackedWidget")->widget(i)->objectName(),
                 QLatin1String(pages[i]));

    // The form's enable connections: a mask box drives its value widgets.
    auto *mask = w<QCheckBox>("checkBoxCfgNavXMinMaxSVs");
    // Checked before the box is ticked, as a spin box that is enabled from the start would pass
    // the later checks without any connection.
    QVERIFY(!w<QSpinBox>("spinBoxCfgNavXMinSVs")->isEnabled());
    mask->setChecked(true);
    QVERIFY(w<QSpinBox>("spinBoxCfgNavXMinSVs")->isEnabled());
    QVERIFY(w<QSpinBox>("spinBoxCfgNavXMaxSVs")->isEnabled());
    w<QCheckBox>("checkBoxBinaryCfgNavLmtMask_tAcc")->setChecked(true);
    QVERIFY(m_view->findChild<QDoubleSpinBox *>("doubleSpinBoxBinaryCfgNavLmt_tAcc")->isEnabled());
}

// Pins the names, the parameter types and the order in the meta-object, the four signals first.
// Adding, renaming, retyping or moving a signal or slot fails here, and the list must then be
// changed along with the header. Names of the form on_object_signal are the ones Qt can connect by
// object name, where a rename compiles but no longer connects.
void TestConfigureView::declaresItsInterfaceInOrder()
{
    const QStringList expected = {"sendMessage(QByteArray)",
                                  "baudrateChanged(int)",
                                  "pollSerialportBaudrate()",
                                  "showStatusMessage(QString,int)",
                                  "onTreeItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)",
                                  "onSerialportBaudrate(int)",
                                  "onConstellMode(int)",
                                  "onCfgPrt(CfgPrt)",
                                  "onCfgTp(CfgTp)",
                                  "onCfgTMode(cfg_tmode)",
                                  "onCfgNavX(cfg_navx)",
                                  "onCfgRestart(cfg_restart)",
                                  "onCfgTpx(cfg_tpx)",
                                  "onCfgSys(cfg_sys)",
                                  "onCfgWnRef(cfg_wnref)",
                                  "onCfgNavLmt(cfg_navlmt)",
                                  "onCfgTpGrp(cfg_tpgrp)",
                                  "onCfgSat(cfg_sat)",
                                  "onAckAck(AckAck)",
                                  "onAckNAck(AckNAck)",
                                  "onNmeaBaudrate(int)",
                                  "onDynamicModel(int)",
                                  "onFixFreq(int)",
                                  "onNmeaVersion(int)",
                                  "onNmeaSensFreq(nmea_sens_freq)",
                                  "onSignalMask(uint)",
                                  "onSendFileAck(char)",
                                  "onGnssCodeVersion(QByteArray)",
                                  "onBootloaderVersion(QByteArray)",
                                  "onHardwareType(QByteArray)",
                                  "onChipId(QByteArray)",
                                  "loadSettings()",
                                  "saveSettings()",
                                  "initTreeWidget()",
                                  "initCfgMsgWidget()",
                                  "onCfgMsgClassChanged(int)",
                                  "onStandbyValueChanged(int)",
                                  "onRebootModeChanged(QString)",
                                  "onDynamicModelChanged(QString)",
                                  "pollMessage(int)",
                                  "onShowHistoryMenu()",
                                  "onHistoryMenuTriggered(QAction*)",
                                  "setCfgSatSignal(int,bool)",
                                  "setCfgSatUse(int,bool)",
                                  "updateCfgSatChecks(cfg_sat)",
                                  "resetSendFileUI()",
                                  "on_pushButtonSend_clicked()",
                                  "on_pushButtonSave_clicked()",
                                  "on_pushButtonTextOrHex_clicked(bool)",
                                  "on_plainTextEditCustom_textChanged()",
                                  "on_pushButtonTextOrHex_clicked()",
                                  "on_checkBoxAutoChecksum_clicked()",
                                  "on_pushButtonBrowseSendFile_clicked()",
                                  "on_treeWidget_itemDoubleClicked(QTreeWidgetItem*,int)",
                                  "on_checkBoxCfgRstAllOn_clicked(bool)",
                                  "on_checkBoxCfgNavXAllOn_clicked(bool)",
                                  "on_pushButtonCopyAsCCode_clicked()",
                                  "on_checkBoxCfgSatSignalAll_toggled(bool)",
                                  "on_checkBoxCfgSatUseAll_toggled(bool)",
                                  "on_comboBoxCfgSatSys_currentIndexChanged(int)",
                                  "on_comboBoxIntervalType_currentIndexChanged(int)",
                                  "on_checkBoxGps_clicked(bool)",
                                  "on_checkBoxBds_clicked(bool)",
                                  "on_checkBoxGln_clicked(bool)",
                                  "on_checkBoxGal_clicked(bool)",
                                  "on_checkBoxQzss_clicked(bool)",
                                  "on_checkBoxSbas_clicked(bool)",
                                  "on_checkBoxIRnss_clicked(bool)",
                                  "on_pushButtonBrowseExportTo_clicked()",
                                  "on_pushButtonExportTo_clicked()"};
    // Compared first, so that a lost or doubled entry in the list above shows as a plain count.
    QCOMPARE(expected.size(), 70);
    QCOMPARE(view_test_methods(ConfigureView::staticMetaObject), expected);
}

// One row per page id, giving all that a double-click on its item sends, in order. An empty list
// means that the page has nothing to ask.
void TestConfigureView::poll_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QList<QByteArray>>("expected");
    const QList<QByteArray> none;
    QTest::newRow("NMEA") << 0 << none;
    // The window's own rate is asked for before the receiver's. The marker comes from init(), not
    // from the view.
    QTest::newRow("Baudrate") << 1 << QList<QByteArray>{"poll rate", "$PKEO06,A*7A\r\n"};
    QTest::newRow("Update rate") << 2 << QList<QByteArray>{nmea_test_sentence("PKEO06,F")};
    QTest::newRow("Sentences") << 3 << QList<QByteArray>{nmea_test_sentence("PKEO06,S")};
    QTest::newRow("Constellation")
        << 4 << QList<QByteArray>{nmea_test_sentence("PKEO06,2"), nmea_test_sentence("PKEO06,4")};
    QTest::newRow("Version") << 5 << QList<QByteArray>{nmea_test_sentence("PKEO06,N")};
    // Three separate messages here, whereas pressing Send on the same page joins the same three
    // sentences into one message, as the "devinfo" row of send_data() expects.
    QTest::newRow("DevInfo") << 6
                             << QList<QByteArray>{"$PKEO06,0*0B\r\n", "$PKEO06,1*0A\r\n",
                                                  "$PKEO06,5*0E\r\n"};
    QTest::newRow("Reboot") << 7 << none;
    QTest::newRow("Dynamic model") << 8 << QList<QByteArray>{nmea_test_sentence("PKEO06,D")};
    QTest::newRow("Standby") << 9 << none;
    QTest::newRow("SIR") << 10 << none;
    QTest::newRow("RMO") << 11 << none;
    QTest::newRow("KEOBIN") << 12 << none;
    // Written out byte by byte, so the frame layout is checked without the builder that cfgPoll()
    // uses.
    QTest::newRow("UART") << 13 << QList<QByteArray>{QByteArray::fromHex("bace0000060000000600")};
    QTest::newRow("Messages") << 14 << none;
    QTest::newRow("Reset") << 15 << none;
    QTest::newRow("Time pulse") << 16
                                << QList<QByteArray>{QByteArray::fromHex("bace0000060300000603")};
    // Paired with the pages by position: page 17 polls 0x06, page 18 polls 0x07, and so on to page
    // 25 with 0x21. The values have gaps, so they cannot be worked out from the page id.
    const int subs[] = {0x06, 0x07, 0x11, 0x12, 0x13, 0x14, 0x15, 0x20, 0x21};
    for (int i = 0; i < 9; ++i)
        QTest::addRow("CFG page %d", 17 + i) << 17 + i << QList<QByteArray>{cfgPoll(subs[i])};
    QTest::newRow("Custom message") << 26 << none;
    QTest::newRow("Send file") << 27 << none;
}

void TestConfigureView::poll()
{
    QFETCH(int, pageId);
    QFETCH(QList<QByteArray>, expected);
    // A poll must leave the line showing the last sent message alone. send() expects the opposite
    // of a Send.
    const QString before = w<QLineEdit>("lineEditSend")->text();
    doubleClick(pageId);
    QCOMPARE(m_sent, expected);
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), before);
    // This is the rate init() answers with. No receiver answer is fed here, so the combo box can
    // have it from the window alone.
    if (pageId == 1)
        QCOMPARE(w<QComboBox>("comboBoxBaudrate")->currentText(), QStringLiteral("115200"));
}

void TestConfigureView::selectingPollsOnlyWithQueryOnSelect()
{
    // The clicks below are aimed at item positions, so the tree has to be laid out on screen.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QByteArray uartPoll = QByteArray::fromHex("bace0000060000000600");

    // Query on select: the press selects and polls, the double-click polls
    // again.
    QTreeWidget *t = tree();
    // A user's double-click: a click, then the double-click event.
    auto doubleClickItem = [t, this](int id) {
        // Worked out at each call, since the rectangle is in viewport coordinates and would change
        // with scrolling.
        const QPoint at = t->visualItemRect(item(id)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClickItem(13);
    QCOMPARE(t->currentItem(), item(13));
    // One poll from the press that changes the current item and one from the double-click event.
    // The item is already current by then, so no third one follows.
    QCOMPARE(m_sent, (QList<QByteArray>{uartPoll, uartPoll}));

    // Without it, selecting is silent and the double-click polls once.
    m_sent.clear();
    // click() toggles the checkable button, on by default, to off.
    w<QPushButton>("pushButtonQueryOnSelect")->click();
    // Also moves away from item 13, so that the next click on it is a real change of selection and
    // its silence means something.
    t->setCurrentItem(item(4));
    QVERIFY(m_sent.isEmpty());
    doubleClickItem(13);
    QCOMPARE(m_sent, QList<QByteArray>{uartPoll});

    // Back on: selecting "Constellation" asks both of its queries in order.
    m_sent.clear();
    // On again while item 13 is current. Selecting item 4 next is therefore a change, without
    // which the view would not be told.
    w<QPushButton>("pushButtonQueryOnSelect")->click();
    t->setCurrentItem(item(4));
    QCOMPARE(m_sent,
             (QList<QByteArray>{nmea_test_sentence("PKEO06,2"), nmea_test_sentence("PKEO06,4")}));
}

void TestConfigureView::bannersAndDevInfoReadouts()
{
    tree()->setCurrentItem(item(1));
    // A page inside a group shows "group > page". A top item such as "Custom message" below shows
    // its name alone.
    QCOMPARE(w<QLabel>("labelBanner")->text(), QStringLiteral("NMEA > Baudrate"));
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    tree()->setCurrentItem(item(18));
    QCOMPARE(w<QLabel>("labelBanner")->text(), QStringLiteral("KEOBIN > Nav engine"));
    tree()->setCurrentItem(item(26));
    QCOMPARE(w<QLabel>("labelBanner")->text(), QStringLiteral("Custom message"));
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 26);

    // Three of the answers carry a comma after the equals sign and the hardware type does not. The
    // comma must not show up in the labels.
    feed(txt("SW=,FW 1.0") + txt("HW=K8") + txt("BS=,BL 2") + txt("IC=,CHIP42"));
    QCOMPARE(w<QLabel>("labelGnssCodeVersion")->text(), QStringLiteral("FW 1.0"));
    QCOMPARE(w<QLabel>("labelHardwareType")->text(), QStringLiteral("K8"));
    QCOMPARE(w<QLabel>("labelBootloaderVersion")->text(), QStringLiteral("BL 2"));
    // Query on select has been on since the start, so the selections above have already polled.
    // They are dropped to count DevInfo's own.
    m_sent.clear();
    // Selecting the page polls it and empties three of its labels, so text found there later came
    // in after this poll. Nothing answers in this test, so they stay empty, while the chip ID
    // keeps its value.
    tree()->setCurrentItem(item(6));
    QCOMPARE(m_sent.size(), 3);
    QVERIFY(w<QLabel>("labelGnssCodeVersion")->text().isEmpty());
    QVERIFY(w<QLabel>("labelHardwareType")->text().isEmpty());
    QVERIFY(w<QLabel>("labelBootloaderVersion")->text().isEmpty());
    QCOMPARE(w<QLabel>("labelChipId")->text(), QStringLiteral("CHIP42"));
}

// Each row selects a page, applies the "widget=value" list and gives the single message Send must
// produce. An empty list tests the page as it opens. Where the expected text is a literal with its
// checksum, the view's checksum is tested apart from the helper's.
void TestConfigureView::send_data()
{
    QTest::addColumn<int>("pageId");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("expected");
    using L = QStringList;
    QTest::newRow("460800") << 1 << L{"comboBoxBaudrate=460800"} << QByteArray("$PKEO01,7*0B\r\n");
    QTest::newRow("4800") << 1 << L{} << nmea_test_sentence("PKEO01,0");
    // The page offers Hz but the sentence carries the interval in milliseconds: 1000 / 5 = 200
    // here and 1000 / 20 = 50 in the next row. answers_data() goes the other way, from 200 to 5Hz.
    QTest::newRow("5Hz") << 2 << L{"comboBoxUpdateRate=5Hz"} << QByteArray("$PKEO02,200*0D\r\n");
    QTest::newRow("20Hz") << 2 << L{"comboBoxUpdateRate=20Hz"} << nmea_test_sentence("PKEO02,50");
    // Fields left empty keep their commas, so all 14 places are sent and the position of a value
    // tells which sentence it is for.
    QTest::newRow("GGA only") << 3 << L{"lineEditSentence_1=1"}
                              << QByteArray("$PKEO03,1,,,,,,,,,,,,,*23\r\n");
    // Values are sent as whole numbers: 007 becomes 7 and -2 stays. The letters, the fraction and
    // 99999999999, which does not fit a 32-bit int, become empty fields. Places 11 and 12 of the
    // sentence are reserved and stay empty, so boxes 11 and 12 fill places 13 and 14: the 5 of box
    // 11 stands in the thirteenth.
    QTest::newRow("normalised") << 3 << L{"lineEditSentence_1=007",         "lineEditSentence_2=x",
                                          "lineEditSentence_3=1.5",         "lineEditSentence_4=-2",
                                          "lineEditSentence_10=0",          "lineEditSentence_11=5",
                                          "lineEditSentence_12=99999999999"}
                                << nmea_test_sentence("PKEO03,7,,,-2,,,,,,0,,,5,");
    // The sentence holds up to three hexadecimal masks. Trailing masks that are zero are left out,
    // so these three signals give a single 7.
    QTest::newRow("first band") << 4
                                << L{"checkBoxGps_L1CA=1", "checkBoxBds_B1I=1", "checkBoxGln_L1=1"}
                                << QByteArray("$PKEO04,7*0E\r\n");
    // The first mask is sent even when it is zero, so that clearing every signal still makes a
    // full command.
    QTest::newRow("nothing") << 4 << L{} << nmea_test_sentence("PKEO04,0");
    // The first mask is zero but keeps its place, because the second one has bits set.
    QTest::newRow("second band") << 4 << L{"checkBoxGal_E5B=1", "checkBoxQzss_L2=1"}
                                 << nmea_test_sentence("PKEO04,0,28");
    // The signal-mask table decides: 0x80 is IRNSS L5
    // alone, 0x01 would add GPS L5.
    QTest::newRow("L1C/A and IRNSS L5") << 4 << L{"checkBoxGps_L1CA=1", "checkBoxIRnss_L5=1"}
                                        << QByteArray("$PKEO04,1,0,80*30\r\n");
    // There are 19 boxes, and 7F, 3F and F9 have 7 + 6 + 6 = 19 bits set, so each box adds a bit
    // of its own.
    QTest::newRow("all signals")
        << 4
        << L{"checkBoxGps_L1CA=1", "checkBoxGps_L2C=1", "checkBoxGps_L5=1",  "checkBoxBds_B1I=1",
             "checkBoxBds_B1C=1",  "checkBoxBds_B2I=1", "checkBoxBds_B2B=1", "checkBoxBds_B2A=1",
             "checkBoxGln_L1=1",   "checkBoxGln_L2=1",  "checkBoxGal_E1=1",  "checkBoxGal_E5B=1",
             "checkBoxGal_E5A=1",  "checkBoxQzss_L1=1", "checkBoxQzss_L2=1", "checkBoxQzss_L5=1",
             "checkBoxSbas_L1=1",  "checkBoxSbas_L5=1", "checkBoxIRnss_L5=1"}
        << nmea_test_sentence("PKEO04,7F,3F,F9");
    // The sentence carries a code for the version: 2.2 is sent as 9, and answers_data() reads 5
    // back as 4.0.
    QTest::newRow("version 2.2") << 5 << L{"comboBoxVersion=Compatible with 2.2"}
                                 << nmea_test_sentence("PKEO05,9");
    // All three queries in one message, where the poll of this page emits them one at a time.
    QTest::newRow("devinfo") << 6 << L{}
                             << QByteArray("$PKEO06,0*0B\r\n$PKEO06,1*0A\r\n$PKEO06,5*0E\r\n");
    QTest::newRow("cold") << 7 << L{"comboBoxReboot=Cold"} << QByteArray("$PKEO10,2*0E\r\n");
    QTest::newRow("automotive") << 8 << L{"comboBoxDynamicModel=Automotive"}
                                << nmea_test_sentence("PKEO11,3");
    QTest::newRow("standby 10") << 9 << L{"spinBoxStandby=10"} << QByteArray("$PKEO12,10*3F\r\n");
    // 70000 goes out as 65535, the largest value 16 bits can hold.
    QTest::newRow("standby cap") << 9 << L{"spinBoxStandby=70000"}
                                 << nmea_test_sentence("PKEO12,65535");
    // The number in front of the chosen text is what is sent. The second value, untouched here,
    // starts at 1.
    QTest::newRow("SIR") << 10 << L{"comboBoxCCSIR_signals=4 - All"}
                         << nmea_test_sentence("CCSIR,4,1");
    QTest::newRow("SIR hot") << 10
                             << L{"comboBoxCCSIR_signals=2 - B1I+B2A",
                                  "comboBoxCCSIR_status=3 - Hot boot"}
                             << nmea_test_sentence("CCSIR,2,3");
    QTest::newRow("RMO defaults") << 11 << L{} << nmea_test_sentence("CCRMO,GGA,1,");
    // The last field is filled in modes 2 and 4 and left empty in modes 1 and 3, though the comma
    // before it stays.
    QTest::newRow("RMO show") << 11 << L{"comboBoxCCRMO_mode=2 - Show sentence"}
                              << nmea_test_sentence("CCRMO,GGA,2,1");
    // Modes 3 and 4 concern all sentences, so the name is left out even when one is entered, as
    // RMC is here.
    QTest::newRow("RMO hide all") << 11
                                  << L{"comboBoxCCRMO_mode=3 - Hide all", "lineEditCCRMO_sen=RMC"}
                                  << nmea_test_sentence("CCRMO,,3,");
    QTest::newRow("RMO show all") << 11 << L{"comboBoxCCRMO_mode=4 - Show all"}
                                  << nmea_test_sentence("CCRMO,,4,1");
    // Both texts are cut to 16 characters: the letters end at P, the sixteenth, and the digits at
    // the second 6.
    QTest::newRow("RMO cut") << 11
                             << L{"comboBoxCCRMO_mode=2 - Show sentence",
                                  "lineEditCCRMO_sen=ABCDEFGHIJKLMNOPQRST",
                                  "lineEditCCRMO_freq=12345678901234567890"}
                             << nmea_test_sentence("CCRMO,ABCDEFGHIJKLMNOP,2,1234567890123456");
}

void TestConfigureView::send()
{
    QFETCH(int, pageId);
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, expected);
    // Turned off before the selection, or the page's polls would stand in m_sent ahead of the
    // message under test.
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    tree()->setCurrentItem(item(pageId));
    for (const QString &assignment : setup)
        setWidget(assignment);
    pressSend();
    // Compares the whole list, so a second message from the same press fails as well.
    QCOMPARE(m_sent, QList<QByteArray>{expected});
    // The line shows the complete message, including the checksum and the line ending.
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString::fromUtf8(expected));
}

void TestConfigureView::groupPagesSendNothing()
{
    // A marker text: if the group pages wrote even an empty message to this line, it would be
    // gone.
    w<QLineEdit>("lineEditSend")->setText(QStringLiteral("earlier"));
    for (int id : {0, 12}) {
        tree()->setCurrentItem(item(id));
        pressSend();
    }
    QVERIFY(m_sent.isEmpty());
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QStringLiteral("earlier"));
}

void TestConfigureView::saveSendsTheSameOnEveryPage()
{
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    w<QLineEdit>("lineEditSend")->setText(QStringLiteral("earlier"));
    // One page of each kind: a group, an NMEA page, a binary page, the custom message and the file
    // page. Save has to ignore which of them is current.
    for (int id : {0, 3, 13, 26, 27}) {
        tree()->setCurrentItem(item(id));
        w<QPushButton>("pushButtonSave")->click();
    }
    // The checksum is the XOR of the characters between $ and *. PKEO gives 0x11 and the two zeros
    // cancel out, which leaves 11.
    QCOMPARE(m_sent, QList<QByteArray>(5, "$PKEO00*11\r\n"));
    // Save, unlike Send, does not show its sentence in this line.
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QStringLiteral("earlier"));
}

// A change sent while the port still retunes for the one before would reach
// the receiver at the rate it has already left: it waits for that retune,
// goes right after it, and the port follows it a second later. A third Send
// while one waits takes its place. All by the clock, not a millisecond early.
void TestConfigureView::baudChangeWaitsForTheRetuneBeforeIt()
{
    // Set up before the first Send, so the whole wait is measured on the stepped clock.
    ManualMonotonicClock monotonic;
    QList<QByteArray> events;
    recordSendsAndRetunes(events);
    // Steps the clock by ms in two: nothing new a millisecond before, count
    // events in all at it.
    auto stepTo = [&](qint64 ms, int count) {
        const qsizetype before = events.size();
        monotonic.advance(ms - 1);
        // Gives the event loop longer than the full delay while the clock stands a millisecond
        // short. A view that counted ordinary timer time would act here and be caught by the size
        // check.
        if (!let_earlier_timers_fire(ConfigureView::kBaudChangeDelayMs + 100) ||
            events.size() != before)
            return false;
        monotonic.advance(1);
        // The view notices the new time through the event loop, so the events may take a moment to
        // appear. The limit matters only when they never do.
        return QTest::qWaitFor([&] { return events.size() == count; }, time_limit(5000));
    };
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    tree()->setCurrentItem(item(1));
    sendBaudrate(38400);
    // With no retune under way the first change goes out at once. Only its retune waits.
    QCOMPARE(events, QList<QByteArray>{nmea_test_sentence("PKEO01,3")});
    monotonic.advance(200);
    sendBaudrate(57600);
    monotonic.advance(100);
    // Takes the place of the 57600 still waiting, which therefore appears nowhere in the events
    // below.
    sendBaudrate(115200);
    QCOMPARE(events.size(), 1);
    // The rate the port is about to move to, not the newer one still held back.
    QCOMPARE(m_view->pendingBaudrate(), 38400);
    // The held message has not been sent, so the line still shows the first one.
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString::fromLatin1(nmea_test_sentence("PKEO01,3")));

    // 200 + 100 ms have passed since the first Send, so this is exactly what is left of its delay.
    // Two events fall due together, and their order matters: the port retunes to 38400 first, then
    // the held change is sent at that rate.
    QVERIFY(stepTo(ConfigureView::kBaudChangeDelayMs - 300, 3));
    QCOMPARE(events, (QList<QByteArray>{nmea_test_sentence("PKEO01,3"), "retune 38400",
                                        nmea_test_sentence("PKEO01,5")}));
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString::fromLatin1(nmea_test_sentence("PKEO01,5")));
    // The second delay runs in full from the moment the held sentence went out, not from when Send
    // was pressed.
    QVERIFY(stepTo(ConfigureView::kBaudChangeDelayMs, 4));
    QCOMPARE(events.last(), QByteArray("retune 115200"));
    QVERIFY(!m_view->baudChangePending());
    // Well past any delay, to show that neither the replaced 57600 nor a repeated retune follows.
    monotonic.advance(5000);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(events.size(), 4);
}

// The view closed within the retune second: what it held for the new rate
// goes at it, a further rate change among it followed by the port at once,
// rather than nowhere.
void TestConfigureView::closingDuringTheRetuneSendsWhatItHeld()
{
    ManualMonotonicClock monotonic;
    QList<QByteArray> events;
    recordSendsAndRetunes(events);
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    tree()->setCurrentItem(item(1));
    sendBaudrate(38400);
    monotonic.advance(200);
    sendBaudrate(115200);
    // The second change is held, since its Send fell 200 ms into the first retune.
    QCOMPARE(events.size(), 1);
    m_view->close();
    // Compared straight after close() with no event loop turn between, so all three new events
    // must be emitted during the close itself. The last retune does not wait out its own delay, as
    // the view will not be there for it.
    QCOMPARE(events, (QList<QByteArray>{nmea_test_sentence("PKEO01,3"), "retune 38400",
                                        nmea_test_sentence("PKEO01,5"), "retune 115200"}));
    QVERIFY(!m_view->baudChangePending());
    // The delay timers of both changes must be finished with. One still running would add a fifth
    // event here.
    monotonic.advance(5000);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(events.size(), 4);
}

void TestConfigureView::ackMarkShowsAndHides()
{
    ManualMonotonicClock monotonic;
    // Made on the stepped clock, so that its ticks fall every kAckTickMs
    // from now.
    m_view = std::make_unique<ConfigureView>();
    // isVisible() is true only if the parents are shown as well, so the mark cannot be judged
    // before the window is up.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Fetched after the view was replaced, so it points into the new one.
    auto *mark = w<QLabel>("labelAck");
    const QImage green = QIcon(QStringLiteral(":/gfx/valid.png")).pixmap(16, 16).toImage();
    const QImage red = QIcon(QStringLiteral(":/gfx/invalid.png")).pixmap(16, 16).toImage();
    // Images that failed to load would both be empty and equal, and the colour checks below would
    // then prove nothing.
    QVERIFY(green != red);

    // Empty and visible for the first three seconds after opening.
    QVERIFY(mark->pixmap().isNull());
    QVERIFY(mark->isVisible());

    m_view->onAckAck(AckAck{});
    QCOMPARE(mark->pixmap().toImage(), green);
    // Inside the first mark's three seconds, so the NACK has to replace the green mark and start
    // the time afresh.
    monotonic.advance(800);
    m_view->onAckNAck(AckNAck{});
    QCOMPARE(mark->pixmap().toImage(), red);
    // Hidden at the first tick after three seconds from the NACK, which
    // came on a tick.
    const int tick = ConfigureView::kAckTickMs;
    // Moves the clock and then lets the event loop run for more than one tick, so that a due tick
    // is handled before the mark is looked at.
    const auto pass = [&monotonic](int ms) {
        monotonic.advance(ms);
        return let_earlier_timers_fire(ConfigureView::kAckTickMs + 100);
    };
    // Counted from the NACK, the mark is visible at kAckShowMs exactly, at one millisecond more
    // and at kAckShowMs + tick - 1, and gone at kAckShowMs + tick. The steps 1, tick - 2 and 1 add
    // up to that one tick. A tick falling exactly on the limit still leaves the mark showing.
    QVERIFY(pass(ConfigureView::kAckShowMs));
    QVERIFY(mark->isVisible());
    QVERIFY(pass(1));
    QVERIFY(mark->isVisible());
    QVERIFY(pass(tick - 2));
    QVERIFY(mark->isVisible());
    QVERIFY(pass(1));
    QVERIFY(!mark->isVisible());

    // A mark arriving while hidden shows at the next tick.
    m_view->onAckAck(AckAck{});
    // The slot does not show the label itself, that is left to the tick. The clock stands on a
    // tick here, so the next one is a full tick away.
    QVERIFY(!mark->isVisible());
    QVERIFY(pass(tick - 1));
    QVERIFY(!mark->isVisible());
    QVERIFY(pass(1));
    QVERIFY(mark->isVisible());
}

// An answer the combo box has no entry for must leave the choice alone, so those rows have the
// same text before and after. For the baud rate that text is 9600 and not the first entry, 4800,
// so that falling back to the first entry would show.
void TestConfigureView::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("BR") << txt("BR=115200") << "comboBoxBaudrate"
                        << "4800"
                        << "115200";
    QTest::newRow("BR not listed") << txt("BR=921600") << "comboBoxBaudrate"
                                   << "9600"
                                   << "9600";
    QTest::newRow("BR malformed") << txt("BR=x9600") << "comboBoxBaudrate"
                                  << "9600"
                                  << "9600";
    // The answer gives the interval in milliseconds: 200 stands for 1000 / 200 = 5 Hz. 300 in the
    // next row matches none of the offered rates.
    QTest::newRow("FR") << txt("FR=200") << "comboBoxUpdateRate"
                        << "1Hz"
                        << "5Hz";
    QTest::newRow("FR unknown") << txt("FR=300") << "comboBoxUpdateRate"
                                << "2Hz"
                                << "2Hz";
    QTest::newRow("NV") << txt("NV=5") << "comboBoxVersion"
                        << "Compatible with 4.1"
                        << "Compatible with 4.0";
    QTest::newRow("NV unknown") << txt("NV=4") << "comboBoxVersion"
                                << "Compatible with 2.2"
                                << "Compatible with 2.2";
    QTest::newRow("DM") << txt("DM=3") << "comboBoxDynamicModel"
                        << "Portable"
                        << "Automotive";
    QTest::newRow("DM 8") << txt("DM=8") << "comboBoxDynamicModel"
                          << "Sea"
                          << "Sea";
    // A text that is no number arrives as -1, which must be refused like the too large 8 above.
    QTest::newRow("DM -1") << txt("DM=x") << "comboBoxDynamicModel"
                           << "Sea"
                           << "Sea";
}

void TestConfigureView::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, combo);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Puts the combo box in a known state first, so that a changed row really changes and an
    // ignored one has something to keep.
    setWidget(combo + QLatin1Char('=') + before);
    feed(answer);
    QCOMPARE(w<QComboBox>(combo.toLatin1().constData())->currentText(), after);
    // Filling a page from an answer must not send it back, or each answer would set off a new
    // command to the receiver.
    QVERIFY(m_sent.isEmpty());
    // One row passes this condition, the one that goes from Portable to Automotive, which is why
    // the text can be fixed. It shows that the explanation follows a change made by an answer too.
    if (combo == QLatin1String("comboBoxDynamicModel") && before != after)
        QCOMPARE(w<QLabel>("labelDynamicModel")->text(),
                 QStringLiteral("Set receiver to *Automotive* model"));
}

void TestConfigureView::rateAnswerFillsTheFieldsButNotTheReserved()
{
    // A non-digit reads -1, an empty field 0.
    feed(txt("NS=1,0,x,,5,6,7,8,9,10,77,88,13,14"));
    // Of the 14 values, 77 and 88 in places 11 and 12 are the reserved ones. The boxes skip them,
    // so box 11 shows 13 and box 12 shows 14.
    const char *expected[] = {"1", "0", "-1", "0", "5", "6", "7", "8", "9", "10", "13", "14"};
    for (int i = 0; i < 12; ++i)
        QCOMPARE(w<QLineEdit>(qPrintable(QStringLiteral("lineEditSentence_%1").arg(i + 1)))->text(),
                 QLatin1String(expected[i]));
    // The reserved rates are neither shown nor sent back.
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    tree()->setCurrentItem(item(3));
    pressSend();
    // The empty fourth field comes back as the 0 it was read as, and the -1 is sent as it stands.
    // Places 11 and 12 go out empty whatever the receiver reported.
    QCOMPARE(m_sent, QList<QByteArray>{nmea_test_sentence("PKEO03,1,0,-1,0,5,6,7,8,9,10,,,13,14")});
}

void TestConfigureView::constellationAnswerLeavesSignals()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Brings the page to the front, so that its boxes can be clicked with the mouse.
    tree()->setCurrentItem(item(4));
    const char *bds[] = {"checkBoxBds_B1I", "checkBoxBds_B1C", "checkBoxBds_B2I", "checkBoxBds_B2B",
                         "checkBoxBds_B2A"};
    // A mouse click, because the row of signals follows clicked(), which setChecked() does not
    // emit. The same difference lets an answer set the constellation boxes without touching the
    // signals.
    QTest::mouseClick(w<QCheckBox>("checkBoxBds"), Qt::LeftButton);
    QVERIFY(w<QCheckBox>("checkBoxBds")->isChecked());
    for (const char *name : bds)
        QVERIFY2(w<QCheckBox>(name)->isChecked(), name);

    // G, R and N tick GPS, GLONASS and IRNSS, and the unknown x is passed over. BDS is not named,
    // so its box loses its tick while its five signals keep theirs.
    feed(txt("MO=GRxN"));
    QVERIFY(w<QCheckBox>("checkBoxGps")->isChecked());
    QVERIFY(w<QCheckBox>("checkBoxGln")->isChecked());
    QVERIFY(w<QCheckBox>("checkBoxIRnss")->isChecked());
    QVERIFY(!w<QCheckBox>("checkBoxBds")->isChecked());
    QVERIFY(!w<QCheckBox>("checkBoxGal")->isChecked());
    for (const char *name : bds)
        QVERIFY2(w<QCheckBox>(name)->isChecked(), name);
    // The answer ticked the GPS box, but that must not tick its signals as a click would have
    // done.
    QVERIFY(!w<QCheckBox>("checkBoxGps_L1CA")->isChecked());

    // Unticking a constellation clears its row.
    QTest::mouseClick(w<QCheckBox>("checkBoxGps"), Qt::LeftButton);
    // The answer left GPS ticked, so the click before this one clears it and this one sets it
    // again. BDS was left unticked, so its two clicks first tick and then untick it, and its row
    // must end up empty.
    QTest::mouseClick(w<QCheckBox>("checkBoxGps"), Qt::LeftButton);
    QTest::mouseClick(w<QCheckBox>("checkBoxBds"), Qt::LeftButton);
    QTest::mouseClick(w<QCheckBox>("checkBoxBds"), Qt::LeftButton);
    for (const char *name : bds)
        QVERIFY2(!w<QCheckBox>(name)->isChecked(), name);
}

// The mask is hexadecimal, and each row names every signal box that must be ticked afterwards.
// Bits 1 and 6 are set in no row, and no readable answer ticks the two boxes signalMaskAnswer()
// starts with, so every such answer has to clear them.
void TestConfigureView::signalMaskAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("checked");
    // 800 is bit 11 and 400 is bit 10. Either one alone ticks the same box, as do bits 17 and 18
    // for B2I.
    QTest::newRow("bit 11 alone") << txt("SM=800") << QStringList{"checkBoxBds_B1I"};
    QTest::newRow("bit 10 alone") << txt("SM=400") << QStringList{"checkBoxBds_B1I"};
    QTest::newRow("bit 17") << txt("SM=20000") << QStringList{"checkBoxBds_B2I"};
    QTest::newRow("bit 18") << txt("SM=40000") << QStringList{"checkBoxBds_B2I"};
    // Bits 12, 13, 22 and 24 to 31 have no box, so nothing may be ticked for them.
    QTest::newRow("hidden bits") << txt("SM=FF403000") << QStringList{};
    // 8001A5 has bits 0, 2, 5, 7, 8 and 23 set, one for each of the six boxes.
    QTest::newRow("mixed") << txt("SM=8001A5")
                           << QStringList{"checkBoxGps_L1CA", "checkBoxGps_L5",
                                          "checkBoxGln_L1",   "checkBoxGal_E1",
                                          "checkBoxGal_E5A",  "checkBoxIRnss_L5"};
    QTest::newRow("bits 3 4 8 9 14 15 16 19 20 21")
        << txt("SM=39C318")
        << QStringList{"checkBoxSbas_L1", "checkBoxSbas_L5", "checkBoxGal_E5A", "checkBoxGal_E5B",
                       "checkBoxBds_B1C", "checkBoxBds_B2A", "checkBoxBds_B2B", "checkBoxQzss_L1",
                       "checkBoxQzss_L2", "checkBoxQzss_L5"};
    // An unreadable mask changes nothing: the two boxes ticked at the start stay as they were,
    // where a mask read as zero would have cleared them.
    QTest::newRow("not hex") << txt("SM=xyz") << QStringList{"checkBoxGps_L2C", "checkBoxGln_L2"};
}

void TestConfigureView::signalMaskAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, checked);
    // Start from two boxes checked and every constellation box checked.
    w<QCheckBox>("checkBoxGps_L2C")->setChecked(true);
    w<QCheckBox>("checkBoxGln_L2")->setChecked(true);
    w<QCheckBox>("checkBoxQzss")->setChecked(true);
    feed(answer);
    const QStringList signalBoxes = {
        "checkBoxGps_L1CA", "checkBoxGps_L2C", "checkBoxGps_L5",  "checkBoxSbas_L1",
        "checkBoxSbas_L5",  "checkBoxGln_L1",  "checkBoxGln_L2",  "checkBoxGal_E1",
        "checkBoxGal_E5A",  "checkBoxGal_E5B", "checkBoxBds_B1I", "checkBoxBds_B1C",
        "checkBoxBds_B2A",  "checkBoxBds_B2B", "checkBoxBds_B2I", "checkBoxQzss_L1",
        "checkBoxQzss_L2",  "checkBoxQzss_L5", "checkBoxIRnss_L5"};
    // Compares both ways over all 19 signal boxes, so a box ticked by mistake fails as surely as a
    // missing one.
    for (const QString &name : signalBoxes)
        QVERIFY2(w<QCheckBox>(qPrintable(name))->isChecked() == checked.contains(name),
                 qPrintable(name));
    // The answer concerns signals alone and must leave the constellation boxes as the user set
    // them.
    QVERIFY(w<QCheckBox>("checkBoxQzss")->isChecked());
}

// The list goes to the program's data folder, not the working folder, readable
// by the user alone, and a line that cannot be written is reported and taken
// back.
void TestConfigureView::chipIdsAreAppendedOnlyWithAutoSave()
{
    // Has to be in place before the path is worked out, since it moves the data folder. The view
    // was built earlier, in init(), so the tool tip check can look only at the end of its path.
    ScratchWorkDir scratch;
    const QString path = app_data_place(QStringLiteral("chipids.txt"));
    QVERIFY(path.startsWith(scratch.filePath(QStringLiteral("data"))));
    // The tip names the data folder of the view's start.
    QVERIFY(
        w<QPushButton>("pushButtonAutoSaveChipID")
            ->toolTip()
            .contains(QDir::toNativeSeparators(QStringLiteral("/Pemrix/Orbalyx3/chipids.txt"))));
    // Set up before any ID arrives, so the count of one further down also shows that the
    // successful writes reported nothing.
    QSignalSpy told(m_view.get(), &ConfigureView::showStatusMessage);
    feed(txt("IC=,AB12"));
    QCOMPARE(w<QLabel>("labelChipId")->text(), QStringLiteral("AB12"));
    QVERIFY(!QFile::exists(path));

    w<QPushButton>("pushButtonAutoSaveChipID")->click();
    // The same ID twice gives two lines: the list is a plain log and is not searched for doubles.
    feed(txt("IC=,CD34") + txt("IC=,CD34"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("CD34\nCD34\n"));
    file.close();
    // The working folder must stay free of the list. In the permission check that follows, 0x0600
    // is read and write for the user in Qt's flags, and the mask 0x0FFF leaves out the separate
    // owner bits.
    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("chipids.txt"))));
    // Which chips the user had is the user's alone.
    QCOMPARE(int(file.permissions() & 0x0FFF), 0x0600);

    {
        // The file holds 10 bytes and the new line needs 5, so under a limit of 12 just two of
        // them fit. That forces a partly written line, which has to be removed again. The block
        // ends the limit before the file is read back.
        const FileSizeLimit full(12);
        feed(txt("IC=,GH78"));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("CD34\nCD34\n"));
    file.close();
    QCOMPARE(told.size(), 1);
    // Only the start is compared, since the reason after the colon comes from the system and can
    // differ.
    QVERIFY(told.at(0).at(0).toString().startsWith(
        QStringLiteral("Can not write %1: ").arg(QDir::toNativeSeparators(path))));

    // Off again: the ID is still shown in its label, but the file keeps its two lines.
    w<QPushButton>("pushButtonAutoSaveChipID")->click();
    feed(txt("IC=,EF56"));
    QCOMPARE(w<QLabel>("labelChipId")->text(), QStringLiteral("EF56"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("CD34\nCD34\n"));
}

void TestConfigureView::explanationLabels()
{
    // The labels' texts as the view opens, compared letter for letter with what the view spells.
    QCOMPARE(w<QLabel>("labelStandbyAbout")->text(), QStringLiteral("Receiver enter standby mode"));
    QCOMPARE(w<QLabel>("labelRebootAbout")->text(), QStringLiteral("Reboot receiver"));
    QCOMPARE(w<QLabel>("labelDynamicModel")->text(),
             QStringLiteral("Set recever's dynamic model:"));
    setWidget(QStringLiteral("spinBoxStandby=10"));
    QCOMPARE(w<QLabel>("labelStandbyAbout")->text(),
             QStringLiteral("Receiver enter standby mode for *10* second(s)"));
    // The reboot label puts the mode in capitals, while the dynamic model label further down keeps
    // the text as it stands in the combo box.
    setWidget(QStringLiteral("comboBoxReboot=Cold"));
    QCOMPARE(w<QLabel>("labelRebootAbout")->text(),
             QStringLiteral("Receiver reboot as *COLD* mode"));
    setWidget(QStringLiteral("comboBoxReboot=Factory settings"));
    QCOMPARE(w<QLabel>("labelRebootAbout")->text(),
             QStringLiteral("Receiver reboot as *FACTORY SETTINGS* mode"));
    setWidget(QStringLiteral("comboBoxDynamicModel=Airborne<2g"));
    QCOMPARE(w<QLabel>("labelDynamicModel")->text(),
             QStringLiteral("Set receiver to *Airborne<2g* model"));
}

void TestConfigureView::settingsRoundTrip()
{
    // The view from init() goes first, so that nothing it may store can overwrite the keys written
    // below.
    m_view.reset();
    {
        QSettings s;
        s.setValue("ConfigureView/HistoryLength", 5);
        // Entry 2 is stored empty, to see that loading skips it and closes the gap.
        for (int i = 0; i < 5; ++i)
            s.setValue(QStringLiteral("ConfigureView/History%1").arg(i),
                       i == 2 ? QByteArray() : QByteArray("T") + QByteArray::number(i));
        s.setValue("ConfigureView/SendFilePath", "/tmp/fw.bin");
        s.setValue("ConfigureView/SendFilePkgSize", 1024);
        s.setValue("ConfigureView/SendFileIntervalType", 1);
        s.setValue("ConfigureView/SendFileIntervalMs", 20);
        s.setValue("ConfigureView/AutoSaveChipID", true);
        s.setValue("ConfigureView/ExportPath", "/tmp/out.bin");
    }
    m_view = std::make_unique<ConfigureView>();
    // Five entries were announced and four are kept, in their stored order.
    QCOMPARE(m_view->history(), (QList<QByteArray>{"T0", "T1", "T3", "T4"}));
    QVERIFY(w<QPushButton>("pushButtonAutoSaveChipID")->isChecked());
    QCOMPARE(w<QLineEdit>("lineEditSendFile")->text(), QStringLiteral("/tmp/fw.bin"));
    QCOMPARE(w<QSpinBox>("spinBoxPackageSize")->value(), 1024);
    // The type must be restored together with the widgets that depend on it, as the two checks on
    // the hidden parts show.
    QCOMPARE(w<QComboBox>("comboBoxIntervalType")->currentIndex(), 1);
    QCOMPARE(w<QSpinBox>("spinBoxInterval")->value(), 20);
    QCOMPARE(w<QLineEdit>("lineEditExportTo")->text(), QStringLiteral("/tmp/out.bin"));
    // The stored Ack mode shows the acknowledgement text in place of the interval.
    QVERIFY(!w<QLabel>("labelAckCmdText")->isHidden());
    QVERIFY(w<QSpinBox>("spinBoxInterval")->isHidden());

    // The stored value was true, so this click turns it off. Saving has to write the false too,
    // not merely omit it.
    w<QPushButton>("pushButtonAutoSaveChipID")->click();
    w<QSpinBox>("spinBoxPackageSize")->setValue(64);
    // Closing is what stores the settings. They are read back while the view object still exists,
    // so its destruction plays no part.
    m_view->close();
    {
        QSettings s;
        // The length is written anew, and the entries after the gap move down by one: T3 from slot
        // 3 to 2 and T4 from slot 4 to 3.
        QCOMPARE(s.value("ConfigureView/HistoryLength").toLongLong(), 4);
        QCOMPARE(s.value("ConfigureView/History2").toByteArray(), QByteArray("T3"));
        QCOMPARE(s.value("ConfigureView/History3").toByteArray(), QByteArray("T4"));
        // Keys of the longer earlier history stay, unread.
        QCOMPARE(s.value("ConfigureView/History4").toByteArray(), QByteArray("T4"));
        QCOMPARE(s.value("ConfigureView/AutoSaveChipID").toBool(), false);
        QCOMPARE(s.value("ConfigureView/SendFilePkgSize").toInt(), 64);
    }
    // The new view is built before the assignment destroys the old one, so it reads what close()
    // stored.
    m_view = std::make_unique<ConfigureView>();
    // The leftover fifth key also holds T4. Reading past the stored length of 4 would show T4
    // twice.
    QCOMPARE(m_view->history(), (QList<QByteArray>{"T0", "T1", "T3", "T4"}));
    QVERIFY(!w<QPushButton>("pushButtonAutoSaveChipID")->isChecked());
    QCOMPARE(w<QSpinBox>("spinBoxPackageSize")->value(), 64);
}

// Widgets need a QApplication, which this macro creates before it runs the private slots in their
// declared order, with init() and cleanup() around every data row.
QTEST_MAIN(TestConfigureView)
#include "tst_configureview.moc"
