// Every file the program writes as a whole, written through the component a
// user would use, against a full disk, a folder that cannot be written and a
// process killed mid-write: the target keeps what it held (or stays absent),
// no temporary file is left, and the user is told.

#include "CfgRfView.h"
#include "ChipTdView.h"
#include "FigureFrame.h"
#include "FileSizeLimit.h"
#include "MakeUBFDlg.h"
#include "MemWidget.h"
#include "NMEAtoKMLDialog.h"
#include "QCustomPlotWrapper.h"
#include "WholeFileWriter.h"
#include "app_files.h"
#include "chip_log_fixture.h"
#include "dialog_hooks.h"
#include "kml_test_support.h"
#include "time_limits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QSpinBox>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray earlier = "an earlier file, whole\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The target's name for each kind of file.
QString targetName(const QString &kind)
{
    static const QHash<QString, QString> names = {
        {"kml", "track.kml"},  {"csv", "plot.CSV"},      {"pdf", "chip.pdf"},
        {"dump", "flash.bin"}, {"cfgrf", "cfg_ana.txt"}, {"ubf", "fw.ubf"},
    };
    return names.value(kind);
}

// The inputs a kind is made from, placed in folder (big: enough to take a
// while to write).
void prepare(const QString &kind, const QString &folder, bool big)
{
    if (kind == QLatin1String("kml")) {
        kml_fixture f;
        f.epochs = big ? 5000 : 20;
        f.gsv = true;
        writeAll(folder + "/track.txt", kml_fixture_log(f));
    } else if (kind == QLatin1String("pdf")) {
        chip_log_shape shape;
        shape.dataColumns = big ? 20 : 5;
        shape.rows = big ? 2000 : 200;
        chip_log_write(folder + "/chip.xls", chip_log(shape));
    } else if (kind == QLatin1String("ubf")) {
        // A parameter file: its end marker makes it one.
        QByteArray param(big ? 5000 : 600, 'p');
        param.replace(param.size() - 4, 4, QByteArray::fromHex("DDCCBBAA"));
        writeAll(folder + "/fw.bin", param);
        // The header carries the input's time: one time makes runs alike.
        QFile input(folder + "/fw.bin");
        input.open(QIODevice::ReadWrite);
        input.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                          QFileDevice::FileModificationTime);
    }
}

// Writes the kind's target in folder through its component, as a user would,
// and returns what the user was told of a failure (empty when none).
QString writeKind(const QString &kind, const QString &folder, bool big)
{
    const QString target = folder + QLatin1Char('/') + targetName(kind);
    QString told;
    dialog_hooks::setMessageBoxHook([&told](QWidget *, QMessageBox::Icon, const QString &,
                                            const QString &text, QMessageBox::StandardButtons) {
        // The overwrite questions are answered Yes; the rest is what was told.
        if (!text.contains(QLatin1String("override")) && !text.contains(QLatin1String("Overwrite")))
            told = text;
        return QMessageBox::Yes;
    });
    dialog_hooks::setSaveFileHook(
        [target](QWidget *, const QString &, const QString &, const QString &) { return target; });
    dialog_hooks::setOpenUrlHook([](const QUrl &) { return true; });

    if (kind == QLatin1String("kml")) {
        NMEAtoKMLDialog dialog;
        QMetaObject::invokeMethod(&dialog, "addNmeaFile", Q_ARG(QString, folder + "/track.txt"));
        dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCreate"))->click();
        told = dialog.findChild<QLabel *>(QStringLiteral("labelConsole"))->text();
    } else if (kind == QLatin1String("csv")) {
        FigureFrame frame(nullptr);
        QCPGraph *graph = frame.plot(0)->addGraph();
        const int n = big ? 100000 : 2000;
        QVector<double> keys(n), values(n);
        for (int i = 0; i < n; ++i) {
            keys[i] = i * 0.1;
            values[i] = i % 977;
        }
        graph->setData(keys, values, true);
        frame.exportPlot(frame.plot(0), target);
    } else if (kind == QLatin1String("pdf")) {
        ChipTdView view;
        QMetaObject::invokeMethod(&view, "addfile", Q_ARG(QString, folder + "/chip.xls"));
        view.findChild<QPushButton *>(QStringLiteral("pushButtonMake"))->click();
        told = view.findChild<QListWidget *>(QStringLiteral("listWidget"))->item(0)->toolTip();
    } else if (kind == QLatin1String("dump")) {
        MemWidget widget;
        // The dump text waits for the whole size asked for.
        widget.findChild<QSpinBox *>(QStringLiteral("spinBoxSize"))->setValue(65536);
        const QByteArray block(1024, '\x5A');
        for (int i = 0, n = big ? 8192 : 64; i < n; ++i)
            widget.receiveBlock(quint32(i * 1024), block);
        widget.findChild<QPushButton *>(QStringLiteral("pushButtonExport"))->click();
        const QString line = widget.findChild<QLabel *>(QStringLiteral("labelMessage"))->text();
        if (line.startsWith(QLatin1String("Can't")))
            told = line;
    } else if (kind == QLatin1String("cfgrf")) {
        CfgRfView view;
        auto *table = view.findChild<QTableWidget *>(QStringLiteral("tableWidgetANA"));
        for (int row = 0; row < table->rowCount(); ++row)
            table->item(row, 0)->setText(QStringLiteral("DEADBEEF"));
        view.findChild<QPushButton *>(QStringLiteral("pushButtonExport"))->click();
    } else if (kind == QLatin1String("ubf")) {
        MakeUBFDlg dialog;
        dialog.findChild<QListWidget *>(QStringLiteral("listWidgetFiles"))
            ->addItem(folder + "/fw.bin");
        dialog.findChild<QPushButton *>(QStringLiteral("pushButtonMakeUBF"))->click();
        const QString line = dialog.findChild<QLabel *>(QStringLiteral("labelStatus"))->text();
        if (line.startsWith(QLatin1String("Write to")))
            told = line;
    }
    dialog_hooks::setMessageBoxHook(nullptr);
    dialog_hooks::setSaveFileHook(nullptr);
    dialog_hooks::setOpenUrlHook(nullptr);
    return told;
}

