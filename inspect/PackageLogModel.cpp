/*
 * Keeps a log of packages and notes as rows in memory and presents them as a read-only table of
 * six columns. Both append methods call makeRoom first, which drops the oldest rows once MaxRows
 * would be passed, and then add at the end. A row packs its name and detail into one byte array
 * with a NUL between them; text() takes them apart again when a cell is drawn.
 */
#include "PackageLogModel.h"

#include <QTime>

#include <algorithm>
#include <cstring>

PackageLogModel::PackageLogModel(QObject *parent) : QAbstractTableModel(parent) {}

int PackageLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int PackageLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

// Expects a valid row, since only data() checks the range. Notes leave direction, protocol and
// length blank.
QString PackageLogModel::text(int row, int column) const
{
    const Row &r = rows[std::size_t(row)];
    if (r.kind == NoteKind && column >= 2 && column <= 4)
        return QString();
    switch (column) {
    case 0:
        // Rows hold whole seconds of the day, so 3661 becomes 3661000 ms and shows as 01:01:01.
        return QTime::fromMSecsSinceStartOfDay(r.time * 1000).toString(QStringLiteral("hh:mm:ss"));
    case 1:
        return QString::fromUtf8(r.text.constData());
    case 2:
        return r.outgoing ? QStringLiteral("->") : QStringLiteral("<-");
    case 3:
        return r.kind == 1 ? QStringLiteral("KEOBIN") : QStringLiteral("NMEA");
    case 4:
        return QString::number(r.length);
    case 5: {
        // Skips the name and its NUL: for "GGA" the detail starts at offset 4. An empty detail
        // lands on the array's own terminator and gives an empty string.
        const char *name = r.text.constData();
        return QString::fromUtf8(name + std::strlen(name) + 1);
    }
    default:
        return QString();
    }
}

QVariant PackageLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return index.column() == 5 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    return QVariant();
}

QVariant PackageLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < labels.size())
        return labels.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PackageLogModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

void PackageLogModel::setHeaderLabels(const QStringList &newLabels)
{
    labels = newLabels;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 5);
}

void PackageLogModel::appendRecords(const package_record *records, int count, int timeOfDayMs)
{
    if (count <= 0)
        return;
    // Must precede reading the row count, because dropping old rows moves the insert position.
    makeRoom(count);
    const int first = int(rows.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = 0; i < count; ++i) {
        const package_record &rec = records[i];
        // The bound keeps the scan inside the fixed-size field even when it holds no NUL.
        const auto nameLength = qsizetype(strnlen(rec.name, sizeof rec.name - 1));
        const auto detailLength = qsizetype(strnlen(rec.detail, sizeof rec.detail - 1));
        QByteArray text(nameLength + 1 + detailLength + 1, Qt::Uninitialized);
        std::memcpy(text.data(), rec.name, std::size_t(nameLength));
        text[nameLength] = '\0';
        std::memcpy(text.data() + nameLength + 1, rec.detail, std::size_t(detailLength));
        text[nameLength + 1 + detailLength] = '\0';
        text.chop(1); // QByteArray keeps its own terminator after the detail
        rows.push_back({std::move(text), timeOfDayMs / 1000, rec.length, rec.kind, rec.outgoing});
    }
    endInsertRows();
}

void PackageLogModel::makeRoom(int count)
{
    if (int(rows.size()) + count <= MaxRows)
        return;
    // Removes at least DropRows at once, so a full log is not trimmed on each append. If MaxRows
    // were 100 and DropRows 10, adding 5 to 98 rows would drop 10, not 3.
    const int drop =
        std::min(int(rows.size()), std::max(DropRows, int(rows.size()) + count - MaxRows));
    beginRemoveRows(QModelIndex(), 0, drop - 1);
    rows.erase(rows.begin(), rows.begin() + drop);
    endRemoveRows();
}

// The name must not contain a NUL, as text() splits at the first one.
void PackageLogModel::appendNote(const QString &name, const QString &detail, int timeOfDayMs)
{
    makeRoom(1);
    const int row = int(rows.size());
    beginInsertRows(QModelIndex(), row, row);
    rows.push_back({name.toUtf8() + '\0' + detail.toUtf8(), timeOfDayMs / 1000, 0, NoteKind, 0});
    endInsertRows();
}

void PackageLogModel::clear()
{
    beginResetModel();
    rows.clear();
    endResetModel();
}
