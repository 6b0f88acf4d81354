// The NMEA-to-KML dialog driven as a user would: files added and dropped,
// Create and Stop, the overwrite question and the desktop answered through
// the dialog hooks, real logs and documents checked with xmllint.
#include "suite_files.h"
#include "MainWindow.h"
#include "NMEAtoKMLDialog.h"
#include "dialog_hooks.h"
#include "kml_test_support.h"
#include "time_limits.h"
#include "skip_reasons.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

namespace {

// The slot is called by name, so it must stay invokable through the meta-object system under
// exactly this name with one QString argument. A failed check leaves only this helper; the calling
// test goes on and fails at its next comparison.
void add(NMEAtoKMLDialog &dlg, const QString &path)
{
    QVERIFY(QMetaObject::invokeMethod(&dlg, "addNmeaFile", Q_ARG(QString, path)));
}


// Column 3 of a row holds its progress bar as a cell widget, not as an item. The result is null if
// the cell holds some other widget.
QProgressBar *bar(NMEAtoKMLDialog &dlg, int row)
{
    return qobject_cast<QProgressBar *>(
        named_child<QTableWidget>(dlg, "tableWidget")->cellWidget(row, 3));
}

// An empty text here is how the tests recognise that nothing went wrong.
QString kmlConsole(NMEAtoKMLDialog &dlg)
{
    return named_child<QLabel>(dlg, "labelConsole")->text();
}

// A dialog with the automatic opening off, the usual state of these tests.
std::unique_ptr<NMEAtoKMLDialog> makeDialog(bool autoOpen = false)
{
    // The box is set after construction, so it overrides whatever the constructor took from the
    // settings. The dialog is shown because several tests use its visibility to tell whether a run
    // closed it.
    auto dlg = std::make_unique<NMEAtoKMLDialog>();
    named_child<QCheckBox>(*dlg, "checkBoxAutoOpenKML")->setChecked(autoOpen);
    dlg->show();
    return dlg;
}

// Plays a drag as two events sent synchronously, so the rows are already in the table when this
// returns. The drop is sent only if the enter event was accepted, because the check returns early
// otherwise.
void drop(NMEAtoKMLDialog &dlg, const QList<QUrl> &urls)
{
    // Both events only point to this object, so it has to outlive the two sendEvent calls.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &dropped);
}

// Reads column 2 from top to bottom, so comparing the result checks the order of the rows as well
// as their names.
QStringList rowNames(NMEAtoKMLDialog &dlg)
{
    QTableWidget *table = named_child<QTableWidget>(dlg, "tableWidget");
    QStringList names;
    for (int i = 0; i < table->rowCount(); ++i)
        names.append(table->item(i, 2)->text());
    return names;
}

} // namespace

// Each test gets a fresh directory, empty settings and empty records from init(). The two hooks
// installed there write to opened and questions and take from answers, so a test scripts the user
// beforehand and reads afterwards what the dialog asked and opened.
class TestNmeaToKmlDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void tagRule_data();
    void tagRule();
    void rowsCycleTheColours();
    void droppedFolderAndFiles();
    void convertsBesideTheLog();
    void emptyLog();
    void overwrite_data();
    void overwrite();
    void stopInTheMiddle();
    void closingStopsTheRun_data();
    void closingStopsTheRun();
    void autoOpenThroughTheDesktop();
    void failures_data();
    void failures();
    void settings();
    void includeSatellitesClick();
    void toolsMenuOpensTheDialog();

private:
    // Replaced for each test; resetting it deletes the directory with the logs and documents in
    // it.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
    QList<QUrl> opened;
    // Consumed from the front, one for each overwrite question. Once it is empty, further
    // questions are answered No.
    QList<QMessageBox::StandardButton> answers;
    // Each entry is title and text joined by a bar, recorded for message boxes of every kind, not
    // just for questions.
    QStringList questions;
};

