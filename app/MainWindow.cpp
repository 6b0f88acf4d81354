/*
 * Assembles the main window and keeps its status line. The constructor builds the tool bar, then
 * the menus, which reuse the buttons and popup menus made there, then the status bar, and only
 * then creates the serial, server and track links, connects them to slots, restores settings and
 * starts the timers. Menu entries mostly click the matching tool button or call the same slot, so
 * one path serves both. Messages go through onStatusMessage() to the status bar and the log, and
 * event() keeps pointer tips from wiping them early. The destructor undoes this in a fixed order:
 * views first, then links and files, the log last of these.
 */
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AboutUs.h"
#include "KeobinParser.h"
#include "NmeaParser.h"
#include "StatusLog.h"
#include "app_files.h"
#include "appearance.h"
#include "dialog_hooks.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QSlider>
#include <QStatusBar>
#include <QTcpSocket>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtDebug>

namespace {

// One row of the table below; its index is the view's id, which is also the button's id in
// viewButtons. The texts are only marked for translation here and are translated when the tool bar
// and menus are built, so the context given there must stay "MainWindow", as in QT_TRANSLATE_NOOP.
struct ViewEntry
{
    const char *icon;
    const char *tip;
    const char *menuText; // nullptr: the view opens only from its button
};

// The 23 views by id: tool-button icon and tip, and the View menu entry.
const ViewEntry viewEntries[MainWindow::ViewCount] = {
    {":/gfx/nmeaview.png", QT_TRANSLATE_NOOP("MainWindow", "Select NMEA view"),
     QT_TRANSLATE_NOOP("MainWindow", "NMEA")},
    {":/gfx/hexview.png", QT_TRANSLATE_NOOP("MainWindow", "Select hex view"),
     QT_TRANSLATE_NOOP("MainWindow", "Hex")},
    {":/gfx/clockx.png", QT_TRANSLATE_NOOP("MainWindow", "Select basic view"),
     QT_TRANSLATE_NOOP("MainWindow", "Basic")},
    {":/gfx/fixview.png", QT_TRANSLATE_NOOP("MainWindow", "Select fix view"),
     QT_TRANSLATE_NOOP("MainWindow", "Fix")},
    {":/gfx/cn0view.png", QT_TRANSLATE_NOOP("MainWindow", "Select CN0 view"),
     QT_TRANSLATE_NOOP("MainWindow", "CN0")},
    {":/gfx/constellation.png", QT_TRANSLATE_NOOP("MainWindow", "Select constellation view"),
     QT_TRANSLATE_NOOP("MainWindow", "Constellation")},
    {":/gfx/cog.png", QT_TRANSLATE_NOOP("MainWindow", "Select configuration view"),
     QT_TRANSLATE_NOOP("MainWindow", "Configuration")},
    {":/gfx/tableview.png", QT_TRANSLATE_NOOP("MainWindow", "Select data view"),
     QT_TRANSLATE_NOOP("MainWindow", "Data")},
    {":/gfx/treeview.png", QT_TRANSLATE_NOOP("MainWindow", "Select message view"),
     QT_TRANSLATE_NOOP("MainWindow", "Message")},
    {":/gfx/clouddownload.png", QT_TRANSLATE_NOOP("MainWindow", "Select AGNSS view"),
     QT_TRANSLATE_NOOP("MainWindow", "AGNSS")},
    {":/gfx/direction.png", QT_TRANSLATE_NOOP("MainWindow", "Select tessel view"),
     QT_TRANSLATE_NOOP("MainWindow", "Tessel")},
    {":/gfx/pigeon.png", QT_TRANSLATE_NOOP("MainWindow", "Select debug view"),
     QT_TRANSLATE_NOOP("MainWindow", "Debug")},
    {":/gfx/reboottest.png", QT_TRANSLATE_NOOP("MainWindow", "Select reboot test view"),
     QT_TRANSLATE_NOOP("MainWindow", "RebootTest")},
    {":/gfx/1pps.png", QT_TRANSLATE_NOOP("MainWindow", "Select 1pps test view"),
     QT_TRANSLATE_NOOP("MainWindow", "1PPSTest")},
    {":/gfx/traffic.png", QT_TRANSLATE_NOOP("MainWindow", "Select package view"),
     QT_TRANSLATE_NOOP("MainWindow", "Package")},
    {":/gfx/flashram.png", QT_TRANSLATE_NOOP("MainWindow", "Select FlashRam view"),
     QT_TRANSLATE_NOOP("MainWindow", "Flash&&RAM")},
    {":/gfx/histogram.png", QT_TRANSLATE_NOOP("MainWindow", "Select ChipTestData view"),
     QT_TRANSLATE_NOOP("MainWindow", "ChipTestData")},
    {":/gfx/ntrip.png", QT_TRANSLATE_NOOP("MainWindow", "Select NTRIP view"),
     QT_TRANSLATE_NOOP("MainWindow", "NtripView")},
    {":/gfx/iq.png", QT_TRANSLATE_NOOP("MainWindow", "Select IF chart view"),
     QT_TRANSLATE_NOOP("MainWindow", "IFChartView")},
    {":/gfx/chartview.png", QT_TRANSLATE_NOOP("MainWindow", "Select plots view"),
     QT_TRANSLATE_NOOP("MainWindow", "PlotsView")},
    {":/gfx/figure.png", QT_TRANSLATE_NOOP("MainWindow", "Select figure view"),
     QT_TRANSLATE_NOOP("MainWindow", "FigureView")},
    {":/gfx/analyze.png", QT_TRANSLATE_NOOP("MainWindow", "Select GNA view"),
     QT_TRANSLATE_NOOP("MainWindow", "GNAView")},
    {":/gfx/cfgrf.png", QT_TRANSLATE_NOOP("MainWindow", "Select CFG-RF view"), nullptr},
};

// The tip is set twice: the tool tip shows at the pointer, the status tip in the status bar.
// createMenus() copies the status tip from several of these buttons to the matching entries. The
// parent owns the button.
QToolButton *makeToolButton(QWidget *parent, const QString &icon, const QString &tip,
                            bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    button->setStatusTip(tip);
    button->setCheckable(checkable);
    return button;
}

QFrame *makeStatusSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The order matters: each step uses what earlier ones made, and the connections need both ends to
// exist. Objects created without a parent here must be deleted in the destructor.
MainWindow::MainWindow(QWidget *parent) : ShellWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    statusBar()->setStyleSheet(QStringLiteral("QStatusBar {border-top: 1px solid gray;}"));
    closing = false;
    setWindowTitle(QStringLiteral("Orbalyx3"));

