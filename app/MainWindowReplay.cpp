// Paced replay of the main window.
#include "MainWindow.h"

#include "KeobinParser.h"
#include "NmeaParser.h"
#include "SeekReplayDialog.h"
#include "dialog_hooks.h"
#include "receive_road.h"
#include "replay_file.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace {

// The code of "Maximum": no wait between chunks.
constexpr int maximumSpeed = 5;

// Largest file a replay accepts: 4 GiB.
constexpr qint64 maximumReplaySize = Q_INT64_C(1) << 32;

// Sleeps in the event dispatcher until an event arrives or ms have passed,
// and handles what arrived. Waiting this way costs no processor time, unlike
// calling processEvents in a loop.
void processEventsUpTo(double ms)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(std::ceil(ms)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// trunc(position * 100.0 / size): in whole numbers, since both are below
// 2^39 the two agree exactly.
int sliderPercent(qint64 position, qint64 size)
{
    return int(position * 100 / size);
}

} // namespace

void MainWindow::updateReplaySpeed()
{
    for (QAction *act : replaySpeedGroup->actions())
        act->setChecked(act->data().toInt() == replaySpeed);
}

void MainWindow::onReplaySpeedSelected(QAction *action)
{
    replaySpeed = action->data().toInt();
}

void MainWindow::onReplayToolButtonClicked(bool)
{
    if (replayFile->isOpen()) {
        replayFile->close();
        // What the echo still had waiting for the link is not sent.
        sendQueue.dropEcho();
        serverLink->dropEcho();
        return;
    }
    // A stopped replay held by Pause has not left its loop yet.
    if (replayRunning)
        return;
    const QString name =
        dialog_hooks::openFileName(this, tr("Open"), replayFile->fileName(),
                                   QStringLiteral("Text files (*.txt *.log);;All files(*.*)"));
    if (name.isEmpty())
        return;
    replayFile->setFileName(name);
    replay();
}

void MainWindow::onReplaySlider(int value)
{
    replayProgress->setText(QString::asprintf("%3d%%", value));
}

void MainWindow::onReplaySliderAction(int)
{
    if (!replayFile->isOpen())
        return;
    // The slider's new position; its value follows only after this signal.
    const qint64 offset = replayFile->size() * replaySlider->sliderPosition() / 100;
    replayPosition = offset;
    replayFile->seek(offset);
    seekRequested = true;
}

void MainWindow::onPauseToolButtonClicked(bool checked)
{
    pauseButton->setIcon(
        QIcon(checked ? QStringLiteral(":/gfx/resumex.png") : QStringLiteral(":/gfx/pausex.png")));
}

