#include "app_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString app_data_folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString app_data_file(const QString &name)
{
    return app_data_folder() + QLatin1Char('/') + name;
}

QString app_data_place(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser;
const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther;

void tighten(const QString &path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (now & others)
        QFile::setPermissions(path, now & ~others);
}

} // namespace

void secure_settings_store()
{
    const QSettings settings;
    if (settings.format() != QSettings::NativeFormat && settings.format() != QSettings::IniFormat)
        return;
    const QString path = settings.fileName();
    const QFileInfo info(path);
    if (!QDir::isAbsolutePath(path) || info.isSymLink())
        return; // the registry, or a link the user set up on purpose
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat)
        return;
#endif
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    } else {
        tighten(folder);
    }
    if (!info.exists()) {
        // Created private: the store rewrites the file through a temporary
        // file that keeps the permissions of the one it replaces.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
    } else if (info.isFile()) {
        tighten(path);
    }
}
