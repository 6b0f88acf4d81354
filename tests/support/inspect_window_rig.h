#ifndef INSPECT_WINDOW_RIG_H
#define INSPECT_WINDOW_RIG_H

// A main window for the inspection-view tests: views opened by the factory as
// a user opens them, bytes fed through the window's own parsers, and the
// consoles' waiting text written out on demand instead of after a wait.

#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"

#include <QByteArray>
#include <QMdiArea>
#include <QMdiSubWindow>

class InspectWindowRig
{
public:
    InspectWindowRig();
    ~InspectWindowRig();

    // Opens view id through the window's view factory; null when the view
    // of that id is not of class View.
    template <class View> View *open(int id)
    {
        openView(id);
        const auto subs = window->findChild<QMdiArea *>()->subWindowList();
        for (QMdiSubWindow *sub : subs)
            if (auto *view = qobject_cast<View *>(sub->widget()))
                return view;
        return nullptr;
    }
    // Every byte to the NMEA parser, then to the KEOBIN parser, as the
    // window's receive road does.
    void feed(const QByteArray &bytes);
    // Writes what a console keeps waiting for its next paced write.
    static void flush(QWidget *view);

    MainWindow *window;
    NmeaParser *nmea;
    KeobinParser *keobin;

private:
    void openView(int id);

    nmea_reader nmeaReader{};
    keobin_reader keobinReader{};
};

#endif // INSPECT_WINDOW_RIG_H
