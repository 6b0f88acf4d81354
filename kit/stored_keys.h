#ifndef STORED_KEYS_H
#define STORED_KEYS_H

#include <QList>
#include <QSettings>
#include <QString>

// The numbers of the keys "<group>/<prefix><n>" the store really holds with
// n below count, ascending. A stored count may say anything (a hand-edited or
// damaged store says 2^63 - 1): the store's own keys are listed, never the
// numbers up to the count, and only keys spelled as the number would be.
QList<qint64> stored_numbered_keys(QSettings &settings, const QString &group, const QString &prefix,
                                   qint64 count);

#endif // STORED_KEYS_H
