#ifndef UPDATERECEIVERMODEL_H
#define UPDATERECEIVERMODEL_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSerialPort;

// The receiver's update firmware, for tests: it answers "$PKEO20*13" with a
// PKEO30 sentence and then takes VQBUP frames (baud rate, options,
// packages, reboot), checks each section's CRC-32 after its last package
// and reports the result. In module mode it also answers the controller's
// rate and chip-select sentences, one section per chip.
//
// It runs over the peer end of a pseudo-terminal pair, its bytes paced at
// its current baud rate, or without a transport, driven by a plain loop
// through receive() and takeOutput(). Its frame and sentence code is its
// own, so it does not share a fault with the code under test.
//
// Faults are set by step and occurrence: from the nth time a step happens,
// for a number of times, a reply is lost, sent twice, corrupted or refused,
// the check fails, a chip selection is refused, the device stops answering
// or the link drops.
class UpdateReceiverModel : public QObject
{
    Q_OBJECT
public:
    enum Step
    {
        EnterUpdate,    // "$PKEO20*13"
        Baudrate,       // command 0x01
        Options,        // command 0x02
        Package,        // command 0x05
        Check,          // the 0x86 frame after a section's last package
        Reboot,         // command 0x06
        ChipSelect,     // "PKEO60,%d" (module)
        ControllerRate, // "PKEO01,%d" (module)
        StepCount
    };
    enum Fault
    {
        Lose,      // the reply is not sent
        Duplicate, // the reply is sent twice
        Corrupt,   // the reply's checksum is broken
        Refuse,    // the command is refused with the fault's ack (a package
                   // ack of 2 is accepted and refused only in name)
        FailCheck, // the check reports the fault's ack as its result
        Stall,     // from here on nothing is answered
        DropLink,  // the transport goes away instead of the reply
    };

    // A section as the device stored it.
    struct Section
    {
        int chip = 0;
        int type = 0;
        quint32 size = 0;
        quint32 address = 0;
        QByteArray data; // the image and its CRC-32, as the packages carried it
        int checkResult = -1;
    };

    explicit UpdateReceiverModel(bool module = false, int baudrate = 9600,
                                 QObject *parent = nullptr);
    ~UpdateReceiverModel() override;

    bool attachPty(const QString &path);
    bool isAttached() const;
    void detach();

    // Bytes from the host; without a transport the answers wait in
    // takeOutput().
    void receive(const QByteArray &bytes);
    QByteArray takeOutput();

    // Unpaced, answers go out at once whatever the rate (benchmarks).
    void setPaced(bool paced) { m_paced = paced; }

    void addFault(Step step, Fault fault, int nth = 1, int times = 1, int ack = 1);
    void clearFaults();

    int baudrate() const { return m_baudrate; }
    bool inUpdateMode() const { return m_updateMode; }
    int selectedChip() const { return m_selectedChip; }
    bool stalled() const { return m_stalled; }
    int seen(Step step) const { return m_seen[step]; }
    const QList<Section> &sections() const { return m_sections; }
    // Everything the host sent, and everything the device sent.
    const QByteArray &received() const { return m_received; }
    const QByteArray &sent() const { return m_sent; }

    // Helpers for tests that speak to the device by hand.
    static QByteArray frame(int command, const QByteArray &payload);
    static QByteArray sentence(const QByteArray &body);

    // Nothing of the line's traffic is with the device: all it was sent has
    // been read, and every answer has left its end of the line.
    bool idle() const;
    // The system holds nothing for port's end of a line, either way.
    static bool lineEndEmpty(const QSerialPort *port);

Q_SIGNALS:
    void stepSeen(UpdateReceiverModel::Step step, int occurrence);
    // The link went away by a DropLink fault.
    void linkDropped();

private:
    struct FaultEntry
    {
        Step step;
        Fault fault;
        int nth;
        int times;
        int ack;
    };
    struct Chunk
    {
        QByteArray bytes;
        qint64 startUs;
        double usPerByte;
        int written;
    };

    void onReadyRead();
    void onPace();
    void takeByte(quint8 byte);
    void onSentence(const QByteArray &line);
    void onFrame(const QByteArray &raw);
    const FaultEntry *faultAt(Step step, int occurrence) const;
    // Counts the step and tells which fault applies; false when the device
    // answers nothing (stalled or dropped).
    bool beginStep(Step step, const FaultEntry *&fault);
    void reply(Step step, const FaultEntry *fault, const QByteArray &bytes);
    void sendCheck();
    void replyFrame(Step step, const FaultEntry *fault, int command, const QByteArray &payload);
    void emitBytes(const QByteArray &bytes);
    void setRate(int baudrate);

    bool m_module;
    bool m_paced = true;
    int m_baudrate;
    int m_bootRate;
    bool m_updateMode = false;
    int m_selectedChip = 0;
    bool m_stalled = false;
    int m_seen[StepCount] = {};
    QList<FaultEntry> m_faults;

    // Frame and line assembly.
    bool m_inFrame = false;
    bool m_escape = false;
    QByteArray m_frame;
    QByteArray m_line;

    // The section being received.
    Section m_current;
    bool m_haveOptions = false;
    bool m_sectionDone = false;
    bool m_sectionStored = false;
    int m_expected = 1;
    QList<Section> m_sections;

    QPointer<QSerialPort> m_port;
    QTimer m_pacer;
    QElapsedTimer m_clock;
    QList<Chunk> m_outbox;
    QByteArray m_loopOutput;
    QByteArray m_received;
    QByteArray m_sent;
};

#endif