    // The status log goes on from run to run in the program's data folder,
    // never in the folder it was started from, which may hold a log.txt of
    // the user's. When it cannot be opened, messages still reach the status
    // bar.
    statusLog = new StatusLog(app_data_file(QStringLiteral("log.txt")));
    // The outcome is only remembered here. statusLogOff() replaces the status bar's tip, so it has
    // to run after the tip naming the log file is set further down; called at once, its failure
    // tip would be overwritten by that file name.
    const bool logging = statusLog->open(
        QStringLiteral("[%1]Orbalyx3.0.112 started")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));

    mdiArea = new QMdiArea(this);
    setCentralWidget(mdiArea);

    saveFile = new QFile;
    replayFile = new QFile;
    replaySpeed = 0;
    replayPosition = 0;

    // The tool bar must come first: createMenus() puts menuPorts, menuBaudrates and
    // menuReplaySpeed into the menu bar and reads icons and tips from buttons that createToolBar()
    // makes.
    createToolBar();
    createMenus();
    createStatusBar();
    // Where the status messages are kept, for a user looking for them.
    statusBar()->setToolTip(
        tr("Status log: %1").arg(QDir::toNativeSeparators(statusLog->fileName())));
    if (!logging)
        statusLogOff();

    rxBytes = 0;
    serialPort = new QSerialPort;
    qDebug() << serialPort->flowControl() << serialPort->portName() << serialPort->baudRate()
             << serialPort->parity() << serialPort->dataBits() << serialPort->stopBits()
             << serialPort->readBufferSize();
    connect(serialPort, &QSerialPort::readyRead, this, &MainWindow::onSerialReadyRead);
    connect(serialPort, &QSerialPort::errorOccurred, this, &MainWindow::onSerialPortError);
    connect(serialPort, &QSerialPort::bytesWritten, this, &MainWindow::onSerialBytesWritten);
    serialPace.setPort(serialPort);
    // Single shot: each start gives one call of pumpSendQueue() about 10 ms later, so whoever
    // still has bytes waiting must start the timer again.
    linePumpTimer.setSingleShot(true);
    linePumpTimer.setInterval(10);
    connect(&linePumpTimer, &QTimer::timeout, this, &MainWindow::pumpSendQueue);

    // networkSocket is borrowed from the link, not a second connection. The destructor therefore
    // deletes serverLink and merely clears the socket pointer.
    serverLink = new ReceiverServerLink;
    networkSocket = serverLink->socket();
    // Caps what Qt buffers for this socket. Once that much is unread, further bytes stay with the
    // system, and TCP's flow control slows the sender instead of memory growing here.
    networkSocket->setReadBufferSize(NetworkReadSlice);
    connect(networkSocket, &QTcpSocket::readyRead, this, &MainWindow::onSocketReadyRead);
    connect(networkSocket, &QTcpSocket::connected, this, &MainWindow::onNetworkConnected);
    connect(networkSocket, &QTcpSocket::disconnected, this, &MainWindow::onNetworkDisconnected);
    connect(networkSocket, &QTcpSocket::errorOccurred, this, &MainWindow::onNetworkError);
    connect(serverLink, &ReceiverServerLink::handedOn, this, &MainWindow::broadcastSendToReceiver);
    connect(serverLink, &ReceiverServerLink::correctionDropped, this,
            &MainWindow::broadcastCorrectionDropped);
    // A failed send of the server link is passed on as a dropped send with the reason ServerLost,
    // so listeners need to know only the window's signal.
    connect(serverLink, &ReceiverServerLink::sendFailed, this, [this](const QByteArray &bytes) {
        Q_EMIT broadcastSendDropped(bytes, LinkDown::ServerLost);
    });
    connect(serverLink, &ReceiverServerLink::notTakingChanged, this,
            &MainWindow::sayNetworkNotTaking);
    trackSocket = new QTcpSocket;
    connect(trackSocket, &QTcpSocket::readyRead, this, &MainWindow::onTrackClientReadyRead);

    // The window's own parser never decodes positions; nothing turns it on.
    nmeaParser = new NmeaParser(this);
    nmea_reader_clear(nmeaReader);
    keobinParser = new KeobinParser(this);
    keobin_reader_clear(keobinReader);
    setUpLink();

    // The port, baud rate and speed menus are brought up to date each time they are about to open.
    // The tool button and the menu bar show the same QMenu object, so one connection covers both
    // places.
    connect(menuPorts, &QMenu::aboutToShow, this, &MainWindow::updateSerialPorts);
    connect(serialPortGroup, &QActionGroup::triggered, this, &MainWindow::onSerialPortSelected);
    connect(serialPortButton, &QToolButton::clicked, this,
            &MainWindow::onSerialPortToolButtonClicked);
    connect(menuBaudrates, &QMenu::aboutToShow, this, &MainWindow::updateBaudrates);
    connect(baudrateGroup, &QActionGroup::triggered, this, &MainWindow::onBaudrateSelected);
    connect(menuReplaySpeed, &QMenu::aboutToShow, this, &MainWindow::updateReplaySpeed);
    connect(replaySpeedGroup, &QActionGroup::triggered, this, &MainWindow::onReplaySpeedSelected);
    // The buttons are wired by clicked, which a user's click and click() emit but setChecked()
    // does not. Code can therefore correct a button's state without starting the action again;
    // toggled would fire in that case too.
    connect(replayButton, &QToolButton::clicked, this, &MainWindow::onReplayToolButtonClicked);
    // valueChanged also fires when code moves the slider, while actionTriggered comes from the
    // user's own slider actions, and before the new value is set: during it sliderPosition() is
    // already new and value() still old.
    connect(replaySlider, &QSlider::valueChanged, this, &MainWindow::onReplaySlider);
    connect(replaySlider, &QSlider::actionTriggered, this, &MainWindow::onReplaySliderAction);
    connect(pauseButton, &QToolButton::clicked, this, &MainWindow::onPauseToolButtonClicked);
    connect(viewButtons, &QButtonGroup::idClicked, this, &MainWindow::onSubwndToolbtnClicked);
    connect(saveButton, &QToolButton::clicked, this, &MainWindow::onSaveToolButtonClicked);
    connect(tileButton, &QToolButton::clicked, this, &MainWindow::onTileSubwindowToolButtonClicked);
    connect(themeGroup, &QActionGroup::triggered, this, &MainWindow::onThemeSelected);
    connect(fontGroup, &QActionGroup::triggered, this, &MainWindow::onFontSelected);
    connect(nmeaParser, &NmeaParser::broadcastGnssLatlong, this, &MainWindow::onGnssLatlong);
    connect(nmeaParser, &NmeaParser::broadcastGnssTime, this, &MainWindow::onGnssTime);

    // Restoring waits until the widgets, links and connections exist, so that whatever a setting
    // touches is there.
    restoreSettings();

    // About ten timer events a second. A coarse timer may be off by up to 5 percent, so nothing
    // should measure time by counting these ticks.
    refreshTimerId = startTimer(100, Qt::CoarseTimer);
    rxRateTick.start(this);

    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    // The views end first, while the window, its links and its status log
    // are whole: a view may still report or send as it goes.
    delete mdiArea;
    mdiArea = nullptr;
    // The links and files have no parent, so nothing else owns them; they end
    // with the window. Closed at once, a port left open is not read on (nor
    // spins on read errors once its device has gone).
    serialPort->disconnect(this);
    networkSocket->disconnect(this);
    serverLink->disconnect(this);
    trackSocket->disconnect(this);
    // The window's slots were disconnected first because closing still emits signals: abort() on a
    // connected socket emits disconnected, which would run onNetworkDisconnected() in a window
    // that is being taken down.
    serialPort->close();
    networkSocket->abort();
    // The link is told directly that its connection has ended, after the abort and before it is
    // deleted. Whatever it signals in response no longer reaches the window.
    serverLink->connectionEnded();
    trackSocket->abort();
    saveFile->close();
    delete serialPort;
    delete serverLink;
    delete trackSocket;
    delete saveFile;
    delete replayFile;
    delete statusLog;
    // The pointers are cleared rather than left dangling. onStatusMessage(), for one, tests
    // statusLog before writing, so a message given after this point can still be shown without
    // touching the deleted log.
    serialPort = nullptr;
    networkSocket = nullptr;
    serverLink = nullptr;
    trackSocket = nullptr;
    saveFile = nullptr;
    replayFile = nullptr;
    statusLog = nullptr;
    // This frees only the structure of pointers that setupUi() filled. The widgets themselves are
    // children of the window and go with the base class destructor.
    delete ui;
}

