#include "CfgRfView.h"
#include "KeobinParser.h"
#include "cpu_time.h"
#include "dialog_hooks.h"
#include "keobin_reader.h"
#include "time_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

// The register view alone, its answers fed through a real KEOBIN parser as
// the view factory connects them.
class TestCfgRfView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void freshView();
    void query_data();
    void query();
    void setupFrames_data();
    void setupFrames();
    void cellCheck();
    void replies_data();
    void replies();
    void importLines();
    void exportAndReimport();
    void historyAndSettings();
    void onlyRegularFilesAreReadOrWritten_data();
    void onlyRegularFilesAreReadOrWritten();

private:
    QTableWidget *table(const char *name) { return view->findChild<QTableWidget *>(name); }
    QString cell(const char *t, int row) { return table(t)->item(row, 0)->text(); }
    void setCell(const char *t, int row, const QString &text)
    {
        table(t)->item(row, 0)->setText(text);
    }
    void feed(const QByteArray &bytes)
    {
        for (char c : bytes)
            parser->parseByte(reader, uchar(c));
    }
    QByteArray lastSent()
    {
        return spy->isEmpty() ? QByteArray() : spy->last().at(0).toByteArray();
    }

    CfgRfView *view = nullptr;
    KeobinParser *parser = nullptr;
    keobin_reader reader{};
    QSignalSpy *spy = nullptr;
    QTemporaryDir dir;
};

void TestCfgRfView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestCfgRfView::init()
{
    QSettings().clear();
    keobin_reader_clear(reader);
    view = new CfgRfView;
    parser = new KeobinParser;
    connect(parser, SIGNAL(broadcastCfgRf(cfg_rf, int)), view, SLOT(onCfgRf(cfg_rf, int)));
    connect(parser, SIGNAL(broadcastCfgAna(cfg_rf, int)), view, SLOT(onCfgAna(cfg_rf, int)));
    spy = new QSignalSpy(view, &CfgRfView::sendSerialData);
    view->show();
}

void TestCfgRfView::cleanup()
{
    dialog_hooks::setOpenFileHook(nullptr);
    dialog_hooks::setSaveFileHook(nullptr);
    delete spy;
    delete view;
    delete parser;
}

void TestCfgRfView::freshView()
{
    QCOMPARE(view->windowTitle(), QStringLiteral("CFG-RF view"));
    auto *tabs = view->findChild<QTabWidget *>();
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("CFG-RF[06,F0]"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("CFG-ANA[06,F1]"));
    QTableWidget *rf = table("tableWidgetRF");
    QCOMPARE(rf->rowCount(), 16);
    QCOMPARE(rf->item(13, 1)->text(), QStringLiteral("R/W"));
    QCOMPARE(rf->item(14, 1)->text(), QStringLiteral("RO"));
    QVERIFY(rf->item(13, 0)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(rf->item(14, 0)->flags() & Qt::ItemIsEditable));
    // Every empty cell turns red at the first check; the buttons name the
    // analog block.
    QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QPushButton *>("pushButtonQuery")->text(),
                              QStringLiteral("QueryANA"), time_limit(5000));
    QCOMPARE(view->findChild<QPushButton *>("pushButtonSetup")->text(), QStringLiteral("SetupANA"));
    QCOMPARE(rf->item(0, 0)->foreground().color(), QColor(255, 50, 50));
    tabs->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QPushButton *>("pushButtonQuery")->text(),
                              QStringLiteral("QueryRF"), time_limit(5000));
}

void TestCfgRfView::query_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("RF") << 0 << QByteArray::fromHex("bace000006f0000006f0");
    QTest::newRow("ANA") << 1 << QByteArray::fromHex("bace000006f1000006f1");
}

void TestCfgRfView::query()
{
    QFETCH(int, tab);
    QFETCH(QByteArray, frame);
    view->findChild<QTabWidget *>()->setCurrentIndex(tab);
    view->findChild<QPushButton *>("pushButtonQuery")->click();
    QCOMPARE(lastSent(), frame);
    QCOMPARE(frame, keobin_make_frame(0x06, tab == 0 ? 0xF0 : 0xF1, QByteArray()));
}

void TestCfgRfView::setupFrames_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<quint32>("word0");
    QTest::newRow("RF empty") << 0 << QString() << 0u;
    QTest::newRow("ANA empty") << 1 << QString() << 0u;
    QTest::newRow("lower case") << 0 << "1a2b" << 0x1A2Bu;
    QTest::newRow("nine digits") << 1 << "000000001" << 1u;
    QTest::newRow("not a number") << 0 << "xyz" << 0u;
    QTest::newRow("over 32 bits") << 0 << "1FFFFFFFF" << 0u;
}

