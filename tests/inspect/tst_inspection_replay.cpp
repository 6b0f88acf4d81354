// The generated 1 Hz inspection recording replayed at "x16" through the main
// window with every view of the factory open and tiled, as an engineer
// replays a log to look at it: every view must have taken in exactly what the
// recording holds. The replay runs once; each test reads one view after it.
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "DebugView.h"
#include "HexView.h"
#include "InspectionRecording.h"
#include "MainWindow.h"
#include "MessageView.h"
#include "NmeaView.h"
#include "PackageLogModel.h"
#include "PackageView.h"
#include "PaintCounter.h"
#include "timer_turns.h"
#include "ViewFactory.h"
#include "app_files.h"
#include "dialog_hooks.h"
#include "inspect_window_rig.h"
#include "message_page_probe.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

#include <memory>

view_rows views_view_rows();

namespace {

// 32 seconds: the acknowledgements of seconds 0, 10, 20 and 30, the refusals
// of 5, 15 and 25, the ephemeris bursts of 1, 11, 21 and 31, the UTC and
// ionosphere messages and the configuration answers.
const int Seconds = 32;

// The messages the package log describes (the others, NAV2, MON, the
// subframes, GLONASS ephemerides, give no line).
const QSet<QByteArray> described = {
    "GGA",        "GLL",         "GSA",        "GSV",         "RMC",         "VTG",
    "ZDA",        "DHV",         "GST",        "NAV-STATUS",  "NAV-DOP",     "NAV-SOL",
    "NAV-PV",     "NAV-TIMEUTC", "NAV-CLOCK",  "NAV-GPSINFO", "NAV-BDSINFO", "NAV-GLNINFO",
    "NAV-IMUATT", "TIM-TP",      "RXM-MEASX",  "RXM-SVPOS",   "RXM-SENSOR",  "ACK-ACK",
    "ACK-NACK",   "MSG-BDSUTC",  "MSG-BDSION", "MSG-BDSEPH",  "MSG-GPSUTC",  "MSG-GPSION",
    "MSG-GPSEPH", "CFG-PRT",     "CFG-TP",     "CFG-TMODE",   "CFG-NAVX",    "AID-INI",
};

// The log's name of a message where it differs from the recording's.
QString logName(const QByteArray &name)
{
    return name == "AID-INI" ? QStringLiteral("MSG-AIDINI") : QString::fromLatin1(name);
}

// The debug view's raw pane: printable bytes as they are, others escaped.
QString escaped(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const uchar b = uchar(c);
        if ((b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r')
            out += c;
        else
            out += "\\x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return QString::fromLatin1(out);
}

// The tree path of a recording message's page ("NMEA > GSA > BDS",
// "NAV2 > TIME-UTC").
QString treePath(const InspectionRecording::Message &m)
{
    if (m.cls == 0x4E) {
        static const char *const systems[] = {"GPS", "BDS", "GLN", "GAL"};
        QString path = QStringLiteral("NMEA > ") + QLatin1String(m.name);
        if (m.constell >= 0)
            path += QStringLiteral(" > ") + QLatin1String(systems[m.constell]);
        return path;
    }
    const int dash = int(m.name.indexOf('-'));
    return QLatin1String(m.name.left(dash)) + QStringLiteral(" > ") +
           QLatin1String(m.name.mid(dash + 1));
}

QTreeWidgetItem *findPath(QTreeWidgetItem *item, const QString &path)
{
    if (MessageView::itemPath(item) == path)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = findPath(item->child(i), path))
            return found;
    return nullptr;
}

} // namespace

class TestInspectionReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyFedTreeItemReceived();
    void pagesShowTheLastValues_data();
    void pagesShowTheLastValues();
    void packageLogRowPerDescribedMessage();
    void nmeaConsoleLinePerSentenceAndFrame();
    void hexDumpPerFrame();
    void debugViewEveryByte();
    void positionViewsDraw();
    void noErrorInTheStatusBar();

private:
    template <class View> View *view() const
    {
        for (QMdiSubWindow *sub : window->findChild<QMdiArea *>()->subWindowList())
            if (auto *v = qobject_cast<View *>(sub->widget()))
                return v;
        return nullptr;
    }

    std::unique_ptr<ScratchWorkDir> work;
    std::unique_ptr<MainWindow> window;
    InspectionRecording recording{1};
    QByteArray stream;
    QStringList statusMessages;
    QList<QWidget *> positionViews;
    std::vector<std::unique_ptr<PaintCounter>> paints;
};

