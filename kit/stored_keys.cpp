/*
 * Lists the numbered keys a settings group holds by reading the group's own keys and filtering
 * them.
 */
#include "stored_keys.h"

#include <algorithm>

QList<qint64> stored_numbered_keys(QSettings &settings, const QString &group, const QString &prefix,
                                   qint64 count)
{
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    QList<qint64> stored;
    for (const QString &k : keys) {
        if (!k.startsWith(prefix))
            continue;
        bool number = false;
        const qint64 i = k.mid(prefix.size()).toLongLong(&number);
        // Spelling the number again refuses "07" and "+7", which also parse as 7 and would give it
        // twice.
        if (number && i >= 0 && i < count && k == prefix + QString::number(i))
            stored.append(i);
    }
    std::sort(stored.begin(), stored.end());
    return stored;
}
