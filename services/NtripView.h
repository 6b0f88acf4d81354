#ifndef NTRIPVIEW_H
#define NTRIPVIEW_H

// NTRIP client: lists a caster's mount points, streams the chosen one's RTCM
// corrections to the receiver and to a save file, and keeps connection
// profiles. The caster's replies are read by NtripReplyReader. It uploads
// the receiver's position to the caster, and relays the corrections to other
// running instances through a local socket (provider) or takes them from one
// (consumer).

#include "NtripReplyReader.h"
#include "SendDropWatch.h"
#include "gnss_types.h"
#include "ntrip_profile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QTcpSocket;

namespace Ui {
class NtripView;
}

class NtripView : public QWidget
{
    Q_OBJECT
    friend class NtripChunkBench;
    friend class NtripPipeBench;

public:
    explicit NtripView(QWidget *parent = nullptr);
    ~NtripView() override;

    bool eventFilter(QObject *obj, QEvent *e) override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    // The size the form needs, so that the view opens with every text whole
    // rather than at a scroll area's default size.
    QSize sizeHint() const override;

    static constexpr int LogLines = 10000;
    // Header lines of the stream reach the log pane at most this often, so a
    // fast stream costs one repaint per interval instead of one per chunk.
    static constexpr int LogFlushMs = 500;
    // A flush writes at most this many lines to the pane per turn of the
    // event loop and goes on at the next: laying out a full pane of lines at
    // once would hold the window longer than a peer may.
    static constexpr int LogSliceLines = 1000;
    static constexpr qint64 SourceTableBound = 1024 * 1024;
    // A source-table request that receives nothing for this long ends.
    static constexpr int SourceTableTimeoutMs = 10000;
    // Longer source-table lines reach the log pane cut to this many
    // characters; longer mount points are listed whole but shown so cut.
    static constexpr int SourceTableLineShown = 256;
    // A stream that sends no byte for this long while connected is taken
    // for lost: closed, and asked for again with Keep Connection.
    static constexpr int DataTimeoutMs = 30000;
    // The most taken from the caster in one step: what one chunk costs the
    // window stays bounded whatever the caster sends.
    static constexpr qint64 CasterReadBound = 16 * 1024;
    // What may wait for one consumer of the pipe that does not read.
    static constexpr qint64 ConsumerBacklogBound = 4 * 1024 * 1024;
    // Keep Connection's pause before each attempt: from the first, doubled
    // after every failed one up to the last, in seconds.
    static constexpr int RetryFirstS = 1;
    static constexpr int RetryLastS = 30;
    static constexpr int TickMs = 100;
    // A spell of corrections dropped for a slow port ends only after this
    // long without a drop, so one steady overload is said once. A link
    // whose pace nobody states (a receiver server's connection) passes the
    // stream on in bursts as the far end's buffers open, so quiet seconds
    // there tell nothing of the overload's end: its spell lasts until the
    // stream is let go or the link is gone.
    static constexpr int SlowQuietMs = 3000;
    static const QString PipeName;