// Besides the buttons, this makes the popup menus and action groups that createMenus() and the
// constructor's connections use later, so neither may run before it.
void MainWindow::createToolBar()
{
    QToolBar *bar = ui->mainToolBar;

    serialPortButton = makeToolButton(bar, QStringLiteral(":/gfx/disconnectedx.png"),
                                      tr("Select serial port"), false);
    // With MenuButtonPopup the arrow opens the menu while the button itself still emits clicked,
    // so one button offers both a choice and an action.
    serialPortButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu stays empty here and is filled through updateSerialPorts(). It belongs to the
    // window, not to the button: setMenu() does not take ownership, and the menu bar shows the
    // same menu.
    menuPorts = new QMenu(this);
    serialPortGroup = new QActionGroup(this);
    serialPortGroup->setExclusive(true);
    serialPortButton->setMenu(menuPorts);
    bar->addWidget(serialPortButton);

    baudrateButton =
        makeToolButton(bar, QStringLiteral(":/gfx/baudrate.png"), tr("Select baudrate"), false);
    baudrateButton->setPopupMode(QToolButton::MenuButtonPopup);
    menuBaudrates = new QMenu(this);
    baudrateGroup = new QActionGroup(this);
    baudrateGroup->setExclusive(true);
    baudrateButton->setMenu(menuBaudrates);
    bar->addWidget(baudrateButton);

    saveButton = makeToolButton(bar, QStringLiteral(":/gfx/save.png"),
                                tr("Save data from serialport to file"), true);
    bar->addWidget(saveButton);

    QAction *tagAction =
        bar->addAction(QIcon(QStringLiteral(":/gfx/tag.png")), QStringLiteral("Set Tag"));
    connect(tagAction, &QAction::triggered, this, &MainWindow::onSetTag);
    bar->addSeparator();

    replayButton = makeToolButton(bar, QStringLiteral(":/gfx/playx.png"), tr("Replay"), true);
    replayButton->setPopupMode(QToolButton::MenuButtonPopup);
    menuReplaySpeed = new QMenu(this);
    replaySpeedGroup = new QActionGroup(this);
    replaySpeedGroup->setExclusive(true);
    static const char *const speeds[] = {"x0.25", "x0.5", "x1", "x2", "x4", "x8", "x16"};
    for (int i = 0; i < 7; ++i) {
        QAction *act = menuReplaySpeed->addAction(QString::fromLatin1(speeds[i]));
        act->setCheckable(true);
        // The data is the power of two of the speed: index 0, "x0.25", gives -2; index 2, "x1",
        // gives 0; index 6, "x16", gives 4. Adding or reordering speeds must keep this relation.
        act->setData(i - 2);
        replaySpeedGroup->addAction(act);
    }
    QAction *maximum = menuReplaySpeed->addAction(tr("Maximum"));
    maximum->setCheckable(true);
    // Simply the next number after the 4 of "x16". It marks the entry without a fixed factor and
    // must not be read as two to the fifth, x32.
    maximum->setData(5);
    replaySpeedGroup->addAction(maximum);
    replayButton->setMenu(menuReplaySpeed);
    bar->addWidget(replayButton);

    replaySlider = new QSlider(Qt::Horizontal, bar);
    replaySlider->setRange(0, 100);
    replaySlider->setTickInterval(20);
    replaySlider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    replaySlider->setStatusTip(tr("Slide replay progress"));
    // A widget in a tool bar is shown or hidden through the action that addWidget() returns;
    // calling setVisible() on the widget itself does not work there. That is why the actions of
    // the slider and the progress label are kept. Both start hidden.
    replaySliderAction = bar->addWidget(replaySlider);
    replaySliderAction->setVisible(false);
    // Padded to four characters, the length of "100%".
    replayProgress = new QLabel(QStringLiteral("  0%"), bar);
    replayProgress->setStatusTip(tr("Replay progress"));
    replayProgressAction = bar->addWidget(replayProgress);
    replayProgressAction->setVisible(false);
    bar->addSeparator();

    pauseButton = makeToolButton(bar, QStringLiteral(":/gfx/pausex.png"), tr("Pause"), true);
    bar->addWidget(pauseButton);
    bar->addSeparator();

    networkButton =
        makeToolButton(bar, QStringLiteral(":/gfx/cable.png"), tr("Setup receiver server"), true);
    connect(networkButton, &QToolButton::clicked, this, &MainWindow::onNetworkSource);
    bar->addWidget(networkButton);
    bar->addSeparator();

    viewButtons = new QButtonGroup(this);
    // Several views can be open together, so checking one button must not uncheck the others, as
    // an exclusive group would.
    viewButtons->setExclusive(false);
    for (int id = 0; id < ViewCount; ++id) {
        QToolButton *button =
            makeToolButton(bar, QString::fromLatin1(viewEntries[id].icon),
                           QCoreApplication::translate("MainWindow", viewEntries[id].tip), true);
        // The id is given explicitly so that it equals the index in viewEntries. idClicked hands
        // it to onSubwndToolbtnClicked(), and createMenus() looks buttons up by it. Left out, Qt
        // would assign negative ids.
        viewButtons->addButton(button, id);
        bar->addWidget(button);
    }
    bar->addSeparator();

    tileButton = makeToolButton(bar, QStringLiteral(":/gfx/arrange.png"), tr("Tile views"), true);
    bar->addWidget(tileButton);

    rebootButton =
        makeToolButton(bar, QStringLiteral(":/gfx/rebootmenu.png"), tr("Reboot receiver."), false);
    // Unlike the buttons with an arrow, a press anywhere opens this menu, so a boot kind has to be
    // chosen before anything can happen.
    rebootButton->setPopupMode(QToolButton::InstantPopup);
    menuReboot = new QMenu(this);
    const QString rebootTexts[] = {tr("Hot boot"), tr("Warm boot"), tr("Cold boot"),
                                   tr("Factory boot")};
    // Each entry carries its position as data: 0 hot, 1 warm, 2 cold, 3 factory. Reordering the
    // texts would change which number each one sends along.
    for (int i = 0; i < 4; ++i)
        menuReboot->addAction(rebootTexts[i])->setData(i);
    rebootButton->setMenu(menuReboot);
    bar->addWidget(rebootButton);

    trackButton = new QToolButton(bar);
    trackButton->setIcon(QIcon(QStringLiteral(":/gfx/map.png")));
    trackButton->setToolTip(tr("Export navigation data to pathlines"));
    trackButton->setCheckable(true);
    trackButton->setChecked(false);
    connect(trackButton, &QToolButton::clicked, this, &MainWindow::onTrackClicked);
    bar->addWidget(trackButton);
}

