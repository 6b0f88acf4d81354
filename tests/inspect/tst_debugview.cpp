/*
 * Feeds serial and replay chunks into a debug view opened in a test window and checks what its two
 * panes then hold. The raw pane keeps the running stream, while the visual pane shows the latest
 * block of lines closed by a line that contains the token. Chunks go out through the window's
 * broadcast signals, and the text helpers flush the view before they read a pane's lines. Results
 * are compared with literals or with a QPlainTextEdit given the same text. The remaining tests
 * cover the start state, the stored settings and the clear button.
 */
#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "DebugView.h"
#include "dialog_hooks.h"
#include "inspect_window_rig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextCursor>
#include <QTest>

class TestDebugView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startState();
    void carriageReturnHeldBetweenChunks();
    void escapes();
    void rawPaneAsATextEditorWouldHoldIt_data();
    void rawPaneAsATextEditorWouldHoldIt();
    void visualBlocks_data();
    void visualBlocks();
    void visualBlockIsBounded();
    void visualBlockEscapesEveryByte();
    void visualPaneAsATextEditorWouldShowIt_data();
    void visualPaneAsATextEditorWouldShowIt();
    void storedOptions();
    void settingsWrittenAtClose();
    void clearTakesTheVisiblePane();

private:
    // Both panes are ConsolePane children of the view, so the object name is what tells them
    // apart.
    ConsolePane *raw(DebugView *v) const { return v->findChild<ConsolePane *>("plainTextEditRaw"); }
    ConsolePane *visual(DebugView *v) const { return v->findChild<ConsolePane *>("plainTextEdit"); }
    // Received text may still be waiting in the view, so the flush has to come before the read.
    // Reading the line store instead of the screen lets a test check a hidden pane too.
    QString rawText(DebugView *v)
    {
        InspectWindowRig::flush(v);
        return raw(v)->lines()->text();
    }
    QString visualText(DebugView *v)
    {
        InspectWindowRig::flush(v);
        return visual(v)->lines()->text();
    }

    InspectWindowRig *rig = nullptr;
};

// Qt Test calls this before each test function and again for each data row, so no row sees a view
// that an earlier one has filled.
void TestDebugView::init()
{
    rig = new InspectWindowRig;
}

void TestDebugView::cleanup()
{
    // Runs also when a failed check has made a test return early, so the tests need not delete the
    // rig themselves.
    delete rig;
    rig = nullptr;
}

void TestDebugView::startState()
{
    auto *view = rig->open<DebugView>(11);
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("Debug View"));
    QCOMPARE(view->minimumSizeHint(), QSize(0, 0));
    QVERIFY(view->findChild<QPushButton *>("pushButtonEye")->isChecked());
    QCOMPARE(view->findChild<QLineEdit *>()->text(), QStringLiteral("ZDA"));
    QVERIFY(visual(view)->isVisible());
    QVERIFY(!raw(view)->isVisible());
    QVERIFY(view->findChild<QPushButton *>("pushButtonFont")->isHidden());
    QCOMPARE(view->findChild<QComboBox *>()->currentText(), QStringLiteral("Tab=4"));
    QCOMPARE(raw(view)->lines()->limit(), 1000000);
    // Dark theme: the pane's own base colour.
    QCOMPARE(raw(view)->palette().color(QPalette::Base), QColor(0x00, 0x2B, 0x36));
    // A scroll area draws its contents on the viewport, so the colour has to arrive there as well
    // as on the pane.
    QCOMPARE(raw(view)->viewport()->palette().color(QPalette::Base), QColor(0x00, 0x2B, 0x36));
}

void TestDebugView::carriageReturnHeldBetweenChunks()
{
    auto *view = rig->open<DebugView>(11);
    // The first byte a line feed: one empty line, no carriage return added.
    Q_EMIT rig->window->broadcastSerialData("\n");
    // Read without a flush, unlike the checks below: the first chunk must already be in the lines.
    QCOMPARE(raw(view)->lines()->count(), 2);
    // The CR at the end may be half of a CR LF, so no break shows yet. The next chunk starts with
    // LF and completes the pair, giving one break and not two, even though it arrives as replay
    // data.
    Q_EMIT rig->window->broadcastSerialData("$GPZDA,1\r");
    QCOMPARE(rawText(view), QStringLiteral("\n$GPZDA,1"));
    Q_EMIT rig->window->broadcastReplayData("\n$GPGGA");
    QCOMPARE(rawText(view), QStringLiteral("\n$GPZDA,1\n$GPGGA"));
}

