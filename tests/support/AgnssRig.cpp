/*
 * Joins the main window to a simulated receiver over a pseudo-terminal pair and answers the frames
 * the window sends. start() has to succeed before download(), which works through the view pointer
 * found there. Each answer is built from two bytes of the frame it answers, and the frame count
 * grows before the answer goes out.
 */
#include "AgnssRig.h"

#include "AGNSSView.h"
#include "window_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

bool AgnssRig::start()
{
    keobin_reader_clear(reader);
    if (!pty.start() || !window_on_serial_port(main, pty.appEnd()) ||
        !receiver.attachPty(pty.peerEnd()))
        return false;
    receiver.setResponder([this](SimulatedReceiver &r, const QByteArray &block) {
        if (!answers)
            return;
        for (const char c : block) {
            // The reader keeps its state between blocks, so a frame may arrive split over several
            // blocks or share one with others.
            if (!keobin_reader_push(reader, uint8_t(c)))
                continue;
            ++frames;
            const char ids[4] = {char(reader.buf[4]), char(reader.buf[5]), 0, 0};
            const QByteArray right = keobin_make_frame(0x05, 0x01, QByteArray(ids, 4));
            if (hostileAnswers) {
                const char other[4] = {char(reader.buf[4] ^ 0x40), char(reader.buf[5]), 0, 0};
                r.send(keobin_make_frame(0x05, 0x01, QByteArray()) +
                       keobin_make_frame(0x05, 0x01, QByteArray(ids, 2)) +
                       keobin_make_frame(0x05, 0x00, QByteArray(64, '\xFF')) +
                       keobin_make_frame(0x05, 0x00, QByteArray(other, 4)) +
                       QByteArray("\xBA\xCE\x04\x00\x05\x01", 6) + right.left(7));
                // The whole answer follows the broken bytes, twice, so the view also meets a
                // repeat.
                r.send(right + right);
                continue;
            }
            r.send(right);
        }
    });
    QMetaObject::invokeMethod(main.get(), "onSubwndToolbtnClicked", Q_ARG(int, 9));
    view = main->findChild<AGNSSView *>();
    return view != nullptr;
}

void AgnssRig::download(quint16 port)
{
    view->findChild<QLineEdit *>(QStringLiteral("lineEditServer"))
        ->setText(QStringLiteral("127.0.0.1"));
    view->findChild<QSpinBox *>(QStringLiteral("spinBoxPort"))->setValue(port);
    view->findChild<QPushButton *>(QStringLiteral("pushButtonAGNSS"))->click();
}
