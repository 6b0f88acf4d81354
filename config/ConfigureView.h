#ifndef CONFIGUREVIEW_H
#define CONFIGUREVIEW_H

// The receiver-configuration view: a command tree on the left picks one of 28
// pages; Send asks the current page for one message and emits it, polls ask
// the receiver for a page's settings, and the receiver's answers fill the
// pages whenever they arrive, whatever page is shown.

#include "FileSendCount.h"
#include "MonotonicDelay.h"
#include "MonotonicTicker.h"
#include "MonotonicTimer.h"
#include "gnss_types.h"
#include "link_down.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <deque>
#include <functional>
#include <QWidget>
#include <type_traits>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class ConfigureView;
}

class ConfigureView : public QWidget
{
    Q_OBJECT

public:
    // Page ids: the tree items' user data, the stacked widget's indexes and
    // the cases of Send and of the poll.
    enum PageId
    {
        PageNmea = 0,
        PageBaudrate = 1,
        PageUpdateRate = 2,
        PageSentences = 3,
        PageConstellation = 4,
        PageVersion = 5,
        PageDevInfo = 6,
        PageReboot = 7,
        PageDynamicModel = 8,
        PageStandby = 9,
        PageCCSIR = 10,
        PageCCRMO = 11,
        PageKeobin = 12,
        PageUart = 13,
        PageCfgMsg = 14,
        PageCfgRst = 15,
        PageCfgTp = 16,
        PageCfgTMode = 17,
        PageCfgNavX = 18,
        PageCfgRestart = 19,
        PageCfgTpx = 20,
        PageCfgSys = 21,
        PageCfgWnRef = 22,
        PageCfgNavLmt = 23,
        PageCfgTpGrp = 24,
        PageCfgSat = 25,
        PageCustom = 26,
        PageSendFile = 27,
        PageCount = 28
    };

    // How long the ACK/NACK mark stays after the last answer, and the period
    // of the ticks that show or hide it.
    static constexpr int kAckShowMs = 3000;
    static constexpr int kAckTickMs = 200;
    // The port follows a baud-rate command this long after the last Send.
    static constexpr int kBaudChangeDelayMs = 1000;
    static constexpr int kSendFileResetMs = 5000;
    // How long a file sending in Ack mode waits for an answer to a package
    // beyond what the link needs to bring one back, and still waits for the
    // right answer once the receiver has answered it with another.
    static constexpr int kWrongAckWaitMs = 3000;
    // A click on Send this soon after a file sending ended was a stop aimed
    // at it, and starts nothing.
    static constexpr int kLateStopMs = 700;
    // The custom messages the history keeps, the newest last; a longer list
    // would only make the menu taller than any screen.
    static constexpr int kHistoryLimit = 100;

    explicit ConfigureView(QWidget *parent = nullptr);
    ~ConfigureView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The message the page's case of Send builds from the page as it stands;
    // empty for the group pages and for pages that have no case yet.
    QByteArray pageMessage(int pageId);
    // The sentences or frames a poll of the page sends, in order.
    static QList<QByteArray> pollMessages(int pageId);

