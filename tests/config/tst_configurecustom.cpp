// The custom message page of the configuration view on its own: the bytes it
// builds in both modes, the preview, the history and its menu, the export and
// Copy as C code.
#include "ConfigureView.h"
#include "appearance.h"
#include "config_test_support.h"
#include "cpu_time.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "view_test_support.h"
#include "window_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include <sys/stat.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

class TestConfigureCustom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void build_data();
    void build();
    void preview_data();
    void preview();
    void historyKeepsOneEntryPerModeAndMessage();
    void historyMenuShortensAndResendsWholeEntries();
    void removeAllHistoryStoresAnEmptyList();
    void historyRoundTripsThroughTheSettings();
    void storedHistoryIsReadWithinBounds_data();
    void storedHistoryIsReadWithinBounds();
    void exportWritesWhatSendWouldEmit_data();
    void exportWritesWhatSendWouldEmit();
    void browseForTheExportFile();
    void copyAsCCode_data();
    void copyAsCCode();
    void copiedTextCompilesToTheSameBytes();
    void looksFinished();

private:
    template <class T> T *w(const char *name) const
    {
        return view_test_child<T>(m_view.get(), name);
    }
    void compose(bool hexMode, bool checksum, const QString &text);
    void pressSend() { w<QPushButton>("pushButtonSend")->click(); }
    QMenu *historyMenu() const { return w<QPushButton>("pushButtonHistory")->menu(); }
    QStringList openHistoryMenu() const;

    std::unique_ptr<ConfigureView> m_view;
    QList<QByteArray> m_sent;
};

void TestConfigureCustom::initTestCase()
{
    // English unless a screenshot run asks for another language.
    screenshot_appearance({});
}

void TestConfigureCustom::init()
{
    const QVariant language = QSettings().value(QStringLiteral("Language"));
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), language);
    m_sent.clear();
    m_view = std::make_unique<ConfigureView>();
    connect(m_view.get(), &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    m_view->show();
    w<QTreeWidget>("treeWidget")
        ->setCurrentItem(config_test_item(w<QTreeWidget>("treeWidget"), ConfigureView::PageCustom));
}

void TestConfigureCustom::cleanup()
{
    m_view.reset();
    dialog_hooks::setSaveFileHook(nullptr);
}

// Sets mode and option as the user does, by clicking, then types the text.
void TestConfigureCustom::compose(bool hexMode, bool checksum, const QString &text)
{
    auto *mode = w<QPushButton>("pushButtonTextOrHex");
    if (mode->isChecked() != hexMode)
        mode->click();
    auto *box = w<QCheckBox>("checkBoxAutoChecksum");
    if (box->isChecked() != checksum)
        box->click();
    w<QPlainTextEdit>("plainTextEditCustom")->setPlainText(text);
}

QStringList TestConfigureCustom::openHistoryMenu() const
{
    Q_EMIT historyMenu()->aboutToShow();
    QStringList texts;
    for (const QAction *act : historyMenu()->actions())
        texts << (act->isSeparator() ? QStringLiteral("--") : act->text());
    return texts;
}

void TestConfigureCustom::build_data()
{
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("frame 06 04") << true << true << "06 04" << hex("BA CE 00 00 06 04 00 00 06 04");
    QTest::newRow("frame padded payload")
        << true << true << "06 01 F0 01 00" << hex("BA CE 04 00 06 01 F0 01 00 00 F4 01 06 01");
    QTest::newRow("frame without a token")
        << true << true << "xyz ..." << hex("BA CE 00 00 00 00 00 00 00 00");
    QTest::newRow("frame of one token")
        << true << true << "06" << hex("BA CE 00 00 06 00 00 00 06 00");
    QTest::newRow("no token, no frame") << true << false << "xyz" << QByteArray();
    QTest::newRow("digits do not count") << true << false << "06 6 006" << hex("06 06 06");
    QTest::newRow("signed 32-bit range")
        << true << false << "1FF -1 FFFFFFFF 100 7FFFFFFF" << hex("FF FF 00 FF");
    QTest::newRow("tab joins tokens") << true << false << "06\t04 05" << hex("05");
    QTest::newRow("white space and sign around a token")
        << true << false << "\t06\t +7 -0" << hex("06 07 00");
    QTest::newRow("blank, CR and LF separate")
        << true << false << " 0a\r\n0B\n\n  0c " << hex("0A 0B 0C");
    QTest::newRow("sentence") << false << true << "ABC" << QByteArray("$ABC*40\r\n");
    QTest::newRow("typed dollar is body") << false << true << "$ABC" << QByteArray("$$ABC*64\r\n");
    QTest::newRow("lines") << false << false << "ABC\nDEF" << QByteArray("ABC\r\nDEF\r\n");
    QTest::newRow("blank lines vanish") << false << false << "\n\nABC\n\n\n  DEF \r\n"
                                        << QByteArray("ABC\r\nDEF\r\n");
    QTest::newRow("line of blanks") << false << false << "   " << QByteArray("\r\n");
    QTest::newRow("line of blanks, checksum") << false << true << "   " << QByteArray("$*00\r\n");
    QTest::newRow("empty text") << false << false << "" << QByteArray();
}