void TestCfgRfView::setupFrames()
{
    QFETCH(int, tab);
    QFETCH(QString, row0);
    QFETCH(quint32, word0);
    view->findChild<QTabWidget *>()->setCurrentIndex(tab);
    const char *name = tab == 0 ? "tableWidgetRF" : "tableWidgetANA";
    setCell(name, 0, row0);
    setCell(name, 14, "FFFFFFFF"); // never sent
    view->findChild<QPushButton *>("pushButtonSetup")->click();
    const QByteArray frame = lastSent();
    QCOMPARE(frame.size(), 66);
    QByteArray payload(56, '\0');
    qToLittleEndian<quint32>(word0, payload.data());
    QCOMPARE(frame, keobin_make_frame(0x06, tab == 0 ? 0xF0 : 0xF1, payload));
    if (word0 == 0)
        QCOMPARE(frame.right(4), QByteArray::fromHex(tab == 0 ? "380006f0" : "380006f1"));
}

void TestCfgRfView::cellCheck()
{
    setCell("tableWidgetANA", 2, "1a2b");
    setCell("tableWidgetANA", 3, "000000001");
    QTRY_COMPARE_WITH_TIMEOUT(cell("tableWidgetANA", 2), QStringLiteral("1A2B"), time_limit(5000));
    QTableWidget *ana = table("tableWidgetANA");
    QCOMPARE(ana->item(2, 0)->foreground().color(), view->palette().color(QPalette::Text));
    QCOMPARE(ana->item(3, 0)->foreground().color(), QColor(255, 50, 50));
}

void TestCfgRfView::replies_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("filled");
    QTest::newRow("16 words") << 0xF0 << 16 << 16;
    QTest::newRow("14 words") << 0xF0 << 14 << 14;
    QTest::newRow("15 words") << 0xF1 << 15 << 14;
    QTest::newRow("17 words") << 0xF1 << 17 << 14;
    QTest::newRow("2 words") << 0xF0 << 2 << 2;
}

void TestCfgRfView::replies()
{
    QFETCH(int, sub);
    QFETCH(int, words);
    QFETCH(int, filled);
    const char *name = sub == 0xF0 ? "tableWidgetRF" : "tableWidgetANA";
    for (int row = 0; row < 16; ++row)
        setCell(name, row, "KEEP");
    // The RF table is on a hidden tab: its reply fills it all the same.
    QByteArray payload(words * 4, '\0');
    for (int i = 0; i < words; ++i)
        qToLittleEndian<quint32>(0xA0B0C000u + quint32(i), payload.data() + 4 * i);
    feed(keobin_make_frame(0x06, sub, payload));
    for (int row = 0; row < 16; ++row)
        QCOMPARE(cell(name, row), row < filled ? QString::asprintf("%08X", 0xA0B0C000u + row)
                                               : QStringLiteral("KEEP"));
}

void TestCfgRfView::importLines()
{
    const QString path = dir.filePath("lines.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("3,1a2b\r\n16,1\n-1,1\nx,1\nnocomma\n15,ABCD\n4, 77 ,extra\n");
    file.close();
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &caption, const QString &, const QString &filter) {
            return caption == "Import ANA file" && filter == "TXT File(*.txt);;All Files(*.*)"
                       ? path
                       : QString();
        });
    QMetaObject::invokeMethod(view, "onImportCfgFile");
    QCOMPARE(cell("tableWidgetANA", 3), QStringLiteral("1a2b"));
    QCOMPARE(cell("tableWidgetANA", 15), QStringLiteral("ABCD"));
    QCOMPARE(cell("tableWidgetANA", 4), QStringLiteral("77"));
    QCOMPARE(cell("tableWidgetANA", 0), QString());
    QCOMPARE(view->findChild<QLabel *>("labelCfgName")->text(), QStringLiteral("lines"));
    // "Auto Setup When Import" is on by default: the setup left at once.
    QCOMPARE(spy->size(), 1);
    QCOMPARE(qFromLittleEndian<quint32>(lastSent().constData() + 6 + 12), 0x1A2Bu);
}

