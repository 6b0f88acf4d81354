/*
 * Turns a file of chip measurements into a PDF with a histogram, quantiles and statistics for each
 * data column. read() comes first: it streams the file through a chiptd_reader into m_columns,
 * from which the report is drawn. write() then prints to a temporary file, checks how it ends and
 * commits it under the final name. Within printPdf(), drawBlock() lays out one column and calls
 * the free drawing functions, which shift the painter's origin for themselves and restore it.
 */
#include "ChipTdReport.h"

#include "WholeFileWriter.h"
#include "regular_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QColor panelColor(0xec, 0xf0, 0xf1);
const QColor barColor(0x29, 0x80, 0xb9);
const QColor outsideColor(0xc0, 0x39, 0x2b);

// Histogram geometry in device pixels, relative to the block.
const int plotLeft = 90;
// The axis and limit marks scale by plotWidth while the bars step by barPitch, so change them
// together or bars no longer stand over their values.
const int plotWidth = 396;
const int barPitch = 18;
const int blockStep = 300; // plus the 50 each block first moves down
const int blocksPerPage = 4;

const double quantilePercents[] = {100, 99.5, 97.5, 90, 75, 50, 25, 10, 2.5, 0.5, 0};

// Loaded once: every load would register the same file again.
QString reportFontFamily()
{
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/gfx/NimbusMonoPS-Bold.otf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // value(0) gives an empty name when the font did not load, where indexing an empty list
        // would be invalid.
        const QString first = families.value(0);
        qDebug() << "Chip report font" << id << first;
        return first;
    }();
    return family;
}

QString general(double v)
{
    return QString::asprintf("%g", v);
}

void drawXAxis(QPainter &p, const chiptd_histogram &h)
{
    p.save();
    p.translate(plotLeft, 261);
    p.drawLine(-20, 0, plotWidth + 20, 0);
    const chiptd_ticks t = chiptd_tick_step(h.width);
    const double first = chiptd_first_tick(h.start, 5.0 * t.subdivisions * t.step);
    const int count = chiptd_tick_count(first, t.step, h.end);
    int decimals = 0;
    // Only labelled ticks are asked, and the largest answer serves them all: if one label needs 2
    // decimals and another none, both print with 2.
    for (int i = 0; i < count; i += t.subdivisions)
        decimals = std::max(decimals, chiptd_label_decimals(first + i * t.step));
    for (int i = 0; i < count; ++i) {
        const double v = chiptd_zero_tiny(first + i * t.step);
        const int x = chiptd_to_pixels(v, h.start, h.end, plotWidth);
        // Ticks may use the 20 pixels by which the axis line overshoots the plot on both sides,
        // but not go beyond.
        if (x < -20 || x > plotWidth + 20)
            continue;
        if (i % t.subdivisions == 0) {
            p.drawLine(x, 0, x, 12);
            p.drawText(QRect(x - 40, 16, 80, 24), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(v, 'f', decimals));
        } else {
            p.drawLine(x, 0, x, 4);
        }
    }
    p.restore();
}

