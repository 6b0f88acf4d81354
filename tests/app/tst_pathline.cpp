// The Pathline track client of the main window against a local server: one
// record per epoch, one epoch behind, the tag as its name, and replies.
#include "MainWindow.h"
#include "NetworkDlg.h"
#include "SetTagDlg.h"
#include "app_files.h"
#include "dialog_hooks.h"
#include "replay_fixtures.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <memory>

namespace {

QList<QJsonObject> records(const QByteArray &stream)
{
    QList<QJsonObject> out;
    for (const QByteArray &part : stream.split('#')) {
        if (part.isEmpty())
            continue;
        if (!part.startsWith('$'))
            return {};
        const QJsonDocument doc = QJsonDocument::fromJson(part.mid(1));
        if (!doc.isObject())
            return {};
        out += doc.object();
    }
    return out;
}

} // namespace

class TestPathline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void recordsRunOneEpochBehind();
    void errorReplyDisconnects_data();
    void errorReplyDisconnects();

private:
    // Connects the window's track client to the server; the peer's socket.
    QTcpSocket *connectTrack(MainWindow &w);
    // Replays data through the window at "Maximum".
    void replay(MainWindow &w, const QByteArray &data);

    std::unique_ptr<ScratchWorkDir> dir;
    QTcpServer server;
    QString tag;
};

void TestPathline::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(server.listen(QHostAddress::LocalHost));
    dialog_hooks::setExecDialogHook([this](QDialog *dlg) {
        if (auto *net = qobject_cast<NetworkDlg *>(dlg)) {
            // The stored server comes filled in; the test's own is typed over it.
            net->setServer(QStringLiteral("127.0.0.1"), server.serverPort());
            return int(QDialog::Accepted);
        }
        if (auto *tagDlg = qobject_cast<SetTagDlg *>(dlg)) {
            tagDlg->findChild<QLineEdit *>()->setText(tag);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
}

void TestPathline::init()
{
    dir = std::make_unique<ScratchWorkDir>();
}

void TestPathline::cleanup()
{
    dialog_hooks::setOpenFileHook({});
    dir.reset();
}

QTcpSocket *TestPathline::connectTrack(MainWindow &w)
{
    QToolButton *track =
        window_tool_button(w, QStringLiteral("Export navigation data to pathlines"));
    if (!track)
        return nullptr;
    track->click();
    if (!server.waitForNewConnection(time_limit(5000)))
        return nullptr;
    QTcpSocket *peer = server.nextPendingConnection();
    // Let the client see its side connected.
    QTest::qWait(50);
    return peer;
}

void TestPathline::replay(MainWindow &w, const QByteArray &data)
{
    const QString path = dir->filePath(QStringLiteral("rec.log"));
    QVERIFY(replay_fixture_write(path, data));
    QToolButton *play = window_tool_button(w, QStringLiteral("Replay"));
    for (QAction *act : play->menu()->actions())
        if (act->text() == QStringLiteral("Maximum"))
            act->trigger();
    dialog_hooks::setOpenFileHook(
        [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    play->click(); // returns when the replay has ended
}

void TestPathline::recordsRunOneEpochBehind()
{
    MainWindow w;
    tag = QStringLiteral("roof \"A\\B\"");
    for (QAction *act : w.findChild<QToolBar *>()->actions())
        if (act->text() == QStringLiteral("Set Tag"))
            act->trigger();

    // Epochs before the connection count for nothing.
    replay(w, replay_fixture_epochs(3));
    QTcpSocket *peer = connectTrack(w);
    QVERIFY(peer);
    QCOMPARE(QSettings().value(QStringLiteral("Pathline/Port")).toInt(), int(server.serverPort()));

    replay(w, replay_fixture_epochs(5));
    // The records may arrive in several reads; once four are in, a fifth
    // would have had the time to follow.
    QByteArray stream;
    QTRY_COMPARE_WITH_TIMEOUT((stream += peer->readAll(), int(records(stream).size())), 4,
                              time_limit(5000));
    QTest::qWait(50);
    stream += peer->readAll();
    const QList<QJsonObject> recs = records(stream);
    // Five epochs: the first four are complete when the next one starts; the
    // last waits for an epoch that does not come.
    QCOMPARE(recs.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject &r = recs[i];
        QCOMPARE(r.keys().size(), 4);
        QCOMPARE(r.value(QStringLiteral("name")).toString(), tag);
        QCOMPARE(r.value(QStringLiteral("time")).toString(),
                 QStringLiteral("08:00:%1").arg(i, 2, 10, QLatin1Char('0')));
        // The fixture's latitude is 31 degrees and i hundredths of a minute.
        QCOMPARE(r.value(QStringLiteral("latitude")).toString(),
                 QString::asprintf("%.8f", 31.0 + i / 100.0 / 60.0));
        QCOMPARE(r.value(QStringLiteral("longitude")).toString(), QStringLiteral("121.00000000"));
    }
    QVERIFY(stream.startsWith("${\"name\": \"roof \\\"A\\\\B\\\"\", \"time\": \"08:00:00\", "));
    delete peer;
}

void TestPathline::errorReplyDisconnects_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("disconnects");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ok") << QByteArray("[ok]") << false << QString();
    QTest::newRow("upper case") << QByteArray("[ERROR] no such track") << true
                                << QStringLiteral("Pathline: [ERROR] no such track");
    QTest::newRow("forged log line") << QByteArray("[eRRor]\r\n[09:00:00]Replay done") << true
                                     << QStringLiteral("Pathline: [eRRor][09:00:00]Replay done");
}

void TestPathline::errorReplyDisconnects()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, disconnects);
    QFETCH(QString, shown);
    MainWindow w;
    QTcpSocket *peer = connectTrack(w);
    QVERIFY(peer);
    peer->write(reply);
    peer->flush();
    if (disconnects) {
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState,
                                  time_limit(5000));
        QCOMPARE(w.statusBar()->currentMessage(), shown);
        // Shown until the next message, and logged on one line.
        QTest::qWait(100);
        QCOMPARE(w.statusBar()->currentMessage(), shown);
        QFile log(app_data_file(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // the start line, the message, the rest after the last LF
        QVERIFY(lines[1].endsWith(shown.toUtf8() + '\r'));
    } else {
        QTest::qWait(200);
        QCOMPARE(peer->state(), QAbstractSocket::ConnectedState);
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }
    delete peer;
}

QTEST_MAIN(TestPathline)
#include "tst_pathline.moc"
