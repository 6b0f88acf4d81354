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
#include "file_going_out.h"
#include "kml_test_support.h"
#include "preload_list.h"
#include "suite_main.h"
#include "time_limits.h"
#include "own_mounts.h"
#include "unprivileged_child.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QSpinBox>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// While set, renaming anything but a kept-aside copy fails as a full or
// failing disk would: a new file cannot take its name. Defined here, it
// stands in for the system's own in this suite's process.
static std::atomic<bool> s_failPlacing{false};

extern "C" int renameat(int oldFolder, const char *oldName, int newFolder, const char *newName)
{
    using Rename = int (*)(int, const char *, int, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    if (s_failPlacing && !std::strstr(oldName, ".aside-")) {
        errno = EIO;
        return -1;
    }
    return real(oldFolder, oldName, newFolder, newName);
}

// While not 0, setting a file's mode fails with this error, as on a file
// system that holds no modes (FAT through FUSE gives ENOSYS).
static std::atomic<int> s_modeError{0};

extern "C" int fchmod(int fd, mode_t mode)
{
    using Chmod = int (*)(int, mode_t);
    static const auto real = reinterpret_cast<Chmod>(dlsym(RTLD_NEXT, "fchmod"));
    if (const int error = s_modeError.load()) {
        errno = error;
        return -1;
    }
    return real(fd, mode);
}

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

static void startChild(QProcess &child, const QString &mode, const QString &folder,
                       const QStringList &environment = {}, const QStringList &wrapper = {});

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
    void refusesAnotherUsersLink_data();
    void refusesAnotherUsersLink();
    void failureReasons_data();
    void failureReasons();
    void filesPutInPlaceTogether();
    void removalGoesWithTheSet();
    void failedPlacingLeavesNoCopyBehind();
    void folderWithoutModes_data();
    void folderWithoutModes();
    void filesPutInPlaceUnderTheFolderLock();
    void staleTemporaryFileRemoved();
    void onlyCopyPutBack();
    void killedSetsRecordRead_data();
    void killedSetsRecordRead();
    void fileSizeLimitFailsWritesNotTheProgram();
    void killedWriter();
    void killedMidWrite_data();
    void killedMidWrite();
    void settingsReadableByTheUserAlone();

private:
    QString runChild(const QString &mode, const QString &folder,
                     const QStringList &environment = {}, bool unprivileged = false,
                     const QStringList &wrapper = {}, QByteArray *errors = nullptr);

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
    const QString folder = m_dir->path();
    const QString target = folder + QLatin1Char('/') + targetName(kind);
    prepare(kind, folder, false);
    if (hadFile)
        QVERIFY(writeAll(target, earlier));
    const QStringList before = listing(folder);

    QString told;
    if (readOnlyFolder && unprivileged_child::canDrop()) {
        // As nobody, in a folder of root that nobody may read but not write;
        // the earlier file is nobody's, so the folder alone refuses.
        QString why;
        unprivileged_child::Reachable reachable;
        if (!reachable.open(folder, &why))
            QSKIP(qPrintable(why));
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther));
        if (hadFile)
            QVERIFY(chown(QFile::encodeName(target).constData(), unprivileged_child::k_uid,
                          unprivileged_child::k_gid) == 0);
        told = runChild(kind, folder, {QStringLiteral("WHOLEFILES_SMALL=1")}, true);
    } else if (readOnlyFolder) {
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
    for (const QString &path : {pipe, QStringLiteral("/dev/null")}) {
        QString failure;
        QVERIFY(!WholeFileWriter::writeFile(path, "x", &failure));
        QVERIFY2(failure.contains(QLatin1String("not a regular file")), qPrintable(failure));
    }
    QVERIFY(!WholeFileWriter::writeFile(folder, "x"));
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

void TestWholeFiles::refusesAnotherUsersLink_data()
{
    QTest::addColumn<QString>("linkName"); // in the shared folder
    QTest::addColumn<QString>("written");  // the name written, from the shared folder
    QTest::newRow("the last name") << "export.txt"
                                   << "export.txt";
    QTest::newRow("a folder of the path") << "dir"
                                          << "dir/export.txt";
    QTest::newRow("a folder above a folder") << "dir"
                                             << "dir/sub/export.txt";
}

// In a shared folder, a link another user made is not followed, whether it
// is the name written or a folder on the way to it: it would steer the write
// onto a file of that user's choosing. The user's own link there is.
void TestWholeFiles::refusesAnotherUsersLink()
{
    QFETCH(QString, linkName);
    QFETCH(QString, written);
    if (!unprivileged_child::canDrop())
        QSKIP("another user's link takes root to make (a child that drops to nobody)");
    QString why;
    unprivileged_child::Reachable reachable;
    if (!reachable.open(m_dir->path(), &why))
        QSKIP(qPrintable(why));
    const QString shared = m_dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    // What the link names: the user's file, or the user's folder holding it.
    const QString victim = m_dir->filePath(QStringLiteral("victim"));
    QVERIFY(QDir().mkpath(victim + QStringLiteral("/sub")));
    const bool lastName = linkName == written;
    const QString linkTo = lastName ? victim + QStringLiteral("/export.txt") : victim;
    const QString mine = lastName ? linkTo : victim + written.mid(linkName.size());
    QVERIFY(writeAll(mine, earlier));
    const QStringList victimBefore = listing(QFileInfo(mine).path());
    const QString link = shared + QLatin1Char('/') + linkName;
    const QString target = shared + QLatin1Char('/') + written;
    QProcess ln;
    unprivileged_child::runUnprivileged(ln);
    ln.start(QStringLiteral("ln"), {QStringLiteral("-s"), linkTo, link});
    QVERIFY(ln.waitForFinished(time_limit(30000)));
    QCOMPARE(ln.exitCode(), 0);

    QString failure;
    QVERIFY(!WholeFileWriter::writeFile(target, QByteArray(1 << 20, 'x'), &failure));
    QCOMPARE(failure,
             QStringLiteral("Can not write %1: it is a link owned by another user.").arg(target));
    QCOMPARE(readAll(mine), earlier);
    QCOMPARE(listing(QFileInfo(mine).path()), victimBefore);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{linkName});

    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(linkTo, link));
    QVERIFY(WholeFileWriter::writeFile(target, "new contents", &failure));
    QCOMPARE(readAll(mine), QByteArray("new contents"));
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestWholeFiles::failureReasons_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-size limit") << "limit"
                                     << "File too large";
    QTest::newRow("full file system") << "full"
                                      << "No space left on device";
    QTest::newRow("read-only file system") << "read-only"
                                           << "Read-only file system";
    QTest::newRow("file without write permission") << "mode"
                                                   << "Permission denied";
    QTest::newRow("folder without write permission") << "folder"
                                                     << "Permission denied";
    QTest::newRow("a folder") << "is folder"
                              << "Is a directory";
}

