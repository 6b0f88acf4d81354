#include "ChipTdView.h"
#include "appearance.h"
#include "chip_log_fixture.h"
#include "dialog_hooks.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTranslator>
#include <QTest>

namespace {

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceIcon(const char *name)
{
    return iconImage(QIcon(QStringLiteral(":/gfx/") + QLatin1String(name)));
}

// A file dialog that answers with the next queued path and records where
// it was asked to start.
struct DialogScript
{
    QStringList answers;
    QStringList startedAt;
    dialog_hooks::FileDialogHook hook()
    {
        return [this](QWidget *, const QString &, const QString &dir, const QString &) {
            startedAt.append(dir);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

} // namespace

class TestChipTdView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void formAndTitle();
    void addByFileAndFolder();
    void removeFiles();
    void passMarksEveryFile_data();
    void passMarksEveryFile();
    void settingsRoundTrip();
    void screenshotAfterPass();

private:
    QListWidget *list() { return m_view->findChild<QListWidget *>(QStringLiteral("listWidget")); }
    QPushButton *button(const char *name)
    {
        return m_view->findChild<QPushButton *>(QLatin1String(name));
    }
    QStringList items();
    // Writes a report-worthy log, a log without data columns and names a
    // missing one.
    void writeLogs();

    QTemporaryDir m_dir;
    std::unique_ptr<ChipTdView> m_view;
    DialogScript m_files;
    DialogScript m_dirs;
    QString m_good, m_nodata, m_missing;
};

void TestChipTdView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    writeLogs();
}

void TestChipTdView::writeLogs()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("logs")));
    m_good = m_dir.filePath(QStringLiteral("logs/good.xls"));
    m_nodata = m_dir.filePath(QStringLiteral("logs/nodata.xls"));
    m_missing = m_dir.filePath(QStringLiteral("missing.xls"));
    chip_log_shape shape;
    shape.dataColumns = 2;
    QVERIFY(chip_log_write(m_good, chip_log(shape)));
    QVERIFY(chip_log_write(m_nodata, "Index\tName\t\n\n\n\n\n1\ta\t\n"));
    QVERIFY(chip_log_write(m_dir.filePath(QStringLiteral("logs/notes.txt")), "1.a\t\n"));
}

void TestChipTdView::init()
{
    QSettings().clear();
    m_files = {};
    m_dirs = {};
    dialog_hooks::setOpenFileHook(m_files.hook());
    dialog_hooks::setDirectoryHook(m_dirs.hook());
    dialog_hooks::setOpenUrlHook([](const QUrl &) { return false; });
    m_view = std::make_unique<ChipTdView>();
}

void TestChipTdView::cleanup()
{
    m_view.reset();
    dialog_hooks::setOpenFileHook(nullptr);
    dialog_hooks::setDirectoryHook(nullptr);
    dialog_hooks::setOpenUrlHook(nullptr);
}

QStringList TestChipTdView::items()
{
    QStringList out;
    for (int i = 0; i < list()->count(); ++i)
        out.append(list()->item(i)->text());
    return out;
}

void TestChipTdView::formAndTitle()
{
    QCOMPARE(m_view->windowTitle(), QStringLiteral("ChipTDView"));
    QVERIFY(!m_view->windowIcon().isNull());
    QCOMPARE(m_view->minimumSizeHint(), QSize(0, 0));
    QCOMPARE(button("pushButtonMake")->text(), QStringLiteral("Make PDF"));
    QVERIFY(!m_view->findChild<QCheckBox *>(QStringLiteral("checkBoxAutoOpen"))->isChecked());
    QVERIFY(list()->alternatingRowColors());
    QCOMPARE(list()->dragDropMode(), QAbstractItemView::NoDragDrop);
}

void TestChipTdView::addByFileAndFolder()
{
    const QString logs = m_dir.filePath(QStringLiteral("logs"));
    m_files.answers = {m_good, m_good, QString()};
    for (int i = 0; i < 3; ++i)
        button("pushButtonAddFile")->click();
    QCOMPARE(items(), QStringList{m_good});
    // Each dialog starts where the last chosen file was; the cancelled one
    // changed nothing.
    QCOMPARE(m_files.startedAt, (QStringList{QString(), m_good, m_good}));
    QCOMPARE(iconImage(list()->item(0)->icon()), resourceIcon("empty.png"));

    m_dirs.answers = {logs, QString()};
    button("pushButtonAddDir")->click();
    QStringList expected = {m_good, m_nodata};
    QCOMPARE(items(), expected);
    button("pushButtonAddDir")->click();
    QCOMPARE(m_dirs.startedAt, (QStringList{m_good, logs}));
    QCOMPARE(items(), expected);

    // Exact text: another spelling of the same file is another item.
    m_files.answers = {logs + QStringLiteral("/./good.xls")};
    button("pushButtonAddFile")->click();
    QCOMPARE(items().size(), 3);
}

void TestChipTdView::removeFiles()
{
    m_dirs.answers = {m_dir.filePath(QStringLiteral("logs"))};
    button("pushButtonAddDir")->click();
    QCOMPARE(items().size(), 2);
    button("pushButtonRemoveFile")->click(); // no current item yet
    list()->setCurrentRow(items().indexOf(m_nodata));
    button("pushButtonRemoveFile")->click();
    QCOMPARE(items(), QStringList{m_good});
    button("pushButtonRemoveAll")->click();
    QVERIFY(items().isEmpty());
}