// The files in folder, hidden ones included.
QStringList listing(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

const QStringList kinds = {"kml", "csv", "pdf", "dump", "cfgrf", "ubf"};

} // namespace

class TestWholeFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void failedWrites_data();
    void failedWrites();
    void refusesWhatIsNoRegularFile();
    void followsALink();
    void killedWriter();
    void killedMidWrite_data();
    void killedMidWrite();
    void settingsReadableByTheUserAlone();

private:
    QString runChild(const QString &mode, const QString &folder,
                     const QStringList &environment = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWholeFiles::initTestCase()
{
    // The settings of the views go to the suite's own store.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Nmea2Kml/AutoOpenKML"), false);
    // The web icon: the local one would be copied to the working folder.
    QSettings().setValue(QStringLiteral("Nmea2Kml/IconType"), 0);
}

void TestWholeFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWholeFiles::failedWrites_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("hadFile");
    for (const QString &kind : kinds) {
        QTest::addRow("%s, full disk over an earlier file", qPrintable(kind))
            << kind << false << true;
        QTest::addRow("%s, full disk, no earlier file", qPrintable(kind)) << kind << false << false;
        QTest::addRow("%s, folder not writable", qPrintable(kind)) << kind << true << true;
    }
}

void TestWholeFiles::failedWrites()
{
    QFETCH(QString, kind);
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, hadFile);
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    const QString folder = m_dir->path();
    const QString target = folder + QLatin1Char('/') + targetName(kind);
    prepare(kind, folder, false);
    if (hadFile)
        QVERIFY(writeAll(target, earlier));
    const QStringList before = listing(folder);

    QString told;
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        told = writeKind(kind, folder, false);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    } else {
        const FileSizeLimit full(64);
        told = writeKind(kind, folder, false);
    }

    if (hadFile)
        QCOMPARE(readAll(target), earlier);
    else
        QVERIFY(!QFile::exists(target));
    QCOMPARE(listing(folder), before);
    QVERIFY2(!told.isEmpty(), "the user was not told");
    // The messages name the file, but for the KML dialog's own text.
    if (kind != QLatin1String("kml"))
        QVERIFY2(told.contains(targetName(kind)), qPrintable(told));
}

// A name that is a folder or a named pipe is not replaced, nor written into.
void TestWholeFiles::refusesWhatIsNoRegularFile()
{
    const QString folder = m_dir->filePath(QStringLiteral("a folder"));
    QVERIFY(QDir().mkdir(folder));
    const QString pipe = m_dir->filePath(QStringLiteral("pipe"));
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    for (const QString &path : {folder, pipe, QStringLiteral("/dev/null")}) {
        QString failure;
        QVERIFY(!WholeFileWriter::writeFile(path, "x", &failure));
        QVERIFY2(failure.contains(QLatin1String("not a regular file")), qPrintable(failure));
    }
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo::exists(pipe));
    QCOMPARE(listing(m_dir->path()), QStringList{"pipe"});
}

// A link to a file stays a link; the file it names is replaced, keeping its
// permissions.
void TestWholeFiles::followsALink()
{
    const QString real = m_dir->filePath(QStringLiteral("real.txt"));
    const QString link = m_dir->filePath(QStringLiteral("link.txt"));
    QVERIFY(writeAll(real, earlier));
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::link(real, link));
    QVERIFY(WholeFileWriter::writeFile(link, "new contents"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("new contents"));
    QCOMPARE(int(QFile::permissions(real) & 0x0FFF), 0x0600); // mode 0600
}

