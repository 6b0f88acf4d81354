#ifndef PACKAGEVIEW_H
#define PACKAGEVIEW_H

#include "keobin_reader.h"
#include "keobin_records.h"
#include "nmea_reader.h"
#include "nmea_sentences.h"
#include "package_record.h"

#include <QFile>
#include <QSet>
#include <QWidget>

#include <vector>

class EndFollower;
class KeobinParser;
class NmeaParser;
class PackageLogModel;
class QSerialPort;

namespace Ui {
class PackageView;
}

// The traffic log: one line per message in either direction, with a short
// name and a one-line description, written once a second to the table and,
// while logging, to a log file. Outgoing bytes are decoded by parsers of the
// view's own; the describers tell the directions apart by the emitting parser.
class PackageView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PendingRecords = 1024;

    explicit PackageView(QWidget *parent = nullptr);
    ~PackageView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The main window's serial port, read only to suggest a log file name.
    QSerialPort *serialPort = nullptr;

    int pendingCount() const { return int(pendingTotal); }
    // Messages of this second past the table's share: the log file still
    // gets them, the table a line that counts them.
    int notShownCount() const { return int(notShown); }
    const package_record &pendingRecord(int i) const { return pending[i]; }
    bool logging() const { return logFile.isOpen(); }
    // The id of the once-a-second flush timer, so a test can deliver its
    // event instead of waiting for it.
    int flushTimer() const { return flushTimerId; }

Q_SIGNALS:
    // The package log could not be opened or written.
    void showStatusMessage(QString text, int duration);

public Q_SLOTS:
    void sendToReceiver(QByteArray ba);
    void onNmeaLength(uint len);
    void recvNmeaGGA(const nmea_gga &gga);
    void recvNmeaGLL(const nmea_gll &gll);
    void recvNmeaGSA(const nmea_gsa &gsa, int constellType);
    void recvNmeaGSV(const nmea_gsv &msg, int constellType);
    void recvNmeaRMC(const nmea_rmc &rmc);
    void recvNmeaVTG(const nmea_vtg &msg);
    void recvNmeaZDA(const nmea_zda &msg);
    void recvNmeaDHV(const nmea_dhv &msg);
    void recvNmeaGST(const nmea_gst &msg);
    void recvNmeaTXT(const nmea_txt &msg);
    void recvNmeaPKEO(const nmea_common &msg);
    void recvNmeaUnknown(const nmea_common &msg);
    void onKeobinLength(uint len);
    void recvNavStatus(const NavStatus &msg);
    void recvNavDop(const NavDop &msg);
    void recvNavSol(const NavSol &msg);
    void recvNavPv(const NavPv &msg);
    void recvNavTimeUtc(const NavTimeUtc &msg);
    void recvNavClock(const NavClock &msg, int n);
    void recvNavGpsInfo(const NavGnssInfo &msg);
    void recvNavBdsInfo(const NavGnssInfo &msg);
    void recvNavGlnInfo(const NavGnssInfo &msg);
    void recvNavImuAtt(const nav_imu_att &msg);
    void recvTimTp(const TimTp &msg);
    void recvRxmMeasX(const RxmMeasX &msg);
    void recvRxmSvPos(const RxmSvPos &msg);
    void recvRxmSensor(const rxm_sensor &msg);
    void recvAckNAck(const AckNAck &msg);
    void recvAckAck(const AckAck &msg);
    void recvMsgBdsUtc(const MsgGnssUtc &msg);
    void recvMsgBdsIon(const MsgGnssIon &msg);
    void recvMsgBdsEph(const MsgBdsEph &msg);
    void recvMsgGpsUtc(const MsgGnssUtc &msg);
    void recvMsgGpsIon(const MsgGnssIon &msg);
    void recvMsgGpsEph(const MsgGpsEph &msg);
    void recvMsgGlnEph(const MsgGlnEph &msg);
    void recvMonVer(const MonVer &msg);
    void recvMonHw(const MonHw &msg);
    void recvAidIni(const AidIni &msg);
    void recvCfgPrt(const CfgPrt &msg);
    void recvCfgMsg(const CfgMsg &msg);
    void recvCfgTp(const CfgTp &msg);
    void recvCfgTMode(const cfg_tmode &msg);
    void recvCfgNavX(const cfg_navx &msg);
    void recvCfgQuery(int sub_id);
    void recvKeobinUnknown(int cls_id, int sub_id);

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void on_pushButtonClear_clicked();
    void on_pushButtonScrolldown_clicked();
    void on_pushButtonSave_clicked();

private:
    void pushRecord(int kind, const char *name, const char *detail);
    // The second's records are all taken and no log file wants the line: the
    // message is counted and its describer formats nothing.
    bool lineUnwanted();
    void flushRecord(const package_record &record, const QString &time);
    void flushPending();
    QString suggestedLogName() const;
    void fitNames(const package_record *records, int count);
    void stopLogging(const char *why);

    Ui::PackageView *ui;
    nmea_reader outNmeaReader;
    NmeaParser *outNmea;
    keobin_reader outKeobinReader;
    KeobinParser *outKeobin;
    int flushTimerId = 0;
    QFile logFile;
    uint32_t nmeaLength = 0;
    uint32_t keobinLength = 0;
    package_record pending[PendingRecords];
    uint32_t pendingTotal = 0;
    // The lines past the table's share while logging, for the file alone.
    std::vector<package_record> logOnly;
    uint32_t notShown = 0;
    PackageLogModel *model;
    // The log lines of one flush, written with one call.
    QByteArray logLines;
    // The table shows its newest row while the reader leaves it there.
    EndFollower *follower;
    // Names the Name column was made wide enough for.
    QSet<QByteArray> fittedNames;
};

#endif // PACKAGEVIEW_H
