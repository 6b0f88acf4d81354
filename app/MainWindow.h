#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "MonotonicDelay.h"
#include "MonotonicTicker.h"
#include "MonotonicTimer.h"
#include "ReceiverServerLink.h"
#include "SendDropWatch.h"
#include "SendQueue.h"
#include "SerialLineModel.h"
#include "SerialLinkPace.h"
#include "ShellWindow.h"
#include "gnss_types.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "pathline_track.h"
#include "replay_file.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QAbstractSocket>
#include <QSerialPort>
#include <deque>
#include <QSettings>
#include <QString>
#include <QTimer>

class QAction;
class QActionGroup;
class QButtonGroup;
class GnssUpdateDialog;
class GnssUpdater;
class KeobinParser;
class NmeaParser;
class QFile;
class StatusLog;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMessageBox;
class QMenu;
class SeekReplayDialog;
class QSlider;
class QTcpSocket;
class QToolButton;

namespace Ui {
class MainWindow;
}

// The one top-level window: it owns the receiver link, the parsers, the files
// and sockets for the whole run and carries every menu entry and tool button.
class MainWindow : public ShellWindow
{
    Q_OBJECT

public:
    static constexpr int ViewCount = 23;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Absolute path of the first file in folder whose base name contains
    // token (case-sensitive) and whose suffix equals suffix (any case).
    static QString findDocument(const QString &folder, const QString &token, const QString &suffix);

    QSerialPort *serialPortObject() const override;
    qint64 sendBacklog() const override;
    qint64 sendRate() const override;
    quint64 roadBlocksTaken() const override { return roadTaken; }
    quint64 roadBlocksGone() const override { return std::max(roadGone, serverLink->gone()); }
    quint64 roadBlocksLeft() const override;

    // Corrections may wait this long at the port's rate before the oldest
    // are dropped; the port itself is handed at most this much ahead.
    static constexpr int CorrectionWaitMs = LinkPace::CorrectionWaitMs;
    static constexpr int HandAheadMs = SerialLinkPace::HandAheadMs;
    static constexpr qint64 HandLeast = SerialLinkPace::HandLeast;
    // What the link that carries the road now drains a second: the serial
    // port's rate while it is open, else what the receiver server's
    // connection was seen to drain.
    qint64 linkRate() const;
    // The send road to the receiver server.
    const ReceiverServerLink &serverRoad() const { return *serverLink; }
    // Its connection as the system sees it.
    const ReceiverServerConnection &serverConnection() const { return serverLink->connection(); }
    bool linkNotTaking() const override { return networkNotTaking; }
    bool roadToServer() const override { return networkLinkUp(); }
    bool serverHoldsUnread() const override
    {
        return networkLinkUp() && serverLink->readerBehind();
    }
    bool linkVerdictPending() const override
    {
        return networkLinkUp() && serverLink->answerOverdue();
    }
    qint64 linkRoundTripMs() const override
    {
        return networkLinkUp() ? serverLink->connection().figures().roundTripMs : 0;
    }
    qint64 linkQuietMs() const override
    {
        return networkLinkUp() ? serverLink->connection().figures().quietMs : 0;
    }
    bool serverLinkBeingMade() const override;
    // A replay's echo: the replay waits while more than this much of what
    // the link's rate drains waits for it, and the line is handed at most
    // this much of it ahead; the echo goes to the road in blocks of whole
    // sentences and frames of about this much.
    static constexpr int EchoWaitMs = 1000;
    static constexpr int EchoLineAheadMs = 100;
    static constexpr int EchoBlockMs = 20;
    // A dropped file starts to replay this long after the drop.
    static constexpr int ReplayDropDelayMs = 200;
    // The most one turn of the event loop takes from the network source, and
    // the most its socket keeps: whatever a peer sends, and however fast,
    // the window's turn costs at most a slice's worth of the road, and TCP
    // holds the rest at the source rather than in this process.
    static constexpr qint64 NetworkReadSlice = 64 * 1024;

public Q_SLOTS:
    // The shell's services to the views (ShellWindow).
    void onStatusMessage(QString text, int duration) override;
    void onStatusMessage(QString text) override;
    void onSendSerialData(QByteArray data) override;
    void onSendCorrections(QByteArray block) override;
    void onDropQueuedCorrections() override;
    bool dropRoadBlock(quint64 number) override;
    void onRetuneStarted() override;
    void onBaudrateChanged(int baudrate) override;
    void onPollSerialportBaudrate() override;
    void onPollSerialportIsOpen() override;
    void onDiscardSerialPortInput() override;
    void onResetReaders() override;
    void onOpenAGNSS() override;

private Q_SLOTS:
    void onSocketReadyRead();
    void onSerialReadyRead();
    void onSerialPortError(QSerialPort::SerialPortError error);
    void onSerialBytesWritten(qint64 bytes);
    void updateSerialPorts();
    void updateBaudrates();
    void updateReplaySpeed();
    void onSerialPortSelected(QAction *action);
    void onBaudrateSelected(QAction *action);
    void onReplaySpeedSelected(QAction *action);
    void onSerialPortToolButtonClicked(bool);
    void onSubwndToolbtnClicked(int);
    void onSaveToolButtonClicked(bool);
    void onReplayToolButtonClicked(bool);
    void onReplaySlider(int);
    void onReplaySliderAction(int);
    void onPauseToolButtonClicked(bool);
    void onTileSubwindowToolButtonClicked(bool);
    void onNmeaToKml();
    void seekReplay();
    void replay();
    void onThemeSelected(QAction *act);
    void onFontSelected(QAction *act);
    void onLanguageChanged(QString lang);
    void onUpdateGnssCode();
    void onUpdateKorva();
    void onNetworkSource(bool);
    void onTrackClicked(bool);
    void onTrackClientReadyRead();
    void onRinex();
    void onWNRollOver();
    void onCheckNMEAToggled();
    void onSetTag();
    void onShowSavefile();
    void onCustomBaudrate();
    void onMakeUBF();
    void onCloseAllViews();
    void onAboutUs();
    void onGnssLatlong(gnss_latlong latlong);
    void onGnssTime(gnss_time time);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createToolBar();
    void createMenus();
    void createStatusBar();
    void statusLogOff();
    void openHelpDocument(const QString &token, const QString &suffix, const QString &openText,
                          const QString &missingText);
    void captureImage();
    // Close handling of the view sub-windows: stores the geometry and marks
    // the view closed; the sub-window then closes with its view.
    void forgetClosingSubWindow(QObject *watched);
    // A view maximized, minimized or restored by the user breaks the tiling.
    void subWindowStateChanged(QObject *watched);