void drawYAxis(QPainter &p, uint32_t largest)
{
    if (largest == 0)
        return;
    p.save();
    p.translate(plotLeft, 260);
    // The plot is 210 pixels high and the tallest bar 200, so the axis ends 5% above the largest
    // bin and both share one scale. With largest 400, top is 420: a tick at 100 lies at 100 * 210
    // / 420 = 50, as high as a bar of 100, 100 * 200 / 400. The 64-bit product cannot overflow.
    const qint64 top = qint64(largest) * 210 / 200;
    const chiptd_ticks t = chiptd_tick_step(double(top / 5));
    QPen grid(Qt::black);
    grid.setStyle(Qt::DashLine);
    double q = t.step;
    // The cap on k also ends the loop when q stops growing: a step of 0.5 goes from 0.5 to 1 and
    // then stays at 1.
    for (int k = 1; k <= CHIPTD_TICK_RUN_MAX && q < top; ++k) {
        const int y = int(q * 210 / top);
        const int len = k % t.subdivisions == 0 ? 8 : 4;
        p.drawLine(-len, -y, 0, -y);
        p.drawText(QRect(-91, -y - 10, 82, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(qint64(q)));
        p.save();
        p.setPen(grid);
        p.drawLine(0, -y, plotWidth, -y);
        p.restore();
        q = double(qint64(q + t.step));
    }
    p.restore();
}

void drawBars(QPainter &p, const chiptd_histogram &h)
{
    // With no counts there is no scale, and the division below would be by zero.
    if (h.largest == 0)
        return;
    p.save();
    p.translate(plotLeft, 260);
    p.setBrush(barColor);
    for (int b = 0; b < CHIPTD_BINS; ++b) {
        const int height = int(qint64(h.bin[b]) * 200 / h.largest);
        // The extra pixel leaves an empty bin visible as a thin line on the base, and the
        // rectangle still ends at y 0.
        p.drawRect(barPitch * b, -height - 1, barPitch - 1, height + 1);
    }
    p.restore();
}

void drawLimitMarks(QPainter &p, const chiptd_histogram &h, double lower, double upper)
{
    p.save();
    p.translate(plotLeft, 35);
    const int lo = chiptd_to_pixels(lower, h.start, h.end, plotWidth);
    const int hi = chiptd_to_pixels(upper, h.start, h.end, plotWidth);
    // A limit outside the plot is pinned to its edge and drawn in outsideColor: position 450
    // becomes 395, differs from the original and so is marked.
    const int l = std::clamp(lo, 0, plotWidth - 1);
    const int u = std::clamp(hi, 0, plotWidth - 1);
    // Both marks cover a line of no length.
    if (l != u)
        p.drawLine(l, 0, u, 0);
    for (const auto &[clamped, position] : {std::pair(l, lo), std::pair(u, hi)}) {
        p.setPen(clamped == position ? QColor(Qt::black) : outsideColor);
        p.drawLine(clamped, -6, clamped, 6);
    }
    p.restore();
    qDebug() << "Chip report limits" << lower << lo << upper << hi;
}

void drawBox(QPainter &p, int left, int width, int lineHeight, const QString &title, int textWidth,
             const QString &text)
{
    p.save();
    p.translate(left, 30);
    p.drawRect(0, 0, width - 1, lineHeight + 1);
    p.drawText(QRect(0, 2, width, lineHeight + 2), Qt::AlignCenter, title);
    p.drawText(QRect(5, lineHeight + 18, textWidth, 300), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

} // namespace

ChipTdReport::ChipTdReport()
{
    // reset() passes the columns to chiptd_column_reset(), even from the destructor of an object
    // that read nothing, so they need a defined state from the start.
    std::memset(m_columns, 0, sizeof m_columns);
}

ChipTdReport::~ChipTdReport()
{
    reset();
}

void ChipTdReport::reset()
{
    for (chiptd_column &c : m_columns)
        chiptd_column_reset(&c);
    m_columnsLeftOut = 0;
}

bool ChipTdReport::read(const QString &xlspath)
{
    // Clears the earlier file's columns first, so they do not mix with the new ones or survive a
    // failed open.
    reset();
    QFile file(xlspath);
    if (!open_regular_file(file))
        return false;
    auto reader = std::make_unique<chiptd_reader>();
    chiptd_reader_init(reader.get(), m_columns);
    // On the heap, because a 1 MiB array could overflow a thread's stack.
    std::unique_ptr<char[]> chunk(new char[1 << 20]);
    for (;;) {
        const qint64 n = file.read(chunk.get(), 1 << 20);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Chunks are cut by size, not by content, so a line or number may be split between two
        // calls; the reader has to be the same one throughout.
        chiptd_reader_feed(reader.get(), chunk.get(), size_t(n));
    }
    // Only here does the reader learn that the input has ended, so its results are taken after
    // this call.
    chiptd_reader_finish(reader.get());
    m_columnsLeftOut = reader->titles_left_out;
    return true;
}

bool ChipTdReport::hasDataColumn() const
{
    // The same test by which printPdf() picks columns, so true means that the report gets at least
    // one block.
    return std::any_of(std::begin(m_columns), std::end(m_columns),
                       [](const chiptd_column &c) { return chiptd_is_data_column(&c); });
}

QString ChipTdReport::pdfPathFor(const QString &xlspath)
{
    const QFileInfo info(xlspath);
    // Only the last suffix is replaced: lot.7.xls becomes lot.7.pdf in the same directory.
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

bool ChipTdReport::write(const QString &pdfpath, const QString &headline, QString *failure)
{
    // The printer writes a temporary file beside the report, which takes the
    // report's name only when it is whole: a full disk or a crash never
    // leaves a cut PDF, and an earlier report stays until then.
    WholeFileWriter file(pdfpath);
    const auto fail = [&] {
        if (failure)
            *failure = file.failureText();
        return false;
    };
    if (!file.open())
        return fail();
    // The printer does not report its write errors; a PDF that lost bytes
    // lacks its closing marker.
    if (!printPdf(file.temporaryFileName(), headline) ||
        !endsLikePdf(file.temporaryFileName())) {
        // Sets the reason before the lambda below reads it through failureText().
        file.fail(tr("the disk is full or the file could not be written"));
        return fail();
    }
    // A failed commit also goes through the lambda, so the caller gets a reason for it too.
    return file.commit() || fail();
}

bool ChipTdReport::endsLikePdf(const QString &path)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly) || pdf.size() < 6)
        return false;
    // The marker has 5 characters, and 8 bytes leave room for a line ending after it. A file of
    // 100 bytes is read from 92; one of 6 or 7 is read from its start.
    pdf.seek(pdf.size() - 8 > 0 ? pdf.size() - 8 : 0);
    return pdf.readAll().contains("%%EOF");
}

