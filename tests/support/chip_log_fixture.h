#ifndef CHIP_LOG_FIXTURE_H
#define CHIP_LOG_FIXTURE_H

// Chip tester logs as the production tester writes them: tab-separated,
// titles in GB18030 written spreadsheet-style, limits, two ignored lines,
// one chip per line. Columns Index and Name lead; data column k (from 1)
// is titled "k.电压k" and scatters around k.

#include <QByteArray>
#include <QList>
#include <QString>

struct chip_log_shape
{
    int dataColumns = 5;
    int rows = 200;
    // The last data column holds only the first row's sample.
    bool singleSampleColumn = true;
    // Limits well outside the samples' range, or tight around it.
    bool limitsOutside = false;
};

QByteArray chip_log(const chip_log_shape &shape);
// The samples of data column k (from 1) as chip_log writes them.
QList<double> chip_log_samples(const chip_log_shape &shape, int k);
// Writes data to path; false when that fails.
bool chip_log_write(const QString &path, const QByteArray &data);

#endif // CHIP_LOG_FIXTURE_H
