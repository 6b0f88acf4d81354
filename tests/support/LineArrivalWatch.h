#ifndef LINEARRIVALWATCH_H
#define LINEARRIVALWATCH_H

#include <QtGlobal>
#include <mutex>
#include <thread>

// When bytes came to a descriptor that a busy event loop reads later: a
// thread of its own waits on it and notes, by the monotonic clock the
// window reads, when it first had something to read since the last read.
// A simulated line starts carrying bytes when they came, as a wire would,
// not when its loop found time for them: on a loaded machine that turn may
// come a second late, and the line would fall that far behind the rate the
// window paces it by.
class LineArrivalWatch
{
public:
    explicit LineArrivalWatch(int descriptor);
    ~LineArrivalWatch();
    LineArrivalWatch(const LineArrivalWatch &) = delete;
    LineArrivalWatch &operator=(const LineArrivalWatch &) = delete;

    // Called after each read of the descriptor: when what that read took
    // first came, as far as the watch saw it before the read (-1: it did
    // not), never before the read before it. The watch then waits for more.
    qint64 read(qint64 nowNs);

private:
    void run();

    int m_descriptor;
    int m_wake = -1; // an eventfd: a read happened, or the watch ends
    std::thread m_thread;
    std::mutex m_mutex;
    quint64 m_reads = 0;     // reads so far
    quint64 m_seenAfter = 0; // the reads before the arrival noted
    qint64 m_arrivedNs = -1; // when it was noted (-1: none)
    qint64 m_lastReadNs = -1;
    bool m_stop = false;
};

#endif // LINEARRIVALWATCH_H