// The bytes built, and what Send on the page emits and shows.
void TestConfigureCustom::build()
{
    QFETCH(bool, hexMode);
    QFETCH(bool, checksum);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    compose(hexMode, checksum, text);
    QCOMPARE(m_view->buildCustomMessage(), bytes);
    pressSend();
    if (bytes.isEmpty()) {
        QVERIFY(m_sent.isEmpty());
        QVERIFY(m_view->history().isEmpty());
        QCOMPARE(w<QLineEdit>("lineEditSend")->text(), QString());
        return;
    }
    QCOMPARE(m_sent, QList<QByteArray>{bytes});
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(),
             hexMode ? config_test_hex(bytes) : QString::fromUtf8(bytes));
}

void TestConfigureCustom::preview_data()
{
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");

    QTest::newRow("hex frame") << true << true << "06 04"
                               << "BA CE 00 00 06 04 00 00 06 04 ";
    QTest::newRow("hex bytes") << true << false << "ab 1"
                               << "AB 01 ";
    QTest::newRow("text on one line") << false << true << "ABC\nDEF"
                                      << "$ABC*40\\r\\n$DEF*47\\r\\n";
    QTest::newRow("text as typed") << false << false << "a\\b"
                                   << "a\\b\\r\\n";
}

void TestConfigureCustom::preview()
{
    QFETCH(bool, hexMode);
    QFETCH(bool, checksum);
    QFETCH(QString, text);
    QFETCH(QString, preview);

    compose(hexMode, checksum, text);
    QCOMPARE(w<QPlainTextEdit>("plainTextEditPreview")->toPlainText(), preview);
    QCOMPARE(iconImage(w<QPushButton>("pushButtonTextOrHex")->icon()),
             iconImage(QIcon(hexMode ? ":/gfx/hexmode.png" : ":/gfx/textmode.png")));

    // The mode button rereads the same text the other way.
    w<QPushButton>("pushButtonTextOrHex")->click();
    QCOMPARE(w<QPlainTextEdit>("plainTextEditCustom")->toPlainText(), text);
    QVERIFY(w<QPlainTextEdit>("plainTextEditPreview")->toPlainText() != preview);
    w<QPushButton>("pushButtonTextOrHex")->click();
    QCOMPARE(w<QPlainTextEdit>("plainTextEditPreview")->toPlainText(), preview);
}

void TestConfigureCustom::historyKeepsOneEntryPerModeAndMessage()
{
    compose(false, false, "41 42");
    pressSend();
    pressSend();
    QCOMPARE(m_view->history(), QList<QByteArray>{"T41 42\r\n"});
    compose(true, false, "41 42");
    pressSend();
    pressSend();
    QCOMPARE(m_view->history(), (QList<QByteArray>{"T41 42\r\n", "HAB"}));
    QCOMPARE(m_sent.size(), 4);

    // Sends from other pages stay out of the history.
    w<QTreeWidget>("treeWidget")
        ->setCurrentItem(config_test_item(w<QTreeWidget>("treeWidget"), ConfigureView::PageCfgRst));
    pressSend();
    QCOMPARE(m_sent.size(), 5);
    QCOMPARE(m_view->history().size(), 2);
}