void MainWindow::seekReplay()
{
    // The search in progress handles events, the Seek entry's among them.
    if (seekSearching)
        return;
    if (!seekDialog)
        seekDialog = new SeekReplayDialog(this);
    if (dialog_hooks::execDialog(seekDialog) != QDialog::Accepted)
        return;
    const QString token = seekDialog->token();
    if (!replayFile->isOpen())
        return;

    // A large file takes a while: the window keeps painting and reading the
    // link between the pieces, and a search that outlasts half a second
    // shows its progress and may be cancelled. Until then the user's input
    // waits, so nothing but the search moves the file meanwhile; then the
    // progress dialog holds it off the window.
    const QScopedValueRollback<bool> searching(seekSearching, true);
    QProgressDialog progress(this);
    progress.setLabelText(tr("Seeking %1...").arg(token));
    progress.setRange(0, 1000);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    const qint64 start = replayFile->pos();
    bool found = false;
    const qint64 target =
        replay_find_token(*replayFile, token, &found, [this, &progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            QCoreApplication::processEvents(
                progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            return !closing && replayFile->isOpen() && !progress.wasCanceled();
        });
    progress.close();
    // Stopped, closed or cancelled meanwhile: the replay goes on from where
    // it was, or not at all.
    if (target < 0) {
        if (replayFile->isOpen())
            replayFile->seek(start);
        return;
    }
    qDebug() << "Seek Replay" << target << found;
    replayFile->seek(target);
    if (!found) {
        onStatusMessage(QStringLiteral("Can't found token: %1").arg(token), 3000);
        return;
    }
    seekRequested = true;
    replayPosition = replayFile->pos();
    replaySlider->setValue(int(replayPosition * 100 / replayFile->size()));
    onStatusMessage(QStringLiteral("Seek replay file to: %1").arg(token), 3000);
}

void MainWindow::publishReplayChunk(const QByteArray &chunk, bool last)
{
    if (!chunk.isEmpty())
        Q_EMIT broadcastReplayData(chunk);
    if (!actionEcho->isChecked()) {
        // Turned on again, the echo starts with the next whole piece.
        replay_echo_jump(replayEcho);
        replayEchoJumpAt = -1;
        return;
    }
    // Chunks end inside sentences and frames; the echo hands the road only
    // whole ones, so a command sent meanwhile cannot land inside one.
    QByteArray whole;
    if (replayEchoJumpAt >= 0 && replayEchoJumpAt <= chunk.size()) {
        whole = replay_echo_take(replayEcho, chunk.left(replayEchoJumpAt));
        replay_echo_jump(replayEcho);
        whole += replay_echo_take(replayEcho, chunk.mid(replayEchoJumpAt));
    } else {
        whole = replay_echo_take(replayEcho, chunk);
    }
    replayEchoJumpAt = -1;
    if (last)
        whole += replay_echo_rest(replayEcho);
    handReplayEcho(whole);
}

bool MainWindow::handReplayEcho(const QByteArray &whole)
{
    // At any speed the echo waits for the link: what waits for it stays
    // within about a second of what the link drains, so a command sent
    // meanwhile goes within that second and nothing piles up in memory.
    // The views wait with it: "Maximum" is as fast as the receiver takes
    // the echo.
    // Since the echo began to wait here, on the clock the system counts the
    // server's silence on.
    QElapsedTimer waited;
    for (qsizetype at = 0; at < whole.size();) {
        // Stopped: the block in hand still reaches the views, not the link.
        if (closing || !replayFile->isOpen() || !actionEcho->isChecked())
            return false;
        if (!serialPort->isOpen() && !networkLinkUp()) {
            // Nowhere to go: dropped as the road drops it.
            onSendSerialData(whole.mid(at));
            return true;
        }
        const qint64 rate = linkRate();
        const qint64 bound = rate * EchoWaitMs / 1000;
        const qint64 waiting = echoBacklog();
        if (rate > 0 && waiting > bound) {
            // A receiver server gone quiet may be gone: the echo waits for
            // the link's verdict without a word, and is said paced by the
            // server only once it has answered while the echo waited.
            if (!waited.isValid())
                waited.start();
            if (!linkVerdictPending() && linkQuietMs() <= waited.elapsed())
                sayReplayPacedByLink();
            // Woken when about enough has drained, or by any event.
            processEventsUpTo(std::clamp<double>((waiting - bound) * 1000.0 / rate, 1.0, 50.0));
            continue;
        }
        const qint64 block = std::max(HandLeast, rate * EchoBlockMs / 1000);
        const qsizetype end = at + replay_echo_span(whole, at, block);
        sendOnRoad(whole.mid(at, end - at), SendQueue::Kind::Echo);
        at = end;
    }
    return true;
}

// A long recording echoed to a slow line takes the line's time, hours where
// the speed chosen would take minutes: without a word the replay would look
// stuck.
void MainWindow::sayReplayPacedByLink()
{
    if (!replayPaceSaid.isEmpty())
        return;
    replayPaceSaid =
        serialPort->isOpen()
            ? tr("Echo: the replay goes at the pace of %1 at %2 baud.")
                  .arg(serialPort->portName())
                  .arg(serialPort->baudRate())
            : tr("Echo: the replay goes at the pace the receiver server takes it.");
    onStatusMessage(replayPaceSaid, 0);
}

void MainWindow::waitReplayPace()
{
    if (closing)
        return;
    // Fixed at the cut: a new speed applies from the next chunk, except
    // "Maximum", which ends this wait at once.
    const double waitMs = std::ldexp(1000.0, -replaySpeed);
    while (replaySpeed != maximumSpeed && replayFile->isOpen() && !closing) {
        const double left = waitMs - replayClock.nsecsElapsed() / 1e6;
        if (left <= 0)
            break;
        processEventsUpTo(left);
    }
}

void MainWindow::holdReplayWhilePaused()
{
    // Releasing Pause, closing the window or any other change arrives as an
    // event; until one does, the thread sleeps.
    while (!closing && pauseButton->isChecked())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MainWindow::replay()
{
    if (replayRunning)
        return;
    replaySlider->setValue(0);
    replayPosition = 0;

    const qint64 size = replayFile->size();
    if (size == 0 || size > maximumReplaySize) {
        onStatusMessage(tr("Illegal replay file size(%1bytes).").arg(size), 3000);
        return;
    }
    if (!replayFile->open(QIODevice::ReadOnly))
        return;
    const QScopedValueRollback<bool> running(replayRunning, true);

    replay_cutter cutter;
    replay_cutter_start(cutter, replay_probe(*replayFile));
    replay_echo_start(replayEcho);
    replayEchoJumpAt = -1;
    replayPaceSaid.clear();

    // Pause can only change while events are handled; following the button
    // keeps a call per byte out of the loop.
    bool paused = pauseButton->isChecked();
    const QMetaObject::Connection pauseWatch = connect(pauseButton, &QAbstractButton::toggled, this,
                                                       [&paused](bool down) { paused = down; });

    const auto holdFeed = [this, &paused] { return paused || seekRequested; };

    nmea_reader_clear(nmeaReader);
    keobin_reader_clear(keobinReader);
    replayClock.restart();
    QElapsedTimer runClock;
    runClock.start();
    seekRequested = false;
    // The chunk: bytes carried over from earlier blocks, then those of the
    // current block from chunkStart on.
    QByteArray carried;
    qsizetype chunkStart = 0;
    bool reachedEnd = false;

    // Replay positions in [sliderLow, sliderHigh) show as the slider's
    // current percentage: the division is done only when it changes.
    qint64 sliderLow = 0;
    qint64 sliderHigh = 0;

    while (!closing && replayFile->isOpen()) {
        // Whatever moved the file before this read is where it reads from,
        // so a seek made between two blocks keeps the block it lands in.
        if (seekRequested)
            replayEchoJumpAt = carried.size();
        seekRequested = false;
        const QByteArray block = replayFile->read(REPLAY_BLOCK_SIZE);
        const qsizetype blockSize = block.size();
        qsizetype used = blockSize;
        chunkStart = 0;
        const char *const bytes = block.constData();
        for (qsizetype i = 0; i < blockSize;) {
            // The bytes up to the next cut (or the block's end) go to the
            // parsers as one run; a slot that pauses or seeks stops it after
            // the byte whose signal it answered.
            // Held already (Pause down from the start, or the window
            // closing under it), the loop goes on a byte at a time.
            const qsizetype limit = holdFeed() ? i + 1 : blockSize;
            const replay_cutter before = cutter;
            const qsizetype chunkBefore = carried.size() + (i - chunkStart);
            const qsizetype cut =
                i + replay_cutter_scan(cutter, bytes + i, limit - i, chunkBefore);
            const qsizetype runEnd = std::min(cut + 1, limit);
            const qsizetype next =
                i + receive_road_feed(*nmeaParser, nmeaReader, *keobinParser, keobinReader,
                                      bytes + i, runEnd - i, holdFeed);
            if (next < runEnd) {
                // Stopped short of the cut: the cutter stands after the last
                // byte fed, as the file goes on from there (or from a seek).
                cutter = before;
                replay_cutter_scan(cutter, bytes + i, next - i, chunkBefore);
            }
            // A seek made in a slot has set the position already.
            if (!seekRequested)
                replayPosition += next - i;
            i = next;
            if ((replayPosition >= sliderHigh || replayPosition < sliderLow) && !seekRequested &&
                !replaySlider->isSliderDown()) {
                const int percent = sliderPercent(replayPosition, size);
                if (percent != replaySlider->value())
                    replaySlider->setValue(percent);
                sliderLow = replayPosition;
                sliderHigh = ((qint64(percent) + 1) * size + 99) / 100;
            }

            if (i == cut + 1) {
                publishReplayChunk(carried + block.mid(chunkStart, i - chunkStart));
                carried.clear();
                chunkStart = i;
                waitReplayPace();
                replayClock.restart();
            }

            if (paused)
                holdReplayWhilePaused();
            if (seekRequested) {
                seekRequested = false;
                replayEchoJumpAt = carried.size() + (i - chunkStart);
                used = i;
                break;
            }
        }
        carried += block.mid(chunkStart, used - chunkStart);
        // A failed read ends the replay like the end of the file, rather
        // than asking again forever.
        if (replayFile->isOpen() && (block.isEmpty() || replayFile->atEnd())) {
            // The bytes after the last cut belong to the recording too, and
            // so do those the echo still holds.
            if (!carried.isEmpty() || actionEcho->isChecked())
                publishReplayChunk(carried, true);
            carried.clear();
            reachedEnd = replayFile->isOpen();
            replayFile->close();
        }
        QCoreApplication::processEvents();
    }

    disconnect(pauseWatch);
    // Stopped, not played to its end: the echo still waiting is dropped.
    if (!reachedEnd) {
        sendQueue.dropEcho();
        serverLink->dropEcho();
    }
    if (!replayPaceSaid.isEmpty() && statusBar()->currentMessage() == replayPaceSaid)
        statusBar()->clearMessage();
    qDebug() << "Replay cost" << runClock.elapsed();
    nmea_reader_clear(nmeaReader);
    endReceivedStream();
    keobin_reader_clear(keobinReader);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls())
        return;
    // Also while a stopped replay is still held by Pause, or a drop is about
    // to start: the drop would otherwise be lost without a word.
    if (replayFile->isOpen() || replayRunning || replayDropDelay.isActive()) {
        onStatusMessage(tr("Please stop the current replay."), 3000);
        return;
    }
    event->acceptProposedAction();
    replayFile->setFileName(data->urls().first().toLocalFile());
    replayDropDelay.start(this);
}