// Builds on the finished tool bar. Entries that have a button act through it where its checked
// state matters, so that the state is held in one place.
void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();

    // Serialport
    menuSerialport = new QMenu(tr("&Serialport"), this);
    bar->addMenu(menuSerialport);
    // addMenu() returns the menu's own action, so the text and icon set next belong to the shared
    // menu itself. The action is kept so that they can be changed later.
    actionPortName = menuSerialport->addMenu(menuPorts);
    actionPortName->setText(tr("&Port name"));
    actionPortName->setIcon(QIcon(QStringLiteral(":/gfx/disconnectedx.png")));
    QAction *baudrates = menuSerialport->addMenu(menuBaudrates);
    baudrates->setText(tr("&Baudrate"));
    baudrates->setIcon(QIcon(QStringLiteral(":/gfx/baudrate.png")));
    actionSave = menuSerialport->addAction(QIcon(QStringLiteral(":/gfx/save.png")), tr("&Save"));
    actionSave->setStatusTip(saveButton->statusTip());
    // click() flips the button and emits its clicked signal, just as the mouse would. The slot
    // finds the button in the same state whichever way the user came.
    connect(actionSave, &QAction::triggered, saveButton, &QToolButton::click);
    QAction *showSave = menuSerialport->addAction(tr("Show Savefile"));
    showSave->setStatusTip(tr("Show savefile in Explorer"));
    connect(showSave, &QAction::triggered, this, &MainWindow::onShowSavefile);
    menuSerialport->addSeparator();
    QAction *setTag =
        menuSerialport->addAction(QIcon(QStringLiteral(":/gfx/tag.png")), tr("Set &Tag"));
    connect(setTag, &QAction::triggered, this, &MainWindow::onSetTag);
    QAction *exitAction = menuSerialport->addAction(tr("E&xit"));
    // The key names pass through tr(), so a translation must still be text that QKeySequence can
    // parse, or the shortcut is lost.
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    exitAction->setStatusTip(tr("Exit application"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    // Replay
    menuReplay = new QMenu(tr("&Replay"), this);
    bar->addMenu(menuReplay);
    menuReplay->addMenu(menuReplaySpeed)->setText(tr("&Speed"));
    actionSeek = menuReplay->addAction(tr("See&k"));
    actionSeek->setStatusTip(tr("Seek replay file."));
    // Starts disabled, since no replay file is loaded when the window is built.
    actionSeek->setEnabled(false);
    connect(actionSeek, &QAction::triggered, this, &MainWindow::seekReplay);
    actionEcho = menuReplay->addAction(tr("Echo to serialport"));
    actionEcho->setCheckable(true);
    actionEcho->setChecked(false);
    menuReplay->addSeparator();
    actionPlay = menuReplay->addAction(replayButton->icon(), tr("&Play"));
    actionPlay->setStatusTip(replayButton->statusTip());
    connect(actionPlay, &QAction::triggered, replayButton, &QToolButton::click);
    actionPause = menuReplay->addAction(pauseButton->icon(), tr("Paus&e"));
    actionPause->setShortcut(QKeySequence(tr("Space")));
    actionPause->setStatusTip(pauseButton->statusTip());
    connect(actionPause, &QAction::triggered, pauseButton, &QToolButton::click);

    // Network
    menuNetwork = new QMenu(tr("&Network"), this);
    bar->addMenu(menuNetwork);
    QAction *receiverServer =
        menuNetwork->addAction(QIcon(QStringLiteral(":/gfx/cable.png")), tr("Receiver server"));
    connect(receiverServer, &QAction::triggered, this, &MainWindow::onNetworkSource);

    // View
    menuView = new QMenu(tr("&View"), this);
    bar->addMenu(menuView);
    for (int id = 0; id < ViewCount; ++id) {
        if (!viewEntries[id].menuText)
            continue;
        // Found by id, not by position, which holds because createToolBar() registered each button
        // under its index in viewEntries. The row without a menu text was skipped above and gets
        // no entry.
        QAbstractButton *button = viewButtons->button(id);
        QAction *act = menuView->addAction(
            button->icon(), QCoreApplication::translate("MainWindow", viewEntries[id].menuText));
        act->setStatusTip(button->statusTip());
        // Calls the slot directly instead of clicking the button, so choosing the entry does not
        // flip the button's check mark by itself. The id is captured by value, as the loop
        // variable is gone when the user chooses.
        connect(act, &QAction::triggered, this, [this, id] { onSubwndToolbtnClicked(id); });
    }
    menuView->addSeparator();
    QAction *tile = menuView->addAction(tileButton->icon(), tr("Tile views"));
    tile->setStatusTip(tileButton->statusTip());
    // The entry shows what the button shows, whether the views lie tiled; the
    // button holds that state and the entry follows it.
    tile->setCheckable(true);
    // With both off, choosing the entry first checks the entry itself, then click() checks the
    // button, whose toggled signal sets the entry to the same state. Should the button be set back
    // later, toggled takes the entry with it.
    connect(tileButton, &QToolButton::toggled, tile, &QAction::setChecked);
    connect(tile, &QAction::triggered, tileButton, &QToolButton::click);
    QAction *capture =
        menuView->addAction(QIcon(QStringLiteral(":/gfx/camera.png")), tr("Image capture"));
    capture->setShortcut(QKeySequence(tr("Ctrl+G")));
    connect(capture, &QAction::triggered, this, [this] { captureImage(); });
    QAction *closeAll = menuView->addAction(tr("Close All Views"));
    connect(closeAll, &QAction::triggered, this, &MainWindow::onCloseAllViews);

    // Tools
    menuTools = new QMenu(tr("&Tools"), this);
    bar->addMenu(menuTools);
    QAction *kml =
        menuTools->addAction(QIcon(QStringLiteral(":/gfx/ge-red.png")), tr("NMEA to KML"));
    connect(kml, &QAction::triggered, this, &MainWindow::onNmeaToKml);
    // The firmware updates talk over the serial port; the refresh enables
    // them only while it is open.
    actionUpdateGnss = menuTools->addAction(tr("Update GNSS code"));
    actionUpdateGnss->setEnabled(false);
    connect(actionUpdateGnss, &QAction::triggered, this, &MainWindow::onUpdateGnssCode);
    actionUpdateKorva = menuTools->addAction(tr("Update Korva code"));
    actionUpdateKorva->setEnabled(false);
    connect(actionUpdateKorva, &QAction::triggered, this, &MainWindow::onUpdateKorva);
    QAction *ubf = menuTools->addAction(QIcon(QStringLiteral(":/gfx/ubf.png")), tr("Make UBF"));
    connect(ubf, &QAction::triggered, this, &MainWindow::onMakeUBF);
    menuTools->addSeparator();
    QAction *rinex = menuTools->addAction(tr("RINEX"));
    connect(rinex, &QAction::triggered, this, &MainWindow::onRinex);
    QAction *wnRollOver = menuTools->addAction(QIcon(QStringLiteral(":/gfx/wnrollover.png")),
                                               tr("WN Roll Over Test"));
    connect(wnRollOver, &QAction::triggered, this, &MainWindow::onWNRollOver);

    // Help
    menuHelp = new QMenu(tr("&Help"), this);
    bar->addMenu(menuHelp);
    QAction *manual = menuHelp->addAction(tr("User manual"));
    manual->setShortcut(QKeySequence(tr("F1")));
    connect(manual, &QAction::triggered, this, [this] {
        openHelpDocument(
            QStringLiteral("UserManual"), QStringLiteral("html"), tr("Open user guide: %1"),
            tr("Can not find user guide ") + QStringLiteral("\"doc/*UserManual*.html\""));
    });
    QAction *protocol = menuHelp->addAction(tr("Protocol document"));
    protocol->setShortcut(QKeySequence(tr("F2")));
    connect(protocol, &QAction::triggered, this, [this] {
        openHelpDocument(QStringLiteral("Pemrix"), QStringLiteral("pdf"), tr("Open document: %1"),
                         tr("Can not find document ") + QStringLiteral("\"doc/*Pemrix*.pdf\""));
    });

    menuLanguage = new QMenu(tr("Language"), this);
    menuHelp->addMenu(menuLanguage);
    languageGroup = new QActionGroup(this);
    languageGroup->setExclusive(true);
    // Without a stored choice "zh" is taken, so Chinese is ticked on a first start. The key must
    // match the one onLanguageChanged() writes.
    const QString language =
        settings.value(QStringLiteral("Language"), QStringLiteral("zh")).toString();
    const struct
    {
        QString text;
        QString code;
    } languages[] = {{tr("English"), QStringLiteral("en")}, {tr("Chinese"), QStringLiteral("zh")}};
    for (const auto &entry : languages) {
        QAction *act = menuLanguage->addAction(entry.text);
        act->setCheckable(true);
        act->setChecked(entry.code == language);
        languageGroup->addAction(act);
        // Copied so that the lambda holds its own string. The array ends with this function, and a
        // reference to its entry would dangle by the time the user picks a language.
        const QString code = entry.code;
        connect(act, &QAction::triggered, this, [this, code] { onLanguageChanged(code); });
    }

    menuTheme = new QMenu(tr("Theme"), this);
    menuHelp->addMenu(menuTheme);
    themeGroup = new QActionGroup(this);
    themeGroup->setExclusive(true);
    // These names are not translated on purpose of use: onThemeSelected() stores the action's text
    // in lower case, "Dark" as "dark", and the tick here compares it the same way. A translated
    // text would be stored as an unknown theme.
    for (const QString &name : {QStringLiteral("Light"), QStringLiteral("Dark")}) {
        QAction *act = menuTheme->addAction(name);
        act->setCheckable(true);
        act->setChecked(name.toLower() == appTheme);
        themeGroup->addAction(act);
    }

    menuFonts = new QMenu(tr("Fonts"), this);
    menuHelp->addMenu(menuFonts);
    fontGroup = new QActionGroup(this);
    fontGroup->setExclusive(true);
    const int currentFont = fontFamilyId();
    for (int id = 0; id < 5; ++id) {
        QAction *act = menuFonts->addAction(fontFamilyNames(id));
        act->setCheckable(true);
        // The id travels as data because the text is only a name to show; onFontSelected() reads
        // it back and stores it.
        act->setData(id);
        act->setChecked(id == currentFont);
        fontGroup->addAction(act);
    }

    actionCheckNmea = menuHelp->addAction(tr("Check NMEA"));
    actionCheckNmea->setCheckable(true);
    // The tick is taken from the parser's own switch, which onCheckNMEAToggled() sets, so the
    // entry starts in line with what is in force.
    actionCheckNmea->setChecked(nmea_checksum_check_enabled());
    connect(actionCheckNmea, &QAction::triggered, this, &MainWindow::onCheckNMEAToggled);
    menuHelp->addSeparator();
    QAction *about = menuHelp->addAction(tr("About Orbalyx3..."));
    connect(about, &QAction::triggered, this, &MainWindow::onAboutUs);
}

// The labels are added as permanent widgets, which stay visible at the right while showMessage()
// texts come and go on the left.
void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    // The label pointers are taken by reference so that one helper can fill a different pair of
    // members on each call: separator, icon, text.
    auto addGroup = [this, bar](QLabel *&icon, QLabel *&text, const QString &iconPath,
                                const QString &initial) {
        bar->addPermanentWidget(makeStatusSeparator(bar));
        icon = new QLabel(bar);
        // An empty path leaves the icon label blank; the save group starts that way.
        if (!iconPath.isEmpty())
            icon->setPixmap(QIcon(iconPath).pixmap(16, 16));
        bar->addPermanentWidget(icon);
        text = new QLabel(initial, bar);
        bar->addPermanentWidget(text);
        Q_UNUSED(this);
    };
    addGroup(linkIcon, linkText, QStringLiteral(":/gfx/disconnectedx.png"),
             QStringLiteral("COM1, 9600"));
    addGroup(saveIcon, saveText, QString(), tr("No savefile"));
    addGroup(replayIcon, replayText, QStringLiteral(":/gfx/stopx.png"), tr("No replay"));
    addGroup(networkIcon, networkText, QStringLiteral(":/gfx/cable_off.png"), tr("No connection"));
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release on it.
    linkText->installEventFilter(this);
}

