#ifndef WNROLLOVERVIEW_H
#define WNROLLOVERVIEW_H

#include "MonotonicTimer.h"
#include "SendDropWatch.h"
#include "keobin_records.h"

#include <QByteArray>
#include <QWidget>
#include <functional>

class QLabel;

namespace Ui {
class WNRollOverView;
}
class KeobinParser;
class ShellWindow;

// Sets the receiver's GPS week-number roll-over reference and checks it after
// a power cycle: Setup writes it and saves the configuration, Test polls it
// and marks the answer right or wrong.
class WNRollOverView : public QWidget
{
    Q_OBJECT

public:
    explicit WNRollOverView(QWidget *parent = nullptr);
    ~WNRollOverView() override;
    QSize minimumSizeHint() const override;

    // Opens the view in the window's MDI area, or brings the open one to the
    // front: it sends through the window and hears the window's KEOBIN
    // parser. At most one is open at a time.
    static WNRollOverView *openIn(ShellWindow *main, KeobinParser *keobin);

    // The reference Setup writes and Test expects back.
    static constexpr quint16 RollOverReference = 2580;

    // The window's send road numbers (ShellWindow::roadBlocksTaken,
    // roadBlocksGone and roadBlocksLeft): Setup's mark waits until its
    // messages have left the line, or the receiver server's end has
    // acknowledged them. Without them the mark follows the wait alone.
    void watchRoad(std::function<quint64()> taken, std::function<quint64()> gone,
                   std::function<quint64()> left);

Q_SIGNALS:
    void sendMessage(QByteArray ba);

public Q_SLOTS:
    // The window's report of bytes no link took.
    void onSendDropped(const QByteArray &data, LinkDown why);
    // The link went down, or the serial port closed: Setup's messages that
    // had not arrived never will.
    void onLinkDown(LinkDown why);
    // The receiver server answers but takes nothing: said on the setup line
    // until it reads again or the link goes down.
    void onLinkNotTaking(bool notTaking);
    void onSerialportClosed(bool deviceGone);
    // A connection to the receiver server that was being made came up or
    // failed (ShellWindow::broadcastServerAttemptEnded): a command that
    // found no link while it was made is said of the outcome.
    void onServerAttemptEnded(bool made, LinkDown why);

private Q_SLOTS:
    void setTestResult(bool ok);
    void onCfgNavX(cfg_navx navx);
    void on_pushButtonSetup_clicked();
    void on_pushButtonTest_clicked();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct test_state
    {
        quint16 rollOver = 0;
        bool answered = false;
        bool running = false;
        int timeoutMs = 0;
        int elapsedMs = 0;

        void init(int timeout) { *this = test_state{0, false, false, timeout, 0}; }
        void start() { running = true; }
        void stop() { running = false; }
        void addElapsed(int ms)
        {
            if (running)
                elapsedMs += ms;
        }
        bool timedOut() const { return elapsedMs >= timeoutMs; }
    };

    // A command that found no link, in the words of the link that failed.
    static QString notSentText(LinkDown why);
    static QStringList notSentTexts();
    // Keeps label wide enough for the widest of the texts it will show.
    static void reserveWidth(QLabel *label, const QStringList &texts);
    // Whether Setup's messages have arrived as far as the road tells.
    bool setupArrived() const;
    // Shows the right mark once the wait is over and the messages arrived.
    void settleSetup();
    // The link lost Setup's messages on the way.
    void failSetup(LinkDown why);

    Ui::WNRollOverView *ui;
    MonotonicTimer m_tickClock;
    test_state m_test;
    int m_timerId = 0;
    SendDropWatch m_sendWatch;
    // Setup's messages on their way: the road's number of the last of
    // them (0 once known arrived), whether Setup's wait is over, and which
    // press they belong to.
    bool m_setupPending = false;
    bool m_linkNotTaking = false;
    bool m_setupWaited = false;
    quint64 m_setupNumber = 0;
    int m_setupPress = 0;
    // Setup's or Test's command found no link while a connection to the
    // receiver server was being made: what their lines say of it waits on
    // the attempt's outcome.
    bool m_setupAwaitsAttempt = false;
    bool m_testAwaitsAttempt = false;
    std::function<quint64()> m_roadTaken;
    std::function<quint64()> m_roadGone;
    std::function<quint64()> m_roadLeft;
};

#endif // WNROLLOVERVIEW_H
