#include "app_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser;
const QFileDevice::Permissions ownerFolder =
    ownerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser;
const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther;

// True when it was wider.
bool tighten(const QString &path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & others))
        return false;
    QFile::setPermissions(path, now & ~others);
    return true;
}

// A folder of the user's alone, made so from the first moment (no other
// user can open it while it is still wide) or tightened when found wider.
// True when it was found wider.
bool private_folder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return false; // a link the user set up on purpose
    if (info.isDir())
        return tighten(folder);
    QDir().mkpath(info.absolutePath());
    QDir().mkdir(folder, ownerFolder);
    return false;
}

// A store's file, created private before the store writes it (the store
// rewrites it through a temporary file that keeps the permissions of the
// one it replaces) or tightened when found wider.
void private_store_file(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return;
    if (!info.exists()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
    } else if (info.isFile()) {
        tighten(path);
    }
}

bool is_file_store(const QSettings &settings)
{
    if (settings.format() != QSettings::NativeFormat && settings.format() != QSettings::IniFormat)
        return false;
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat)
        return false;
#endif
    return QDir::isAbsolutePath(settings.fileName());
}

} // namespace

QString app_data_folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (private_folder(folder)) {
        // Files an earlier version left readable by all.
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &file : files)
            tighten(file.filePath());
    }
    return folder;
}

QString app_data_file(const QString &name)
{
    const QString path = app_data_folder() + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        tighten(path);
    return path;
}

QString app_data_place(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

QFileDevice::Permissions app_data_file_permissions()
{
    return ownerOnly;
}

void keep_app_data_file_private(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return;
    if (QFileInfo(info.absolutePath()) == QFileInfo(app_data_place(QString())))
        tighten(path);
}

void secure_settings_store()
{
    const QSettings settings;
    if (is_file_store(settings)) {
        const QString path = settings.fileName();
        if (!QFileInfo(path).isSymLink()) {
            private_folder(QFileInfo(path).absolutePath());
            private_store_file(path);
        }
    }
    // The file dialogs write their history through Qt's own store, shared by
    // every Qt program of the user, when they close.
    const QSettings qtStore(QSettings::UserScope, QStringLiteral("QtProject"));
    if (is_file_store(qtStore)) {
        QDir().mkpath(QFileInfo(qtStore.fileName()).absolutePath());
        private_store_file(qtStore.fileName());
    }
}