    // Receiver link, receive road and recording (MainWindowLink.cpp,
    // MainWindowRecord.cpp).
    friend class TestReceiverLink;
    friend class ReceiveRoadBench;
    void setUpLink();
    static QString portActionText(const QString &name, QString description);
    void openSerialPort();
    void closeSerialPort(bool deviceGone = false);
    void forgetPortHeldEnds();
    // Why the port would not open, shown whole and kept until the next port
    // action.
    QString serialOpenReason() const;
    void showPortFailure(const QString &text);
    void showPortFailureBox();
    void clearPortFailure();
    // A link's failure out of the status bar and the tips of its labels;
    // false when none was kept.
    bool forgetLinkFailure(QString &failure, QLabel *icon, QLabel *text);
    // The send road: a block from any sender, corrections droppable.
    void sendOnRoad(const QByteArray &data, SendQueue::Kind kind);
    // What waits for the link ahead of the next block handed to the road,
    // as far as the line's rate tells it, in bytes.
    qint64 echoBacklog() const;
    // Blocks whose last byte is at the line: which of them have left it.
    // The count moves on here; the const asks only look.
    void settleLineEnds();
    quint64 lineLeftPosition() const;
    quint64 lineLeftNow() const;
    // Hands the serial port what waits, as far as it may run ahead.
    void pumpSendQueue();
    // Bytes the serial line holds below the port's own buffer.
    qint64 lineHeld() const;
    // The network source as the link to the receiver: connected while the
    // serial port is closed.
    bool networkLinkUp() const;
    void onNetworkConnected();
    // The network source's connection ended: by the user, by the server,
    // or by a failure of the line. Its last count is settled first.
    void onNetworkDisconnected();
    // Whether the receiver server takes what waits for it, said once it
    // changes.
    void sayNetworkNotTaking(bool notTaking);
    // A failure of the network source: an attempt that never came up is
    // said at once, in the words of what failed it; a connection's end is
    // told apart as closed or lost.
    void onNetworkError(QAbstractSocket::SocketError error);
    void showNetworkFailure(const QString &text);
    void clearNetworkFailure();
    void setSerialPortIcon();
    void resumeNetworkRead();
    void readNetworkSlice();
    void feedReaders(const QByteArray &block);
    void endReceivedStream();
    void recordBlock(const QByteArray &block);
    QString suggestedRecordName() const;
    QString rxRateText() const;
    void refresh();
    void setLabelPicture(QLabel *label, const QString &path);