// The names must be set before the first default-constructed QSettings, which uses them to find
// its storage. Without them the dialog and the tests would not share a usable store.
void TestNmeaToKmlDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestNmeaToKmlDialog::init()
{
    // Closing a dialog writes its options, so without this a test would start from what the one
    // before it left behind.
    QSettings().clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // A relative path used by accident then ends up in the temporary directory, not in the place
    // the test was started from.
    QDir::setCurrent(dir->path());
    opened.clear();
    answers.clear();
    questions.clear();
    dialog_hooks::setOpenUrlHook([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // Stands in for message boxes, which would otherwise block the run waiting for a user. The
    // hook captures this, so cleanup() has to remove it again.
    dialog_hooks::setMessageBoxHook([this](QWidget *, QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons) {
        questions.append(title + QLatin1Char('|') + text);
        // Only a question offering exactly Yes, No and Yes to All gets a scripted answer. Any
        // other box gets Cancel and leaves the answers untouched, so a changed set of buttons
        // shows up as a failing test.
        if (icon != QMessageBox::Question ||
            buttons != (QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll))
            return QMessageBox::Cancel;
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    });
}

// Some tests install hooks that capture their own local variables by reference. Those variables
// are gone by now, so all four hooks are emptied here, including the two that init() does not set.
void TestNmeaToKmlDialog::cleanup()
{
    dialog_hooks::setOpenUrlHook({});
    dialog_hooks::setMessageBoxHook({});
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFilesHook({});
    dir.reset();
}

// The rows pin two rules. A name of the rig's form gives what follows the M field, up to the first
// dot; other names give the first 16 characters of the name without its last suffix. The board
// number may have one to three digits here: with four, B1234_20230105_143000_M1_roof falls under
// the second rule and is cut to B1234_20230105_1.
void TestNmeaToKmlDialog::tagRule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    QTest::newRow("rig name") << "B12_20230105_143000_M1_roof.txt"
                              << "roof";
    QTest::newRow("rig name, dotted rest") << "B1_20230105_143000_M9_a.b.txt"
                                           << "a";
    QTest::newRow("rig name, empty rest") << "B123_20230105_143000_M1_.log"
                                          << "";
    QTest::newRow("four-digit board") << "B1234_20230105_143000_M1_roof.txt"
                                      << "B1234_20230105_1";
    QTest::newRow("plain name") << "drive_test_north_2023.log"
                                << "drive_test_north";
    QTest::newRow("complete base name") << "a.b.c.txt"
                                        << "a.b.c";
}

void TestNmeaToKmlDialog::tagRule()
{
    QFETCH(QString, file);
    QFETCH(QString, tag);
    auto dlg = makeDialog();
    // No such file is created, so the row has to come from the name alone; a missing log matters
    // only once it is converted.
    add(*dlg, path(file));
    QTableWidget *table = named_child<QTableWidget>(*dlg, "tableWidget");
    QCOMPARE(table->item(0, 1)->text(), tag);
    QCOMPARE(table->item(0, 2)->text(), file);
    QCOMPARE(table->item(0, 2)->toolTip(), dir->path());
    // The visible text is just the file name. The full path travels in the user role, which keeps
    // equal names from different folders apart.
    QCOMPARE(table->item(0, 2)->data(Qt::UserRole).toString(), path(file));
    QVERIFY(!(table->item(0, 2)->flags() & Qt::ItemIsEditable));
    QCOMPARE(table->rowHeight(0), 22);
}

void TestNmeaToKmlDialog::rowsCycleTheColours()
{
    auto dlg = makeDialog();
    const QList<QColor> colours = {{231, 76, 60},   {241, 196, 15}, {52, 152, 219},
                                   {46, 204, 113},  {155, 89, 182}, {243, 156, 18},
                                   {127, 140, 141}, {236, 240, 241}};
    // One row more than there are colours, so the last one shows the wrap: row 8 gets index 8 % 8
    // = 0, the first colour again.
    for (int i = 0; i < 9; ++i)
        add(*dlg, path(QStringLiteral("f%1.txt").arg(i)));
    QTableWidget *table = named_child<QTableWidget>(*dlg, "tableWidget");
    for (int i = 0; i < 9; ++i) {
        auto *chooser = qobject_cast<QComboBox *>(table->cellWidget(i, 0));
        QCOMPARE(chooser->count(), 8);
        QCOMPARE(chooser->currentIndex(), i % 8);
        // The colour is read from the item's user data, so the order of this list has to match the
        // order of the entries in the chooser.
        QCOMPARE(chooser->currentData(Qt::UserRole).value<QColor>(), colours[i % 8]);
    }
}

void TestNmeaToKmlDialog::droppedFolderAndFiles()
{
    const QString folder = path(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    // Only the first two may be taken from the folder: a.TXT shows that case does not matter in
    // the suffix, while the others are left out for their suffix, for being hidden and for lying
    // in a subfolder.
    for (const char *name : {"b.nmea", "a.TXT", "c.csv", ".hidden.txt", "sub/d.txt"})
        QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    auto dlg = makeDialog();
    drop(*dlg, {QUrl::fromLocalFile(folder)});
    // The files were written with b first, so this also checks that a folder's files are added
    // sorted by name.
    QCOMPARE(rowNames(*dlg), (QStringList{"a.TXT", "b.nmea"}));
    // A file is taken whatever its suffix.
    drop(*dlg, {QUrl::fromLocalFile(folder + QStringLiteral("/c.csv"))});
    QCOMPARE(rowNames(*dlg), (QStringList{"a.TXT", "b.nmea", "c.csv"}));
    QVERIFY(kmlConsole(*dlg).isEmpty());
    // The drag itself is still accepted, since drop() checks that; the missing path is noticed
    // only at the drop, which leaves a message and adds no row.
    drop(*dlg, {QUrl::fromLocalFile(folder + QStringLiteral("/gone.txt"))});
    QCOMPARE(kmlConsole(*dlg), QStringLiteral("Drop something not dir or file."));
    QCOMPARE(rowNames(*dlg).size(), 3);

    // The file dialog of the Add button.
    dialog_hooks::setOpenFilesHook(
        [&](QWidget *, const QString &caption, const QString &, const QString &filter) {
            // A wrong caption or filter yields an empty list, as if the user had cancelled. The
            // row checked below would then be missing, so the hook needs no checks of its own.
            return caption == QStringLiteral("Select an NMEA file") &&
                           filter == QStringLiteral("TXT(*.txt);;All Files(*.*)")
                       ? QStringList{path(QStringLiteral("x.txt"))}
                       : QStringList();
        });
    named_child<QPushButton>(*dlg, "pushButtonAddNMEA")->click();
    QCOMPARE(rowNames(*dlg).last(), QStringLiteral("x.txt"));

    // Clear has to empty the console together with the table.
    named_child<QPushButton>(*dlg, "pushButtonClear")->click();
    QCOMPARE(named_child<QTableWidget>(*dlg, "tableWidget")->rowCount(), 0);
    QVERIFY(kmlConsole(*dlg).isEmpty());
}

// Two logs, each to its own document beside it, with the progress at 100.
void TestNmeaToKmlDialog::convertsBesideTheLog()
{
    kml_fixture f;
    f.epochs = 5;
    f.gsv = true;
    f.gst = true;
    QVERIFY(writeFile(path("track.txt"), kml_fixture_log(f)));
    // The second log gets a different number of epochs, so the counts of 5 and 7 points below
    // prove that each document came from its own log.
    f.epochs = 7;
    QVERIFY(writeFile(path("B1_20230105_143000_M1_roof.log"), kml_fixture_log(f)));
    auto dlg = makeDialog();
    named_child<QRadioButton>(*dlg, "radioButtonHtml")->setChecked(true);
    add(*dlg, path("track.txt"));
    add(*dlg, path("B1_20230105_143000_M1_roof.log"));
    QPushButton *create = named_child<QPushButton>(*dlg, "pushButtonCreate");
    QCOMPARE(create->text(), QStringLiteral("Create"));
    // The click returns only after both logs are converted, which is why the results can be
    // checked at once without waiting for a signal.
    create->click();
    QCOMPARE(create->text(), QStringLiteral("Create"));
    QVERIFY(kmlConsole(*dlg).isEmpty());
    QCOMPARE(bar(*dlg, 0)->value(), 100);
    QCOMPARE(bar(*dlg, 1)->value(), 100);
    // Neither document existed before, so there was nothing to ask. With automatic opening off,
    // the finished run also leaves the dialog on screen.
    QVERIFY(questions.isEmpty());
    QVERIFY(opened.isEmpty());
    QVERIFY(dlg->isVisible());
    QCOMPARE(kml_points(path("track.kml")), 5);
    QCOMPARE(kml_points(path("B1_20230105_143000_M1_roof.kml")), 7);
    QVERIFY(kml_well_formed(path("track.kml")));
    // The heading carries the tag derived from the file name, which ties the table's second column
    // to the text of the document.
    QVERIFY(kml_read(path("B1_20230105_143000_M1_roof.kml")).contains("<h3>roof:</h3>"));
    // Errors are included by default.
    QCOMPARE(kml_count(path("track.kml"), "count(//Placemark[Polygon])"), 5);
}

void TestNmeaToKmlDialog::emptyLog()
{
    QVERIFY(writeFile(path("empty.txt"), QByteArray()));
    auto dlg = makeDialog();
    add(*dlg, path("empty.txt"));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    const QByteArray doc = kml_read(path("empty.kml"));
    // The document is compared as bytes, so the CRLF line ends and the nested pair of Document
    // elements are part of what must not change. Both have to be closed again even though no point
    // was written between them.
    QVERIFY(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml>\r\n<Document>\r\n"
                           "<Document>\r\n<name>KmlStyle</name>"));
    QVERIFY(doc.endsWith("</Document>\r\n</Document>\r\n</kml>\r\n"));
    QVERIFY(kml_well_formed(path("empty.kml")));
    QCOMPARE(kml_points(path("empty.kml")), 0);
    // A log without bytes offers no progress to measure, so the bar stays at 0 although the run
    // succeeded and a document was written.
    QCOMPARE(bar(*dlg, 0)->value(), 0);
    QVERIFY(kmlConsole(*dlg).isEmpty());
}

// Three logs whose documents exist, answered in turn.
void TestNmeaToKmlDialog::overwrite_data()
{
    // The columns give the scripted answers, the number of questions expected and the logs whose
    // documents are replaced.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("given");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("rewritten");
    using B = QMessageBox;
    QTest::newRow("yes each") << QList<B::StandardButton>{B::Yes, B::Yes, B::Yes} << 3
                              << QStringList{"a", "b", "c"};
    // The first document is replaced, the second is refused, and the run ends there: two
    // questions, and c is never asked about.
    QTest::newRow("yes then no") << QList<B::StandardButton>{B::Yes, B::No} << 2
                                 << QStringList{"a"};
    QTest::newRow("no ends the run") << QList<B::StandardButton>{B::No} << 1 << QStringList();
    // A single answer covers the remaining documents as well, so one question is enough for three
    // rewrites.
    QTest::newRow("yes to all") << QList<B::StandardButton>{B::YesToAll} << 1
                                << QStringList{"a", "b", "c"};
}

void TestNmeaToKmlDialog::overwrite()
{
    QFETCH(QList<QMessageBox::StandardButton>, given);
    QFETCH(int, asked);
    QFETCH(QStringList, rewritten);
    kml_fixture f;
    // Automatic opening is on, because whether the documents are opened depends on how the run
    // ended.
    auto dlg = makeDialog(true);
    for (const char *name : {"a", "b", "c"}) {
        QVERIFY(writeFile(path(QStringLiteral("%1.txt").arg(name)), kml_fixture_log(f)));
        // The text serves as a marker: a document that still reads "old" was not touched by the
        // run.
        QVERIFY(writeFile(path(QStringLiteral("%1.kml").arg(name)), "old"));
        add(*dlg, path(QStringLiteral("%1.txt").arg(name)));
    }
    answers = given;
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QCOMPARE(questions.size(), asked);
    QCOMPARE(questions.first(),
             QStringLiteral("Question|KML file is already exists, override it?"));
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringList{"a", "b", "c"}[i];
        const bool wasRewritten = rewritten.contains(name);
        QCOMPARE(kml_read(path(name + ".kml")) != "old", wasRewritten);
        // The bar of a refused or unreached row has to stay at 0, so that it does not look
        // converted.
        QCOMPARE(bar(*dlg, i)->value(), wasRewritten ? 100 : 0);
    }
    // A run that ends early opens nothing; a complete one opens its documents.
    QCOMPARE(opened.size(), rewritten.size() == 3 ? 3 : 0);
    // Only a complete run with automatic opening closes the dialog; after an early end it stays,
    // so the user can try again.
    QCOMPARE(dlg->isVisible(), rewritten.size() != 3);

    // Yes to All holds for one run only.
    if (given.first() == QMessageBox::YesToAll) {
        // The first run hid the dialog. Its only answer has been used up, so the hook now says No:
        // exactly one question shows that the dialog asks again and then stops, where a remembered
        // Yes to All would give none.
        dlg->show();
        questions.clear();
        named_child<QCheckBox>(*dlg, "checkBoxAutoOpenKML")->setChecked(false);
        named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
        QCOMPARE(questions.size(), 1);
    }
}

