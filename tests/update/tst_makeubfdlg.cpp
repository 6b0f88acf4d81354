// The UBF maker against real files in a temporary folder: what each run
// writes and says, the overwrite question, the runs a failure stops, the
// list's Add and Remove, that every file it makes is one the updaters'
// readers take (also joined end to end), and its entry in the main window.
#include "MainWindow.h"
#include "MakeUBFDlg.h"
#include "dialog_hooks.h"
#include "ubf_fixtures.h"
#include "ubf_section_table.h"
#include "ui_MakeUBFDlg.h"
#include "window_test_support.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace ubf_fixture;

namespace {

using table_ptr = std::unique_ptr<ubf_section_table, void (*)(ubf_section_table *)>;

// Gives each caller a table of its own. The deleter is part of the type because a table from
// create() has to go back through destroy(), which a plain delete would not call.
table_ptr table()
{
    return {ubf_section_table::create(), ubf_section_table::destroy};
}

// A file that does not open reads as empty, so a missing output fails the comparison in the test
// that asked for it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The overwrite questions of a run and the answers they get, in order.
struct Questions
{
    // Question texts as they came up; a test compares the whole list, so both number and order
    // count.
    QStringList asked;
    // Taken from the front, one per question. Answers left over mean that fewer questions came
    // than expected.
    QList<QMessageBox::StandardButton> answers;
    // Once one question has the wrong parent, icon, title or buttons this stays false, whatever
    // later ones look like.
    bool wellFormed = true;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, so every one starts with cleared
// settings, an empty folder of its own and no hook left from the one before.
class TestMakeUBFDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void emptyListMakesNone();
    void sizeLimit_data();
    void sizeLimit();
    void outputNamedUpToFirstDot();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void noSkipsOnlyThatInput();
    void failureStopsTheRun_data();
    void failureStopsTheRun();
    void addStartsAtLastFileChosen();
    void removeTakesEverySelectedItem();
    void madeFilesAreSectionsTheReadersTake();
    void toolsEntryRunsTheDialog();
    void looksWithAList();

private:
    // Creates or replaces a file in the test's folder and returns its full path, ready to be
    // handed to add() or make().
    QString write(const QString &name, const QByteArray &bytes);
    QString out(const QString &name) const { return m_dir->filePath(name); }
    static Ui::MakeUBFDlg *ui(MakeUBFDlg &d) { return d.ui; }
    static QString status(MakeUBFDlg &d) { return d.ui->labelStatus->text(); }
    static QStringList items(MakeUBFDlg &d);
    static void add(MakeUBFDlg &d, const QStringList &paths);
    // Adds the paths and presses Make UBF, answering the overwrite
    // questions from q.
    static void make(MakeUBFDlg &d, const QStringList &paths, Questions &q);