    void restoreSettings();

    // Firmware update entries (MainWindowTools.cpp).
    friend class TestFirmwareUpdate;
    friend class UpdateWindowRig;
    void startUpdate(bool module);
    bool updateMayStart();
    QString chooseUpdateFile(const QString &key, const QString &caption);
    bool loadUpdate(GnssUpdater *updater, const QString &fileName);
    void runUpdate(GnssUpdater *updater, GnssUpdateDialog *dialog);
    void failUpdateOnClosedPort(bool deviceGone);

    // Replay loop steps.
    // A chunk to the views and, with the echo on, its whole sentences and
    // frames to the receiver; last with the recording's final bytes.
    void publishReplayChunk(const QByteArray &chunk, bool last = false);
    // Hands the echo's whole sentences and frames to the road as the link
    // takes them; false when the replay stopped (or the echo was turned
    // off) while it waited, and the rest was dropped.
    bool handReplayEcho(const QByteArray &whole);
    void waitReplayPace();
    void sayReplayPacedByLink();
    void holdReplayWhilePaused();

    Ui::MainWindow *ui;
    QSettings settings;

    // Files: record, replay and the status log.
    QFile *saveFile = nullptr;
    QFile *replayFile = nullptr;
    StatusLog *statusLog = nullptr;
    // The status message on show and how long it keeps status tips away.
    QString pinnedStatus;
    MonotonicTimer pinnedStatusClock;
    int pinnedStatusMs = 0;
    // Clears a message given for a time; the status bar's own time-out runs
    // on a timer alone.
    MonotonicDelay statusClear{0};

    // Replay state.
    int replaySpeed = 0;
    MonotonicTimer replayClock;
    qint64 replayPosition = 0;
    bool seekRequested = false;
    MonotonicDelay replayDropDelay{ReplayDropDelayMs};
    // Set while replay() runs, which may be after its file was closed (the
    // loop still holds while Pause is down): no second loop may start inside
    // the first one's event processing.
    bool replayRunning = false;
    SeekReplayDialog *seekDialog = nullptr;
    // What the echo holds of a sentence or frame not yet whole, and where
    // in the chunk being gathered the replay jumped (-1: nowhere).
    replay_echo replayEcho{};
    qsizetype replayEchoJumpAt = -1;
    // Set while a seek searches the file, handling events between pieces.
    bool seekSearching = false;
    // What the replay said when the link first held its echo back, once a
    // run: its pace is then the link's, not the speed chosen.
    QString replayPaceSaid;

    // Receive-rate and refresh state.
    int rxBytes = 0;
    int rxRate = 0;
    MonotonicTicker rxRateTick{1000};
    int rxRateFormat = 0;
    int refreshTimerId = 0;

    // Receiver link and Pathline client.
    QSerialPort *serialPort = nullptr;
    QTcpSocket *networkSocket = nullptr;
    bool networkReadQueued = false;
    QTcpSocket *trackSocket = nullptr;
    // Read errors in a row without data between them: a port whose device
    // went away.
    int serialReadErrors = 0;
    QElapsedTimer serialReadErrorClock;
    // Bytes handed to the serial port's own buffer, counted so that the end
    // of its write can be told from a later one (see onSendSerialData).
    quint64 serialQueuedWrites = 0;
    bool serialWriteUnderWay = false;
    QString portFailure;
    QPointer<QMessageBox> portFailureBox;
    // Blocks waiting for the serial port beyond what it is handed ahead.
    SendQueue sendQueue;
    // The road's block numbers (roadBlocksTaken, roadBlocksGone).
    quint64 roadTaken = 0;
    quint64 roadGone = 0;
    // Blocks whose last byte lies in the serial port's own buffer, by where
    // it ends in the bytes handed to that buffer since the port opened, and
    // how many of those the port has written.
    struct PortHeldEnd
    {
        quint64 number;
        quint64 position;
    };
    std::deque<PortHeldEnd> portHeldEnds;
    quint64 portHanded = 0;
    quint64 portWritten = 0;
    // The line below the port, and the blocks whose last byte is on it, by
    // where it lies in the bytes the line was handed. Blocks that had not
    // left it when the device went away never reached the receiver.
    SerialLineModel lineModel;
    std::deque<PortHeldEnd> lineEnds;
    quint64 roadLeft = 0;
    // The line below the port drains without a word: looked at again.
    QTimer linePumpTimer;
    // While the port waits to follow the receiver to a new rate, blocks
    // from this number on wait in the road (0: no retune under way).
    quint64 retuneHeldFrom = 0;
    // The serial line's pace, and the road to a receiver server, which
    // owns the network source's socket.
    SerialLinkPace serialPace;
    ReceiverServerLink *serverLink = nullptr;
    // The receiver server answers but has long taken nothing; its text.
    bool networkNotTaking = false;
    QString networkNotTakingText;
    // What the link that last went down is blamed with when a send finds
    // none; the serial port's words until a receiver server's connection
    // has ended with no serial port open.
    LinkDown linkDown = LinkDown::PortClosed;
    // How the network source's connection ended, as far as known: the
    // user's abort or the server's close, or an error of the line.
    bool networkClosed = false;
    // The user ended it: nothing to tell.
    bool networkLetGo = false;
    // The server the last attempt went to as "host:port", and why it was
    // not reached, kept in the corner's tip until the next attempt.
    QString networkTarget;
    QString networkFailure;
    track_state trackState{};