// Shows the text, holds it against pointer tips and appends it to the log. The duration is in
// milliseconds; zero or less keeps the message until another takes its place. The status bar gets
// no timeout of its own, because statusClear does the timing.
void MainWindow::onStatusMessage(QString text, int duration)
{
    statusBar()->showMessage(text);
    if (duration > 0)
        statusClear.start(this, duration);
    else
        statusClear.stop(this);
    // Text, length and clock together are what event() tests. They are replaced on each call, so a
    // new message gets its full time even if the last one was still held.
    pinnedStatus = text;
    // A message that stays until the next one still lets tips back in after
    // the usual 3 s.
    pinnedStatusMs = duration > 0 ? duration : 3000;
    pinnedStatusClock.restart();
    if (statusLog && statusLog->isOpen()) {
        // One pass over both placeholders, so a "%1" in the text stays as it is.
        const QString line =
            QStringLiteral("[%1]%2\r\n")
                .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), text);
        // Written in the system's local 8-bit encoding. If the write fails, statusLogOff() puts
        // the failure in the status bar in place of the message just shown.
        if (!statusLog->append(line.toLocal8Bit()))
            statusLogOff();
    }
}

// Said once, where the user looks; the tip that named the log's file no
// longer points to where the messages go.
void MainWindow::statusLogOff()
{
    // Also for a user who started the program from a terminal.
    qWarning().noquote() << statusLog->failureText();
    // A clear still pending for the previous message would otherwise wipe the failure text early.
    statusClear.stop(this);
    statusBar()->showMessage(statusLog->failureText());
    // The tool tip keeps the reason available after the next message has replaced the text in the
    // bar.
    statusBar()->setToolTip(tr("Status log off: %1").arg(statusLog->failureText()));
}