// A failed write says the system's reason, and the earlier file stays with
// nothing beside it. The write runs in a child: as a user that permissions
// bind, or where a small or read-only file system is mounted for it alone.
void TestWholeFiles::failureReasons()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    const QString folder = m_dir->filePath(QStringLiteral("place"));
    const QString target = folder + QStringLiteral("/file.txt");
    QVERIFY(QDir().mkdir(folder));
    if (place == QLatin1String("is folder"))
        QVERIFY(QDir().mkdir(target));
    else
        QVERIFY(writeAll(target, earlier));

    QStringList environment;
    QStringList wrapper;
    bool unprivileged = false;
    unprivileged_child::Reachable reachable;
    const QByteArray path = QFile::encodeName(folder), file = QFile::encodeName(target);
    if (place == QLatin1String("limit")) {
        environment << QStringLiteral("WHOLEFILES_LIMIT=1");
    } else if (place == QLatin1String("full") || place == QLatin1String("read-only")) {
        const QString mount =
            QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$WHOLEFILES_FOLDER\" && "
                           "echo earlier > \"$WHOLEFILES_FOLDER/file.txt\"");
        // The mount read-only, not the file system: a user namespace may
        // not remount a file system read-only, its own mount it may.
        const QString readOnly =
            place == QLatin1String("read-only")
                ? QStringLiteral(" && mount -o remount,ro,bind \"$WHOLEFILES_FOLDER\"")
                : QString();
        wrapper = own_mounts_command(mount + readOnly, {});
    } else if (place == QLatin1String("mode") || place == QLatin1String("folder")) {
        // The file the writer's user's own, read-only; or writable in a
        // folder it may not write.
        if (unprivileged_child::canDrop()) {
            QString why;
            if (!reachable.open(folder, &why))
                QSKIP(qPrintable(why));
            QVERIFY(chown(file.constData(), unprivileged_child::k_uid, unprivileged_child::k_gid) ==
                    0);
            if (place == QLatin1String("mode"))
                QVERIFY(chown(path.constData(), unprivileged_child::k_uid,
                              unprivileged_child::k_gid) == 0);
            unprivileged = true;
        }
        QVERIFY(chmod(place == QLatin1String("mode") ? file.constData() : path.constData(),
                      place == QLatin1String("mode") ? 0444 : 0555) == 0);
    }

    QByteArray errors;
    QStringList said =
        runChild(QStringLiteral("write"), folder, environment, unprivileged, wrapper, &errors)
            .split(QLatin1Char('\n'));
    chmod(path.constData(), 0700);
    if (!wrapper.isEmpty()) {
        if (said.value(0) != QLatin1String(kOwnMountsMade)) {
            QVERIFY2(said.value(0) != QLatin1String("child did not finish"), errors.constData());
            QSKIP(qPrintable(QString::fromLatin1(kNoMountRights) + QString::fromLocal8Bit(errors)));
        }
        said.removeFirst();
    }
    QCOMPARE(said.size(), 2);
    QCOMPARE(said.at(0), QStringLiteral("Can not write %1: %2").arg(target, reason));
    QCOMPARE(said.at(1), QStringLiteral("kept"));
}