    // Milliseconds since the epoch, for the GGA upload's pacing and the mocked
    // GGA's time; tests set their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Tests shorten the waits: the source-table time-out, and what one
    // second of Keep Connection's pause lasts.
    void setSourceTableTimeout(int ms) { m_sourceTableTimeoutMs = ms; }
    void setRetrySecond(int ms) { m_retrySecondMs = ms; }
    // Milliseconds on a clock that only runs forward, for the stream's data
    // time-out, judged at each tick, and the quiet that ends a spell of
    // drops; tests drive their own.
    void setSteadyClock(std::function<qint64()> clock) { m_steady = std::move(clock); }
    // Where this user's provider listens, for a consumer to connect; empty
    // when none can be there, with why set when the place is not the user's
    // alone.
    static QString pipePath(QString *why = nullptr);
    // One step of the 100 ms timer: control states and reconnection.
    void tick();
    // Whether the link the corrections go to drains at a pace it states (a
    // serial port's rate); asked as each dropped block is reported.
    void watchLinkPace(std::function<bool()> paced) { m_linkPaced = std::move(paced); }
    // Whether the receiver server's buffer holds what it acknowledged and
    // has not read; asked as each dropped block is reported.
    void watchServerBuffer(std::function<bool()> holdsUnread)
    {
        m_serverHoldsUnread = std::move(holdsUnread);
    }

Q_SIGNALS:
    // Corrections for the receiver, one whole RTCM3 frame (or run of bytes
    // between frames) at a time.
    void sendMessage(QByteArray ba);
    // The stream was let go: what of it still waits for the port is not
    // wanted any more.
    void dropQueuedCorrections();

public Q_SLOTS:
    void onRecvNmeaMessage(QByteArray sen);
    void onRecvGnssLatlong(gnss_latlong ll);
    // The window took no link for bytes it was given: this view's, while
    // it hands them over.
    void onSendDropped(const QByteArray &data, LinkDown why);
    // The window dropped a block of the stream that waited too long for a
    // port slower than the stream.
    void onCorrectionDropped(const QByteArray &block);
    // The receiver server answers but takes nothing: said on the delivery
    // line until it reads again.
    void onLinkNotTaking(bool notTaking);
    // A connection to the receiver server that was being made came up or
    // failed (ShellWindow::broadcastServerAttemptEnded): the delivery line
    // that said it was being made says what became of it.
    void onServerAttemptEnded(bool made, LinkDown why);

private Q_SLOTS:
    void on_pushButtonMountPoint_clicked();
    void on_pushButtonSaveProfile_clicked();
    void onMountPointConnected();
    void onMountPointReadyRead();
    void onRTCMConnected();
    void onRTCMReadyRead();
    void onProfileMenuShow();
    void onProfileMenuTriggered(QAction *action);
    void onOpenSaveFolder();
    void onOpenSaveFile();
    void on_pushButtonGetRTCM_clicked(bool checked);
    void on_pushButtonAutoSave_clicked(bool checked);
    void on_pushButtonProvider_clicked(bool checked);
    void onProviderNewConnection();
    void on_pushButtonConsumer_clicked(bool checked);
    void onConsumerConnected();
    void onConsumerReadyRead();

protected:
    void timerEvent(QTimerEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Appends a line (or lines) to the log pane, after the stream's pending
    // header lines.
    void log(const QString &line);
    void flushLog();
    void writeLogSlice();
    void loadSettings();
    void saveSettings();
    ntrip_profile makeProfile() const;
    void applyProfile(const ntrip_profile &p);
    void saveCurrentProfile();
    void connectToRtcmServer();
    void parseSourceTable(const QString &table);
    // The trimmed server text and, for the stream, the mount point, when both
    // may enter a request; otherwise logs why nothing is connected.
    bool requestTargetOk(bool withMount);
    // One chunk as read from the caster: status line first, then scan, save
    // file and receiver.
    void takeChunk(const QByteArray &bytes);
    // Lines of one chunk for the log pane, written with the next flush.
    void pendLog(const QString &lines, int count);
    void sendGga(const QString &gga);
    // Corrections to the receiver; a closed port is told once until bytes
    // get through again.
    void deliver(const QList<QByteArray> &pieces);
    // The stream is let go: what waits for the port goes, and the states
    // of its delivery end.
    void letStreamGo();
    // The line under the log pane: the delivery's state while it lasts.
    void showDelivery();
    // Corrections that found no link, in the words of the link that failed.
    static QString undeliveredText(LinkDown why);
    QString slowText() const;
    // Ends a spell of drops for a slow port once it has been quiet long
    // enough, or at once.
    void endQuietSpell();
    void endSlowSpell();
    // The mount point chosen: the whole one, also where the list shows it
    // cut.
    QString mountPoint() const;
    void addMountPoints(const QStringList &mounts);
    void forwardToConsumers(const QByteArray &chunk);
    // Stops listening and gives up the socket's place.
    void closeProvider();
    // The caster socket's failures, and Keep Connection's next attempt.
    void onCasterError();
    void scheduleRetry();
    void stopRetrying();
    // The running source-table request ends: its socket is let go.
    void endSourceTable(QTcpSocket *socket);
    void onSourceTableError(QTcpSocket *socket);
    void onSourceTableClosed(QTcpSocket *socket);

    Ui::NtripView *ui;
    QWidget *m_content = nullptr;
    int m_timerId = 0;
    QString m_sourceTable;
    qint64 m_sourceTableBytes = 0;
    QStringDecoder m_sourceTableDecoder{QStringDecoder::Utf8};
    QPointer<QTcpSocket> m_sourceTableSocket;
    QTimer m_sourceTableTimer;
    int m_sourceTableTimeoutMs = SourceTableTimeoutMs;
    QList<ntrip_profile> m_profiles;
    std::unique_ptr<QTcpSocket> m_caster;
    QMenu m_profileMenu;
    NtripReplyReader m_reply;
    bool m_wasConnected = false;
    // Set until the user first asks for the stream, and again when the user
    // stops it or the caster refuses it.
    bool m_userDisconnect = true;
    // Keep Connection: the pause before the next attempt (0 while the
    // stream runs), and its timer.
    int m_retryDelayS = 0;
    int m_retrySecondMs = 1000;
    QTimer m_retry;
    // When the caster last sent a byte (or the stream connected), on the
    // steady clock.
    std::function<qint64()> m_steady;
    QElapsedTimer m_steadyBase;
    qint64 m_lastDataMs = 0;
    SendDropWatch m_drops;
    // Delivery states: the port was closed for the last corrections; frames
    // dropped for a slow port since the spell began, told in the log once.
    bool m_portClosed = false;
    // Why they found none, as the delivery line says it.
    LinkDown m_undeliveredWhy = LinkDown::PortClosed;
    // What the log last said of corrections that found no link in this
    // spell.
    QString m_undeliveredTold;
    bool m_linkNotTaking = false;
    int m_slowFrames = 0;
    int m_slowDropsNow = 0;
    bool m_slowTold = false;
    // Corrections are being handed on: drops said meanwhile are the
    // delivery's. Drops the link makes later, as what waits for it ages,
    // are noted once their batch has been told.
    bool m_delivering = false;
    bool m_laterDropsQueued = false;
    void noteSlowDrops();
    // The spell's last drop was on a link of no stated pace.
    bool m_slowUnpaced = false;
    std::function<bool()> m_linkPaced = [] { return true; };
    // The spell's drops came while the server held corrections unread.
    bool m_slowServerHolds = false;
    std::function<bool()> m_serverHoldsUnread = [] { return false; };
    qint64 m_lastSlowDropMs = 0; // on the steady clock
    // Since when the caster has sent nothing, once that was found too long
    // (-1: corrections come); said under the log until corrections come
    // again, through every attempt to ask for them anew.
    qint64 m_quietSinceMs = -1;
    // Frames of the pipe from a provider, passed on whole.
    NtripReplyReader m_pipeFrames;
    QFile m_saveFile;
    QSettings m_settings;
    QStringList m_pendingLog; // one entry per chunk, each of one or more lines
    int m_pendingLines = 0;
    QElapsedTimer m_logFlushed;
    // Of the lines pending when the flush began, those not yet written; the
    // next slice comes from the zero-time timer.
    int m_flushLeft = 0;
    QTimer m_logSlice;
    std::function<qint64()> m_clock;

    // GGA upload, reset by every connection to the caster.
    bool m_mockedGgaSent = false;
    qint64 m_lastSendMs = 0;
    gnss_latlong m_lastSentPos{0, 0, 0};
    QByteArray m_latestGga;

    QLocalServer m_provider;
    QString m_providerPath; // where it listens
    QList<QPointer<QLocalSocket>> m_consumers;
    QLocalSocket m_consumer;
};

#endif // NTRIPVIEW_H
