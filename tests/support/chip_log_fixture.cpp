/*
 * Generates a tester log and, separately, the samples it holds, both from the same two pure
 * functions of column and row. A test can thus compare what it parsed with chip_log_samples
 * without reading the log back. There is no random source, so a shape gives the same values on
 * each call.
 */
#include "chip_log_fixture.h"

#include <QFile>
#include <QTextCodec>

namespace {

bool hasSample(const chip_log_shape &shape, int k, int row)
{
    return !(shape.singleSampleColumn && k == shape.dataColumns && row > 0);
}

// Row 1 gives a = 0.919 and b = 44/997, so column 1 holds about 0.989. The int product limits row
// to 20505 where int has 32 bits.
double sample(int k, int row)
{
    // Two spread sequences summed: a rounded hump over k - 0.3 .. k + 0.3.
    const double a = (row * 7919 % 1000) / 1000.0;
    const double b = (row * 104729 % 997) / 997.0;
    return k + 0.3 * (a + b - 1.0);
}

} // namespace

QByteArray chip_log(const chip_log_shape &shape)
{
    QTextCodec *gb18030 = QTextCodec::codecForName("GB18030");
    QByteArray titles = "Index\tName\t";
    QByteArray lower = "LowLimit\t\t";
    QByteArray upper = "HighLimit\t\t";
    for (int k = 1; k <= shape.dataColumns; ++k) {
        titles += "=\"" + gb18030->fromUnicode(QStringLiteral("%1.电压%1").arg(k)) + "\"\t";
        // With the tight margin some samples fail: row 0 lies at k - 0.3, below the limit k -
        // 0.25.
        const double margin = shape.limitsOutside ? 5.0 : 0.25;
        lower += QByteArray::number(k - margin) + "\t";
        upper += QByteArray::number(k + margin) + "\t";
    }
    QByteArray log =
        titles + "\r\n" + lower + "\r\n" + upper + "\r\n" + "Unit\t\t\r\n" + "Bin\t\t\r\n";
    for (int row = 0; row < shape.rows; ++row) {
        QByteArray line = QByteArray::number(row + 1) + "\tchip" + QByteArray::number(row) + "\t";
        for (int k = 1; k <= shape.dataColumns; ++k) {
            // Only the last column can lack a sample, so leaving out its cell and tab shifts no
            // other column. The 17 digits let each double be read back exactly.
            if (hasSample(shape, k, row))
                line += QByteArray::number(sample(k, row), 'g', 17) + "\t";
        }
        log += line + "\r\n";
    }
    return log;
}

QList<double> chip_log_samples(const chip_log_shape &shape, int k)
{
    QList<double> out;
    for (int row = 0; row < shape.rows; ++row) {
        if (hasSample(shape, k, row))
            out.append(sample(k, row));
    }
    return out;
}

bool chip_log_write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