    // The parsers and the reader records the received bytes are fed through.
    nmea_reader nmeaReader{};
    NmeaParser *nmeaParser = nullptr;
    keobin_reader keobinReader{};
    KeobinParser *keobinParser = nullptr;

    QMdiArea *mdiArea = nullptr;
    QMdiSubWindow *subWindows[ViewCount] = {};

    QActionGroup *serialPortGroup = nullptr;
    QActionGroup *baudrateGroup = nullptr;
    QActionGroup *replaySpeedGroup = nullptr;
    QActionGroup *languageGroup = nullptr;
    QActionGroup *themeGroup = nullptr;
    QActionGroup *fontGroup = nullptr;

    QMenu *menuSerialport = nullptr;
    QMenu *menuReplay = nullptr;
    QMenu *menuNetwork = nullptr;
    QMenu *menuView = nullptr;
    QMenu *menuTools = nullptr;
    QMenu *menuHelp = nullptr;
    QMenu *menuPorts = nullptr;
    QMenu *menuBaudrates = nullptr;
    QMenu *menuReplaySpeed = nullptr;
    QMenu *menuLanguage = nullptr;
    QMenu *menuTheme = nullptr;
    QMenu *menuFonts = nullptr;
    QMenu *menuReboot = nullptr;

    QToolButton *serialPortButton = nullptr;
    QToolButton *baudrateButton = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *networkButton = nullptr;
    QToolButton *replayButton = nullptr;
    QToolButton *pauseButton = nullptr;
    QToolButton *rebootButton = nullptr;
    QToolButton *trackButton = nullptr;
    QToolButton *tileButton = nullptr;
    // The tile button shows whether the views lie tiled: a click then
    // cascades them, and otherwise tiles them, whatever was done meanwhile.
    bool arrangingViews = false;
    QButtonGroup *viewButtons = nullptr;
    QSlider *replaySlider = nullptr;
    QLabel *replayProgress = nullptr;
    QAction *replaySliderAction = nullptr;
    QAction *replayProgressAction = nullptr;

    // Actions the 100 ms refresh keeps up to date.
    QAction *actionPortName = nullptr;
    QAction *actionSave = nullptr;
    QAction *actionPlay = nullptr;
    QAction *actionSeek = nullptr;
    QAction *actionEcho = nullptr;
    QAction *actionPause = nullptr;
    QAction *actionUpdateGnss = nullptr;
    QAction *actionUpdateKorva = nullptr;
    QAction *actionCustomBaudrate = nullptr;
    QAction *actionCheckNmea = nullptr;

    // Status bar groups: link, recording, replay, network source.
    QLabel *linkIcon = nullptr;
    QLabel *linkText = nullptr;
    QLabel *saveIcon = nullptr;
    QLabel *saveText = nullptr;
    QLabel *replayIcon = nullptr;
    QLabel *replayText = nullptr;
    QLabel *networkIcon = nullptr;
    QLabel *networkText = nullptr;
    // The status bar's pictures by resource path, each made once: the link
    // icon flips with every block and every refresh.
    QHash<QString, QPixmap> labelPictures;

    bool closing = false;
    QString tag;

    // Set from an update entry's start until its updater has ended; the
    // update that runs and the dialog it runs under.
    bool updateBusy = false;
    QPointer<GnssUpdater> activeUpdater;
    // Whether the update's own bytes reached the port.
    SendDropWatch updateSends;
    QPointer<GnssUpdateDialog> activeUpdateDialog;
};

#endif