void TestInspectionReplay::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    work = std::make_unique<ScratchWorkDir>();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    recording.setConfigurationAnswers(true);
    stream = recording.epochs(Seconds);
    const QString path = work->filePath(QStringLiteral("inspection.log"));
    QVERIFY(replay_fixture_write(path, stream));

    window = std::make_unique<MainWindow>();
    window->resize(1500, 950);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        QMetaObject::invokeMethod(window.get(), "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    auto *area = window->findChild<QMdiArea *>();
    area->tileSubWindows();
    QCOMPARE(area->subWindowList().size(), ViewFactory::rowCount());
    // KEOBIN frames on the NMEA console too, as one turns them on to see
    // the whole stream.
    view<NmeaView>()
        ->findChild<QAbstractButton *>(QStringLiteral("pushButtonShowKeobin"))
        ->setChecked(true);
    QVERIFY(let_earlier_timers_fire()); // the first paints of the opened views

    const view_rows rows = views_view_rows();
    for (QMdiSubWindow *sub : area->subWindowList())
        for (int i = 0; i < rows.count; ++i)
            if (qstrcmp(sub->widget()->metaObject()->className(), rows.rows[i].className) == 0)
                positionViews.append(sub->widget());
    QCOMPARE(positionViews.size(), rows.count);
    for (QWidget *v : std::as_const(positionViews)) {
        paints.push_back(std::make_unique<PaintCounter>());
        v->installEventFilter(paints.back().get());
        for (QWidget *child : v->findChildren<QWidget *>())
            child->installEventFilter(paints.back().get());
    }
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            statusMessages.append(text);
    });

    QToolButton *play = window_tool_button(*window, QStringLiteral("Replay"));
    for (QAction *act : play->menu()->actions())
        if (act->text() == QStringLiteral("x16"))
            act->trigger();
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    bool finished = false;
    // The click returns when the replay has ended.
    QTimer::singleShot(0, window.get(), [&] {
        play->click();
        finished = true;
    });
    // 32 epochs at 16 a second: two seconds, on a loaded machine more.
    QTRY_VERIFY_WITH_TIMEOUT(finished, time_limit(40000));

    // What waits for the next paced write, written now.
    for (QWidget *v :
         {static_cast<QWidget *>(view<NmeaView>()), static_cast<QWidget *>(view<HexView>()),
          static_cast<QWidget *>(view<DebugView>())})
        InspectWindowRig::flush(v);
    PackageView *log = view<PackageView>();
    QTimerEvent flush(log->flushTimer());
    QCoreApplication::sendEvent(log, &flush);
}

void TestInspectionReplay::cleanupTestCase()
{
    dialog_hooks::setOpenFileHook({});
    window.reset();
    work.reset();
}

// Each message of the recording lit its tree item; the only ones without an
// item are the Galileo GSA and the configuration answers, which have no page.
void TestInspectionReplay::everyFedTreeItemReceived()
{
    MessageView *v = view<MessageView>();
    QTreeWidget *tree = v->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QSet<QString> fed;
    QSet<QString> pageless;
    for (const InspectionRecording::Message &m : recording.messages()) {
        const QString path = treePath(m);
        bool found = false;
        for (int i = 0; i < tree->topLevelItemCount() && !found; ++i)
            if (QTreeWidgetItem *item = findPath(tree->topLevelItem(i), path)) {
                found = true;
                QVERIFY2(item->data(0, MessageView::AgeRole).toInt() >= 0, qPrintable(path));
            }
        (found ? fed : pageless).insert(path);
    }
    QCOMPARE(pageless,
             (QSet<QString>{QStringLiteral("NMEA > GSA > GAL"), QStringLiteral("CFG > PRT"),
                            QStringLiteral("CFG > TP"), QStringLiteral("CFG > TMODE"),
                            QStringLiteral("CFG > NAVX")}));
    QVERIFY(fed.size() > 50);
}

void TestInspectionReplay::pagesShowTheLastValues_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const int last = Seconds - 1;
    // The last epoch's UTC and receiver run time.
    QTest::newRow("GGA UTC") << "tableWidgetNmeaGGA" << 1
                             << QStringLiteral("0800%1.00").arg(last, 2, 10, QLatin1Char('0'));
    QTest::newRow("NAV-PV RunTime")
        << "tableWidgetNavPv" << 0 << QString::number(1000 + last * 1000);
}