// Create turns into Stop while a log converts; Add, Clear and drops wait.
void TestNmeaToKmlDialog::stopInTheMiddle()
{
    kml_fixture f;
    // The log must be long enough for the bar to pass through many values, or the run could be
    // over before Stop is pressed.
    f.epochs = 3000;
    f.gsv = true;
    QVERIFY(writeFile(path("long.txt"), kml_fixture_log(f)));
    QVERIFY(writeFile(path("next.txt"), kml_fixture_log(kml_fixture())));
    auto dlg = makeDialog(true);
    add(*dlg, path("long.txt"));
    add(*dlg, path("next.txt"));
    QPushButton *create = named_child<QPushButton>(*dlg, "pushButtonCreate");
    QString textWhileRunning;
    // These start with the values the checks reject, so the test cannot pass if the handler below
    // never runs.
    bool addEnabled = true, clearEnabled = true, dropTaken = true;
    bool stopped = false;
    // The signal arrives from within the running conversion, which makes this the place to look at
    // the dialog's state in mid-run.
    connect(bar(*dlg, 0), &QProgressBar::valueChanged, this, [&](int value) {
        // Only the first value of 30 or more counts; without the flag each later change would
        // queue another click.
        if (stopped || value < 30)
            return;
        stopped = true;
        textWhileRunning = create->text();
        addEnabled = named_child<QPushButton>(*dlg, "pushButtonAddNMEA")->isEnabled();
        clearEnabled = named_child<QPushButton>(*dlg, "pushButtonClear")->isEnabled();
        QMimeData data;
        // The enter event is built here and not through drop(), because that helper demands
        // acceptance and this drag has to be refused.
        data.setUrls({QUrl::fromLocalFile(path("next.txt"))});
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.get(), &enter);
        dropTaken = enter.isAccepted();
        // Pressed between two chunks, as the user's click arrives.
        QTimer::singleShot(0, create, &QPushButton::click);
    });
    // This call lasts for the whole conversion. It returns once the queued second click, handled
    // while the conversion lets events through, has stopped the run.
    create->click();
    QVERIFY(stopped);
    QCOMPARE(textWhileRunning, QStringLiteral("Stop"));
    QVERIFY(!addEnabled);
    QVERIFY(!clearEnabled);
    QVERIFY(!dropTaken);
    QCOMPARE(create->text(), QStringLiteral("Create"));
    QVERIFY(named_child<QPushButton>(*dlg, "pushButtonAddNMEA")->isEnabled());
    QVERIFY(named_child<QPushButton>(*dlg, "pushButtonClear")->isEnabled());
    // The bar keeps the value it had when the run stopped; it neither jumps to 100 nor falls back
    // to 0.
    QVERIFY(bar(*dlg, 0)->value() >= 30 && bar(*dlg, 0)->value() < 100);
    // Stop ends the whole run and not just the current log, so the second row is never started.
    QCOMPARE(bar(*dlg, 1)->value(), 0);
    QVERIFY(!QFile::exists(path("next.kml")));
    QVERIFY(opened.isEmpty());
    QVERIFY(dlg->isVisible());
    // The partial document is complete XML.
    QString errors;
    QVERIFY2(kml_well_formed(path("long.kml"), &errors), qPrintable(errors));
    const int points = kml_points(path("long.kml"));
    // Some points but fewer than the 3000 epochs prove that the document was really cut short and
    // not finished or left empty.
    QVERIFY2(points > 0 && points < 3000, qPrintable(QString::number(points)));
}