    // Held by pointer so that init() can make a new folder for each test; resetting it removes the
    // folder and what the run wrote there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMakeUBFDlg::initTestCase()
{
    // Set before the first init(), which clears the store that QSettings() finds by these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestMakeUBFDlg::init()
{
    // A last path remembered from an earlier test would change where Add starts. The language is
    // then fixed, because the messages are compared in English.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestMakeUBFDlg::cleanup()
{
    // The hooks hold references to local variables of the test that set them. Those are gone by
    // now, so a hook left in place must not be called again.
    dialog_hooks::setOpenFilesHook({});
    dialog_hooks::setMessageBoxHook({});
    dialog_hooks::setExecDialogHook({});
    m_dir.reset();
}

QString TestMakeUBFDlg::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // A short write counts as a failure too. It ends the whole program, since a helper that
    // returns a path cannot fail the test for its caller.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

QStringList TestMakeUBFDlg::items(MakeUBFDlg &d)
{
    // Read from the list widget itself, in row order, so the tests see what the user would see.
    QStringList list;
    for (int i = 0; i < d.ui->listWidgetFiles->count(); ++i)
        list << d.ui->listWidgetFiles->item(i)->text();
    return list;
}

void TestMakeUBFDlg::add(MakeUBFDlg &d, const QStringList &paths)
{
    // Stands in for the file chooser. The paths are captured by value because the hook stays
    // installed after this function has returned.
    dialog_hooks::setOpenFilesHook(
        [paths](QWidget *, const QString &, const QString &, const QString &) { return paths; });
    d.ui->pushButtonAdd->click();
}

void TestMakeUBFDlg::make(MakeUBFDlg &d, const QStringList &paths, Questions &q)
{
    // q is captured by reference and the hook outlives this call, so q has to live as long as the
    // test may press the button.
    dialog_hooks::setMessageBoxHook([&q](QWidget *parent, QMessageBox::Icon icon,
                                         const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) {
        q.asked << text;
        // Collected with &= instead of checked here, so that the test function itself does the
        // QVERIFY once the run is over.
        q.wellFormed &= parent != nullptr && icon == QMessageBox::Warning &&
                        title == QStringLiteral("Overwrite Warning") &&
                        buttons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll |
                                    QMessageBox::Cancel);
        // A question nobody expected is cancelled, which the test then sees.
        return q.answers.isEmpty() ? QMessageBox::Cancel : q.answers.takeFirst();
    });
    // The question hook is in place before the click. The run happens inside click(), so the
    // status and the files are final when make() returns.
    add(d, paths);
    d.ui->pushButtonMakeUBF->click();
}

void TestMakeUBFDlg::emptyListMakesNone()
{
    MakeUBFDlg d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Make UBF"));
    // Puts another text in the line first, so the message checked below must come from this run.
    ui(d)->labelStatus->setText(QStringLiteral("earlier"));
    ui(d)->pushButtonMakeUBF->click();
    QCOMPARE(status(d), QStringLiteral("0 ubf(s) made."));
}

void TestMakeUBFDlg::sizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("message");
    // 8388608 is 8 * 1024 * 1024. The limit itself is still accepted, one byte above it is
    // refused.
    QTest::newRow("exactly 8 MiB") << 8388608 << "1 ubf(s) made.";
    QTest::newRow("one byte more") << 8388609 << "Size of big is too large.";
}

void TestMakeUBFDlg::sizeLimit()
{
    QFETCH(int, size);
    QFETCH(QString, message);
    const QString path = write(QStringLiteral("big.bin"), firmware(size));
    MakeUBFDlg d;
    Questions q;
    make(d, {path}, q);
    QCOMPARE(status(d), message);
    const bool made = size <= 8388608;
    // 264 bytes are added to the input: a header of 256, a CRC of 4 and an XOR word of 4. The
    // largest accepted input thus gives 8388872 bytes. A file that does not exist has size 0,
    // which covers the refused row.
    QCOMPARE(QFileInfo(out("big.ubf")).size(), made ? qint64(size) + 264 : 0);
    QVERIFY(q.asked.isEmpty());
}

void TestMakeUBFDlg::outputNamedUpToFirstDot()
{
    // Two dots, so that the two ways of cutting the name differ: up to the first dot it is gps, up
    // to the last one gps.beta.
    const QString path = write(QStringLiteral("gps.beta.bin"), param(64));
    MakeUBFDlg d;
    Questions q;
    make(d, {path}, q);
    QCOMPARE(status(d), QStringLiteral("1 ubf(s) made."));
    QVERIFY(q.asked.isEmpty());
    const QByteArray made = readAll(out("gps.ubf"));
    // 64 bytes of input give a file of 328.
    QCOMPARE(made.size(), 64 + 264);
    // The header names the input by its complete base name.
    QCOMPARE(ubf_text(made.constData() + 48, 128), QByteArray("gps.beta"));

    // Made again, the output is asked about by its own name; the line
    // shows the input's while the question is open.
    QString shownMeanwhile;
    // Replaces the hook that make() installed. The input is still in the list, so the click below
    // runs it again without another Add.
    dialog_hooks::setMessageBoxHook([&](QWidget *, QMessageBox::Icon, const QString &,
                                        const QString &text, QMessageBox::StandardButtons) {
        q.asked << text;
        shownMeanwhile = status(d);
        return QMessageBox::Cancel;
    });
    ui(d)->pushButtonMakeUBF->click();
    QCOMPARE(q.asked, QStringList{QStringLiteral("Overwrite gps?")});
    QCOMPARE(shownMeanwhile, QStringLiteral("Makeing UBF with: gps.beta"));
    QCOMPARE(status(d), QStringLiteral("Canceled."));
    // The longer name belongs in the header and in the message line, not on disk.
    QVERIFY(!QFileInfo::exists(out("gps.beta.ubf")));
}

void TestMakeUBFDlg::overwriteQuestion_data()
{
    // Both inputs, a.bin and a.gns, lead to a.ubf. The second therefore asks even in an empty
    // folder; with an a.ubf there beforehand the first asks as well.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("message");
    // The input whose bytes a.ubf holds at the end. After No or Cancel to the second question that
    // is still a.bin, whose output was already written.
    QTest::addColumn<QString>("lastWritten");
    using B = QMessageBox::StandardButton;
    QTest::newRow("second asks: Yes")
        << false << QList<B>{QMessageBox::Yes} << 1 << "2 ubf(s) made."
        << "a.gns";
    QTest::newRow("second asks: No") << false << QList<B>{QMessageBox::No} << 1 << "1 ubf(s) made."
                                     << "a.bin";
    QTest::newRow("second asks: Cancel")
        << false << QList<B>{QMessageBox::Cancel} << 1 << "Canceled."
        << "a.bin";
    QTest::newRow("both ask: Yes, Yes")
        << true << QList<B>{QMessageBox::Yes, QMessageBox::Yes} << 2 << "2 ubf(s) made."
        << "a.gns";
    // One answer covers the rest of the run: the second input overwrites without a question.
    QTest::newRow("Yes to All first")
        << true << QList<B>{QMessageBox::YesToAll} << 1 << "2 ubf(s) made."
        << "a.gns";
}

void TestMakeUBFDlg::overwriteQuestion()
{
    QFETCH(bool, existing);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, asked);
    QFETCH(QString, message);
    QFETCH(QString, lastWritten);
    // A file replaced keeps its permissions; a new one is readable by all.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;
    // The older file can be read and written by its owner alone, which is how the permission check
    // below tells a replaced file from a new one.
    if (existing)
        QVERIFY(QFile::setPermissions(write(QStringLiteral("a.ubf"), "older"), ownerOnly));
    // The inputs differ in length and content, so the bytes found in a.ubf show which of them was
    // written last.
    const QMap<QString, QByteArray> inputs{{QStringLiteral("a.bin"), param(100, 1)},
                                           {QStringLiteral("a.gns"), param(200, 2)}};
    const QStringList paths{write(QStringLiteral("a.bin"), inputs[QStringLiteral("a.bin")]),
                            write(QStringLiteral("a.gns"), inputs[QStringLiteral("a.gns")])};
    MakeUBFDlg d;
    Questions q;
    q.answers = answers;
    make(d, paths, q);
    // The expected list is the same text repeated, as both questions name the output and not the
    // input.
    QCOMPARE(q.asked, QStringList(asked, QStringLiteral("Overwrite a?")));
    QVERIFY(q.wellFormed);
    // Each prepared answer was used up, so no expected question was left out.
    QVERIFY(q.answers.isEmpty());
    QCOMPARE(status(d), message);
    // The input's bytes follow the 256-byte header unchanged.
    QCOMPARE(readAll(out("a.ubf")).mid(256, inputs[lastWritten].size()), inputs[lastWritten]);
    QCOMPARE(bool(QFile::permissions(out("a.ubf")) & QFileDevice::ReadOther), !existing);
    // The two inputs and a.ubf: no temporary file stays beside them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3);
}

void TestMakeUBFDlg::noSkipsOnlyThatInput()
{
    const QStringList paths{write(QStringLiteral("x.bin"), param(40, 1)),
                            write(QStringLiteral("y.bin"), param(40, 2)),
                            write(QStringLiteral("z.bin"), param(40, 3))};
    // Only the middle input has an output in its way, so x and z must be made without a question.
    write(QStringLiteral("y.ubf"), "kept");
    MakeUBFDlg d;
    Questions q;
    q.answers = {QMessageBox::No};
    make(d, paths, q);
    QCOMPARE(q.asked, QStringList{QStringLiteral("Overwrite y?")});
    // The skipped input is not counted, and the run goes on to z after it.
    QCOMPARE(status(d), QStringLiteral("2 ubf(s) made."));
    QCOMPARE(readAll(out("y.ubf")), QByteArray("kept"));
    QCOMPARE(QFileInfo(out("x.ubf")).size(), 40 + 264);
    QCOMPARE(QFileInfo(out("z.ubf")).size(), 40 + 264);
}

void TestMakeUBFDlg::failureStopsTheRun_data()
{
    // Between a good first and a good last input: the failing one, its
    // bytes (none: it does not exist), the answer to the question its
    // existing output raises, and the message with %1 for the folder.
    QTest::addColumn<QString>("name");
    // Left empty for the rows whose input is not an ordinary file written by the test.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("message");
    const auto none = QMessageBox::NoButton;
    // Long enough and otherwise a proper image, with a single word of its descriptor set to 0, so
    // it gets past the checks behind codes -1 and -2.
    QByteArray badDescriptor = firmware(6000);
    put_u32(badDescriptor, UBF_INFO_OFFSET + 12, 0);
    QTest::newRow("20 bytes") << "short.bin" << param(20) << none
                              << "Make ubf with short failed. error code=-1.";
    QTest::newRow("no end mark") << "plain.bin" << QByteArray(100, 'x') << none
                                 << "Make ubf with plain failed. error code=-2.";
    // The name has two dots, which shows that the message uses everything before the last one.
    QTest::newRow("descriptor") << "broken.fw.bin" << badDescriptor << none
                                << "Make ubf with broken.fw failed. error code=-3.";
    QTest::newRow("gone") << "gone.bin" << QByteArray() << none << "Open gone failed.";
    // No regular file: a device without an end, a pipe without a writer
    // (made for the row), each read as a file that does not open.
    QTest::newRow("endless") << "/dev/zero" << QByteArray() << none << "Open zero failed.";
    QTest::newRow("pipe") << "pipe.fifo" << QByteArray() << none << "Open pipe failed.";
    // Cancel ends the run like an error does: the last input is not made.
    QTest::newRow("cancelled") << "asked.bin" << param(40) << QMessageBox::Cancel << "Canceled.";
    // Its output's place is taken by a folder.
    QTest::newRow("unwritable") << "blocked.bin" << param(40) << QMessageBox::Yes
                                << "Write to %1/blocked.ubf failed.";
}

void TestMakeUBFDlg::failureStopsTheRun()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, message);
    // An absolute name such as /dev/zero is taken as it is, because QTemporaryDir::filePath()
    // refuses absolute names.
    const QString failing = QFileInfo(name).isAbsolute() ? name : m_dir->filePath(name);
    if (!bytes.isEmpty())
        write(name, bytes);
    // Nothing opens the other end of this pipe. A plain blocking open for reading would wait for a
    // writer without end, so the dialog has to turn it down before that.
    if (name.endsWith(QLatin1String(".fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(failing).constData(), 0600), 0);
    // Both obstacles are there in each row, but they matter only to the inputs asked.bin and
    // blocked.bin, whose outputs they are.
    write(QStringLiteral("asked.ubf"), "there");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("blocked.ubf")));
    // The good input before the failing one shows that finished work is kept, the good one after
    // it that the run really stopped.
    const QStringList paths{write(QStringLiteral("first.bin"), firmware(6000)), failing,
                            write(QStringLiteral("last.bin"), param(40))};
    MakeUBFDlg d;
    Questions q;
    if (answer != QMessageBox::NoButton)
        q.answers = {answer};
    make(d, paths, q);
    // Messages without %1 pass through the replacement unchanged; the one for the blocked output
    // needs the folder's absolute path.
    QCOMPARE(status(d),
             message.replace(QStringLiteral("%1"), QFileInfo(m_dir->path()).absoluteFilePath()));
    QCOMPARE(QFileInfo(out("first.ubf")).size(), 6000 + 264);
    QVERIFY(!QFileInfo::exists(out("last.ubf")));
    // Cancelling must leave the existing output untouched.
    QCOMPARE(readAll(out("asked.ubf")), QByteArray("there"));
    // Failures before the output stage raise no question; the cancelled and the unwritable rows
    // raise one each.
    QCOMPARE(q.asked.size(), answer != QMessageBox::NoButton ? 1 : 0);
    // Nothing half-written is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.ubf.*")}), QStringList());
}

