#ifndef SKIP_REASONS_H
#define SKIP_REASONS_H

// How a row's reason starts where it skips for want of something the
// machine or the user did not give it, beside own_mounts.h's kNoMountRights
// and own_network.h's network rights: the test command names every suite
// that skipped a row so (scripts/test.sh), so no guard is missed unseen.

#include <QFileInfo>
#include <QTest>

// A place the row needs is not to be had: a folder outside /tmp, a folder
// other users may pass, a device file the system lacks.
extern const char *const kNoPlace;

// The row judges what permissions refuse, which root passes.
extern const char *const kNotAsRoot;

// Skips a row that writes to /dev/full, where the system has none to write.
#define QSKIP_WITHOUT_DEV_FULL()                                                                   \
    do {                                                                                           \
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())                                  \
            QSKIP(qPrintable(QString::fromLatin1(kNoPlace) +                                       \
                             QStringLiteral("no /dev/full to write here")));                       \
    } while (false)

#endif // SKIP_REASONS_H