// Closed from its frame or left with Escape in the middle of a run, as the
// main window runs it: modal and deleted on close. Either way the run stops
// there and opens nothing, although "Auto open KML" is ticked.
void TestNmeaToKmlDialog::closingStopsTheRun_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("closed from the frame") << false;
    QTest::newRow("Escape") << true;
}

void TestNmeaToKmlDialog::closingStopsTheRun()
{
    QFETCH(bool, escape);
    kml_fixture f;
    f.epochs = 3000;
    QVERIFY(writeFile(path("long.txt"), kml_fixture_log(f)));
    // Allocated with new because the dialog deletes itself on close; an owner such as makeDialog()
    // returns would delete it a second time.
    auto *dlg = new NMEAtoKMLDialog;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    named_child<QCheckBox>(*dlg, "checkBoxAutoOpenKML")->setChecked(true);
    // Becomes null when the dialog is destroyed, so the code after exec() can tell whether the raw
    // pointer still refers to anything.
    QPointer<NMEAtoKMLDialog> alive(dlg);
    add(*dlg, path("long.txt"));
    bool closed = false;
    connect(bar(*dlg, 0), &QProgressBar::valueChanged, this, [&](int value) {
        // The closing is queued, not done here, so that the dialog is not torn down inside a
        // signal from its own progress bar.
        if (value >= 30 && !closed) {
            closed = true;
            if (escape)
                QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg, Qt::Key_Escape); });
            else
                QTimer::singleShot(0, dlg, &QWidget::close);
        }
    });
    // Queued before exec(), which blocks until the dialog is left; the click is delivered by the
    // event loop that exec() starts.
    QTimer::singleShot(0, named_child<QPushButton>(*dlg, "pushButtonCreate"), &QPushButton::click);
    dlg->exec();
    QVERIFY(closed);
    // Leaving with Escape may hide the dialog without destroying it. In that case it has to be
    // hidden by now, and the test deletes it itself.
    if (escape && alive) {
        QVERIFY(!alive->isVisible());
        delete alive.data();
    }
    // Deletion may still be waiting in the event queue, so this keeps processing events until the
    // pointer is null or the limit has passed.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), time_limit(5000));
    QVERIFY(opened.isEmpty());
    QVERIFY(kml_well_formed(path("long.kml")));
    QVERIFY(kml_points(path("long.kml")) < 3000);
    // init() emptied the settings, so the key can only come from the closing dialog. The check is
    // confined to closing from the frame.
    if (!escape)
        QVERIFY(QSettings().contains(QStringLiteral("Nmea2Kml/IconType")));
}