// The bytes as the panes show them: printable bytes, tab, CR and LF as
// themselves, any other as "\\x" and two upper-case hexadecimal digits.
static QString escapedText(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        // Where char is signed, 0xB5 would be negative, fail the range test for the wrong reason
        // and print as FFFFFFB5. As uchar it gives \xB5.
        const uchar b = uchar(c);
        out += (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r'
                   ? QString(QLatin1Char(c))
                   : QString::asprintf("\\x%02X", b);
    }
    return out;
}

void TestDebugView::escapes()
{
    auto *view = rig->open<DebugView>(11);
    // The length is passed because the second of the nine bytes is zero, where a plain C string
    // would end. 0x7F is the first value above the printable range.
    Q_EMIT rig->window->broadcastSerialData(QByteArray("a\x00\x1B\x7F\xB5\tb c", 9));
    QCOMPARE(rawText(view), QStringLiteral("a\\x00\\x1B\\x7F\\xB5\tb c"));
}

// The raw pane's lines, their count and characters are exactly what a plain
// text editor holds when each chunk, escaped, is inserted at its end with a
// carriage return at a chunk's end held for the next.
void TestDebugView::rawPaneAsATextEditorWouldHoldIt_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    // After "DA\r" a CR is held. "\n\r" completes that pair and leaves another CR held, which the
    // last "\n" completes, so the text ends as "$GPGGA,1\n$GPZDA\n\n", four lines.
    QTest::newRow("CR LF whole and split")
        << QList<QByteArray>{"$GPGGA,1\r\n$GPZ", "DA\r", "\n\r", "\n"};
    QTest::newRow("lone CRs") << QList<QByteArray>{"a\rb\r\rc\r", "d\r", "\r", "", "\r\n\n"};
    // The empty chunk must neither release nor lose the held CR: "x\r", "" and "\ny" give two
    // lines, x and y.
    QTest::newRow("CR held over an empty chunk") << QList<QByteArray>{"x\r", "", "\ny"};
    QTest::newRow("binary with breaks") << QList<QByteArray>{
        QByteArray("\xBA\xCE\x0A\x00\x0D\x01\x02", 7), QByteArray("\x0D\x0A\xFF\t\x7F", 5)};
    QTest::newRow("starts with line feeds") << QList<QByteArray>{"\n\n", "ab"};
}

void TestDebugView::rawPaneAsATextEditorWouldHoldIt()
{
    QFETCH(QList<QByteArray>, chunks);
    auto *view = rig->open<DebugView>(11);
    QPlainTextEdit reference;
    bool held = false;
    for (const QByteArray &chunk : chunks) {
        Q_EMIT rig->window->broadcastSerialData(chunk);
        // The held CR goes in front before the end is tested, so an empty chunk yields "\r" again
        // and stays held. Escaped text is pure ASCII, so toLatin1 loses nothing.
        QByteArray out = (held ? QByteArray("\r") : QByteArray()) + escapedText(chunk).toLatin1();
        held = out.endsWith('\r');
        if (held)
            out.chop(1);
        QTextCursor cursor(reference.document());
        // A cursor made from a document stands at its start, so without this move each chunk would
        // go in front of the earlier ones.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromLatin1(out));
        QCOMPARE(rawText(view), reference.toPlainText());
        QCOMPARE(raw(view)->lines()->count(), reference.document()->blockCount());
        // QTextDocument counts one paragraph separator more than the text holds: "\n\nab" has 4
        // characters and the document reports 5.
        QCOMPARE(raw(view)->lines()->characterCount(),
                 qint64(reference.document()->characterCount() - 1));
    }
}

void TestDebugView::visualBlocks_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown");
    // The token line $GPZDA,2 arrives in two pieces and must still be recognised. It closes a
    // block begun after $GPZDA,1, so $GPGGA,1 is gone and $GPGGA,3 is still being collected.
    QTest::newRow("ZDA") << "ZDA"
                         << "$GPGGA,2\n$GPZDA,2\n";
    // Every finished line closes a block of its own here. $GPGGA,4 has no line end yet, so
    // $GPGGA,3 is the latest one shown.
    QTest::newRow("empty token: last line") << ""
                                            << "$GPGGA,3\n";
    QTest::newRow("case counts") << "zda"
                                 << "";
}

