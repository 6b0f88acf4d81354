#ifndef KEOBINSENDER_H
#define KEOBINSENDER_H

#include "keobin_reader.h"
#include "keobin_records.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

// Feeds a buffer of KEOBIN frames to the receiver one frame at a time: the
// next frame goes out when the receiver acknowledged or refused the last one,
// or when it did not answer within the timeout.
class KeobinSender : public QObject
{
    Q_OBJECT
    // How long to wait for an answer; 10 s unless a test shortens it.
    Q_PROPERTY(int timeoutInterval READ timeoutInterval WRITE setTimeoutInterval)

public:
    explicit KeobinSender(QObject *parent = nullptr);

    void start(const QByteArray &data);
    void sendNext();

    int timeoutInterval() const { return timeoutMs; }
    void setTimeoutInterval(int ms) { timeoutMs = ms; }

Q_SIGNALS:
    void sendMessage(QByteArray ba);
    void reportProgress(int pos, int total);

public Q_SLOTS:
    void onRecvAckAck(const AckAck &ack);
    void onRecvAckNAck(const AckNAck &nack);
    void sendNextPackage();
    // Sends nothing more: what is left of the data is given up.
    void stop();

private Q_SLOTS:
    void sendKeobinMessage(const keobin_reader &reader);

private:
    void onAnswer(uint8_t cls, uint8_t sub);

    keobin_reader reader;
    QByteArray data;
    int32_t pos = 0;
    uint16_t expectedId = 0; // class + 256 * sub id of the frame sent last
    bool running = false;
    QTimer timer;
    int timeoutMs = 10000;
};

#endif // KEOBINSENDER_H
