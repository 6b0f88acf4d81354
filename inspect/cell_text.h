#ifndef CELL_TEXT_H
#define CELL_TEXT_H

// The printf formats of the message pages' cells that several pages share.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

inline QString cell_d(int v)
{
    return QString::asprintf("%d", v);
}

inline QString cell_u(unsigned v)
{
    return QString::asprintf("%u", v);
}

inline QString cell_f3(double v)
{
    return QString::asprintf("%.3f", v);
}

inline QString cell_word(uint32_t v)
{
    return QString::asprintf("0x%08X", v);
}

// Column or row titles given as Latin-1 literals.
inline QStringList cell_labels(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

#endif // CELL_TEXT_H