void TestDebugView::visualBlocks()
{
    QFETCH(QString, token);
    QFETCH(QString, shown);
    auto *view = rig->open<DebugView>(11);
    view->findChild<QLineEdit *>()->setText(token);
    Q_EMIT rig->window->broadcastSerialData("$GPGGA,1\r\n$GPZDA,1\r\n$GPGGA,2\r\n$GPZ");
    Q_EMIT rig->window->broadcastSerialData("DA,2\r\n$GPGGA,3\r\n$GPGGA,4");
    // A held block's lines each end in CR LF: one paragraph per line.
    QCOMPARE(visualText(view), shown);
}

void TestDebugView::visualBlockIsBounded()
{
    auto *view = rig->open<DebugView>(11);
    // Lines without the token pile up; past the bound the oldest whole lines
    // go, and a line longer than the bound is never shown in part.
    const QByteArray line = QByteArray(1000, 'x') + "\r\n";
    QByteArray many;
    for (int i = 0; i < 1100; ++i)
        many += line;
    Q_EMIT rig->window->broadcastSerialData(many);
    // This line alone exceeds the bound and is still unfinished. The "yyy" that follows belongs to
    // it, so showing that remainder would be showing part of a line.
    Q_EMIT rig->window->broadcastSerialData(QByteArray(DebugView::VisualBlockLimit + 10, 'y'));
    Q_EMIT rig->window->broadcastSerialData("yyy\r\n$GPZDA,1\r\n");
    QCOMPARE(visualText(view), QStringLiteral("$GPZDA,1\n"));
}

// Every byte value at every offset of a run, in chunks that cut runs
// anywhere: the visual block escapes exactly the bytes not shown as
// themselves.
void TestDebugView::visualBlockEscapesEveryByte()
{
    auto *view = rig->open<DebugView>(11);
    // Each byte value added below follows at least one 'a', so E, N and D never stand together
    // before the end and the block cannot close early.
    view->findChild<QLineEdit *>()->setText(QStringLiteral("END"));
    QByteArray bytes;
    // Runs are 1 to 23 letters long: in round 0, byte 0 follows 1 letter, byte 1 follows 8 and
    // byte 4 follows 28 % 23 + 1 = 6. CR and LF are left out to keep it all on one line.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            if (b != '\n' && b != '\r')
                bytes += QByteArray(1 + (b * 7 + round) % 23, 'a') + char(b);
    bytes += "END\n";
    const QString expected = escapedText(bytes);
    for (qsizetype at = 0; at < bytes.size(); at += 37)
        Q_EMIT rig->window->broadcastSerialData(bytes.mid(at, 37));
    QCOMPARE(visualText(view), expected);
}

// The visual pane shows a block's lines as a text editor cleared and given
// the block shows them: broken at CR LF, at a lone CR and at LF.
void TestDebugView::visualPaneAsATextEditorWouldShowIt_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("CR LF lines") << QByteArray("$GPGGA,1\r\n$GPZDA,1\r\n");
    // Breaks into seven lines: a, b, an empty one, c, an empty one, ZDA and the empty one after
    // the last LF.
    QTest::newRow("lone CRs and bare LFs") << QByteArray("a\rb\n\rc\r\r\nZDA\n");
    QTest::newRow("escapes and tabs") << QByteArray("\x01\tx\xFF\r\x80ZDA\r\n");
}

void TestDebugView::visualPaneAsATextEditorWouldShowIt()
{
    QFETCH(QByteArray, block);
    auto *view = rig->open<DebugView>(11);
    // Gives the pane a finished block first, so the check fails if the next block is added to it
    // instead of replacing it.
    Q_EMIT rig->window->broadcastSerialData("old lines\r\nZDA\r\n");
    Q_EMIT rig->window->broadcastSerialData(block);
    QPlainTextEdit reference;
    reference.appendPlainText(QStringLiteral("old lines\nZDA\n"));
    reference.clear();
    reference.appendPlainText(escapedText(block));
    QCOMPARE(visualText(view), reference.toPlainText());
    QCOMPARE(visual(view)->lines()->count(), reference.document()->blockCount());
}