void TestConfigureCustom::historyMenuShortensAndResendsWholeEntries()
{
    QByteArray twenty;
    QString typed;
    for (int i = 0; i < 20; ++i) {
        twenty.append(char(0xE0 + i));
        typed += QString::asprintf("%02X ", 0xE0 + i);
    }
    compose(true, false, typed);
    pressSend();
    compose(false, true, "PKEO00");
    pressSend();
    const QString lastSent = w<QLineEdit>("lineEditSend")->text();

    const QString shortened = QStringLiteral("E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF ...");
    QCOMPARE(openHistoryMenu(),
             (QStringList{shortened, "$PKEO00*11\r\n", "--", "Remove all history"}));
    QList<QAction *> actions = historyMenu()->actions();
    QCOMPARE(iconImage(actions.at(0)->icon()), iconImage(QIcon(":/gfx/hexmode.png")));
    QCOMPARE(iconImage(actions.at(1)->icon()), iconImage(QIcon(":/gfx/textmode.png")));

    // Choosing the hex entry from text mode with the checksum on.
    m_sent.clear();
    actions.at(0)->trigger();
    QCOMPARE(m_sent, QList<QByteArray>{twenty});
    QVERIFY(w<QPushButton>("pushButtonTextOrHex")->isChecked());
    QCOMPARE(iconImage(w<QPushButton>("pushButtonTextOrHex")->icon()),
             iconImage(QIcon(":/gfx/hexmode.png")));
    QVERIFY(!w<QCheckBox>("checkBoxAutoChecksum")->isChecked());
    QCOMPARE(w<QPlainTextEdit>("plainTextEditCustom")->toPlainText(), shortened);
    QCOMPARE(w<QPlainTextEdit>("plainTextEditPreview")->toPlainText(), shortened.left(48));
    QCOMPARE(w<QLineEdit>("lineEditSend")->text(), lastSent);
    QCOMPARE(m_view->history().size(), 2);

    // A page Send of the shortened text sends what it reads: 16 bytes.
    pressSend();
    QCOMPARE(m_sent.last(), twenty.left(16));
    QCOMPARE(m_view->history().size(), 3);

    m_sent.clear();
    actions.at(1)->trigger();
    QCOMPARE(m_sent, QList<QByteArray>{"$PKEO00*11\r\n"});
    QVERIFY(!w<QPushButton>("pushButtonTextOrHex")->isChecked());
    // The editor keeps LF for a line end.
    QCOMPARE(w<QPlainTextEdit>("plainTextEditCustom")->toPlainText(),
             QStringLiteral("$PKEO00*11\n"));
}

void TestConfigureCustom::removeAllHistoryStoresAnEmptyList()
{
    {
        QSettings s;
        s.setValue("ConfigureView/HistoryLength", 2);
        s.setValue("ConfigureView/History0", QByteArray("TA\r\n"));
        s.setValue("ConfigureView/History1", QByteArray("H\x01\x02"));
    }
    m_view = std::make_unique<ConfigureView>();
    connect(m_view.get(), &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    QCOMPARE(openHistoryMenu().size(), 4);
    view_test_action(historyMenu(), QStringLiteral("Remove all history"))->trigger();
    QVERIFY(m_sent.isEmpty());
    QVERIFY(m_view->history().isEmpty());
    QCOMPARE(openHistoryMenu(), (QStringList{"--", "Remove all history"}));
    QCOMPARE(QSettings().value("ConfigureView/HistoryLength").toInt(), 2);
    m_view->close();
    QCOMPARE(QSettings().value("ConfigureView/HistoryLength").toInt(), 0);
}

void TestConfigureCustom::historyRoundTripsThroughTheSettings()
{
    const QStringList texts = {QStringLiteral("PKEO06,\xE9"), QStringLiteral("00 FF 0D 0A 24")};
    compose(false, true, texts.at(0));
    pressSend();
    compose(true, false, texts.at(1));
    pressSend();
    compose(true, true, QString());
    pressSend();
    const QList<QByteArray> history = m_view->history();
    QCOMPARE(history.size(), 3);
    QCOMPARE(history.at(1), QByteArray("H\x00\xFF\x0D\x0A\x24", 6));
    m_view->close();
    m_view = std::make_unique<ConfigureView>();
    QCOMPARE(m_view->history(), history);
}

void TestConfigureCustom::storedHistoryIsReadWithinBounds_data()
{
    QTest::addColumn<qint64>("length");   // the stored "HistoryLength"
    QTest::addColumn<QList<int>>("keys"); // the History%1 keys the store holds
    QTest::addColumn<QList<int>>("read"); // whose entries the history shows, in order

    QList<int> all;
    for (int i = 0; i < 150; ++i)
        all << i;
    QTest::newRow("keys past the count")
        << qint64(3) << QList<int>{0, 2, 3, 10} << QList<int>{0, 2};
    QTest::newRow("more than the view keeps")
        << qint64(150) << all << all.mid(150 - ConfigureView::kHistoryLimit);
    // Only the keys the store holds are looked up, whatever the count says.
    QTest::newRow("count 2^40") << (qint64(1) << 40) << QList<int>{0, 1, 7} << QList<int>{0, 1, 7};
    QTest::newRow("count 9e18") << qint64(9000000000000000000LL) << QList<int>{4, 2}
                                << QList<int>{2, 4};
}

void TestConfigureCustom::storedHistoryIsReadWithinBounds()
{
    QFETCH(qint64, length);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, read);
    const auto entry = [](int i) { return QByteArray("Tmessage ") + QByteArray::number(i); };
    {
        QSettings s;
        s.setValue("ConfigureView/HistoryLength", length);
        for (const int i : keys)
            s.setValue(QStringLiteral("ConfigureView/History%1").arg(i), entry(i));
        // Not the key of any number.
        s.setValue("ConfigureView/History01", QByteArray("Tleading zero"));
    }
    const CpuStopwatch cpu;
    m_view = std::make_unique<ConfigureView>();
    QVERIFY2(cpu.within(5000), qPrintable(cpu.text()));
    QList<QByteArray> expected;
    for (const int i : read)
        expected << entry(i);
    QCOMPARE(m_view->history(), expected);

    // A Send past the limit lets the oldest entry go.
    w<QTreeWidget>("treeWidget")
        ->setCurrentItem(config_test_item(w<QTreeWidget>("treeWidget"), ConfigureView::PageCustom));
    compose(false, false, "newest");
    pressSend();
    expected << QByteArray("Tnewest\r\n");
    if (expected.size() > ConfigureView::kHistoryLimit)
        expected.removeFirst();
    QCOMPARE(m_view->history(), expected);
    m_view->close();
    QCOMPARE(QSettings().value("ConfigureView/HistoryLength").toLongLong(), expected.size());
}

