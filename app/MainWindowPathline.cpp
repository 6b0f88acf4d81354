// Pathline track client of the main window: one record per epoch of the NMEA
// time and position signals, sent to the track viewer over TCP.
#include "MainWindow.h"

#include "NetworkDlg.h"
#include "SetTagDlg.h"
#include "dialog_hooks.h"

#include <QTcpSocket>
#include <QtDebug>
#include <memory>

void MainWindow::onTrackClicked(bool)
{
    if (trackSocket->state() == QAbstractSocket::ConnectedState) {
        trackSocket->disconnectFromHost();
        return;
    }
    const auto dlg = std::make_unique<NetworkDlg>();
    dlg->setServer(
        settings.value(QStringLiteral("Pathline/Addr"), QStringLiteral("127.0.0.1")).toString(),
        quint16(settings.value(QStringLiteral("Pathline/Port"), 13013).toUInt()));
    if (dialog_hooks::execDialog(dlg.get()) != QDialog::Accepted)
        return;
    track_state_clear(trackState);
    settings.setValue(QStringLiteral("Pathline/Addr"), dlg->address());
    settings.setValue(QStringLiteral("Pathline/Port"), dlg->port());
    // An attempt still looking up or connecting gives way to the new one.
    trackSocket->abort();
    trackSocket->connectToHost(dlg->address(), quint16(dlg->port()));
}

void MainWindow::onGnssLatlong(gnss_latlong latlong)
{
    track_state_position(trackState, latlong);
}

void MainWindow::onGnssTime(gnss_time time)
{
    const track_epoch epoch = track_state_classify(trackState, time);
    if (epoch == TRACK_EPOCH_SAME)
        return;
    // The record of the epoch that has just ended: the stream runs one epoch
    // behind, so that it carries the epoch's first valid position.
    if (epoch == TRACK_EPOCH_RECORD && trackSocket->state() == QAbstractSocket::ConnectedState) {
        const QByteArray record =
            formatTrackJson(trackState.time, trackState.latlong, tag).toLocal8Bit();
        qDebug() << "Send Track Json" << record;
        trackSocket->write(record);
    }
    track_state_advance(trackState, time);
}

void MainWindow::onTrackClientReadyRead()
{
    // Each read stands alone, as the viewer sends its replies.
    const QByteArray reply = trackSocket->readAll();
    if (!track_reply_is_error(reply))
        return;
    trackSocket->disconnectFromHost();
    onStatusMessage(QStringLiteral("Pathline: %1").arg(track_reply_text(reply)), 0);
}

void MainWindow::onSetTag()
{
    SetTagDlg dlg(this);
    dlg.setTag(tag);
    if (dialog_hooks::execDialog(&dlg) == QDialog::Accepted)
        tag = dlg.tag();
}