// Swallows a status tip only while the last message is still the one on show and its time is not
// up. For a 3000 ms message, a tip at 1200 ms is dropped and one at 3200 ms goes through. If
// something else has replaced the text, as statusLogOff() does, there is nothing left to hold and
// tips pass.
bool MainWindow::event(QEvent *event)
{
    // A widget's status tip (the pointer entering it, or the empty tip when
    // it leaves) replaces the status bar's message. A message is often given
    // just as a dialog closes under the pointer, as with a replay file that
    // cannot be played: it stays for its duration whatever the pointer does.
    if (event->type() == QEvent::StatusTip && !pinnedStatus.isEmpty() &&
        pinnedStatusClock.isValid() && pinnedStatusClock.elapsed() < pinnedStatusMs &&
        statusBar()->currentMessage() == pinnedStatus)
        return true;
    return QMainWindow::event(event);
}

// For signals and callers that give only a text: the message stays for 3 seconds.
void MainWindow::onStatusMessage(QString text)
{
    onStatusMessage(text, 3000);
}

// Returns the absolute path of the first match, or an empty string when nothing matches or the
// folder does not exist. The listing is unsorted, so which of several matches wins is not fixed.
QString MainWindow::findDocument(const QString &folder, const QString &token, const QString &suffix)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (!info.isFile())
            continue;
        // baseName() ends at the first dot and suffix() starts after the last.
        // "UserManual_v1.2.html" is tested as "UserManual_v1" and "html" and matches, while a
        // token standing after the first dot is not found. The token is case sensitive, the suffix
        // is not.
        if (info.baseName().contains(token, Qt::CaseSensitive) &&
            info.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    }
    return QString();
}

