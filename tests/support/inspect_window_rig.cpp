/*
 * Builds a shown main window on emptied settings, borrows the two parsers the window owns, and
 * drives them with raw bytes; the parser pointers are dead once the destructor deletes the window.
 */
#include "inspect_window_rig.h"

#include "FlushPacer.h"

#include <QCoreApplication>
#include <QSettings>

InspectWindowRig::InspectWindowRig()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // A default QSettings finds its store by the two names set above, so they come first.
    QSettings().clear();
    window = new MainWindow;
    window->resize(1200, 800);
    window->show();
    nmea = window->findChild<NmeaParser *>();
    keobin = window->findChild<KeobinParser *>();
}

InspectWindowRig::~InspectWindowRig()
{
    delete window;
}

void InspectWindowRig::openView(int id)
{
    QMetaObject::invokeMethod(window, "onSubwndToolbtnClicked", Q_ARG(int, id));
}

void InspectWindowRig::feed(const QByteArray &bytes)
{
    for (char c : bytes) {
        nmea->parseByte(nmeaReader, c);
        keobin->parseByte(keobinReader, uchar(c));
    }
}

void InspectWindowRig::flush(QWidget *view)
{
    const auto pacers = view->findChildren<FlushPacer *>();
    for (FlushPacer *pacer : pacers)
        pacer->flushNow();
}
