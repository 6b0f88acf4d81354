#include "ConsoleLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>

// Entries of several lines past a line limit keep exactly the lines a text
// editor with that block limit keeps, formatted from their bytes.
class TestConsoleLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatABlockLimitKeeps_data();
    void keepsWhatABlockLimitKeeps();
    void serialsAndClear();
    void bytesAcrossBlocks();
};

namespace {

// Entry e of n lines shows "e.0", "e.1", ...; its bytes hold e.
QString numbered(const QByteArray &bytes, quint64 tag, int line)
{
    return QStringLiteral("%1.%2/%3").arg(QString::fromLatin1(bytes)).arg(line).arg(tag);
}

} // namespace

void TestConsoleLines::keepsWhatABlockLimitKeeps_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("linesPerEntry");
    QTest::newRow("under the limit") << 10 << QList<int>{1, 2, 3};
    QTest::newRow("exactly at it") << 6 << QList<int>{1, 2, 3};
    QTest::newRow("an entry cut in two") << 4 << QList<int>{3, 3, 1};
    QTest::newRow("an entry longer than the limit") << 3 << QList<int>{2, 7, 1, 1};
    QTest::newRow("limit of one") << 1 << QList<int>{4, 1, 5};
    QTest::newRow("many single lines") << 5 << QList<int>(40, 1);
}

void TestConsoleLines::keepsWhatABlockLimitKeeps()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, linesPerEntry);
    ConsoleLines lines(limit, numbered);
    QPlainTextEdit reference;
    reference.setMaximumBlockCount(limit);
    for (int e = 0; e < linesPerEntry.size(); ++e) {
        const QByteArray bytes = QByteArray::number(e);
        lines.append(bytes, quint64(e * 7), linesPerEntry[e]);
        QStringList text;
        for (int l = 0; l < linesPerEntry[e]; ++l)
            text << numbered(bytes, quint64(e * 7), l);
        reference.appendPlainText(text.join(QLatin1Char('\n')));
        QCOMPARE(lines.text(), reference.toPlainText());
        QCOMPARE(lines.count(), reference.document()->blockCount());
        QCOMPARE(lines.line(lines.endLine() - 1), reference.document()->lastBlock().text());
        QCOMPARE(lines.line(lines.firstLine()), reference.document()->firstBlock().text());
    }
}

void TestConsoleLines::serialsAndClear()
{
    ConsoleLines lines(3, numbered);
    lines.append("a", 0, 2, 10);
    lines.append("b", 0, 1, 5);
    lines.append("c", 0, 1, 1);
    // The first line of "a" went: serials count from the first line ever.
    QCOMPARE(lines.firstLine(), qint64(1));
    QCOMPARE(lines.endLine(), qint64(4));
    QCOMPARE(lines.line(0), QString());
    QCOMPARE(lines.line(1), QStringLiteral("a.1/0"));
    QCOMPARE(lines.line(4), QString());
    lines.extendLast("d", 1, 1);
    QCOMPARE(lines.line(3), QStringLiteral("cd.0/0"));
    QCOMPARE(lines.lastBytes(), QByteArray("cd"));
    // Characters go with whole entries; the line feeds between lines count.
    QCOMPARE(lines.characterCount(), qint64(10 + 5 + 2 + 2));
    lines.append("e", 0, 1, 4);
    QCOMPARE(lines.characterCount(), qint64(5 + 2 + 4 + 2));

    lines.clear();
    QVERIFY(lines.isEmpty());
    QCOMPARE(lines.firstLine(), qint64(5));
    QCOMPARE(lines.characterCount(), qint64(0));
    QCOMPARE(lines.text(), QString());
    lines.append("f", 0);
    QCOMPARE(lines.line(5), QStringLiteral("f.0/0"));
}

// Megabytes of lines, some dropped, one line growing past several blocks:
// every kept line still reads its own bytes.
void TestConsoleLines::bytesAcrossBlocks()
{
    ConsoleLines lines(1500, [](const QByteArray &bytes, quint64, int) {
        return QString::fromLatin1(bytes);
    });
    auto lineOf = [](int i) { return QByteArray::number(i).rightJustified(1000, '.'); };
    for (int i = 0; i < 3000; ++i)
        lines.append(lineOf(i), 0);
    QCOMPARE(lines.count(), 1500);
    for (int i : {1500, 2048, 2999})
        QCOMPARE(lines.line(i), QString::fromLatin1(lineOf(i)));

    QByteArray grown;
    for (int piece = 0; piece < 3000; ++piece) {
        const QByteArray add = QByteArray::number(piece).rightJustified(1024, '-');
        grown += add;
        lines.extendLast(add.constData(), int(add.size()));
    }
    QCOMPARE(lines.lastBytes(), lineOf(2999) + grown);
    QCOMPARE(lines.line(2998), QString::fromLatin1(lineOf(2998)));
    lines.append("next", 0);
    QCOMPARE(lines.line(3000), QStringLiteral("next"));
    QCOMPARE(lines.line(2999).size(), 1000 + 3000 * 1024);
}

QTEST_MAIN(TestConsoleLines)
#include "tst_consolelines.moc"