void TestMakeUBFDlg::addStartsAtLastFileChosen()
{
    QStringList offered;
    QString startedAt, caption, filter;
    dialog_hooks::setOpenFilesHook(
        [&](QWidget *, const QString &c, const QString &dir, const QString &f) {
            caption = c;
            startedAt = dir;
            filter = f;
            return offered;
        });
    const QString first = m_dir->filePath(QStringLiteral("one.bin"));
    // Neither this file nor its folder exists: Add lists what was chosen without needing the file.
    const QString second = m_dir->filePath(QStringLiteral("sub/two.gns"));
    {
        MakeUBFDlg d;
        offered = {first, second};
        ui(d)->pushButtonAdd->click();
        QCOMPARE(caption, QStringLiteral("Select Files"));
        QCOMPARE(filter, QStringLiteral("BIN Files, GNS Files(*.bin *gns);;All Files(*.*)"));
        // With the settings cleared in init() there is no earlier path to start from.
        QCOMPARE(startedAt, QString());
        // Duplicates are kept, in the order chosen.
        offered = {first};
        ui(d)->pushButtonAdd->click();
        QCOMPARE(items(d), (QStringList{first, second, first}));
        // The last click returned the first file alone, so that is the path kept, although the
        // other one was chosen before it.
        QCOMPARE(QSettings().value(QStringLiteral("MakeUBF/LastPath")).toString(), first);
        offered = {second};
        ui(d)->pushButtonAdd->click();
        // Choosing nothing changes neither the list nor the setting.
        offered.clear();
        ui(d)->pushButtonAdd->click();
        // The click that chose nothing still opened the chooser, and it started at the file chosen
        // just before.
        QCOMPARE(startedAt, second);
        // Two from the first click, one each from the second and third, none from the fourth.
        QCOMPARE(items(d).size(), 4);
    }
    // Written out before the next dialog is made, which stands for a restart of the program: the
    // path is remembered, the list is not.
    QSettings().sync();
    MakeUBFDlg restarted;
    QVERIFY(items(restarted).isEmpty());
    ui(restarted)->pushButtonAdd->click();
    QCOMPARE(startedAt, second);
}

