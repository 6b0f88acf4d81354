#ifndef CHIPTDREPORT_H
#define CHIPTDREPORT_H

// One chip tester log made into its PDF report: an A3 page set with one block
// per data column (histogram with the test limits, quantiles, statistics),
// four blocks a page. The samples of the log are the only thing held.

#include "chiptd.h"

#include <QCoreApplication>
#include <QString>

class QPainter;

class ChipTdReport
{
    Q_DECLARE_TR_FUNCTIONS(ChipTdReport)

public:
    ChipTdReport();
    ~ChipTdReport();
    ChipTdReport(const ChipTdReport &) = delete;
    ChipTdReport &operator=(const ChipTdReport &) = delete;

    // Reads the whole log; false when it cannot be opened or read.
    bool read(const QString &xlspath);
    bool hasDataColumn() const;
    // Writes the report of what was read, whole or not at all; false, with
    // failure saying why, when the PDF cannot be written. The header names
    // the log by its complete base name.
    bool write(const QString &pdfpath, const QString &headline, QString *failure = nullptr);
    // Releases every sample store.
    void reset();

    const chiptd_column *columns() const { return m_columns; }
    // Data columns of the log read past the last column the report holds.
    uint32_t columnsLeftOut() const { return m_columnsLeftOut; }

    // The log's folder, its complete base name and ".pdf".
    static QString pdfPathFor(const QString &xlspath);

private:
    bool printPdf(const QString &pdfpath, const QString &headline);
    static bool endsLikePdf(const QString &path);
    void drawBlock(QPainter &p, chiptd_column &c, int width, int lineHeight);

    chiptd_column m_columns[CHIPTD_COLUMNS];
    uint32_t m_columnsLeftOut = 0;
};

#endif // CHIPTDREPORT_H