// Files that belong together are put in place together: when the second
// cannot take its name, the first gets its earlier contents back, or goes
// where it was new.
void TestWholeFiles::filesPutInPlaceTogether()
{
    const QString first = m_dir->filePath(QStringLiteral("obs.txt"));
    const QString second = m_dir->filePath(QStringLiteral("nav.txt"));
    for (const bool hadFirst : {true, false}) {
        if (hadFirst)
            QVERIFY(writeAll(first, earlier));
        QVERIFY(writeAll(second, earlier));
        WholeFileWriter a(first), b(second);
        QVERIFY(a.open() && a.write("new first") && b.open() && b.write("new second"));
        // The second name turns into a folder before the files take their
        // names.
        QVERIFY(QFile::remove(second) && QDir().mkdir(second));
        QVERIFY(!WholeFileWriter::commitAll({&a, &b}));
        QCOMPARE(b.errorString(), QStringLiteral("Is a directory"));
        QVERIFY(!a.isOpen() && !b.isOpen());
        QCOMPARE(listing(m_dir->path()), hadFirst ? QStringList{"obs.txt"} : QStringList());
        if (hadFirst)
            QCOMPARE(readAll(first), earlier);
        QVERIFY(QDir().rmdir(second));
        QVERIFY(!hadFirst || QFile::remove(first));
    }
    WholeFileWriter a(first), b(second);
    QVERIFY(a.open() && a.write("new first") && b.open() && b.write("new second"));
    QVERIFY(WholeFileWriter::commitAll({&a, &b}));
    QCOMPARE(readAll(first), QByteArray("new first"));
    QCOMPARE(readAll(second), QByteArray("new second"));
    QCOMPARE(listing(m_dir->path()), (QStringList{"nav.txt", "obs.txt"}));

    // A set spread over two folders is refused whole: neither file moves.
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkdir(other));
    WholeFileWriter c(first), d(other + QStringLiteral("/nav.txt"));
    QVERIFY(c.open() && c.write("newer first") && d.open() && d.write("newer second"));
    QVERIFY(!WholeFileWriter::commitAll({&c, &d}));
    QCOMPARE(d.errorString(), QStringLiteral("the files of a set must share a folder"));
    QVERIFY(!c.isOpen() && !d.isOpen());
    QCOMPARE(readAll(first), QByteArray("new first"));
    QCOMPARE(listing(m_dir->path()), (QStringList{"nav.txt", "obs.txt"}));
    QCOMPARE(listing(other), QStringList());
}

