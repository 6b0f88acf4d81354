/*
 * Words the connection's quiet time into told, which must not be null, before judging it.
 */
#include "lost_by_silence.h"

#include "MainWindow.h"
#include "ReceiverServerConnection.h"

bool lost_by_silence(const MainWindow &window, QByteArray *told)
{
    const qint64 quiet = window.serverConnection().quietMs();
    *told = "given up after " + QByteArray::number(quiet) + " ms of silence, " +
            QByteArray::number(ReceiverServerConnection::SilenceMs) + " ms the pace's limit";
    // Exactly the limit passes; exactly twice it fails.
    return quiet >= ReceiverServerConnection::SilenceMs &&
           quiet < 2 * ReceiverServerConnection::SilenceMs;
}
