#include "ChipTdReport.h"
#include "ChipTdView.h"
#include "chip_log_fixture.h"
#include "cpu_time.h"
#include "time_limits.h"

#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// A poppler tool's standard output; empty when it did not run cleanly.
QByteArray poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(time_limit(60000)) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

bool makepdf(ChipTdView &view, const QString &path)
{
    bool made = false;
    const bool invoked = QMetaObject::invokeMethod(&view, "makepdf", Qt::DirectConnection,
                                                   Q_RETURN_ARG(bool, made), Q_ARG(QString, path));
    return invoked && made;
}

int pageCount(const QString &pdf)
{
    const QByteArray info = poppler(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromLatin1(info)).captured(1).toInt();
}

// Every page rendered at the report's own resolution, without smoothing so
// that colours stay exact.
QList<QImage> renderPages(const QString &pdf, const QString &dir)
{
    const QString prefix = dir + QStringLiteral("/page");
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-aa"),
             QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
             QStringLiteral("-png"), pdf, prefix});
    QList<QImage> pages;
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages.append(QImage(dir + QLatin1Char('/') + f).convertToFormat(QImage::Format_RGB32));
    return pages;
}

int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] & 0xffffff) == (colour & 0xffffff);
    }
    return n;
}

const QRgb barColour = qRgb(0x29, 0x80, 0xb9);
const QRgb outsideColour = qRgb(0xc0, 0x39, 0x2b);

} // namespace

class TestChipTdReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pages_data();
    void pages();
    void text();
    void drawing_data();
    void drawing();
    void hostileLogs_data();
    void hostileLogs();
    void noReport_data();
    void noReport();
    void columnsLeftOut_data();
    void columnsLeftOut();

private:
    QTemporaryDir m_dir;
};

void TestChipTdReport::pages_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("pages");
    QTest::newRow("5 blocks") << 5 << 2;
    QTest::newRow("4 blocks end on an empty page") << 4 << 2;
    QTest::newRow("1 block") << 1 << 1;
    QTest::newRow("9 blocks") << 9 << 3;
}

void TestChipTdReport::pages()
{
    QFETCH(int, columns);
    chip_log_shape shape;
    shape.dataColumns = columns;
    const QString log = m_dir.filePath(QStringLiteral("pages%1.xls").arg(columns));
    QVERIFY(chip_log_write(log, chip_log(shape)));
    ChipTdView view;
    QVERIFY(makepdf(view, log));
    const QString pdf = m_dir.filePath(QStringLiteral("pages%1.pdf").arg(columns));
    const QString info = QString::fromLatin1(poppler(QStringLiteral("pdfinfo"), {pdf}));
    QTEST(pageCount(pdf), "pages");
    QVERIFY2(info.contains(QStringLiteral("(A3)")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Orbalyx3"))),
             qPrintable(info));
    // Portrait: "Page size: 841.89 x 1190.55 pts (A3)".
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const QRegularExpressionMatch m = size.match(info);
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() < m.captured(2).toDouble());
    // The README's picture of a report is made from this one.
    const QString shots = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("ChipTdReport-%1.pdf").arg(columns)));
}