void TestNmeaToKmlDialog::autoOpenThroughTheDesktop()
{
    kml_fixture f;
    QVERIFY(writeFile(path("one.txt"), kml_fixture_log(f)));
    QVERIFY(writeFile(path("two.log"), kml_fixture_log(f)));
    auto dlg = makeDialog(true);
    add(*dlg, path("one.txt"));
    add(*dlg, path("two.log"));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    // Comparing whole lists checks the order too: documents are opened in the order of the rows,
    // each with the log's suffix replaced by kml.
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(path("one.kml")),
                                  QUrl::fromLocalFile(path("two.kml"))}));
    QVERIFY(!dlg->isVisible());
    // Closing wrote the settings.
    QCOMPARE(QSettings().value(QStringLiteral("Nmea2Kml/AutoOpenKML")), QVariant(true));
}

// A failed row ends the run with its message and leaves the rest untouched.
void TestNmeaToKmlDialog::failures_data()
{
    // A message with %1 gets the full path of the log put in by the test; the others are compared
    // as they are.
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("message");
    QTest::newRow("log cannot be opened") << "gone.txt"
                                          << "Can't open nmea:%1";
    QTest::newRow("document cannot be written") << "nodir.txt"
                                                << "Can not write KML file.";
    QTest::newRow("document would be the log") << "self.kml"
                                               << "Can not write KML file.";
    QTest::newRow("disk full") << "full.txt"
                               << "Can not write KML file.";
    // Names whose reading would never end: refused as logs that do not open.
    QTest::newRow("log is a pipe without a writer") << "fifo.txt"
                                                    << "Can't open nmea:%1";
    QTest::newRow("log is a device without end") << "zero.txt"
                                                 << "Can't open nmea:%1";
}