void TestChipTdView::passMarksEveryFile_data()
{
    QTest::addColumn<bool>("autoOpen");
    QTest::newRow("auto open") << true;
    QTest::newRow("no auto open") << false;
}

void TestChipTdView::passMarksEveryFile()
{
    QFETCH(bool, autoOpen);
    m_view->findChild<QCheckBox *>(QStringLiteral("checkBoxAutoOpen"))->setChecked(autoOpen);
    m_files.answers = {m_good, m_missing, m_nodata};
    for (int i = 0; i < 3; ++i)
        button("pushButtonAddFile")->click();
    const QString pdf = m_dir.filePath(QStringLiteral("logs/good.pdf"));
    QFile::remove(pdf);

    QList<QUrl> opened;
    bool lockedWhileRunning = true;
    dialog_hooks::setOpenUrlHook([&](const QUrl &url) {
        opened.append(url);
        // The report is complete when it is handed to the desktop.
        lockedWhileRunning = lockedWhileRunning && QFileInfo(url.toLocalFile()).size() > 0;
        for (const char *name : {"pushButtonMake", "pushButtonAddFile", "pushButtonAddDir",
                                 "pushButtonRemoveFile", "pushButtonRemoveAll"})
            lockedWhileRunning = lockedWhileRunning && !button(name)->isEnabled();
        lockedWhileRunning = lockedWhileRunning && !list()->isEnabled();
        return true;
    });
    button("pushButtonMake")->click();

    QVERIFY(QFile::exists(pdf));
    QCOMPARE(iconImage(list()->item(0)->icon()), resourceIcon("tick.png"));
    QCOMPARE(iconImage(list()->item(1)->icon()), resourceIcon("cross.png"));
    QCOMPARE(iconImage(list()->item(2)->icon()), resourceIcon("cross.png"));
    QCOMPARE(opened, autoOpen ? QList<QUrl>{QUrl::fromLocalFile(pdf)} : QList<QUrl>{});
    QVERIFY(lockedWhileRunning);
    QVERIFY(button("pushButtonMake")->isEnabled());
    QVERIFY(button("pushButtonRemoveAll")->isEnabled());
    QVERIFY(list()->isEnabled());
}

void TestChipTdView::settingsRoundTrip()
{
    m_view->findChild<QCheckBox *>(QStringLiteral("checkBoxAutoOpen"))->setChecked(true);
    m_files.answers = {m_good};
    button("pushButtonAddFile")->click();
    m_view->close();
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("ChipTDView/LogFilePath")).toString(), m_good);
    QCOMPARE(settings.value(QStringLiteral("ChipTDView/AutoOpen")).toBool(), true);

    m_view = std::make_unique<ChipTdView>();
    QVERIFY(m_view->findChild<QCheckBox *>(QStringLiteral("checkBoxAutoOpen"))->isChecked());
    // The file list is not kept; the log path is the next dialog's start.
    QVERIFY(items().isEmpty());
    button("pushButtonAddFile")->click();
    QCOMPARE(m_files.startedAt.last(), m_good);
}

// With ORBALYX_SCREENSHOT_DIR set, saves the view after a pass in the theme
// ORBALYX_THEME names (run under Xvfb to see what the window system shows).
void TestChipTdView::screenshotAfterPass()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!dir.isEmpty()) {
        QSettings settings;
        const QByteArray theme = qgetenv("ORBALYX_THEME");
        settings.setValue(QStringLiteral("Theme"), theme.isEmpty() ? "light" : theme.constData());
        settings.setValue(QStringLiteral("Language"),
                          qEnvironmentVariable("ORBALYX_LANGUAGE", "en"));
        static QTranslator translator;
        setupAppearance(translator);
        m_view = std::make_unique<ChipTdView>();
    }
    m_files.answers = {m_good, m_missing, m_nodata};
    for (int i = 0; i < 3; ++i)
        button("pushButtonAddFile")->click();
    m_view->resize(683, 381);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    button("pushButtonMake")->click();
    // The picture shows the pass's outcome: a tick beside the log that gave
    // a report, a cross beside the missing one and the one without data.
    const QImage shot = m_view->grab().toImage();
    const QRgb tick = qRgb(0x27, 0xae, 0x60), cross = qRgb(0xc0, 0x39, 0x2b);
    QCOMPARE(list()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        const QRect row = list()->visualItemRect(list()->item(i)).translated(
            list()->viewport()->mapTo(m_view.get(), QPoint()));
        const bool made = list()->item(i)->text() == m_good;
        QVERIFY2(screenshot_pixels_of(shot, row, made ? tick : cross) > 20,
                 qPrintable(list()->item(i)->text()));
        QCOMPARE(screenshot_pixels_of(shot, row, made ? cross : tick), 0);
    }
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(
            QStringLiteral("%1-%2-ChipTdView-pass.png")
                .arg(appTheme, QSettings().value(QStringLiteral("Language")).toString()))));
}

QTEST_MAIN(TestChipTdView)
#include "tst_chiptdview.moc"
