#ifndef LOST_BY_SILENCE_H
#define LOST_BY_SILENCE_H

#include <QByteArray>

class MainWindow;

// Whether the window's link to a receiver server that stopped answering
// was given up by the silence itself, as its system counts it from the
// server's last answer: the pace's limit, and a look or two past it on a
// busy machine, under twice it. A row's wait for the link to be said lost
// is a guard stretched by the load; this is its verdict, the same on any
// machine. told: the quiet the system counted.
bool lost_by_silence(const MainWindow &window, QByteArray *told);

#endif // LOST_BY_SILENCE_H