void TestNmeaToKmlDialog::failures()
{
    QFETCH(QString, log);
    QFETCH(QString, message);
    kml_fixture f;
    f.epochs = 200;
    f.gsv = true;
    const QByteArray content = kml_fixture_log(f);
    const QString logPath = path(log);
    // Zero means that the pipe was created. Nothing ever writes to it, so a plain blocking open
    // for reading would hang the test.
    if (log == QStringLiteral("fifo.txt"))
        QCOMPARE(mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
    else if (log == QStringLiteral("zero.txt"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), logPath));
    else if (log != QStringLiteral("gone.txt"))
        QVERIFY(writeFile(logPath, content));
    if (log == QStringLiteral("nodir.txt")) {
        // The folder makes the document's path exist, so the overwrite question comes first. It
        // needs a Yes, or the run would end there without reaching the failed write.
        QVERIFY(QDir().mkpath(path("nodir.kml"))); // a folder in the document's place
        answers = {QMessageBox::Yes};
    }
    if (log == QStringLiteral("full.txt")) {
        QSKIP_WITHOUT_DEV_FULL();
        // This device can be opened but fails each write as if the disk were full, so the error
        // appears only after the output has been opened. The link exists beforehand, hence the Yes
        // for the overwrite question.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path("full.kml")));
        answers = {QMessageBox::Yes};
    }
    // A good log after the bad one: it would be converted without trouble, so its missing document
    // shows that the run ended at the failure.
    QVERIFY(writeFile(path("after.txt"), kml_fixture_log(kml_fixture())));
    auto dlg = makeDialog(true);
    add(*dlg, logPath);
    add(*dlg, path("after.txt"));
    named_child<QPushButton>(*dlg, "pushButtonCreate")->click();
    QCOMPARE(kmlConsole(*dlg), message.contains(QLatin1String("%1")) ? message.arg(logPath) : message);
    QVERIFY(!QFile::exists(path("after.kml")));
    QCOMPARE(bar(*dlg, 1)->value(), 0);
    QVERIFY(opened.isEmpty());
    QVERIFY(dlg->isVisible());
    // Replacing the suffix of self.kml gives the log's own path. The run has to refuse this before
    // asking, since a Yes would destroy the log, and the bytes must be unchanged.
    if (log == QStringLiteral("self.kml")) {
        QVERIFY(questions.isEmpty());
        QCOMPARE(kml_read(logPath), content);
    }
}

