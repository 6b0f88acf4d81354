#ifndef NTRIPREPLYREADER_H
#define NTRIPREPLYREADER_H

// Reads what a caster sends on the correction-stream connection: first its
// status line, which decides whether anything is passed on at all, and the
// header lines after it, which are not correction data; then the RTCM3
// headers in the stream, for the log. Qt Core only.

#include <QByteArray>
#include <QList>
#include <QString>

class NtripReplyReader
{
public:
    enum Status
    {
        Waiting,
        Accepted,
        Refused
    };

    // The status line, LF included, is held up to this many bytes; so is
    // each header line after it.
    static constexpr int StatusLineBound = 4096;
    // The status line and its header lines together.
    static constexpr int HeaderBound = 16 * 1024;

    // A new connection attempt: nothing held, nothing kept for the scan.
    void reset();

    // Takes one chunk as read from the socket and returns the correction
    // data in it, unchanged: nothing until the status line and the header
    // lines after it are through; then the bytes that follow them, and from
    // there on every chunk whole; nothing ever after a refusal.
    //
    // Header lines ("Name: value") follow an accepted status line up to an
    // empty line. A caster may send none ("ICY 200 OK" and the stream right
    // after it), so the data begins at the first byte that cannot begin a
    // header line, or after the empty line.
    QByteArray take(const QByteArray &chunk);
    Status status() const { return m_status; }
    // The status line once it is complete (CR LF cut off), printable
    // characters only: the refusal, or the acceptance.
    const QString &statusLine() const { return m_statusLine; }
    // True once the header is through and data may follow.
    bool streaming() const { return m_status == Accepted && !m_inHeader; }

    // Appends bytes to the scan buffer and reports every RTCM3 frame that is
    // whole by now (its length's worth of bytes and a good CRC-24Q), each
    // once over the whole stream, one "Receive RTCM: ..." line each,
    // appended to log separated by LF. The buffer then keeps only the bytes
    // from the first position that wants more bytes before it is told: less
    // than one frame at its longest. Returns the count.
    int scan(const QByteArray &bytes, QString &log);
    // The same, and appends to pieces what is now decided, in stream order:
    // each whole frame as one piece, each run of bytes between frames as
    // another. A frame not yet whole waits in the buffer for the rest.
    // A stream joined inside a frame begins with that frame's tail: the
    // bytes before the first whole frame since the reset are no piece,
    // unless more of them come than a frame can hold (a stream that is no
    // RTCM3), which then pass as they are.
    int scan(const QByteArray &bytes, QString &log, QList<QByteArray> &pieces);
    const QByteArray &scanBuffer() const { return m_scan; }

    // "GET ... 200" from a caster's first line: "ICY 200" or "HTTP/1.x 200".
    static bool isAcceptance(const QByteArray &statusLine);

private:
    void refuse(const QByteArray &line);
    // Consumes complete header lines from m_held; returns false while more
    // bytes are needed to decide.
    bool skipHeaderLines();
    int scan(const QByteArray &bytes, QString &log, QList<QByteArray> *pieces);

    QByteArray m_held;
    QByteArray m_scan;
    // Until the lead is settled, the bytes before the first whole frame.
    QByteArray m_lead;
    bool m_leadSettled = false;
    int m_headerBytes = 0;
    Status m_status = Waiting;
    bool m_inHeader = false;
    QString m_statusLine;
};

#endif // NTRIPREPLYREADER_H