void TestDebugView::storedOptions()
{
    // The settings must be in place before the view is opened below. TabSpace is the index in the
    // combo box, not a width: 2 selects "Tab=8".
    QSettings().setValue("DebugView/Theme", 5);
    QSettings().setValue("DebugView/TabSpace", 2);
    QSettings().setValue("DebugView/EyeMode", false);
    auto *view = rig->open<DebugView>(11);
    auto *theme = view->findChild<QPushButton *>("pushButtonTheme");
    QVERIFY(!theme->isChecked());
    QCOMPARE(raw(view)->palette().color(QPalette::Base), QColor(0xFD, 0xF6, 0xE3));
    // The colour that is the background in the dark theme serves as the text colour here.
    QCOMPARE(raw(view)->viewport()->palette().color(QPalette::Text), QColor(0x00, 0x2B, 0x36));
    QVERIFY(raw(view)->isVisible());
    QVERIFY(!view->findChild<QLineEdit *>()->isEnabled());
    QCOMPARE(view->findChild<QComboBox *>()->currentText(), QStringLiteral("Tab=8"));
    const qreal space = raw(view)->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QCOMPARE(raw(view)->tabStopDistance(), 8 * space);
    QCOMPARE(visual(view)->tabStopDistance(),
             8 * visual(view)->fontMetrics().horizontalAdvance(' '));
}

void TestDebugView::settingsWrittenAtClose()
{
    auto *view = rig->open<DebugView>(11);
    view->findChild<QPushButton *>("pushButtonTheme")->click();
    view->findChild<QPushButton *>("pushButtonEye")->click();
    view->findChild<QLineEdit *>()->setText("RMC");
    view->findChild<QComboBox *>()->setCurrentIndex(0);
    QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
    // Answers the font dialog in the user's place; setting *ok reports the choice as accepted.
    dialog_hooks::setFontHook([&](bool *ok, const QFont &, QWidget *) {
        *ok = true;
        return font;
    });
    QMetaObject::invokeMethod(view, "on_pushButtonFont_clicked");
    // The hook refers to the local font, so it must be gone before this function returns.
    dialog_hooks::setFontHook(nullptr);
    QCOMPARE(raw(view)->font().pointSize(), 13);
    // Taken while the view is still open, and from the pane, so the stored family is compared with
    // the one in use.
    const QString family = visual(view)->font().family();
    view->parentWidget()->close();
    QSettings s;
    QCOMPARE(s.value("DebugView/EyeMode").toBool(), false);
    QCOMPARE(s.value("DebugView/EndlineToken").toString(), QStringLiteral("RMC"));
    // One click away from the start state stores 0. TabSpace below is 0 because the first combo
    // entry was chosen.
    QCOMPARE(s.value("DebugView/Theme").toInt(), 0);
    QCOMPARE(s.value("DebugView/TabSpace").toInt(), 0);
    QCOMPARE(s.value("DebugView/FontSize").toInt(), 13);
    QCOMPARE(s.value("DebugView/FontFamily").toString(), family);
}

void TestDebugView::clearTakesTheVisiblePane()
{
    auto *view = rig->open<DebugView>(11);
    Q_EMIT rig->window->broadcastSerialData("$GPZDA,1\r\n$GPGGA");
    QVERIFY(!visualText(view).isEmpty());
    // The eye button is still checked, so only the visual pane is emptied; the raw text must
    // survive until the view is switched over.
    view->findChild<QPushButton *>("pushButtonClear")->click();
    QVERIFY(visualText(view).isEmpty());
    QVERIFY(!rawText(view).isEmpty());
    view->findChild<QPushButton *>("pushButtonEye")->click();
    view->findChild<QPushButton *>("pushButtonClear")->click();
    QVERIFY(rawText(view).isEmpty());
    // The block being collected stays: it is shown once its token line ends.
    Q_EMIT rig->window->broadcastSerialData(",2\r\n$GPZDA,2\r\n");
    // The raw pane is the one showing now, yet the visual pane keeps taking in blocks. "$GPGGA"
    // from before both clears is joined with ",2".
    QCOMPARE(visualText(view), QStringLiteral("$GPGGA,2\n$GPZDA,2\n"));
}

QTEST_MAIN(TestDebugView)
#include "tst_debugview.moc"