// This suite's own executable, doing one thing of runAsChild's.
static void startChild(QProcess &child, const QString &mode, const QString &folder,
                       const QStringList &environment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WHOLEFILES_CHILD"), mode);
    env.insert(QStringLiteral("WHOLEFILES_FOLDER"), folder);
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
}

QString TestWholeFiles::runChild(const QString &mode, const QString &folder,
                                 const QStringList &environment)
{
    QProcess child;
    startChild(child, mode, folder, environment);
    if (!child.waitForFinished(time_limit(120000)))
        return QStringLiteral("child did not finish");
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

// The writer itself killed between two writes: the target is the earlier
// file, and what was written waits in a hidden file beside it.
void TestWholeFiles::killedWriter()
{
    const QString target = m_dir->filePath(QStringLiteral("whole.txt"));
    QVERIFY(writeAll(target, earlier));
    QProcess child;
    startChild(child, QStringLiteral("half"), m_dir->path());
    QVERIFY(child.waitForStarted(time_limit(30000)));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("half"),
                             time_limit(30000));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(time_limit(30000)));
    QCOMPARE(readAll(target), earlier);
    // The unfinished file has no name of its own where the system allows,
    // else a hidden one beside the target.
    for (const QString &left : listing(m_dir->path()))
        QVERIFY2(left == QLatin1String("whole.txt") ||
                     left.startsWith(QLatin1String(".whole.txt.")),
                 qPrintable(left));
}

void TestWholeFiles::killedMidWrite_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// Each kind's writer killed half-way through the time a whole run takes:
// the target is the earlier file or, when the kill came after the rename,
// the whole new one; never a cut one.
void TestWholeFiles::killedMidWrite()
{
    QFETCH(QString, kind);
    const QString name = targetName(kind);
    QTemporaryDir reference;
    prepare(kind, reference.path(), true);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runChild(kind, reference.path()), QString());
    const qint64 whole_ms = clock.elapsed();
    const QByteArray whole = readAll(reference.filePath(name));
    QVERIFY(!whole.isEmpty());

    const QString folder = m_dir->path();
    prepare(kind, folder, true);
    const QString target = folder + QLatin1Char('/') + name;
    QVERIFY(writeAll(target, earlier));
    QProcess child;
    startChild(child, kind, folder);
    QVERIFY(child.waitForStarted());
    QThread::msleep(unsigned(whole_ms * 3 / 5));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    const QByteArray now = readAll(target);
    QVERIFY2(now == earlier || now == whole,
             qPrintable(QStringLiteral("%1 bytes, a cut file").arg(now.size())));
    if (now == whole)
        qInfo("%s: the write ended before the kill", qPrintable(kind));
}

// The store holds passwords: created private, and tightened when found wider.
void TestWholeFiles::settingsReadableByTheUserAlone()
{
    const QString config = m_dir->filePath(QStringLiteral("config"));
    const QString folder = config + QStringLiteral("/Pemrix");
    const QString file = folder + QStringLiteral("/Orbalyx3.conf");
    const QStringList env = {QStringLiteral("XDG_CONFIG_HOME=") + config};
    QCOMPARE(runChild(QStringLiteral("settings"), m_dir->path(), env), QString());
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0600);
    QCOMPARE(int(QFile::permissions(folder) & 0x0FFF), 0x0700);
    QVERIFY(readAll(file).contains("Password=secret"));

    const QFileDevice::Permissions forAll = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | forAll));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | forAll |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther));
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0644);
    QCOMPARE(runChild(QStringLiteral("settings"), m_dir->path(), env), QString());
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0600);
    QCOMPARE(int(QFile::permissions(folder) & 0x0FFF), 0x0700);
}

// The child side: one write of a kind, or the writer stopped half-way, or the
// program's settings stored once.
static int runAsChild(const QString &mode)
{
    const QString folder = qEnvironmentVariable("WHOLEFILES_FOLDER");
    if (mode == QLatin1String("half")) {
        WholeFileWriter writer(folder + QStringLiteral("/whole.txt"));
        if (!writer.open() || !writer.write(QByteArray(4096, 'h')) ||
            !static_cast<QFileDevice *>(writer.device())->flush())
            return 1;
        std::printf("half\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (mode == QLatin1String("settings")) {
        secure_settings_store();
        QSettings settings;
        settings.setValue(QStringLiteral("NtripView/Password"), QStringLiteral("secret"));
        settings.sync();
        return settings.status() == QSettings::NoError ? 0 : 1;
    }
    QSettings().setValue(QStringLiteral("Nmea2Kml/AutoOpenKML"), false);
    QSettings().setValue(QStringLiteral("Nmea2Kml/IconType"), 0);
    const QString told = writeKind(mode, folder, true);
    std::printf("%s\n", qPrintable(told));
    return 0;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    if (qEnvironmentVariableIsSet("WHOLEFILES_CHILD"))
        return runAsChild(qEnvironmentVariable("WHOLEFILES_CHILD"));
    TestWholeFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wholefiles.moc"