void TestInspectionReplay::pagesShowTheLastValues()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, text);
    MessageView *v = view<MessageView>();
    QTableWidget *t = message_page_probe::table(v, table);
    QVERIFY(t);
    message_page_probe::show(v, t);
    QCOMPARE(message_page_probe::text(t, row, 0), text);
}

// One row per message the log describes, in the order they came, none left
// out by the log's limit of a second's messages.
void TestInspectionReplay::packageLogRowPerDescribedMessage()
{
    QStringList expected;
    for (const InspectionRecording::Message &m : recording.messages())
        if (described.contains(m.name))
            expected.append(logName(m.name));
    QAbstractItemModel *model =
        view<PackageView>()->findChild<QTableView *>(QStringLiteral("tableWidget"))->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 1).data().toString());
    QCOMPARE(names.size(), expected.size());
    QCOMPARE(names, expected);
}

// Each sentence and each frame once, in order, behind its time stamp and
// length.
void TestInspectionReplay::nmeaConsoleLinePerSentenceAndFrame()
{
    QStringList expected;
    for (const InspectionRecording::Message &m : recording.messages())
        expected.append(m.cls == 0x4E ? QString::fromLatin1(m.bytes.trimmed())
                                      : QString::fromLatin1(m.bytes.toHex(' ').toUpper()));
    const QString text = view<NmeaView>()
                             ->findChild<ConsolePane *>(QStringLiteral("plainTextEditConsole"))
                             ->lines()
                             ->text();
    static const QRegularExpression prefix(
        QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] \\( *\\d+B\\) "));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(prefix);
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines, expected);
}

// One labelled dump per frame: class and sub id of every frame in order.
void TestInspectionReplay::hexDumpPerFrame()
{
    QStringList expected;
    for (const InspectionRecording::Message &m : recording.messages())
        if (m.cls != 0x4E)
            expected.append(QString::asprintf("%02X %02X", m.cls, m.id));
    const QString text =
        view<HexView>()->findChild<ConsolePane *>(QStringLiteral("plainTextEdit"))->lines()->text();
    static const QRegularExpression ids(
        QStringLiteral("ClsId   --> ([0-9A-F]{2})\\n[^\\n]*SubId   --> ([0-9A-F]{2})"));
    QStringList dumps;
    for (const QRegularExpressionMatch &m : ids.globalMatch(text))
        dumps.append(m.captured(1) + QLatin1Char(' ') + m.captured(2));
    QCOMPARE(dumps.size(), expected.size());
    QCOMPARE(dumps, expected);
    const QByteArray sync = recording.messages("NAV-PV").value(0).bytes.left(2);
    QCOMPARE(
        text.count(QStringLiteral("Header  --> ") + QString::fromLatin1(sync.toHex(' ').toUpper())),
        expected.size());
}

// The raw pane holds every byte replayed, once, in order.
void TestInspectionReplay::debugViewEveryByte()
{
    const QString text = view<DebugView>()
                             ->findChild<ConsolePane *>(QStringLiteral("plainTextEditRaw"))
                             ->lines()
                             ->text();
    // The pane breaks its lines at CR LF and at a CR alone (bytes inside
    // frames) as well as at LF.
    QString expected = escaped(stream);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString got = text;
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
}

// Every position view the recording feeds repainted while it ran. The
// heading view draws the yaw of heading sentences, which are not among the
// message tree's.
void TestInspectionReplay::positionViewsDraw()
{
    for (size_t i = 0; i < paints.size(); ++i) {
        const char *name = positionViews.at(int(i))->metaObject()->className();
        if (qstrcmp(name, "TesselView") != 0)
            QVERIFY2(paints[i]->count > 0, name);
    }
}

// Neither the status bar nor the window's status log "log.txt" reported a
// fault while the recording replayed.
void TestInspectionReplay::noErrorInTheStatusBar()
{
    QFile log(app_data_file(QStringLiteral("log.txt")));
    if (log.open(QIODevice::ReadOnly))
        statusMessages += QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression fault(QStringLiteral("error|fail|cannot|invalid|lost"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString &message : std::as_const(statusMessages))
        QVERIFY2(!fault.match(message).hasMatch(), qPrintable(message));
}

QTEST_MAIN(TestInspectionReplay)
#include "tst_inspection_replay.moc"