void TestChipTdReport::text()
{
    // A folder name with a dot and a log name with two: the report goes
    // beside the log, named by everything before the last dot.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lot.7")));
    const QString log = m_dir.filePath(QStringLiteral("lot.7/run.1.xls"));
    chip_log_shape shape;
    QVERIFY(chip_log_write(log, chip_log(shape)));
    ChipTdView view;
    QVERIFY(makepdf(view, log));
    const QString pdf = m_dir.filePath(QStringLiteral("lot.7/run.1.pdf"));
    QVERIFY(QFile::exists(pdf));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("lot.pdf"))));

    const QString text = QString::fromUtf8(poppler(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    QVERIFY2(text.contains(QStringLiteral("run.1")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Auto generated by Orbalyx3")));
    QCOMPARE(text.count(QStringLiteral("Quantiles")), shape.dataColumns);
    QCOMPARE(text.count(QStringLiteral("Statistics")), shape.dataColumns);
    // Titles decoded from GB18030, with the limits.
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("2\\.电压2\\.\\s+\\(1\\.75 - 2\\.25\\)"))),
        qPrintable(text));
    for (int k = 1; k <= shape.dataColumns; ++k) {
        const QList<double> values = chip_log_samples(shape, k);
        double sum = 0;
        for (double v : values)
            sum += v;
        const QString avg = QString::asprintf("%g", sum / values.size());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("AVG\\s+") +
                                                  QRegularExpression::escape(avg))),
                 qPrintable(avg));
        QVERIFY(
            text.contains(QRegularExpression(QStringLiteral("Count\\s+%1\\b").arg(values.size()))));
    }
    // The single-sample column: SD 0, both bounds equal to the sample.
    const QString single = QString::asprintf("%g", chip_log_samples(shape, shape.dataColumns)[0]);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("95%Upper\\s+") + single)));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("95%Lower\\s+") + single)));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Median\\s+\\S+"))));
}

void TestChipTdReport::drawing_data()
{
    QTest::addColumn<bool>("limitsOutside");
    QTest::newRow("limits inside the range") << false;
    QTest::newRow("limits outside the range") << true;
}

void TestChipTdReport::drawing()
{
    QFETCH(bool, limitsOutside);
    chip_log_shape shape;
    shape.dataColumns = 5;
    shape.singleSampleColumn = false;
    shape.limitsOutside = limitsOutside;
    const QString name = limitsOutside ? QStringLiteral("outside") : QStringLiteral("inside");
    const QString log = m_dir.filePath(name + QStringLiteral(".xls"));
    QVERIFY(chip_log_write(log, chip_log(shape)));
    ChipTdView view;
    QVERIFY(makepdf(view, log));
    QTemporaryDir pngs;
    const QList<QImage> pages =
        renderPages(m_dir.filePath(name + QStringLiteral(".pdf")), pngs.path());
    QCOMPARE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        const int blocks = i == 0 ? 4 : 1;
        // 22 bars of 16 by up to 200 pixels each block: thousands of pixels.
        QVERIFY2(countColour(pages[i], barColour) > blocks * 2000,
                 qPrintable(QString::number(countColour(pages[i], barColour))));
        // Two 13-pixel marks a block, red exactly when the limit lies outside.
        const int red = countColour(pages[i], outsideColour);
        if (limitsOutside)
            QCOMPARE(red, blocks * 2 * 13);
        else
            QCOMPARE(red, 0);
    }
}

void TestChipTdReport::hostileLogs_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("made");
    const QByteArray head = "Name\t1.A\t2.B\t\n0\t-1\t-1\t\n1\t1\t1\t\n\n\n";
    QTest::newRow("nan and inf only") << head + "a\tnan\tinf\t\nb\t-inf\t1e999\t\n" << false;
    QTest::newRow("1e308") << head + "a\t1e308\t-1e308\t\nb\t1e308\t1e308\t\n" << true;
    QTest::newRow("range overflows") << head + "a\t-1e308\t1\t\nb\t1e308\t2\t\n" << true;
    QTest::newRow("limits non-finite") << QByteArray("Name\t1.A\t\n0\tnan\t\n1\tinf\t\n\n\n"
                                                     "a\t1\t\nb\t2\t\n")
                                       << true;
    QTest::newRow("tiny spread at huge values")
        << head + "a\t4503599627370496\t1\t\nb\t4503599627370497\t2\t\n"
        << true;
    QTest::newRow("denormals") << head + "a\t4.9e-324\t0\t\nb\t1e-323\t0\t\n" << true;
    QByteArray equal = head;
    for (int i = 0; i < 1000; ++i)
        equal += "x\t0.1\t-7\t\n";
    QTest::newRow("column of equal values") << equal << true;
    QByteArray longLine = head + "a\t";
    while (longLine.size() < 70 * 1024)
        longLine += "3\t";
    QTest::newRow("70 KiB line") << longLine + "\nb\t4\t5\t\n" << true;
    QByteArray wide = head + "a\t";
    for (int i = 0; i < 100; ++i)
        wide += QByteArray::number(i) + "\t";
    QTest::newRow("100 cells") << wide + "\n" << true;
    QTest::newRow("200-byte cells")
        << head + "a\t" + QByteArray(200, '9') + "\t" + QByteArray(200, 'x') + "\t\n"
        << true;
}

