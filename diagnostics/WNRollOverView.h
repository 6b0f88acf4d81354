#ifndef WNROLLOVERVIEW_H
#define WNROLLOVERVIEW_H

#include "MonotonicTimer.h"
#include "SendDropWatch.h"
#include "keobin_records.h"

#include <QByteArray>
#include <QWidget>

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

Q_SIGNALS:
    void sendMessage(QByteArray ba);

public Q_SLOTS:
    // The window's report of bytes no link took.
    void onSendDropped(const QByteArray &data, LinkDown why);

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

    Ui::WNRollOverView *ui;
    MonotonicTimer m_tickClock;
    test_state m_test;
    int m_timerId = 0;
    SendDropWatch m_sendWatch;
};

#endif // WNROLLOVERVIEW_H