void TestConfigureCustom::exportWritesWhatSendWouldEmit_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("name"); // "" for no name, "*" for an impossible one
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("result");

    QTest::newRow("append") << true << "out.txt" << QByteArray("old\r\n$AB*03\r\n")
                            << "Export succeed.";
    QTest::newRow("truncate") << false << "out.txt" << QByteArray("$AB*03\r\n")
                              << "Export succeed.";
    QTest::newRow("no name") << true << "" << QByteArray() << "Export failed.";
    QTest::newRow("missing folder") << false << "*" << QByteArray() << "Export failed.";
    // A pipe without a reader would hold the window: it does not open.
    QTest::newRow("pipe") << true << "|" << QByteArray() << "Export failed.";
}

void TestConfigureCustom::exportWritesWhatSendWouldEmit()
{
    QFETCH(bool, append);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, result);

    QTemporaryDir dir;
    QString path;
    if (name == "*") {
        path = dir.filePath("missing/out.txt");
    } else if (name == "|") {
        path = dir.filePath("pipe.txt");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!name.isEmpty()) {
        path = dir.filePath(name);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    QCOMPARE(w<QLabel>("labelExportResult")->text(), QStringLiteral("Export Result"));
    w<QLineEdit>("lineEditExportTo")->setText(path);
    if (w<QCheckBox>("checkBoxAppendMode")->isChecked() != append)
        w<QCheckBox>("checkBoxAppendMode")->click();
    compose(false, true, "AB");
    w<QPushButton>("pushButtonExportTo")->click();
    QCOMPARE(w<QLabel>("labelExportResult")->text(), result);
    if (!path.isEmpty() && name != "*" && name != "|") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    QVERIFY(m_sent.isEmpty());
    QVERIFY(m_view->history().isEmpty());
}

void TestConfigureCustom::browseForTheExportFile()
{
    QString caption, start, filter;
    QString answer = QStringLiteral("/tmp/chosen.txt");
    dialog_hooks::setSaveFileHook(
        [&](QWidget *, const QString &c, const QString &d, const QString &f) {
            caption = c;
            start = d;
            filter = f;
            return answer;
        });
    w<QLineEdit>("lineEditExportTo")->setText(QStringLiteral("/tmp/before.txt"));
    w<QPushButton>("pushButtonBrowseExportTo")->click();
    QCOMPARE(caption, QStringLiteral("Export Custom Message"));
    QCOMPARE(start, QStringLiteral("/tmp/before.txt"));
    QCOMPARE(filter, QStringLiteral("TXT File (*.txt);;All Files (*.*)"));
    QCOMPARE(w<QLineEdit>("lineEditExportTo")->text(), answer);
    answer.clear();
    w<QPushButton>("pushButtonBrowseExportTo")->click();
    QCOMPARE(w<QLineEdit>("lineEditExportTo")->text(), QStringLiteral("/tmp/chosen.txt"));
    m_view->close();
    QCOMPARE(QSettings().value("ConfigureView/ExportPath").toString(),
             QStringLiteral("/tmp/chosen.txt"));
}

