#ifndef RECEIVERDEVICEMODEL_H
#define RECEIVERDEVICEMODEL_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <functional>

#include "keobin_reader.h"

class SimulatedReceiver;

// The configuration side of a receiver, behind a SimulatedReceiver: it reads
// the sentences and KEOBIN frames the workbench sends and answers as the
// receiver would. "PKEO06" queries get TXT answers built from its settings;
// the page commands change those settings, so a later query reads them back.
// A CFG poll (empty payload) gets the stored record of its sub id; a CFG frame
// with a payload is stored and acknowledged, or refused while `refuseCfg` is
// set. Sentences with a wrong checksum are ignored, as a receiver would.
class ReceiverDeviceModel : public QObject
{
    Q_OBJECT
public:
    explicit ReceiverDeviceModel(SimulatedReceiver &receiver, QObject *parent = nullptr);

    // Answers leave at this line rate (10 bits a byte); 0 sends them at once.
    void setLineRate(int baudrate);
    void setRefuseCfg(bool refuse) { m_refuseCfg = refuse; }
    // The rate the sender's end of the line is set to as bytes arrive: bytes
    // sent at another rate than the receiver listens at reach it garbled,
    // and it reads nothing of them. Unset, every byte is read.
    void setSenderRate(std::function<int()> rate) { m_senderRate = std::move(rate); }
    int garbledBlocks() const { return m_garbled; }

    // Settings, as the receiver holds them.
    int baudrate() const { return m_baudrate; }
    void setBaudrate(int baudrate) { m_baudrate = baudrate; }
    void setFixIntervalMs(int ms) { m_fixIntervalMs = ms; }
    int rate(int field) const { return m_rates[field]; } // field 0..13, "PKEO03" order
    void setRate(int field, int rate) { m_rates[field] = rate; }
    // The signal mask of the "SM=" answer; the constellations of "MO=" follow it.
    void setSignalMask(uint mask) { m_signalMask = mask; }
    void setNmeaVersion(int version) { m_nmeaVersion = version; }
    void setDynamicModel(int model) { m_dynamicModel = model; }
    int standbySeconds() const { return m_standby; }
    int lastReboot() const { return m_lastReboot; }
    int flashSaves() const { return m_flashSaves; }
    void setDeviceInfo(const QByteArray &software, const QByteArray &hardware,
                       const QByteArray &bootloader, const QByteArray &chipId);
    QByteArray cfgRecord(int subId) const { return m_cfg.value(subId); }
    void setCfgRecord(int subId, const QByteArray &payload) { m_cfg.insert(subId, payload); }
    // CFG-SAT holds one record per system (its first byte); a poll gets them
    // all, in the order given here, and a sent record replaces its system's.
    void setCfgSatRecords(const QList<QByteArray> &records);
    QByteArray cfgSatRecord(int system) const;

    // Every checked sentence body (without "$" and checksum) and every frame
    // that arrived, in order.
    const QList<QByteArray> &sentences() const { return m_sentences; }
    const QList<QByteArray> &frames() const { return m_frames; }

    // The "MO=" letters for a signal mask.
    static QByteArray constellationLetters(uint signalMask);
    // The "SM=" bits that a "PKEO04" mask triple turns on.
    static uint signalMaskFromBands(uint first, uint second, uint third);

Q_SIGNALS:
    void baudrateChanged(int baudrate);

private:
    void onBlock(const QByteArray &block);
    void onSentence(const QByteArray &body);
    void onFrame(const QByteArray &frame);
    void answerQuery(char what);
    void txt(const QByteArray &text);
    void send(const QByteArray &bytes);
    void drain();
    void storeSatRecord(const QByteArray &record);

    static constexpr int kCfgSat = 0x21;

    SimulatedReceiver &m_receiver;
    QByteArray m_line;
    bool m_inLine = false;
    keobin_reader m_reader;

    int m_baudrate = 9600;
    int m_fixIntervalMs = 1000;
    int m_rates[14] = {1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint m_signalMask = 0x000C04A1; // GPS L1C/A, GLONASS L1, Galileo E1, BDS B1I, BDS B2I
    int m_nmeaVersion = 2;
    int m_dynamicModel = 0;
    int m_standby = 0;
    int m_lastReboot = -1;
    int m_flashSaves = 0;
    QByteArray m_software = "KEO-FW 3.2.1";
    QByteArray m_hardware = "KEO8020";
    QByteArray m_bootloader = "BL 1.07";
    QByteArray m_chipId = "4B454F0001A2";
    QMap<int, QByteArray> m_cfg;
    QList<QByteArray> m_satRecords;
    bool m_refuseCfg = false;
    std::function<int()> m_senderRate;
    int m_garbled = 0;

    QList<QByteArray> m_sentences;
    QList<QByteArray> m_frames;

    int m_lineRate = 0;
    QByteArray m_out;
    QElapsedTimer m_paceClock;
    qint64 m_pacedBytes = 0;
    QTimer m_paceTimer;
};

#endif