    const QList<QByteArray> &history() const { return m_history; }
    // The bytes Send would emit from the custom message page as it stands.
    QByteArray buildCustomMessage() const;
    // True for the last-sent line's byte display ("%02X " per byte).
    static bool isHexDisplayText(const QString &text);
    int pendingBaudrate() const { return m_pendingBaudrate; }
    bool baudChangePending() const { return m_baudDelay.isActive(); }
    // The window's word that the bytes it was handed went nowhere; it counts
    // only for the message Send, Save or the history is sending right now.
    void onSendDropped(const QByteArray &data, LinkDown why);
    // The window's send road numbers (ShellWindow::roadBlocksTaken,
    // roadBlocksGone and roadBlocksLeft), so that a file sending cut off can
    // tell how many of its packages reached the receiver; without them
    // every package handed over counts.
    // The fourth drops a block of the road that has not begun to go
    // (ShellWindow::dropRoadBlock): what of the file a stop calls back.
    void watchRoad(std::function<quint64()> taken, std::function<quint64()> gone,
                   std::function<quint64()> left = {}, std::function<bool(quint64)> drop = {});
    // Whether the road's link is a receiver server's connection: what it
    // counts as arrived is what the server acknowledged, and said so.
    void watchRoadToServer(std::function<bool()> toServer) { m_roadToServer = std::move(toServer); }
    // Whether the receiver server owes an answer long overdue and may be
    // gone (ShellWindow::linkVerdictPending): a receiver that did not
    // answer meanwhile is not blamed before the link is judged.
    void watchLinkVerdict(std::function<bool()> pending)
    {
        m_linkVerdictPending = std::move(pending);
    }
    // The receiver server's connection as its system sees it now: its round
    // trip, and how long ago its end was last heard from
    // (ShellWindow::linkRoundTripMs, linkQuietMs). An Ack-mode answer is
    // waited for from when the server's end acknowledged the package, and
    // its lack is the receiver's only where the server was heard from once
    // the answer was due.
    void watchServerAnswers(std::function<qint64()> roundTripMs, std::function<qint64()> quietMs)
    {
        m_linkRoundTripMs = std::move(roundTripMs);
        m_linkQuietMs = std::move(quietMs);
    }
    // Called once a baud-rate command has gone to the receiver, until
    // baudrateChanged moves the port after it (ShellWindow::onRetuneStarted).
    void watchRetune(std::function<void()> started) { m_retuneStarted = std::move(started); }
    // The port closed under a file sending: it stops, and says so.
    void onSerialportClosed(bool deviceGone);
    // The link went down; a receiver server's connection that ended under a
    // file sending stops it as a closed port does.
    void onLinkDown(LinkDown why);
    // The receiver server answers but takes nothing: said on the send-file
    // line until it reads again or the link goes down.
    void onLinkNotTaking(bool notTaking);
    // A connection to the receiver server that was being made came up or
    // failed (ShellWindow::broadcastServerAttemptEnded).
    void onServerAttemptEnded(bool made, LinkDown why);

Q_SIGNALS:
    void sendMessage(QByteArray msg);
    void baudrateChanged(int baudrate);
    void pollSerialportBaudrate();
    // A file the view writes on its own could not be written.
    void showStatusMessage(QString text, int duration);

public Q_SLOTS:
    void onTreeItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onSerialportBaudrate(int baudrate);
    void onConstellMode(int constell_mode);
    void onCfgPrt(const CfgPrt &prt);
    void onCfgTp(const CfgTp &tp);
    void onCfgTMode(const cfg_tmode &tmode);
    void onCfgNavX(const cfg_navx &navx);
    void onCfgRestart(const cfg_restart &pkg);
    void onCfgTpx(const cfg_tpx &pkg);
    void onCfgSys(const cfg_sys &pkg);
    void onCfgWnRef(const cfg_wnref &pkg);
    void onCfgNavLmt(const cfg_navlmt &pkg);
    void onCfgTpGrp(const cfg_tpgrp &pkg);
    void onCfgSat(const cfg_sat &pkg);
    void onAckAck(const AckAck &ack);
    void onAckNAck(const AckNAck &nack);
    void onNmeaBaudrate(int baudrate);
    void onDynamicModel(int model);
    void onFixFreq(int fr);
    void onNmeaVersion(int nv);
    void onNmeaSensFreq(const nmea_sens_freq &sens_freq);
    void onSignalMask(uint sm);
    void onSendFileAck(char p);
    void onGnssCodeVersion(const QByteArray &text);
    void onBootloaderVersion(const QByteArray &text);
    void onHardwareType(const QByteArray &text);
    void onChipId(const QByteArray &id);

private Q_SLOTS:
    void loadSettings();
    void saveSettings();
    void initTreeWidget();
    void initCfgMsgWidget();
    void onCfgMsgClassChanged(int index);
    void onStandbyValueChanged(int value);
    void onRebootModeChanged(const QString &str);
    void onDynamicModelChanged(const QString &str);
    void pollMessage(int widgetId);
    void onShowHistoryMenu();
    void onHistoryMenuTriggered(QAction *act);
    void setCfgSatSignal(int id, bool on);
    void setCfgSatUse(int id, bool on);
    void updateCfgSatChecks(const cfg_sat &pkg);
    void resetSendFileUI();
    void on_pushButtonSend_clicked();
    void on_pushButtonSave_clicked();
    void on_pushButtonTextOrHex_clicked(bool checked);
    void on_plainTextEditCustom_textChanged();
    void on_pushButtonTextOrHex_clicked();
    void on_checkBoxAutoChecksum_clicked();
    void on_pushButtonBrowseSendFile_clicked();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_checkBoxCfgRstAllOn_clicked(bool checked);
    void on_checkBoxCfgNavXAllOn_clicked(bool checked);
    void on_pushButtonCopyAsCCode_clicked();
    void on_checkBoxCfgSatSignalAll_toggled(bool checked);
    void on_checkBoxCfgSatUseAll_toggled(bool checked);
    void on_comboBoxCfgSatSys_currentIndexChanged(int index);
    void on_comboBoxIntervalType_currentIndexChanged(int index);
    void on_checkBoxGps_clicked(bool checked);
    void on_checkBoxBds_clicked(bool checked);
    void on_checkBoxGln_clicked(bool checked);
    void on_checkBoxGal_clicked(bool checked);
    void on_checkBoxQzss_clicked(bool checked);
    void on_checkBoxSbas_clicked(bool checked);
    void on_checkBoxIRnss_clicked(bool checked);
    void on_pushButtonBrowseExportTo_clicked();
    void on_pushButtonExportTo_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitTreeColumns();
    // Pages 1 to 11: the NMEA command pages.
    void initNmeaPages();
    QByteArray nmeaPageMessage(int pageId);
    QByteArray sentencesBody() const;
    QByteArray constellationBody() const;
    QByteArray ccrmoBody() const;
    // Pages 13, 15, 16 and 17: CFG-PRT, CFG-RST, CFG-TP and CFG-TMODE.
    void initBinaryPages();
    QByteArray binaryPageMessage(int pageId);
    // Page 14: CFG-MSG.
    QByteArray cfgMsgMessage() const;
    // Page 18: CFG-NAVX.
    QByteArray cfgNavXMessage() const;
    // Pages 19 to 24: CFG-RESTART, CFG-TPX, CFG-SYS, CFG-WNREF, CFG-NAVLMT
    // and CFG-TPGRP.
    QByteArray binaryMorePageMessage(int pageId);
    // Page 25: CFG-SAT, its grid built in code.
    void initCfgSatPage();
    QByteArray cfgSatMessage() const;
    // A CFG frame (class 0x06) whose payload is the record's bytes as they
    // stand: the records hold their fields little-endian at payload offsets.
    template <class T> static QByteArray cfgFrame(int subId, const T &record)
    {
        static_assert(std::is_trivially_copyable_v<T>, "CFG records are plain bytes");
        return keobin_make_frame(
            0x06, subId, QByteArray(reinterpret_cast<const char *>(&record), sizeof record));
    }
    // "%02X " per byte, as the last-sent line and the hex pages show bytes.
    static QString hexText(const QByteArray &bytes);
    // Pages 26 and 27: the history menu, and drops onto the file page.
    void initCustomPages();
    void addCustomHistory(const QByteArray &message);
    // Page 27 runs its own sending and bypasses the common send step.
    void sendFile();
    void startSendFileReset();
    // Ends a file sending with its outcome shown.
    void finishSendFile(const QString &outcome);
    // Ends a file sending that failed; the reason stays until the next one.
    void failSendFile(const QString &reason);
    void showSendFileFailure(const QString &reason);
    // What a sending cut off by the link says: how many of its packages
    // reached the receiver.
    QString sendFileCutText();
    QString sendFileCutText(const FileSendCount::Count &count, bool server) const;
    void settleSendFileCount();
    // After an event in a wait of the sending: ends it, and true, when the
    // user stopped it or the link was cut.
    bool sendFileEndedInWait(quint64 lastNumber);
    // Arms the wait after which the port follows the receiver, or marks the
    // change Send is building as one to hold while an earlier one is still
    // waited out.
    void startBaudChange(int baudrate);
    // A command for the receiver from Send (shown on the last-sent line),
    // a poll, Save or the history: while the port retunes (retuning) it is
    // held and goes after the retune, in its order.
    void sendCommand(const QByteArray &message, bool hex, bool shown, bool retuning);
    void sendHeldCommands();
    // Sends what Send built and shows it on the last-sent line; false when
    // no link took it.
    bool sendShown(const QByteArray &message, bool hex);
    void setAckMark(const QString &path);
    // Emits a message the user sent; false, and the status bar says so,
    // when no link took it.
    bool sendToReceiver(const QByteArray &message);
    // What the send line and the status bar say when no link took a
    // message, in the words of the link that failed it.
    static QString nothingSentText(LinkDown why);
    // What the send line says when the connection that took its command
    // ended before the receiver server's end acknowledged it.
    static QString notAcknowledgedText(LinkDown why);

