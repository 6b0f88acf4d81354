#ifndef AGNSSVIEW_H
#define AGNSSVIEW_H

// Assisted GNSS: downloads assistance data from the data service, saves it
// to an aid data file, lists its frames and injects it into the receiver,
// long-term orbit data one frame per acknowledgement. The reply is
// assembled by AgnssReply.

#include "AgnssReply.h"
#include "BackgroundFileWrite.h"
#include "KeobinParser.h"
#include "KeobinSender.h"
#include "SendDropWatch.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class QIODevice;
class QTcpSocket;

namespace Ui {
class AGNSSView;
}

class AGNSSView : public QWidget
{
    Q_OBJECT
    friend class AgnssListingBench;

public:
    explicit AGNSSView(QWidget *parent = nullptr);
    ~AGNSSView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The aid data file of the current name field and data type; relative
    // names count from the working folder.
    QString savedFileName() const;
    void loadAgnssSettings();
    void saveAgnssSettings();
    // The stepped sender, for a test that shortens its answer time-out.
    KeobinSender &aidSender() { return m_sender; }
    // The window's link to the receiver, whose backlog paces the aid data:
    // the next slice goes once the link has drained below the bound. With
    // the window's own measures of what waits for the link and of its rate
    // in bytes per second (0: unknown), slices and backlog are kept to
    // about a second at that rate, so a stream of corrections beside the aid
    // data still gets through in time.
    void watchLink(QIODevice *link, std::function<qint64()> backlog = {},
                   std::function<qint64()> rate = {});
    // The window's send road numbers (ShellWindow::roadBlocksTaken and
    // roadBlocksLeft): the aid data has gone out once its last slice has
    // left the line, or been acknowledged by the receiver server's end, and
    // a connection that ends first says how much of it was.
    void watchRoad(std::function<quint64()> taken, std::function<quint64()> left);

    static constexpr int LogLines = 100000;
    // A download lists its first frames; the rest are counted.
    static constexpr int ListedFrames = 1000;
    // The listing holds the window at most about this long at a time, and
    // goes through at most this much of the reply, on a fast machine too.
    static constexpr int ListSliceMs = 20;
    static constexpr qsizetype ListSliceBytes = 1024 * 1024;
    // The most taken from the data service in one step, so that no chunk,
    // the last one included, holds the window long.
    static constexpr qint64 ReadBound = 1024 * 1024;
    // Aid data goes to the receiver this much at a time, while the link
    // holds less than the backlog bound; a connection that ends says what
    // of it the server acknowledged to within a slice.
    static constexpr qsizetype SendSlice = 16 * 1024;
    static constexpr qint64 LinkBacklogBound = 256 * 1024;
    static constexpr int AidAheadMs = 1000;
    // How often a link that never says it drained is looked at again.
    static constexpr int LinkPollMs = 50;
    static const QString defaultServer;

    // The bytes every listing so far has gone through, for a caller that
    // watches how much one step takes.
    qint64 bytesListed() const { return m_bytesListed; }

public Q_SLOTS:
    // The window took no link for bytes it was given: this view's, while
    // it hands them over.
    void onSendDropped(const QByteArray &data, LinkDown why);
    // The link went down: aid data still waiting for it never arrives.
    void onLinkDown(LinkDown why);
    // The receiver server answers but takes nothing: said as the log's last
    // line, dropped again once it reads or the link goes down.
    void onLinkNotTaking(bool notTaking);

Q_SIGNALS:
    void sendMessage(QByteArray msg);
    // Relays of the receiver's answers to the stepped sender.
    void onKeobinAckAck(const AckAck &ack);
    void onKeobinAckNAck(const AckNAck &nack);

private Q_SLOTS:
    void onAGNSSSendProgress(int pos, int total);
    void onAgnssSettingsChanged(const QString &);
    void onClientConnected();
    void onClientReadyRead();
    void onClientError(QAbstractSocket::SocketError err);
    void onAidLtoData(const aid_ltodata &m);
    void onMsgGpsEph(const MsgGpsEph &m);
    void onMsgGpsUtc(const MsgGnssUtc &m);
    void onMsgGpsIon(const MsgGnssIon &m);
    void onMsgBdsEph(const MsgBdsEph &m);
    void onMsgBdsUtc(const MsgGnssUtc &m);
    void onMsgBdsIon(const MsgGnssIon &m);
    void onAidIni(const AidIni &m);
    void on_pushButtonRestoreToDefault_clicked();
    void on_pushButtonClear_clicked();
    void on_pushButtonAGNSS_clicked();
    void on_pushButtonSendLTO_clicked();
    void on_pushButtonOpenSavedFolder_clicked();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void log(const QString &line);
    // Whether a frame of the listing gets its line: the first ListedFrames
    // do, the rest are only counted.
    bool takesLine();
    // Save, list and send the data part of a completed reply.
    void takeDataPart();
    void endSaving(const QString &name, const QString &error);
    void listStep();
    void sendDataPart();
    // The next slices of the aid data, as far as the link's backlog and the
    // step's time allow.
    void sendStep();
    void stopSending();
    // Hands bytes to the receiver; false, said once until bytes get through
    // again, when the port was closed.
    bool toReceiver(const QByteArray &bytes);
    // Aid data that found no link, in the words of the link that failed.
    static QString notSentText(LinkDown why);
    // How much of the aid data the receiver server's end acknowledged
    // before its connection ended: whole slices, up to the last one the
    // road says has left.
    qsizetype bytesAcknowledged() const;
    bool roadHolds() const;
    qint64 linkBacklog() const;
    qint64 linkRate() const;
    qint64 backlogBound() const;
    // After the last slice: told once all of it has left for the receiver.
    void beginDraining();
    void checkDrained();
    // Lists every frame of data at once.
    void listFrames(const QByteArray &data);
    void beginListing(const QByteArray &data);
    // Lists from where the last slice ended for about budgetMs and at most
    // ListSliceBytes; true once the data is through.
    bool listSlice(int budgetMs);
    void endListing();
    // Starts the stepped injection of data between the two empty AID frames.
    void sendWrapped(const QByteArray &data);

    Ui::AGNSSView *ui;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_reply;
    KeobinSender m_sender;
    QSettings m_settings;
    keobin_reader m_reader;
    KeobinParser m_parser;
    AgnssReply m_assembly;
    // While frames are listed their lines gather here and reach the pane
    // in one piece.
    QStringList *m_batch = nullptr;
    BackgroundFileWrite m_save;
    QByteArray m_listData;
    qsizetype m_listPos = 0;
    qint64 m_bytesListed = 0;
    QTimer m_listTimer;
    int m_listed = 0;
    qint64 m_unlisted = 0;
    // The request was written: a close from now on ends the reply.
    bool m_requested = false;
    QPointer<QIODevice> m_link;
    std::function<qint64()> m_backlog;
    std::function<qint64()> m_rate;
    bool m_draining = false;
    // Some of the aid data being sent found no link.
    bool m_sendLost = false;
    bool m_drainOnPort = false;
    QByteArray m_sendData;
    qsizetype m_sendPos = 0;
    // The slices of the aid data handed to the road: the road's number of
    // each and where in the data it ends, oldest first; and the data's size.
    struct SliceEnd
    {
        quint64 number;
        qsizetype end;
    };
    std::deque<SliceEnd> m_sliceEnds;
    qsizetype m_sendTotal = 0;
    std::function<quint64()> m_roadTaken;
    std::function<quint64()> m_roadLeft;
    QTimer m_sendTimer;
    SendDropWatch m_drops;
};

#endif // AGNSSVIEW_H