// The seven options: defaults, restored values and what closing writes.
void TestNmeaToKmlDialog::settings()
{
    {
        auto dlg = makeDialog();
        QVERIFY(named_child<QRadioButton>(*dlg, "radioButtonAscii")->isChecked());
        QVERIFY(!named_child<QRadioButton>(*dlg, "radioButtonHtml")->isChecked());
        QVERIFY(named_child<QCheckBox>(*dlg, "checkBoxIncludeSates")->isChecked());
        QVERIFY(named_child<QCheckBox>(*dlg, "checkBoxIncludeErrors")->isChecked());
        QCOMPARE(named_child<QComboBox>(*dlg, "comboBoxIconType")->currentIndex(), 0);
        QVERIFY(!named_child<QCheckBox>(*dlg, "checkBoxColorAsQuality")->isChecked());
        QVERIFY(!dlg->decodeEnabled());
    }
    // Built directly because makeDialog() unticks this box. The check would also fail if merely
    // destroying the dialog above, without closing it, had stored its unticked box.
    QVERIFY(NMEAtoKMLDialog().findChild<QCheckBox *>("checkBoxAutoOpenKML")->isChecked());

    // Each value is the opposite of its default or otherwise differs from it, so an option that is
    // not restored cannot pass unnoticed. They have to be stored before the dialog is built.
    QSettings s;
    s.setValue("Nmea2Kml/AutoOpenKML", false);
    s.setValue("Nmea2Kml/AsciiLite", false);
    s.setValue("Nmea2Kml/IncludeSates", false);
    s.setValue("Nmea2Kml/IncludeErrors", false);
    s.setValue("Nmea2Kml/FilePath", path("old/place.txt"));
    s.setValue("Nmea2Kml/IconType", 1);
    s.setValue("Nmea2Kml/ColorAsQuality", true);
    NMEAtoKMLDialog dlg;
    QVERIFY(!named_child<QCheckBox>(dlg, "checkBoxAutoOpenKML")->isChecked());
    QVERIFY(!named_child<QRadioButton>(dlg, "radioButtonAscii")->isChecked());
    QVERIFY(named_child<QRadioButton>(dlg, "radioButtonHtml")->isChecked());
    QVERIFY(!named_child<QCheckBox>(dlg, "checkBoxIncludeSates")->isChecked());
    QVERIFY(!named_child<QCheckBox>(dlg, "checkBoxIncludeErrors")->isChecked());
    QCOMPARE(named_child<QComboBox>(dlg, "comboBoxIconType")->currentIndex(), 1);
    QVERIFY(named_child<QCheckBox>(dlg, "checkBoxColorAsQuality")->isChecked());
    QString startedAt;
    // Records the place at which the file dialog would start; the path it returns becomes the new
    // remembered one.
    dialog_hooks::setOpenFilesHook(
        [&](QWidget *, const QString &, const QString &d, const QString &) {
            startedAt = d;
            return QStringList{path("new.txt")};
        });
    named_child<QPushButton>(dlg, "pushButtonAddNMEA")->click();
    QCOMPARE(startedAt, path("old/place.txt"));

    // Every option is turned back, away from what is stored, so the values read after closing can
    // only have been written by the close.
    named_child<QCheckBox>(dlg, "checkBoxAutoOpenKML")->setChecked(true);
    named_child<QRadioButton>(dlg, "radioButtonAscii")->setChecked(true);
    named_child<QCheckBox>(dlg, "checkBoxIncludeSates")->setChecked(true);
    named_child<QCheckBox>(dlg, "checkBoxIncludeErrors")->setChecked(true);
    named_child<QComboBox>(dlg, "comboBoxIconType")->setCurrentIndex(0);
    named_child<QCheckBox>(dlg, "checkBoxColorAsQuality")->setChecked(false);
    dlg.show();
    dlg.close();
    QSettings after;
    QCOMPARE(after.value("Nmea2Kml/AutoOpenKML").toBool(), true);
    QCOMPARE(after.value("Nmea2Kml/AsciiLite").toBool(), true);
    QCOMPARE(after.value("Nmea2Kml/IncludeSates").toBool(), true);
    QCOMPARE(after.value("Nmea2Kml/IncludeErrors").toBool(), true);
    // What is remembered is the full path of the last file chosen, not just its folder.
    QCOMPARE(after.value("Nmea2Kml/FilePath").toString(), path("new.txt"));
    QCOMPARE(after.value("Nmea2Kml/IconType").toInt(), 0);
    QCOMPARE(after.value("Nmea2Kml/ColorAsQuality").toBool(), false);
}