// A file of a set that this time has none goes with the set's placing: the
// name alone (a link goes, not what it names), and nothing where nothing
// was. It stays when the set cannot be put in place.
void TestWholeFiles::removalGoesWithTheSet()
{
    const QString first = m_dir->filePath(QStringLiteral("obs.txt"));
    const QString second = m_dir->filePath(QStringLiteral("nav.txt"));
    const QString named = m_dir->filePath(QStringLiteral("kept.txt"));
    QVERIFY(writeAll(named, earlier));
    for (const char *kind : {"file", "link", "none", "pipe"}) {
        const QString earlierSecond = QLatin1String(kind);
        QVERIFY(writeAll(first, earlier));
        if (earlierSecond == QLatin1String("file"))
            QVERIFY(writeAll(second, earlier));
        else if (earlierSecond == QLatin1String("link"))
            QVERIFY(QFile::link(named, second));
        else if (earlierSecond == QLatin1String("pipe"))
            QVERIFY(mkfifo(QFile::encodeName(second).constData(), 0600) == 0);
        WholeFileWriter a(first), b(second);
        QVERIFY(a.open() && a.write("new first") && b.openRemoval());
        QVERIFY(WholeFileWriter::commitAll({&a, &b}));
        QCOMPARE(readAll(first), QByteArray("new first"));
        const bool went =
            earlierSecond == QLatin1String("file") || earlierSecond == QLatin1String("link");
        QCOMPARE(b.hadFile(), went);
        // A named pipe is no earlier file: it stays.
        QCOMPARE(QFileInfo::exists(second), earlierSecond == QLatin1String("pipe"));
        QVERIFY(!QFileInfo::exists(second) || QFile::remove(second));
        QCOMPARE(listing(m_dir->path()), (QStringList{"kept.txt", "obs.txt"}));
        QCOMPARE(readAll(named), earlier);
    }
    // The first file cannot take its name: the second stays as it was.
    QVERIFY(writeAll(second, earlier));
    WholeFileWriter a(first), b(second);
    QVERIFY(a.open() && a.write("newer first") && b.openRemoval());
    QVERIFY(QFile::remove(first) && QDir().mkdir(first));
    QVERIFY(!WholeFileWriter::commitAll({&a, &b}));
    QCOMPARE(a.errorString(), QStringLiteral("Is a directory"));
    QCOMPARE(readAll(second), earlier);
    QVERIFY(QDir().rmdir(first));
    QCOMPARE(listing(m_dir->path()), (QStringList{"kept.txt", "nav.txt"}));
}

// A set whose file cannot take its name leaves the earlier files as they
// were, and no copy of them beside.
void TestWholeFiles::failedPlacingLeavesNoCopyBehind()
{
    const QString first = m_dir->filePath(QStringLiteral("obs.txt"));
    const QString second = m_dir->filePath(QStringLiteral("nav.txt"));
    QVERIFY(writeAll(first, earlier) && writeAll(second, earlier));
    WholeFileWriter a(first), b(second);
    QVERIFY(a.open() && a.write("new first") && b.open() && b.write("new second"));
    s_failPlacing = true;
    const bool placed = WholeFileWriter::commitAll({&a, &b});
    s_failPlacing = false;
    QVERIFY(!placed);
    QCOMPARE(a.errorString(), QString::fromLocal8Bit(std::strerror(EIO)));
    QCOMPARE(listing(m_dir->path()), (QStringList{"nav.txt", "obs.txt"}));
    QCOMPARE(readAll(first), earlier);
    QCOMPARE(readAll(second), earlier);
}

void TestWholeFiles::folderWithoutModes_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("written");
    QTest::newRow("not implemented") << ENOSYS << true;
    QTest::newRow("not permitted") << EPERM << true;
    QTest::newRow("not supported") << EOPNOTSUPP << true;
    QTest::newRow("an input/output error") << EIO << false;
}

