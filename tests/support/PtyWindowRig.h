#ifndef PTYWINDOWRIG_H
#define PTYWINDOWRIG_H

// The real main window on the near end of a socat pseudo-terminal pair, its
// serial port opened through the tool button as a user opens it, and a
// simulated receiver on the far end whose bytes a test writes by hand.

#include "MainWindow.h"
#include "PtyPair.h"
#include "SimulatedReceiver.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

class PtyWindowRig
{
public:
    // Starts the pair, the receiver and the window with its port open.
    bool start();

    // Opens view id through the window's factory; null when the view of
    // that id is not of class View.
    template <class View> View *open(int id)
    {
        QMetaObject::invokeMethod(window.get(), "onSubwndToolbtnClicked", Q_ARG(int, id));
        return find<View>();
    }
    // The open view of class View in the MDI area, or null.
    template <class View> View *find() const
    {
        const auto subs = window->findChild<QMdiArea *>()->subWindowList();
        for (QMdiSubWindow *sub : subs)
            if (auto *view = qobject_cast<View *>(sub->widget()))
                return view;
        return nullptr;
    }
    int subWindowCount() const;

    // The receiver writes bytes; returns once the window has read them all.
    bool receive(const QByteArray &bytes);
    // Waits until the receiver has got n bytes from the window in all.
    bool waitForSent(int n) { return receiver.waitForReceived(n); }

    // Shows the window at 1600 x 1000, gives view's sub-window the size asked
    // for and returns the view as drawn; a null image when the window did not
    // show.
    QImage look(QWidget *view, QSize size);
    // With ORBALYX_SCREENSHOT_DIR set (scripts/view-screenshots.sh), saves
    // that look of the view and the screen there as
    // "<theme>-<language>-<name>-view.png" and "...-screen.png"; false when a
    // save failed. Without the folder nothing is shown or saved.
    bool saveLook(QWidget *view, const QString &name, QSize size);
    // Whether the screenshots are asked for; init() then applies their
    // appearance instead of the tests' plain settings.
    static bool looksWanted();

    PtyPair pty;
    SimulatedReceiver receiver;
    std::unique_ptr<MainWindow> window;
    qint64 windowGot = 0;
};

#endif // PTYWINDOWRIG_H