void TestMakeUBFDlg::removeTakesEverySelectedItem()
{
    MakeUBFDlg d;
    // These files do not exist. Add and Remove deal with paths alone, so none is needed.
    const QStringList paths{"/f/a.bin", "/f/b.bin", "/f/c.bin", "/f/d.bin", "/f/e.bin"};
    add(d, paths);
    QListWidget *list = ui(d)->listWidgetFiles;
    // In this mode a plain click toggles its item and leaves the others selected, which the three
    // clicks below rely on.
    QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Clicks add to the selection one item at a time.
    for (int row : {0, 2, 3})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    QCOMPARE(list->selectedItems().size(), 3);
    // Each removal logs a line. Announcing it keeps it out of the output and also makes it
    // required: the test fails if one does not come.
    for (int row : {0, 2, 3})
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Remove Selected Item " + paths[row]));
    ui(d)->pushButtonRemove->click();
    // Rows 0, 2 and 3 go, b and e stay. Rows move up as items are removed: taking the fixed
    // numbers 0, 2 and 3 one after another would remove a and d, find no row 3, and leave b, c and
    // e.
    QCOMPARE(items(d), (QStringList{paths[1], paths[4]}));
    // Nothing selected: nothing goes.
    ui(d)->pushButtonRemove->click();
    QCOMPARE(items(d).size(), 2);
    ui(d)->pushButtonExit->click();
    QVERIFY(!d.isVisible());
}