// A file system that cannot hold modes takes the file without them, as a
// plain write there does; any other failure to set them is said.
void TestWholeFiles::folderWithoutModes()
{
    QFETCH(int, error);
    QFETCH(bool, written);
    const QString fresh = m_dir->filePath(QStringLiteral("new.txt"));
    const QString kept = m_dir->filePath(QStringLiteral("kept.txt"));
    QVERIFY(writeAll(kept, earlier));
    WholeFileWriter a(fresh), b(kept);
    QVERIFY(a.open() && a.write("new file") && b.open() && b.write("replaced"));
    s_modeError = error;
    const bool placed = a.commit() && b.commit();
    s_modeError = 0;
    QCOMPARE(placed, written);
    if (written) {
        QCOMPARE(readAll(fresh), QByteArray("new file"));
        QCOMPARE(readAll(kept), QByteArray("replaced"));
    } else {
        QCOMPARE(a.errorString(), QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(listing(m_dir->path()), QStringList{"kept.txt"});
        QCOMPARE(readAll(kept), earlier);
    }
}

static QString s_lockedFolder;
static int s_lockedSeen = 0, s_unlockedSeen = 0;

// Called as each file is about to take its name: tries the folder's lock.
static void tryFolderLock()
{
    const int fd = ::open(QFile::encodeName(s_lockedFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        ++s_unlockedSeen;
    else if (errno == EWOULDBLOCK)
        ++s_lockedSeen;
    ::close(fd);
}

// While files take their names their folder is locked, so two sets given the
// same names at once (two conversions to one output) wait for each other
// rather than mix. The lock is the one any other writer there takes.
void TestWholeFiles::filesPutInPlaceUnderTheFolderLock()
{
    const QString first = m_dir->filePath(QStringLiteral("obs.txt"));
    const QString second = m_dir->filePath(QStringLiteral("nav.txt"));
    QVERIFY(writeAll(first, earlier) && writeAll(second, earlier));
    s_lockedFolder = m_dir->path();
    s_lockedSeen = s_unlockedSeen = 0;
    // More than the writers hold back: the bytes are out before the hook is
    // set, which then sees only the files taking their names.
    const QByteArray newFirst(1 << 17, 'o'), newSecond(1 << 17, 'n'), newerFirst(1 << 17, 'O');
    WholeFileWriter a(first), b(second), c(first);
    QVERIFY(a.open() && a.write(newFirst) && b.open() && b.write(newSecond));
    QVERIFY(c.open() && c.write(newerFirst));
    WholeFileWriter::setWriteHook(tryFolderLock);
    const bool together = WholeFileWriter::commitAll({&a, &b});
    const bool alone = c.commit();
    WholeFileWriter::setWriteHook(nullptr);
    QVERIFY(together && alone);
    QCOMPARE(s_unlockedSeen, 0);
    QCOMPARE(s_lockedSeen, 3);
    QCOMPARE(readAll(first), newerFirst);
    QCOMPARE(readAll(second), newSecond);
    // Free again once they are in place.
    tryFolderLock();
    QCOMPARE(s_unlockedSeen, 1);
}

// A hidden file beside the target whose writer is gone (killed between
// naming its file and the rename, or where files cannot be without a name)
// goes at the next write to that target; one whose writer lives stays, as
// does a file of the user's own named alike.
void TestWholeFiles::staleTemporaryFileRemoved()
{
    const QString target = m_dir->filePath(QStringLiteral("whole.txt"));
    const QString live = m_dir->filePath(QStringLiteral(".whole.txt.part-Xy34Zw"));
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral(".whole.txt.part-Ab12Cd")), "left"));
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral(".whole.txt.backup")), "mine"));
    QVERIFY(writeAll(live, "busy"));
    QFile held(live);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QVERIFY(flock(held.handle(), LOCK_EX | LOCK_NB) == 0);
    QVERIFY(WholeFileWriter::writeFile(target, "new contents"));
    QCOMPARE(listing(m_dir->path()),
             (QStringList{".whole.txt.backup", ".whole.txt.part-Xy34Zw", "whole.txt"}));
    held.close();
    QVERIFY(WholeFileWriter::writeFile(target, "newer contents"));
    QCOMPARE(listing(m_dir->path()), (QStringList{".whole.txt.backup", "whole.txt"}));
}

// Where links fail (FAT, exFAT) a set's earlier file is moved aside while
// the new one takes its name. The writer killed in between leaves it as the
// only copy, under a hidden name beside an empty one: the next write to the
// name puts it back, though it fails itself, and removes only the new file
// that never took its name.
void TestWholeFiles::onlyCopyPutBack()
{
    const QString folder = m_dir->path();
    const QString first = folder + QStringLiteral("/run.obs");
    const QString second = folder + QStringLiteral("/run.nav");
    QVERIFY(writeAll(first, earlier) && writeAll(second, "an earlier navigation file"));
    QProcess child;
    startChild(child, QStringLiteral("set"), folder,
               {QStringLiteral("LD_PRELOAD=") + preload_list({QStringLiteral(NO_HARD_LINKS)})});
    QVERIFY(child.waitForStarted(time_limit(30000)));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("placing") ||
                                 child.state() == QProcess::NotRunning,
                             time_limit(60000));
    QVERIFY2(said.contains("placing"), said.constData());
    // Moved aside, not linked: the child runs as on FAT.
    const QStringList during = listing(folder);
    QVERIFY2(!during.contains(QStringLiteral("run.obs")), qPrintable(during.join(", ")));
    // QProcess signals only a child it still has: a raw kill() of a reaped
    // child's id 0 would reach the whole process group.
    child.kill();
    QVERIFY(child.waitForFinished(time_limit(30000)));

    // The next set to these names, failing after it opened them.
    for (const QString &name : {first, second}) {
        WholeFileWriter next(name);
        QVERIFY(next.open() && next.write("a write that fails"));
        next.fail(QStringLiteral("found wrong"));
        QVERIFY(!next.commit());
    }
    QCOMPARE(readAll(first), earlier);
    QCOMPARE(readAll(second), QByteArray("an earlier navigation file"));
    QCOMPARE(listing(folder), (QStringList{"run.nav", "run.obs"}));
}

