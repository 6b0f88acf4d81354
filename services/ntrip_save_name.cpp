#include "ntrip_save_name.h"

#include <QFile>
#include <QRegularExpression>

namespace {

qsizetype encodedSize(const QString &text)
{
    return QFile::encodeName(text).size();
}

// The longest start of text that encodes to at most room bytes, never
// splitting a surrogate pair.
QString cutTo(const QString &text, qsizetype room)
{
    // A character takes a byte at least: a name a caster made a megabyte
    // long is looked at no further than room.
    qsizetype end = qMin(text.size(), room);
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    while (end > 0 && encodedSize(text.left(end)) > room) {
        --end;
        if (end > 0 && text.at(end - 1).isHighSurrogate())
            --end;
    }
    return text.left(end);
}

} // namespace

QString ntrip_save_name(const QString &server, const QString &mount, const QDateTime &time)
{
    // The mount point comes from the caster: it names a file, not a folder.
    QString m = mount;
    m.replace(QRegularExpression(QStringLiteral("[/\\\\]")), QStringLiteral("_"));
    QString s = server;
    const QString tail = QStringLiteral("]-") + time.toString(QStringLiteral("yyMMdd_hhmmss")) +
                         QStringLiteral(".bin");
    const qsizetype fixed = encodedSize(QStringLiteral("RTCM-[") + tail);
    const qsizetype room = ntrip_save_name_longest - fixed;
    if (encodedSize(s) + encodedSize(m) > room) {
        s = cutTo(s, room);
        m = cutTo(m, room - encodedSize(s));
    }
    return QStringLiteral("RTCM-") + s + QLatin1Char('[') + m + tail;
}