bool ChipTdReport::printPdf(const QString &pdfpath, const QString &headline)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfpath);
    printer.setCreator(QStringLiteral("Orbalyx3"));
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Portrait);
    const int width = printer.width() - 1;

    QPainter p;
    if (!p.begin(&printer))
        return false;
    QFont font(reportFontFamily(), 12);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setPen(Qt::black);
    p.setBrush(panelColor);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    const int lineHeight = p.fontMetrics().height();
    // Saves the state with the origin at the top of the page and the body font already set; the
    // page change below relies on both.
    p.save();

    QFont headFont = font;
    headFont.setPointSize(24);
    p.setFont(headFont);
    p.drawText(QRect(0, 0, width + 1, 60), Qt::AlignHCenter | Qt::AlignBottom, headline);
    p.setFont(font);
    p.drawText(QRect(0, 60, width + 1, 24), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Auto generated by Orbalyx3"));
    // A report that does not hold every measured column says so on its face.
    if (m_columnsLeftOut > 0)
        p.drawText(QRect(20, 60, width - 39, 24), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("%1 measured columns after column %2 left out")
                       .arg(m_columnsLeftOut)
                       .arg(int(CHIPTD_COLUMNS)));
    p.translate(0, 90);

    int blocks = 0;
    for (chiptd_column &c : m_columns) {
        if (!chiptd_is_data_column(&c))
            continue;
        drawBlock(p, c, width, lineHeight);
        p.translate(0, blockStep);
        // drawBlock() leaves its 50-pixel shift in place, so a block takes 350 in all and the
        // origin keeps moving down. After the fourth, restore() brings it back to the top for the
        // new page, and the new save() keeps the pairs balanced for the next change.
        if (++blocks % blocksPerPage == 0) {
            printer.newPage();
            p.restore();
            p.save();
        }
    }
    p.restore();
    return p.end();
}

void ChipTdReport::drawBlock(QPainter &p, chiptd_column &c, int width, int lineHeight)
{
    // Looked up once; if this Qt has no such codec the pointer is null and the title is read as
    // Latin-1.
    static QTextCodec *const gb18030 = QTextCodec::codecForName("GB18030");
    // The percentile indexes below need ascending samples. This reorders the column in place,
    // which is why it is passed as non-const.
    chiptd_column_sort(&c);
    const uint32_t n = c.count;
    const double *s = c.samples;

    p.translate(0, 50);
    const QString title = gb18030 ? gb18030->toUnicode(c.title) : QString::fromLatin1(c.title);
    p.drawText(QRect(20, 2, width + 1, 28), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("%1.  (%2 - %3)").arg(title, general(c.lower), general(c.upper)));

    chiptd_histogram h;
    // The range is set from the 1st to the 99th percentile, so a few outliers do not squeeze the
    // bars: with 1000 samples, indexes 9 and 989. The column must hold at least one sample, as n -
    // 1 would wrap at 0.
    chiptd_histogram_setup(&h, s[uint32_t((n - 1) * 0.01)], s[uint32_t((n - 1) * 0.99)]);
    for (uint32_t i = 0; i < n; ++i)
        chiptd_histogram_add(&h, s[i]);

    // Filled with the panel colour, so it has to come before the rest. The bars follow the y axis
    // in order to cover its dashed grid lines. Its bottom, 49 + 211 = 260, is the base line the
    // bars stand on.
    p.drawRect(plotLeft, 49, plotWidth - 1, 211);
    drawXAxis(p, h);
    drawYAxis(p, h.largest);
    drawBars(p, h);
    drawLimitMarks(p, h, c.lower, c.upper);

    QString quantiles;
    for (double percent : quantilePercents)
        quantiles += QString::asprintf("%5.1f%% %8s %g\n", percent, chiptd_quantile_name(percent),
                                       chiptd_quantile(s, n, percent / 100));
    // Both boxes are placed from the right edge: this one ends at width - 269, 20 pixels before
    // the statistics box starts.
    drawBox(p, width - 549, 280, lineHeight, QStringLiteral("Quantiles"), 280, quantiles);

    const chiptd_stats st = chiptd_column_stats(&c);
    const QString stats = QString::asprintf(
        "%-8s %12g\n%-8s %12g\n%-8s %12g\n%-8s %12g\n%-8s %12g\n%-8s %12u\n", "AVG", st.avg, "SD",
        st.sd, "SE", st.se, "95%Upper", st.upper95, "95%Lower", st.lower95, "Count", st.count);
    drawBox(p, width - 249, 250, lineHeight, QStringLiteral("Statistics"), 300, stats);
}
