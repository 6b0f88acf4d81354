/*
 * Builds the shell command that makes mounts in a fresh namespace before running a program, and
 * reads back from its output whether they were made.
 */
#include "own_mounts.h"

const char *const kOwnMountsMade = "mounted";
const char *const kNoMountRights = "needs mount rights: ";

QStringList own_mounts_command(const QString &mounts, const QStringList &places)
{
    // The && chain prints the word only after the mounts succeed. With two places, shift 2 drops
    // them, so "$@" is the program with its arguments.
    return QStringList{QStringLiteral("unshare"),
                       QStringLiteral("--user"),
                       QStringLiteral("--map-root-user"),
                       QStringLiteral("--mount"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       QStringLiteral("%1 && echo %2 && shift %3 && exec \"$@\"")
                           .arg(mounts, QLatin1String(kOwnMountsMade))
                           .arg(places.size()),
                       QStringLiteral("own-mounts")}
           + places;
}

bool own_mounts_made(QByteArray &output)
{
    const QByteArray line = QByteArray(kOwnMountsMade) + '\n';
    if (!output.startsWith(line))
        return false;
    output.remove(0, line.size());
    return true;
}
