/*
 * Turns environment variables into stored settings and applies them, with the folder variable
 * deciding whether the settings are touched at all.
 */
#include "screenshot_appearance.h"

#include "appearance.h"

#include <QSettings>
#include <QTranslator>

QString screenshotLanguage()
{
    // An unset variable reads as an empty array, so unset and empty both give "en".
    const QByteArray language = qgetenv("ORBALYX_LANGUAGE");
    return language.isEmpty() ? QStringLiteral("en") : QString::fromLatin1(language);
}

QString applyScreenshotAppearance()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (dir.isEmpty())
        return dir;
    // Installed for the rest of the run, like the program's own.
    static QTranslator translator;
    QSettings settings;
    const QByteArray theme = qgetenv("ORBALYX_THEME");
    settings.setValue(QStringLiteral("Theme"), theme.isEmpty() ? "light" : theme.constData());
    settings.setValue(QStringLiteral("Language"), screenshotLanguage());
    // Follows the setValue calls, since it applies what they stored.
    setupAppearance(translator);
    return dir;
}