void TestWholeFiles::killedSetsRecordRead_data()
{
    QTest::addColumn<QByteArray>("start");  // of the record, before the file lines
    QTest::addColumn<QByteArray>("kind");   // of a file line, before its fields
    QTest::newRow("as written now") << QByteArray("set\n") << QByteArray("file ");
    // Records of a killed writer of earlier versions stay on the disk: a
    // line naming the folder and a 0 after each file's kind.
    QTest::newRow("as written before")
        << QByteArray("set\nfolder 2049 131 2f746d70 2e72756e2e6f62732e7365742d517731324572\n")
        << QByteArray("file 0 ");
}

// A set's record left by a killed writer, its new file in place and its
// earlier one aside: the next write to the name puts the earlier file back
// and clears the record.
void TestWholeFiles::killedSetsRecordRead()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, kind);
    const QString folder = m_dir->path();
    const QString target = folder + QStringLiteral("/run.obs");
    QVERIFY(writeAll(target, "the killed set's new file"));
    QVERIFY(writeAll(folder + QStringLiteral("/.run.obs.aside-Ab12Cd"), earlier));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    const QByteArray record = start + kind + QByteArray("run.obs").toHex() + ' ' +
                              QByteArray(".run.obs.aside-Ab12Cd").toHex() + ' ' +
                              QByteArray::number(qulonglong(st.st_dev)) + ' ' +
                              QByteArray::number(qulonglong(st.st_ino)) + "\nend\n";
    QVERIFY(writeAll(folder + QStringLiteral("/.run.obs.set-Qw12Er"), record));
    WholeFileWriter::removeLeftovers(target);
    QCOMPARE(readAll(target), earlier);
    QCOMPARE(listing(folder), QStringList{QStringLiteral("run.obs")});
}

// Under a file-size limit (ulimit -f) the program itself starts and keeps
// running: the status log, already at the limit, fails with its reason
// instead of the signal ending the program at start. The program as a user
// starts it, with the signal's default as the shell leaves it.
void TestWholeFiles::fileSizeLimitFailsWritesNotTheProgram()
{
    const QString data = m_dir->filePath(QStringLiteral("data"));
    const QString log = data + QStringLiteral("/Pemrix/Orbalyx3/log.txt");
    QVERIFY(QDir().mkpath(QFileInfo(log).path()));
    const QByteArray full(8192, 'l');
    QVERIFY(writeAll(log, full));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_dir->path());
    program.setChildProcessModifier([] {
        // Between fork and exec: system calls only.
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &plain, nullptr);
        rlimit limit{8192, 8192};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
    });
    program.start(QStringLiteral(ORBALYX_PROGRAM), {});
    QVERIFY(program.waitForStarted(time_limit(30000)));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("File too large") ||
                                 program.state() == QProcess::NotRunning,
                             time_limit(60000));
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(time_limit(30000));
    QVERIFY2(running, qPrintable(QStringLiteral("ended with status %1, signal %2")
                                     .arg(int(program.exitStatus()))
                                     .arg(program.exitCode())));
    // In the language the settings hold.
    QVERIFY2(said.contains(QStringLiteral("%1: File too large").arg(log).toLocal8Bit()),
             said.constData());
    QCOMPARE(readAll(log), full);
}

