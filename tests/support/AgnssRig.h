#ifndef AGNSSRIG_H
#define AGNSSRIG_H

// The main window with the AGNSS view open and a simulated receiver on the
// far end of its serial port that acknowledges every frame it gets.

#include "MainWindow.h"
#include "PtyPair.h"
#include "SimulatedReceiver.h"
#include "keobin_reader.h"

#include <memory>

class AGNSSView;

struct AgnssRig
{
    PtyPair pty;
    std::unique_ptr<MainWindow> main;
    SimulatedReceiver receiver;
    keobin_reader reader;
    int frames = 0;
    // Answers each frame with malformed, foreign and repeated answers around
    // the right one.
    bool hostileAnswers = false;
    // Off: the receiver only takes what it gets.
    bool answers = true;
    AGNSSView *view = nullptr;

    bool start();
    // Asks the data service on loopback at port.
    void download(quint16 port);
};

#endif // AGNSSRIG_H
