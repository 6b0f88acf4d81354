#ifndef AGNSSREPLY_H
#define AGNSSREPLY_H

// Assembles the assisted-GNSS data service's reply: a text header that
// announces a byte count ("DataLength: " and decimal digits), ended by the
// first byte 0xBA, then exactly that many bytes of KEOBIN frames: more bytes
// than announced, or a close before they all came, reject the reply. Bounded:
// a header or an announcement beyond the limits below rejects the reply
// instead of growing without end. Qt Core only.

#include <QByteArray>
#include <QString>

class AgnssReply
{
public:
    enum State
    {
        Waiting,
        Complete,
        Rejected
    };

    static constexpr int HeaderBound = 64 * 1024;
    static constexpr qint64 LengthBound = 16 * 1024 * 1024;

    // A new download: nothing held.
    void reset();

    // Appends one chunk as read from the socket and tests the reply; once
    // complete or rejected, further chunks are ignored.
    State take(const QByteArray &chunk);
    // The service closed the connection: a reply still waiting for bytes
    // is rejected.
    State finish();

    State state() const { return m_state; }
    // The announced byte count; -1 while no count was read.
    qint64 announced() const { return m_announced; }
    // The index of the first byte 0xBA; -1 while none arrived.
    int headerEnd() const { return m_headerEnd; }
    // Everything received, in order.
    const QByteArray &buffer() const { return m_buffer; }
    // The bytes before the first 0xBA, or all of them when there is none.
    QByteArray header() const;
    // From the first 0xBA to the end: the announced count exactly once the
    // reply is complete (a reply with more bytes is rejected); empty without
    // a 0xBA.
    QByteArray dataPart() const;
    // The data part moved out rather than copied (a reply runs to megabytes):
    // the reply keeps its state and header and holds no data bytes after it.
    QByteArray takeDataPart();
    qint64 dataSize() const;
    // Why the reply was rejected, for the log.
    const QString &rejection() const { return m_rejection; }

private:
    // Reads the count from the header and the one byte after it; the first
    // "DataLength: " followed by digits and one more byte decides.
    void readAnnouncement();
    State reject(const QString &why);

    QByteArray m_buffer;
    int m_headerEnd = -1;
    // Where the next look for the count begins: no occurrence of the key
    // starts before it unless it is the one still being read.
    int m_searchFrom = 0;
    bool m_countFinal = false;
    qint64 m_announced = -1;
    State m_state = Waiting;
    QString m_rejection;
};

#endif // AGNSSREPLY_H