void TestMakeUBFDlg::madeFilesAreSectionsTheReadersTake()
{
    // One input with what its header should say: the type, the image name and the version that the
    // maker derives from the bytes.
    struct input
    {
        QString name;
        QByteArray bytes;
        int type;
        QByteArray imageName;
        QByteArray version;
    };
    // The names differ up to their first dot, so no two inputs share an output and no question
    // comes up. The version is again a byte per part: 0x0201FF07 gives V2.1.255.7. The image name
    // field has 16 bytes, the last kept for the terminator, so controller-long-name is cut to its
    // first 15 characters.
    const QList<input> inputs{
        {"param.bin", param(300), 3, "gnss-param", "V0.0.0.0"},
        {"gnss.v2.bin", firmware(7000, 0x00010000, 1, 0x0201FF07, "gnss-main"), 1, "gnss-main",
         "V2.1.255.7"},
        {"ctl.bin", firmware(6001, 0x00010000, 865, 0x01000000, "controller-long-name"), 1,
         "controller-long", "V1.0.0.0"},
        {"boot.gns", firmware(5800, 0xFEFEFEEB), 4, "gnss-fw", "V1.2.3.4"},
        {"rom.bin", firmware(5900, 0xFEFEFEE1), 5, "gnss-fw", "V1.2.3.4"},
        {"tail.bin", firmware(6100, 0xFEFEFE10), 7, "gnss-fw", "V1.2.3.4"},
        {"other.bin", firmware(6200, 0xFEFEFEFF), 0, "gnss-fw", "V1.2.3.4"},
        {"loader.bin", firmware(6300, 0xFEFEFEFE), 2, "gnss-fw", "V1.2.3.4"},
    };
    // A fixed modification time, so that the date text in the header can be compared exactly.
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7));
    QStringList paths;
    for (const input &in : inputs) {
        paths << write(in.name, in.bytes);
        QFile f(paths.last());
        // Setting the time needs an open file. ReadWrite leaves the content in place, where
        // WriteOnly alone would empty it.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    MakeUBFDlg d;
    Questions q;
    make(d, paths, q);
    QCOMPARE(status(d), QStringLiteral("8 ubf(s) made."));

    QByteArray joined;
    QList<QByteArray> sent; // what the receiver's reader keeps, in order
    for (const input &in : inputs) {
        const QFileInfo source(m_dir->filePath(in.name));
        // The output goes by the name up to the first dot, so gnss.v2.bin is read back from
        // gnss.ubf.
        const QByteArray f = readAll(out(source.baseName() + ".ubf"));
        const int n = in.bytes.size();
        QCOMPARE(f.size(), n + 264);
        QCOMPARE(f.left(2), QByteArray("VQ"));
        // The section's size counts the image and the CRC behind it, but not the XOR word: 304 for
        // the 300 bytes of param.bin.
        QCOMPARE(u32(f, 2), quint32(n + 4));
        QCOMPARE(u32(f, 6), 0u);
        QCOMPARE(u32(f, 10), 256u);
        // Two bytes, the low one first.
        QCOMPARE(quint8(f[14]) | quint8(f[15]) << 8, in.type);
        QCOMPARE(ubf_text(f.constData() + 16, 16), in.imageName);
        QCOMPARE(ubf_text(f.constData() + 32, 16), in.version);
        QCOMPARE(ubf_text(f.constData() + 48, 128), source.completeBaseName().toLocal8Bit());
        QCOMPARE(ubf_text(f.constData() + 176, 32), QByteArray("2026-03-04 05:06:07"));
        // The rest of the header, from 208 up to 256, is zero.
        QCOMPARE(f.mid(208, 48), QByteArray(48, '\0'));
        QCOMPARE(f.mid(256, n), in.bytes);
        // Standard CRC-32 ends by inverting all its bits. The file stores the value without that
        // last step, so the standard result is inverted back here.
        QCOMPARE(u32(f, 256 + n), ~standard_crc32(in.bytes));
        // The second check word is the XOR of the input's whole 4-byte words. Bytes past the last
        // whole word do not count: of the 6001 bytes of ctl.bin, 1500 words go in and the last
        // byte stays out.
        quint32 x = 0;
        for (int i = 0; i + 4 <= n; i += 4)
            x ^= u32(in.bytes, i);
        QCOMPARE(u32(f, 256 + n + 4), x);

        // The receiver's reader takes every file but the lone type-2
        // image, which it passes over by design.
        const table_ptr t = table();
        const ubf_parse_result r = ubf_section_table::parseGnss(t.get(), f.constData(), f.size());
        QCOMPARE(r.status, in.type == 2 ? UBF_NOTHING_TO_SEND : UBF_OK);
        if (in.type != 2) {
            QCOMPARE(t->count, 1);
            QCOMPARE(t->sections[0].size, quint32(n + 4));
            // Kept by complete base name, which is what the header holds, for the comparison with
            // the joined file.
            sent << source.completeBaseName().toLocal8Bit();
        }
        // The module's reader takes the type-1 images, the controller's
        // into its own slot.
        if (in.type == 1) {
            // The input made with chip number 865 must land in slot 2, the other type-1 image in
            // slot 0, and the slot it does not belong to must stay empty.
            const table_ptr k = table();
            QCOMPARE(ubf_section_table::parseKorva(k.get(), f.constData(), f.size()).status,
                     UBF_OK);
            const bool controller = in.name.startsWith("ctl");
            QCOMPARE(k->sections[2].data_begin != nullptr, controller);
            QCOMPARE(k->sections[0].data_begin != nullptr, !controller);
        }
        // The type-2 file is joined in as well, so the readers have to step over it in the middle
        // of a larger file.
        joined += f;
    }

    // Joined end to end they are one multi-section file.
    const table_ptr t = table();
    QCOMPARE(ubf_section_table::parseGnss(t.get(), joined.constData(), joined.size()).status,
             UBF_OK);
    // Seven sections from eight files, in the order they were joined.
    QCOMPARE(t->count, int(sent.size()));
    for (int i = 0; i < t->count; ++i)
        QCOMPARE(ubf_text(t->sections[i].source_name, 128), sent[i]);
    const table_ptr k = table();
    // From the same bytes this reader picks the two type-1 images and fills a slot with each; the
    // source names show which went where.
    QCOMPARE(ubf_section_table::parseKorva(k.get(), joined.constData(), joined.size()).status,
             UBF_OK);
    QCOMPARE(ubf_text(k->sections[0].source_name, 128), QByteArray("gnss.v2"));
    QCOMPARE(ubf_text(k->sections[2].source_name, 128), QByteArray("ctl"));
}

