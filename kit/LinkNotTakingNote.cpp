/*
 * Puts one translated sentence at a line's end or takes it off, cutting an old copy first so that
 * repeated calls do not double it.
 */
#include "LinkNotTakingNote.h"

QString LinkNotTakingNote::text()
{
    return tr("The receiver server is not taking data.");
}

QString LinkNotTakingNote::shown(const QString &line, bool notTaking)
{
    const QString note = text();
    QString kept = line;
    if (kept.endsWith(note)) {
        kept.chop(note.size());
        if (kept.endsWith(QLatin1Char(' ')))
            kept.chop(1);
    }
    if (!notTaking)
        return kept;
    return kept.isEmpty() ? note : kept + QLatin1Char(' ') + note;
}