void TestConfigureCustom::copyAsCCode_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("code");

    const QString bin =
        QStringLiteral("};\t/* BIN command, write(fd, cmdbuf, sizeof(cmdbuf)); */\n");
    const QString nmea =
        QStringLiteral(";\t/* NMEA command, write(fd, cmdbuf, strlen(cmdbuf)); */\n");
    QTest::newRow("ten bytes")
        << "BA CE 00 00 06 04 00 00 06 04 "
        << "char cmdbuf[] = {\n\t0xBA, 0xCE, 0x00, 0x00, 0x06, 0x04, 0x00, 0x00, \n\t0x06, "
           "0x04\n\t" +
               bin;
    QTest::newRow("eight bytes")
        << "01 02 03 04 05 06 07 08 "
        << "char cmdbuf[] = {\n\t0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08\n\t" + bin;
    QTest::newRow("empty display") << ""
                                   << "char cmdbuf[] = \"\"" + nmea;
    QTest::newRow("text read as bytes") << "12 AB"
                                        << "char cmdbuf[] = {\n\t0x12, 0xAB\n\t" + bin;
    QTest::newRow("sentence") << "$PKEO00*11\r\n"
                              << "char cmdbuf[] = \"$PKEO00*11\\r\\n\"" + nmea;
    QTest::newRow("quote and backslash")
        << "say \"a\\b\"\r\nx\r\n"
        << "char cmdbuf[] = \"say \\\"a\\\\b\\\"\\r\\nx\\r\\n\"" + nmea;
}

void TestConfigureCustom::copyAsCCode()
{
    QFETCH(QString, display);
    QFETCH(QString, code);

    w<QLineEdit>("lineEditSend")->setText(display);
    w<QPushButton>("pushButtonCopyAsCCode")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
}

// The copied text is C a compiler takes, and it holds the bytes that were sent.
void TestConfigureCustom::copiedTextCompilesToTheSameBytes()
{
    QTemporaryDir dir;
    const QByteArray sent = "PKEO,\"q\\\"\r\n";
    compose(false, false, QString::fromLatin1(sent));
    pressSend();
    QCOMPARE(m_sent.last(), sent);
    w<QPushButton>("pushButtonCopyAsCCode")->click();
    const QString source = dir.filePath("copy.c");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#include <stdio.h>\n#include <string.h>\n");
    file.write(QGuiApplication::clipboard()->text().toUtf8());
    file.write("int main(void) { fwrite(cmdbuf, 1, strlen(cmdbuf), stdout); return 0; }\n");
    file.close();

    QProcess cc;
    cc.start(QStringLiteral("cc"), {source, "-o", dir.filePath("copy")});
    QVERIFY(cc.waitForFinished(time_limit(30000)));
    QVERIFY2(cc.exitCode() == 0, cc.readAllStandardError().constData());
    QProcess run;
    run.start(dir.filePath("copy"), {});
    QVERIFY(run.waitForFinished(time_limit(10000)));
    QCOMPARE(run.readAllStandardOutput(), sent);
}

// The page with a framed message, its preview and the history menu open;
// saved under ORBALYX_SCREENSHOT_DIR when that is set.
void TestConfigureCustom::looksFinished()
{
    m_view->resize(900, 560);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    compose(false, true, "PKEO06,0");
    pressSend();
    compose(true, true, "06 01 F0 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    pressSend();
    compose(true, true, "06 04");
    auto *preview = w<QPlainTextEdit>("plainTextEditPreview");
    QVERIFY(preview->isVisible());
    const QString shown = preview->toPlainText();
    QVERIFY(preview->fontMetrics().horizontalAdvance(shown) < preview->viewport()->width());

    QMenu *menu = historyMenu();
    auto *button = w<QPushButton>("pushButtonHistory");
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), time_limit(5000));
    QCOMPARE(menu->actions().size(), 4);
    // The longest entry shows whole.
    QVERIFY(menu->width() > menu->fontMetrics().horizontalAdvance(menu->actions().at(1)->text()));
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!dir.isEmpty()) {
        const QString prefix = QStringLiteral("%1-%2-ConfigureView-26-")
                                   .arg(appTheme, QSettings().value("Language").toString());
        m_view->grab().save(QDir(dir).filePath(prefix + "customPage.png"));
        menu->grab().save(QDir(dir).filePath(prefix + "historyMenu.png"));
    }
    menu->hide();
}

QTEST_MAIN(TestConfigureCustom)
#include "tst_configurecustom.moc"