void TestMakeUBFDlg::toolsEntryRunsTheDialog()
{
    // Declared before the window, so it is set up when the window is made and goes away after it.
    ScratchWorkDir scratch;
    MainWindow w;
    // Turns null by itself when the dialog is deleted, which is how the last check can tell
    // without touching a deleted object.
    QPointer<MakeUBFDlg> shown;
    // Starts as the window, not null, so that the null found later must have come from the hook.
    QWidget *parent = &w;
    QString title;
    bool icon = false;
    // Called in place of the dialog's own run. Title, icon and parent are copied here because the
    // dialog no longer exists once trigger() has returned.
    dialog_hooks::setExecDialogHook([&](QDialog *dialog) {
        // Another kind of dialog gives null here; the title then stays empty and its comparison
        // fails.
        shown = qobject_cast<MakeUBFDlg *>(dialog);
        if (shown) {
            parent = shown->parentWidget();
            title = shown->windowTitle();
            icon = !shown->windowIcon().isNull();
        }
        return int(QDialog::Rejected);
    });
    QAction *entry = window_menu_entry(w, QStringLiteral("&Tools"), QStringLiteral("Make UBF"));
    QVERIFY(entry);
    QVERIFY(!entry->icon().isNull());
    entry->trigger();
    QVERIFY(parent == nullptr);
    QCOMPARE(title, QStringLiteral("Make UBF"));
    QVERIFY(icon);
    // Deleted as soon as its run ends.
    QVERIFY(shown.isNull());
}