// The folder "doc" is relative, so it is looked up in the process's current directory. openText
// needs a "%1" for the path; missingText is shown as it is.
void MainWindow::openHelpDocument(const QString &token, const QString &suffix,
                                  const QString &openText, const QString &missingText)
{
    const QString path = findDocument(QStringLiteral("doc"), token, suffix);
    if (path.isEmpty()) {
        onStatusMessage(missingText, 3000);
        return;
    }
    dialog_hooks::openUrl(QUrl::fromLocalFile(path));
    onStatusMessage(openText.arg(path), 3000);
}

void MainWindow::captureImage()
{
    // grab() renders the window with its child widgets into a pixmap, so other windows lying over
    // it do not appear in the picture.
    QApplication::clipboard()->setPixmap(grab());
    onStatusMessage(tr("Copy application image to clipboard"), 3000);
}

void MainWindow::onThemeSelected(QAction *act)
{
    qDebug() << "OnTheme" << act->text() << act->isChecked();
    const QString theme = act->text().toLower();
    // Choosing the entry that is already ticked also triggers the group; without this test it
    // would store the same value again and ask for a restart. appTheme follows the latest choice,
    // not the look on screen, so switching back in the same run is stored too.
    if (theme == appTheme)
        return;
    appTheme = theme;
    QSettings().setValue(QStringLiteral("Theme"), theme);
    dialog_hooks::messageBox(this, QMessageBox::Warning, tr("Restart required"),
                             tr("Theme change will take effect after a restart of Orbalyx3."));
}

