#ifndef CONSOLELINES_H
#define CONSOLELINES_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>

// The lines of a console, kept outside any text document. Each entry is the
// bytes a line (or a run of lines) was made from, with a tag its owner
// fills (arrival time, the options of the moment); its text is formatted
// only when a line is shown or copied. A full pane then costs what its bytes
// cost, and writing a line costs one append, however many lines are kept.
//
// Lines are numbered by serial from the first line ever written; the oldest
// go first once more than the limit are held, as a text document's block
// limit drops them (also the first lines of an entry alone).
class ConsoleLines
{
public:
    // The text of line `line` (counted from 0) of an entry of `lines` lines.
    using Formatter = std::function<QString(const QByteArray &bytes, quint64 tag, int line)>;

    ConsoleLines(int limit, Formatter format);

    int limit() const { return lineLimit; }
    // Serial of the oldest line kept, and one past the newest.
    qint64 firstLine() const { return first; }
    qint64 endLine() const { return end; }
    int count() const { return int(end - first); }
    bool isEmpty() const { return end == first; }

    // Text of one kept line; an empty string for a serial not kept.
    QString line(qint64 serial) const;
    // Every kept line, each followed by a line feed but the last.
    QString text() const;
    // Characters of text() as the owner counted them when appending (each
    // entry's `chars`), with the line feeds between lines.
    qint64 characterCount() const;

    // Adds an entry of `lines` lines (at least one) whose text the owner
    // counts as `chars` characters (or leaves 0 when it never asks).
    void append(QByteArrayView bytes, quint64 tag, int lines = 1, qint64 chars = 0);
    // Extends the newest line, which must be an entry of one line, up to a
    // gigabyte; what would pass that is left out.
    void extendLast(const char *data, int size, qint64 chars = 0);
    // The newest line's bytes (empty when nothing is kept).
    QByteArray lastBytes() const;
    void clear();

private:
    // Entries' bytes lie end to end in blocks of at least BlockSize: no
    // allocation per line, and old lines go a block at a time.
    static constexpr int BlockSize = 1 << 20;
    static constexpr int MaxLine = 1 << 30;

    struct Entry
    {
        qint64 first; // serial of its first line
        qint64 block; // number of the block holding its bytes
        qint64 chars;
        quint64 tag;
        int offset;
        int size;
        int lines;
    };

    void dropPastLimit();
    std::deque<Entry>::const_iterator entryOf(qint64 serial) const;
    QByteArray bytesOf(const Entry &e) const;
    // Room for `size` more bytes after the entry being written, moving it
    // to a new block when its own is full.
    char *reserve(Entry &e, qint64 size);

    int lineLimit;
    Formatter format;
    std::deque<Entry> entries;
    std::deque<QByteArray> blocks;
    qint64 firstBlock = 0; // number of blocks.front()
    int blockUsed = 0;     // bytes used of blocks.back()
    qint64 first = 0;
    qint64 end = 0;
    qint64 chars = 0;
};

#endif // CONSOLELINES_H