// With a list, after a run, one item selected. With ORBALYX_SCREENSHOT_DIR
// set it applies the theme and language that ORBALYX_THEME and
// ORBALYX_LANGUAGE name and saves the dialog there
// (scripts/view-screenshots.sh runs it under Xvfb).
void TestMakeUBFDlg::looksWithAList()
{
    // Without the variable the test still makes the files and checks the layout, but saves no
    // picture.
    const QString dir = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        screenshot_appearance();
    const QStringList paths{write(QStringLiteral("gnss-main.bin"), firmware(7000)),
                            write(QStringLiteral("gnss-param.gns"), param(300)),
                            write(QStringLiteral("controller.bin"), firmware(6001, 1, 865))};
    MakeUBFDlg d;
    Questions q;
    // The three names differ up to their first dot, so the run asks nothing and the message counts
    // all three.
    make(d, paths, q);
    QCOMPARE(status(d), QStringLiteral("3 ubf(s) made."));
    ui(d)->listWidgetFiles->item(1)->setSelected(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The size the dialog opens with. A change to its form that alters it has to be made here too.
    QCOMPARE(d.size(), QSize(742, 357));
    // The message line is shown whole.
    QLabel *line = ui(d)->labelStatus;
    QVERIFY(line->isVisible());
    // The width of the text in the label's own font must fit the label, so nothing of the message
    // is cut off.
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
    if (dir.isEmpty())
        return;
    // With neither variable set the name is light-en-MakeUBFDlg.png, so pictures of different
    // themes and languages do not replace each other.
    const QString name = QStringLiteral("%1-%2-MakeUBFDlg.png")
                             .arg(qEnvironmentVariable("ORBALYX_THEME", "light"),
                                  qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
    // A picture that cannot be saved, for instance because the folder does not exist, fails the
    // test.
    QVERIFY(d.grab().save(QDir(dir).filePath(name)));
}

QTEST_MAIN(TestMakeUBFDlg)
#include "tst_makeubfdlg.moc"
