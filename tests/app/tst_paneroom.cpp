// Making room in a console pane before a write keeps exactly the lines the
// pane's block limit would keep, for appended paragraphs and for text
// inserted at the end (which may continue the last line and break lines at
// a lone carriage return too).
#include "pane_room.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>

class TestPaneRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatTheLimitKeeps_data();
    void keepsWhatTheLimitKeeps();
};

void TestPaneRoom::keepsWhatTheLimitKeeps_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("linesPerWrite");
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("append, one line a write") << true << 1 << "";
    QTest::newRow("append, 7 lines a write") << true << 7 << "";
    QTest::newRow("append, a limit's worth a write") << true << 100 << "";
    QTest::newRow("insert, 13 lines a write") << false << 13 << "\n";
    QTest::newRow("insert, lone CRs") << false << 9 << "\r";
    QTest::newRow("insert, CR LF") << false << 30 << "\r\n";
}

void TestPaneRoom::keepsWhatTheLimitKeeps()
{
    QFETCH(bool, append);
    QFETCH(int, linesPerWrite);
    QFETCH(QString, lineEnd);
    QPlainTextEdit made;
    QPlainTextEdit reference;
    for (QPlainTextEdit *pane : {&made, &reference})
        pane->setMaximumBlockCount(100);
    int line = 0;
    while (line < 300) {
        QStringList lines;
        for (int i = 0; i < linesPerWrite; ++i)
            lines.append(QStringLiteral("line %1").arg(line++));
        // An inserted write ends mid-line: the next one continues it.
        const QString text = append ? lines.join(QLatin1Char('\n')) : lines.join(lineEnd);
        for (QPlainTextEdit *pane : {&made, &reference}) {
            if (pane == &made)
                pane_make_room(pane, int(text.count(QLatin1Char('\n'))) + (append ? 1 : 0));
            if (append) {
                pane->appendPlainText(text);
            } else {
                QTextCursor cursor(pane->document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(text + lineEnd);
            }
        }
        QCOMPARE(made.blockCount(), reference.blockCount());
        QCOMPARE(made.toPlainText(), reference.toPlainText());
    }
    QCOMPARE(made.blockCount(), 100);
}

QTEST_MAIN(TestPaneRoom)
#include "tst_paneroom.moc"
