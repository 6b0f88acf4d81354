#ifndef PACKAGELOGMODEL_H
#define PACKAGELOGMODEL_H

#include "package_record.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>

#include <deque>

// The rows of the package log, kept compact: one row holds its name and
// detail as one byte string and a few numbers, not six items, so a long run
// costs about a hundred bytes a row. The oldest rows go in one block when
// the table is full.
class PackageLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 500000;
    static constexpr int DropRows = 50000;

    explicit PackageLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setHeaderLabels(const QStringList &labels);
    // Appends count records as rows in one insertion, all with the flush's
    // time of day (milliseconds since midnight).
    void appendRecords(const package_record *records, int count, int timeOfDayMs);
    // A row of the view's own between the messages: its time, a name and a
    // detail, with no direction, type or length.
    void appendNote(const QString &name, const QString &detail, int timeOfDayMs);
    void clear();

    // The six texts of a row, as the table shows them.
    QString text(int row, int column) const;

private:
    struct Row
    {
        QByteArray text; // name, NUL, detail
        int32_t time;    // seconds since midnight
        uint16_t length;
        uint8_t kind; // 0 NMEA, 1 KEOBIN, NoteKind a row of the view's own
        uint8_t outgoing;
    };

    static constexpr uint8_t NoteKind = 0xff;

    void makeRoom(int count);

    std::deque<Row> rows;
    QStringList labels;
};

#endif // PACKAGELOGMODEL_H