// This suite's own executable, doing one thing of runAsChild's (through
// wrapper, a command that ends by running its last argument, when given).
static void startChild(QProcess &child, const QString &mode, const QString &folder,
                       const QStringList &environment, const QStringList &wrapper)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WHOLEFILES_CHILD"), mode);
    env.insert(QStringLiteral("WHOLEFILES_FOLDER"), folder);
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    if (wrapper.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), {});
    else
        child.start(wrapper.first(), wrapper.mid(1) << QCoreApplication::applicationFilePath());
}

QString TestWholeFiles::runChild(const QString &mode, const QString &folder,
                                 const QStringList &environment, bool unprivileged,
                                 const QStringList &wrapper, QByteArray *errors)
{
    QProcess child;
    if (unprivileged)
        unprivileged_child::runUnprivileged(child);
    startChild(child, mode, folder, environment, wrapper);
    if (!child.waitForFinished(time_limit(120000)))
        return QStringLiteral("child did not finish");
    if (errors)
        *errors = child.readAllStandardError();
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
    child.kill();
    QVERIFY(child.waitForFinished(time_limit(30000)));
    QCOMPARE(readAll(target), earlier);
    // The unfinished file has no name where the system allows; else the
    // hidden one beside the target goes at the next write.
    if (nameless_files_in(m_dir->path()))
        QCOMPARE(listing(m_dir->path()), QStringList{"whole.txt"});
    QVERIFY(WholeFileWriter::writeFile(target, "new contents"));
    QCOMPARE(listing(m_dir->path()), QStringList{"whole.txt"});
}

void TestWholeFiles::killedMidWrite_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// Each kind's writer killed while its bytes are going out: the child stops
// itself once its first bytes have reached the temporary file (the PDF
// printer's, which it writes by name, at the latest before the file takes
// its name). The target is the earlier file, byte for byte, and nothing is
// left beside it.
void TestWholeFiles::killedMidWrite()
{
    QFETCH(QString, kind);
    const QString folder = m_dir->path();
    prepare(kind, folder, true);
    const QString target = folder + QLatin1Char('/') + targetName(kind);
    QVERIFY(writeAll(target, earlier));
    const QStringList before = listing(folder);
    QProcess child;
    startChild(child, kind, folder, {QStringLiteral("WHOLEFILES_STOP=1")});
    QVERIFY(child.waitForStarted(time_limit(30000)));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("going out") ||
                                 child.state() == QProcess::NotRunning,
                             time_limit(60000));
    QVERIFY2(said.contains("going out"), said.constData());
    const QString pid = QString::number(child.processId());
    QCOMPARE(readAll(target), earlier);
    QVERIFY(!file_going_out(pid, folder).isEmpty());
    child.kill();
    QVERIFY(child.waitForFinished(time_limit(30000)));
    QCOMPARE(readAll(target), earlier);
    if (nameless_files_in(folder)) {
        const QStringList after = listing(folder);
        QVERIFY2(after == before, qPrintable(after.join(QLatin1String(", "))));
    }
}

// The store holds passwords: created private, and tightened when found wider.
// So is Qt's own store, where the file dialogs keep the folders the user
// visited; its folder is every program's and stays as it is.
void TestWholeFiles::settingsReadableByTheUserAlone()
{
    const QString config = m_dir->filePath(QStringLiteral("config"));
    const QString folder = config + QStringLiteral("/Pemrix");
    const QString file = folder + QStringLiteral("/Orbalyx3.conf");
    const QString qtFile = config + QStringLiteral("/QtProject.conf");
    const QStringList env = {QStringLiteral("XDG_CONFIG_HOME=") + config};
    QCOMPARE(runChild(QStringLiteral("settings"), m_dir->path(), env), QString());
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0600);
    QCOMPARE(int(QFile::permissions(folder) & 0x0FFF), 0x0700);
    QVERIFY(readAll(file).contains("Password=secret"));
    QVERIFY(readAll(qtFile).contains("lastVisited="));
    QCOMPARE(int(QFile::permissions(qtFile) & 0x0FFF), 0x0600);

    const QFileDevice::Permissions forAll = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions folderForAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | forAll |
                                                  QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString &path : {file, qtFile})
        QVERIFY(
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | forAll));
    QVERIFY(QFile::setPermissions(folder, folderForAll));
    QVERIFY(QFile::setPermissions(config, folderForAll));
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0644);
    QCOMPARE(runChild(QStringLiteral("settings"), m_dir->path(), env), QString());
    QCOMPARE(int(QFile::permissions(file) & 0x0FFF), 0x0600);
    QCOMPARE(int(QFile::permissions(folder) & 0x0FFF), 0x0700);
    QCOMPARE(int(QFile::permissions(qtFile) & 0x0FFF), 0x0600);
    QCOMPARE(int(QFile::permissions(config) & 0x0FFF), 0x0755);
}