void TestCfgRfView::exportAndReimport()
{
    view->findChild<QTabWidget *>()->setCurrentIndex(0);
    for (int row = 0; row < 16; ++row)
        setCell("tableWidgetRF", row, row == 5 ? QString() : QString::asprintf("%08X", row));
    const QString path = dir.filePath("rf.txt");
    dialog_hooks::setSaveFileHook([&](QWidget *, const QString &caption, const QString &suggested,
                                      const QString &) {
        return caption == "Export RF file" && suggested.endsWith("/cfg_rf.txt") ? path : QString();
    });
    view->findChild<QPushButton *>("pushButtonExport")->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("0,00000000\r\n1,00000001\r\n"));
    QVERIFY(text.contains("\r\n5,\r\n6,00000006\r\n"));
    QVERIFY(text.endsWith("15,0000000F\r\n"));
    QCOMPARE(text.count('\n'), 16);
    // The empty row 5 empties the cell again on import.
    setCell("tableWidgetRF", 5, "DEAD");
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &, const QString &suggested, const QString &) {
            return suggested == dir.path() + "/cfg_rf.txt" ? path : QString();
        });
    QMetaObject::invokeMethod(view, "onImportCfgFile");
    QCOMPARE(cell("tableWidgetRF", 5), QString());
}

void TestCfgRfView::historyAndSettings()
{
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("A.txt");
    for (const QString &p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0,1\n");
    }
    QString next;
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return next; });
    for (const QString &p : {a, a, b}) {
        next = p;
        QMetaObject::invokeMethod(view, "onImportCfgFile");
    }
    auto *menu = view->findChild<QPushButton *>("pushButtonImport")->menu();
    QVERIFY(menu);
    QMetaObject::invokeMethod(view, "onImportMenuAboutToShow");
    QStringList entries;
    for (QAction *action : menu->actions())
        if (action->data().isValid())
            entries << action->data().toString();
    QCOMPARE(entries, QStringList({a, b}));
    view->close();
    QSettings s;
    QCOMPARE(s.value("RfCfgView/ImportHistory").toStringList(), QStringList({a, b}));
    QCOMPARE(s.value("RfCfgView/CfgPath").toString(), dir.path());
    QCOMPARE(s.value("RfCfgView/AutoSetup").toBool(), true);
}

void TestCfgRfView::onlyRegularFilesAreReadOrWritten_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("kind"); // "fifo", "device" or "huge"
    QTest::newRow("import from a pipe without a writer") << true << "fifo";
    QTest::newRow("import from an endless device") << true << "device";
    QTest::newRow("import of megabytes") << true << "huge";
    QTest::newRow("export to a pipe without a reader") << false << "fifo";
}

// Anything but a register-sized regular file is a file that does not open:
// nothing is read or written, and nothing holds the window.
void TestCfgRfView::onlyRegularFilesAreReadOrWritten()
{
    QFETCH(bool, import);
    QFETCH(QString, kind);
    QString path = dir.filePath(QStringLiteral("registers.txt"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line("3,1a2b\n");
        for (int i = 0; i < (2 << 20) / line.size(); ++i)
            file.write(line);
    }
    setCell("tableWidgetANA", 3, QStringLiteral("5"));
    dialog_hooks::setOpenFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    QStringList warnings;
    dialog_hooks::setMessageBoxHook([&](QWidget *, QMessageBox::Icon, const QString &,
                                        const QString &text, QMessageBox::StandardButtons) {
        warnings.append(text);
        return QMessageBox::Ok;
    });
    const CpuStopwatch cpu;
    if (import)
        QMetaObject::invokeMethod(view, "onImportCfgFile");
    else
        view->findChild<QPushButton *>("pushButtonExport")->click();
    dialog_hooks::setMessageBoxHook(nullptr);
    QVERIFY2(cpu.within(5000), qPrintable(cpu.text()));
    // An export that cannot be written says so, naming the file; an import
    // that does not open leaves the tables as they were, without a word.
    if (import) {
        QCOMPARE(warnings, QStringList());
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(warnings.first()));
    }
    QCOMPARE(cell("tableWidgetANA", 3), QStringLiteral("5"));
    QVERIFY(spy->isEmpty());
    QCOMPARE(view->findChild<QLabel *>("labelCfgName")->text(), QString());
    view->close();
    QSettings s;
    QCOMPARE(s.value("RfCfgView/ImportHistory").toStringList(), QStringList());
    QCOMPARE(s.value("RfCfgView/CfgPath").toString(), QStringLiteral("./"));
    QFile::remove(dir.filePath(QStringLiteral("registers.txt")));
}

QTEST_MAIN(TestCfgRfView)
#include "tst_cfgrfview.moc"
