/*
 * Searches the objects loaded in this process for a libasan.so and puts its path ahead of the
 * given libraries.
 */
#include "preload_list.h"

#include <QFileInfo>

#include <link.h>

namespace {

int findRuntime(dl_phdr_info *info, size_t, void *found)
{
    const QString path = QString::fromLocal8Bit(info->dlpi_name);
    if (QFileInfo(path).fileName().startsWith(QLatin1String("libasan.so"))) {
        *static_cast<QString *>(found) = path;
        // Nonzero ends the walk, so the first match is kept.
        return 1;
    }
    return 0;
}

} // namespace

QString preload_list(const QStringList &libraries)
{
    QString runtime;
    dl_iterate_phdr(&findRuntime, &runtime);
    return (runtime.isEmpty() ? libraries : QStringList{runtime} + libraries)
        .join(QLatin1Char(' '));
}