// The format buttons follow clicks on "Include SV", not its restored state.
void TestNmeaToKmlDialog::includeSatellitesClick()
{
    // Stored before the dialog is built, so the box starts unticked without having been clicked,
    // and both format buttons must still be enabled.
    QSettings().setValue("Nmea2Kml/IncludeSates", false);
    auto dlg = makeDialog();
    QCheckBox *sv = named_child<QCheckBox>(*dlg, "checkBoxIncludeSates");
    QRadioButton *ascii = named_child<QRadioButton>(*dlg, "radioButtonAscii");
    QRadioButton *html = named_child<QRadioButton>(*dlg, "radioButtonHtml");
    QVERIFY(!sv->isChecked());
    QVERIFY(ascii->isEnabled() && html->isEnabled());
    sv->click();
    QVERIFY(ascii->isEnabled() && html->isEnabled());
    // The first click ticked the box, so this one unticks it. The state is the same as at the
    // start, but now it was reached by a click and the buttons are disabled.
    sv->click();
    QVERIFY(!ascii->isEnabled() && !html->isEnabled());
}

void TestNmeaToKmlDialog::toolsMenuOpensTheDialog()
{
    // Declared before the window, so it is destroyed after it.
    ScratchWorkDir scratch;
    MainWindow w;
    NMEAtoKMLDialog *shown = nullptr;
    // Both start opposite to what is expected, so the checks below depend on the hook having seen
    // the dialog.
    bool deleteOnClose = false, decode = true;
    QWidget *parent = nullptr;
    // Replaces the modal loop: the hook notes what it needs and returns as if the dialog had been
    // rejected. The dialog is not closed by this, so the pointer can still be used after the
    // trigger.
    dialog_hooks::setExecDialogHook([&](QDialog *d) {
        shown = qobject_cast<NMEAtoKMLDialog *>(d);
        if (shown) {
            deleteOnClose = shown->testAttribute(Qt::WA_DeleteOnClose);
            decode = shown->decodeEnabled();
            parent = shown->parentWidget();
        }
        return int(QDialog::Rejected);
    });
    QAction *entry = window_menu_entry(w, QStringLiteral("&Tools"), QStringLiteral("NMEA to KML"));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(shown);
    QVERIFY(deleteOnClose);
    QVERIFY(!decode);
    QCOMPARE(parent, &w);
    QCOMPARE(shown->windowTitle(), QStringLiteral("NMEA to KML"));
    // Closing has to destroy the dialog as well. The pointer turns null when that happens,
    // possibly only after further events are processed.
    QPointer<NMEAtoKMLDialog> alive(shown);
    shown->close();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), time_limit(5000));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestNmeaToKmlDialog)
#include "tst_nmeatokmldialog.moc"