    Ui::ConfigureView *ui;
    QLineEdit *m_sentenceFields[14];
    QLineEdit *m_reservedField = nullptr;
    // From the last Send of a baud-rate command to the port's retune.
    MonotonicDelay m_baudDelay{kBaudChangeDelayMs};
    int m_pendingBaudrate = 0;
    // Set while Send builds a baud-rate change that must wait for the
    // retune under way, with the rate it changes to.
    bool m_baudChangeHeld = false;
    int m_heldBaudrate = 0;
    // Commands sent while the port retunes: the receiver has already left
    // the rate the port still runs at, so they wait for the retune and go
    // at the new rate. A held baud-rate change restarts the wait when it
    // goes, and what was held after it waits for that retune in turn.
    struct HeldCommand
    {
        QByteArray message;
        bool hex;
        bool shown;
        bool baudChange;
        int baudrate;
    };
    std::deque<HeldCommand> m_heldCommands;
    MonotonicDelay m_sendFileReset{kSendFileResetMs};
    MonotonicTicker m_ackTick{kAckTickMs};
    MonotonicTimer m_ackClock;
    QStringList m_tpEnableNames;
    QStringList m_tpPolarNames;
    QStringList m_tpTimeRefNames;
    QStringList m_tpTimeSourceNames;
    QList<QByteArray> m_history;
    QMenu *m_historyMenu = nullptr;
    QCheckBox *m_cfgRstChecks[10] = {};
    static constexpr int kCfgSatCount = 48; // satellites of a CFG-SAT record
    cfg_sat cfgSatRecords[6];
    QCheckBox *m_cfgSatSignal[kCfgSatCount] = {};
    QCheckBox *m_cfgSatUse[kCfgSatCount] = {};
    QButtonGroup *cfgSatSignalGroup = nullptr;
    QButtonGroup *cfgSatUseGroup = nullptr;
    QFile m_sendFile;
    bool m_sendFileAck = false;
    bool m_sendFileWrongAck = false;
    char m_sendFileWrongAckChar = 0;
    MonotonicTimer m_sendFileWrongAckClock;
    enum class SendFileCut
    {
        None,
        PortClosed,
        ServerEnded,
        PortGone
    };
    SendFileCut m_sendFileCut = SendFileCut::None;
    // The link cut after the sending ended, with some of the file on its way.
    void cutSendFileTail(SendFileCut cut);
    FileSendCount m_sendFileCount;
    qint64 m_sendFileTotal = 0;
    // The sending has ended and part of the file is still on its way.
    bool m_sendFileTail = false;
    bool m_linkNotTaking = false;
    // Since the last file sending ended.
    MonotonicTimer m_sendFileEnded;
    std::function<quint64()> m_roadTaken;
    std::function<quint64()> m_roadGone;
    std::function<quint64()> m_roadLeft;
    std::function<bool(quint64)> m_dropRoadBlock;
    // Whether the road's link is a receiver server's connection.
    std::function<bool()> m_roadToServer = [] { return false; };
    std::function<bool()> m_linkVerdictPending = [] { return false; };
    std::function<qint64()> m_linkRoundTripMs = [] { return qint64(0); };
    std::function<qint64()> m_linkQuietMs = [] { return qint64(0); };
    std::function<void()> m_retuneStarted;
    // The road's number of the command on the send line until the link
    // has passed it on (0: nothing to watch).
    quint64 m_shownNumber = 0;
    bool m_sending = false;
    bool m_sendDropped = false;
    LinkDown m_dropWhy = LinkDown::PortClosed;
    QSettings m_settings;
};

#endif // CONFIGUREVIEW_H