void TestChipTdReport::hostileLogs()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, made);
    const QString path = m_dir.filePath(
        QStringLiteral("hostile-%1.xls").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(chip_log_write(path, log));
    ChipTdView view;
    const CpuStopwatch cpu;
    QCOMPARE(makepdf(view, path), made);
    QVERIFY2(cpu.within(10000), qPrintable(cpu.text()));
    if (made)
        QVERIFY(pageCount(ChipTdReport::pdfPathFor(path)) >= 1);
}

void TestChipTdReport::noReport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("log");
    QTest::newRow("missing file") << QStringLiteral("missing.xls") << QByteArray();
    QTest::newRow("no data column")
        << QStringLiteral("nodata.xls") << QByteArray("Index\tName\t\n\n\n\n\n1\ta\t\n");
    QTest::newRow("report cannot be created")
        << QStringLiteral("blocked.xls") << QByteArray("Index\t1.Vdd\t\n0\t\n1\t\n\n\n1\t2\t\n");
    QTest::newRow("data title without samples")
        << QStringLiteral("nosamples.xls") << QByteArray("Index\t1.Vdd\t\n0\t1\t\n2\t3\t\n");
}

void TestChipTdReport::noReport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, log);
    const QString path = m_dir.filePath(name);
    // A folder in the report's place.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("blocked.pdf")));
    if (!log.isEmpty())
        QVERIFY(chip_log_write(path, log));
    ChipTdView view;
    QVERIFY(!makepdf(view, path));
    QVERIFY(!QFileInfo(path.chopped(4) + QStringLiteral(".pdf")).isFile());
}

// The column set holds 80 columns (Index and Name among them): a log with
// more measured columns says in its report and in the view's list how many
// it left out.
void TestChipTdReport::columnsLeftOut_data()
{
    QTest::addColumn<int>("dataColumns");
    QTest::addColumn<int>("leftOut");
    QTest::newRow("all fit") << 78 << 0;
    QTest::newRow("two past the last") << 80 << 2;
    QTest::newRow("twelve past the last") << 90 << 12;
}

void TestChipTdReport::columnsLeftOut()
{
    QFETCH(int, dataColumns);
    QFETCH(int, leftOut);
    chip_log_shape shape;
    shape.dataColumns = dataColumns;
    shape.rows = 20;
    const QString log = m_dir.filePath(QStringLiteral("wide%1.xls").arg(dataColumns));
    QVERIFY(chip_log_write(log, chip_log(shape)));
    ChipTdView view;
    QVERIFY(QMetaObject::invokeMethod(&view, "addfile", Q_ARG(QString, log)));
    view.findChild<QPushButton *>(QStringLiteral("pushButtonMake"))->click();
    const QString text = QString::fromUtf8(
        poppler(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), ChipTdReport::pdfPathFor(log), QStringLiteral("-")}));
    QCOMPARE(text.count(QStringLiteral("Statistics")), dataColumns - leftOut);
    const QString note = QStringLiteral("%1 measured columns after column 80").arg(leftOut);
    QCOMPARE(text.contains(note), leftOut > 0);
    const QString tip = view.findChild<QListWidget *>()->item(0)->toolTip();
    QCOMPARE(tip.contains(QString::number(leftOut)), leftOut > 0);
    QCOMPARE(tip.isEmpty(), leftOut == 0);
}

QTEST_MAIN(TestChipTdReport)
#include "tst_chiptdreport.moc"