void MainWindow::onFontSelected(QAction *act)
{
    qDebug() << "OnFontChoose" << act->text() << act->isChecked();
    // The number createMenus() attached to the action, 0 to 4, which is also what goes into the
    // settings.
    const int id = act->data().toInt();
    if (id == fontFamilyId())
        return;
    QSettings().setValue(QStringLiteral("FontFamilyId"), id);
    dialog_hooks::messageBox(this, QMessageBox::Warning, tr("Restart required"),
                             tr("Font change will take effect after a restart of Orbalyx3."));
}

// Takes the code, "en" or "zh", not the name shown in the menu. Only the setting is written; the
// texts already on screen stay in their language.
void MainWindow::onLanguageChanged(QString lang)
{
    QSettings().setValue(QStringLiteral("Language"), lang);
    dialog_hooks::messageBox(
        this, QMessageBox::Warning, tr("Restart required"),
        tr("The language change will take effect after a restart of Orbalyx3"));
}

void MainWindow::onCheckNMEAToggled()
{
    // sender() is set only while a signal is being delivered. Called directly, this slot finds no
    // action and leaves the switch alone.
    if (auto *action = qobject_cast<QAction *>(sender()))
        nmea_set_checksum_check(action->isChecked());
}

void MainWindow::onAboutUs()
{
    // The dialog lives on the stack and is destroyed on return, so execDialog() must be finished
    // with it by then.
    AboutUs dialog(this);
    dialog_hooks::execDialog(&dialog);
}

// Sees the events of the objects this filter is installed on before they do. It only takes note
// and hands each event on to the base class, so the watched object still gets its close, state
// change or click.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close)
        forgetClosingSubWindow(watched);
    else if (event->type() == QEvent::WindowStateChange)
        subWindowStateChanged(watched);
    // Each release on the link label steps through three formats, 0, 1, 2 and back to 0, since (2
    // + 1) % 3 is 0.
    if (watched == linkText && event->type() == QEvent::MouseButtonRelease)
        rxRateFormat = (rxRateFormat + 1) % 3;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the enter event was accepted. Data without URLs, such as dragged
    // plain text, is therefore refused here and never reaches the drop handling.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}
