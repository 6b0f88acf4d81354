#ifndef GNSSUPDATER_H
#define GNSSUPDATER_H

#include "MonotonicTimer.h"
#include "ubf_section_table.h"
#include "vqbup.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QSerialPort;

// One firmware update of the receiver from a UBF file: "$PKEO20*13" puts it
// into update mode, a VQBUP frame moves the link to the update rate, and
// then each section goes out as its options and its packages, one package
// outstanding at a time, until the receiver reports that the section's code
// data passed its check. A repeating watchdog resends the last message twice
// before the update fails; at the end the receiver is rebooted and the port
// gets its old rate back.
//
// Every answer acts only in the step that awaits it: a late, repeated or
// stray reply changes nothing, so no reply can make the receiver skip a
// package or a section.
class GnssUpdater : public QObject
{
    Q_OBJECT
    // The watchdog's intervals: for every step, and while the receiver checks
    // a section's code data.
    Q_PROPERTY(int stepTimeout READ stepTimeout WRITE setStepTimeout)
    Q_PROPERTY(int checkTimeout READ checkTimeout WRITE setCheckTimeout)

public:
    explicit GnssUpdater(QObject *parent = nullptr);
    ~GnssUpdater() override;

    // The transfer rate: 115200, or a faster rate of the VQBUP rate table.
    void setUpdateBaudrate(int rate);
    // Reads the file into the section table and keeps the port and its
    // rate. False when the file cannot be read or when the section table
    // refuses it; loadResult() says why.
    bool load(const QString &path, QSerialPort *port);
    ubf_parse_result loadResult() const { return parseResult; }

    bool isRunning() const { return running; }
    // Ends the update as failed (code 1 or 2) for reason, which the status
    // line shows and which stays on the status and error lines after the
    // reboot has been reported.
    void fail(int code, const QString &reason);
    // A new interval also applies to the wait under way of its kind.
    int stepTimeout() const { return stepMs; }
    void setStepTimeout(int ms);
    int checkTimeout() const { return checkMs; }
    void setCheckTimeout(int ms);

Q_SIGNALS:
    void sendMessage(QByteArray ba);
    void reportProgress(int p);
    void reportStatus(QString t);
    void reportSection(QString t);
    void updateFinished(bool succeed);
    void reportError(QString err);
    // True from the first package of a run to its end: closing then leaves
    // the receiver's firmware incomplete.
    void reportWriting(bool writing);

public Q_SLOTS:
    void onEnterUpdateMode();
    void onSerialData(QByteArray data);
    void onTimeOut();
    void begin();
    void end(int err_code);

protected:
    // The answer the update waits for; any other is dropped.
    enum class Awaiting
    {
        Nothing,
        UpdateMode,
        Baudrate,
        Options,
        Package,
        Check,
        ChipSelect,
        Reboot,
    };

    virtual void onBaudrateReply(int replyByte, int ack);
    virtual void onOptionsReply(int ack);
    virtual void onPackageReply(int number, int ack);
    virtual void onCheckReply(int result);
    virtual void onRebootReply(int ack);
    virtual ubf_parse_result loadSections(const char *data, qint64 size);
    virtual void enterUpdateMode();
    virtual void afterEnd(int code);
    virtual QString sectionText();

    void sendFrame(const QByteArray &bytes);
    void sendFrame(const uint8_t *bytes, int length);
    void sendEnterUpdate();
    void sendUpdateOptions();
    void sendPackage();
    void sendReboot();
    void dispatchFrame(const vqbup_reply &reply);
    // Keeps the event loop running for ms milliseconds; false when the
    // updater was deleted meanwhile, and then nothing of it may be touched.
    bool waitMs(int ms);
    void restartTimer(int ms);
    void setPortRate(int rate);

    QTimer timer;
    bool running = false;
    int savedBaudrate = 0;
    QSerialPort *serialPort = nullptr;
    ubf_section_table *sections = nullptr;
    vqbup_receiver *receiver = nullptr;
    uint8_t frame[VQBUP_FRAME_MAX];
    int frameLength = 0;
    uint8_t lastSent[VQBUP_FRAME_MAX];
    int lastSentLength = 0;
    int timeoutCount = 0;
    int updateBaudrate = 115200;
    int updateBaudrateIndex = 5;
    int selectedChip = 0;

    Awaiting awaiting = Awaiting::Nothing;
    // Changes with every begin() and end(): a handler that waited goes on
    // only while the run it belongs to does.
    int run = 0;

private Q_SLOTS:
    void onTimerFired();

private:
    bool isAwaited(const vqbup_reply &reply) const;
    void takeBytes(const QByteArray &data);

    ubf_parse_result parseResult{UBF_OK, 0};
    int stepMs = 3000;
    int checkMs = 10000;
    // The watchdog's current interval and when its wait began.
    int interval = 3000;
    MonotonicTimer sinceArmed;
    // Bytes that came in while a handler waited inside onSerialData: they
    // are taken in order once that handler has returned.
    QByteArray held;
    // "Transfer code data: %1/%2." as translated when the update began, and
    // the texts made of it.
    const QString &transferText(int number, int count);
    // Ends the run; a failure's reason stays on the status and error lines
    // after the reboot has been reported.
    void finish(int err_code, const QString &reason);
    QString transferFormat;
    QString transferTexts[2];
    int transferFlip = 0;
    bool taking = false;
    bool writing = false;
};

#endif