static std::mutex s_telling;
static bool s_told = false;

// Tells the suite the bytes are going out, and waits for its kill. Every
// caller stops, not only the first: a watcher that saw the bytes first may
// lose its core before its stop lands, and the writing thread must not go
// on to name the file meanwhile. The suite hears before anyone stops.
static void stopWhileGoingOut()
{
    {
        const std::lock_guard<std::mutex> lock(s_telling);
        if (!s_told) {
            std::printf("going out\n");
            std::fflush(stdout);
            s_told = true;
        }
    }
    raise(SIGSTOP);
}

// The child side: one write of a kind (stopped while its bytes go out, when
// asked), or the writer stopped half-way, or one file written with what
// became of it told, or the program's settings stored once.
static int runAsChild(const QString &mode)
{
    const QString folder = qEnvironmentVariable("WHOLEFILES_FOLDER");
    if (mode == QLatin1String("write")) {
        const QString target = folder + QStringLiteral("/file.txt");
        const QByteArray before = readAll(target);
        const QStringList names = listing(folder);
        QString failure;
        bool written = false;
        if (qEnvironmentVariableIsSet("WHOLEFILES_LIMIT")) {
            const FileSizeLimit full(64 * 1024);
            written = WholeFileWriter::writeFile(target, QByteArray(1 << 20, 'w'), &failure);
        } else {
            written = WholeFileWriter::writeFile(target, QByteArray(1 << 20, 'w'), &failure);
        }
        std::printf("%s\n%s\n", written ? "written" : qPrintable(failure),
                    readAll(target) == before && listing(folder) == names ? "kept" : "changed");
        return 0;
    }
    if (mode == QLatin1String("set")) {
        // A set of two put in place, stopped as the first is about to take
        // its name.
        WholeFileWriter first(folder + QStringLiteral("/run.obs")),
            second(folder + QStringLiteral("/run.nav"));
        if (!first.open() || !first.write("new observations") || !second.open() ||
            !second.write("new navigation"))
            return 1;
        // The hook also sees the bytes going out: it stops once the earlier
        // first file has left its name.
        static QByteArray watched;
        watched = QFile::encodeName(folder + QStringLiteral("/run.obs"));
        WholeFileWriter::setWriteHook([] {
            struct stat st;
            if (lstat(watched.constData(), &st) == 0)
                return;
            std::printf("placing\n");
            std::fflush(stdout);
            raise(SIGSTOP);
        });
        WholeFileWriter::commitAll({&first, &second});
        return 1;
    }
    if (mode == QLatin1String("half")) {
        WholeFileWriter writer(folder + QStringLiteral("/whole.txt"));
        // More than the writer holds back: the bytes reach the file.
        if (!writer.open() || !writer.write(QByteArray(1 << 17, 'h')))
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
        // A file dialog stores the folder it showed as it goes.
        delete new QFileDialog(nullptr, QString(), folder);
        return settings.status() == QSettings::NoError ? 0 : 1;
    }
    QSettings().setValue(QStringLiteral("Nmea2Kml/AutoOpenKML"), false);
    QSettings().setValue(QStringLiteral("Nmea2Kml/IconType"), 0);
    if (qEnvironmentVariableIsSet("WHOLEFILES_STOP")) {
        // Bytes through the writer; or a printer's, written by name, seen
        // among the open files, else once they are all out and the file
        // waits for its name.
        WholeFileWriter::setWriteHook(stopWhileGoingOut);
        std::thread([folder] {
            // Not one that has just been named for its rename.
            while (file_going_out(QStringLiteral("self"), folder, true).isEmpty())
                usleep(200);
            stopWhileGoingOut();
        }).detach();
    }
    const QString told = writeKind(mode, folder, !qEnvironmentVariableIsSet("WHOLEFILES_SMALL"));
    std::printf("%s\n", qPrintable(told));
    return 0;
}

static int suiteMain(int argc, char *argv[])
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
ORBALYX_SUITE_MAIN(suiteMain)

#include "tst_wholefiles.moc"
