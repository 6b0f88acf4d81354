#ifndef NTRIPREPLYREADER_H
#define NTRIPREPLYREADER_H

// Reads what a caster sends on the correction-stream connection: first its
// status line, which decides whether anything is passed on at all, then the
// RTCM3 headers in the stream, for the log. Qt Core only.

#include <QByteArray>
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

    // The status line, LF included, is held up to this many bytes.
    static constexpr int StatusLineBound = 4096;
    // A scan buffer grown past this (a stream without RTCM3 frames) keeps
    // only the bytes that may still begin a header.
    static constexpr int ScanBound = 64 * 1024;
    static constexpr int ScanTail = 9;

    // A new connection attempt: nothing held, nothing kept for the scan.
    void reset();

    // Takes one chunk as read from the socket and returns what goes on now,
    // unchanged: nothing until the status line is complete; then, when the
    // caster accepted, the held bytes and from there on every chunk whole;
    // nothing ever after a refusal.
    QByteArray take(const QByteArray &chunk);
    Status status() const { return m_status; }
    // The refused status line (CR LF cut off), printable characters only.
    const QString &refusal() const { return m_refusal; }

    // Appends bytes to the scan buffer and reports every header position in
    // it, one "Receive RTCM: ..." line each, appended to log separated by
    // LF. The buffer then keeps everything from the last header found, so
    // that header is reported again with the next bytes. Returns the count.
    int scan(const QByteArray &bytes, QString &log);
    const QByteArray &scanBuffer() const { return m_scan; }

    // "GET ... 200" from a caster's first line: "ICY 200" or "HTTP/1.x 200".
    static bool isAcceptance(const QByteArray &statusLine);

private:
    QByteArray m_held;
    QByteArray m_scan;
    // Positions of the scan buffer from 1 below this were examined and hold
    // no header; they need no second look (position 0 is looked at always).
    int m_examined = 0;
    Status m_status = Waiting;
    QString m_refusal;
};

#endif // NTRIPREPLYREADER_H
