#ifndef WINDOW_TEST_SUPPORT_H
#define WINDOW_TEST_SUPPORT_H

// Helpers for tests that drive the main window: finding its controls the way
// a user sees them, and a scratch working folder with empty settings.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class QAction;
class QMainWindow;
class QToolButton;
class QWidget;

// The tool button below window whose tool tip is tip.
QToolButton *window_tool_button(QWidget &window, const QString &tip);
// The entry text of the menu-bar menu called menu.
QAction *window_menu_entry(QMainWindow &window, const QString &menu, const QString &text);

// For screenshot tests: empties the settings store, sets "Theme" and
// "Language" from ORBALYX_THEME and ORBALYX_LANGUAGE (light and en when unset)
// and the given options, then applies the application's own start-up
// appearance: theme, style, font and language.
void screenshot_appearance(const QVariantMap &options = {});

// Empties the settings store and makes a fresh temporary folder the working
// folder (where the status log goes) for as long as it lives.
class ScratchWorkDir
{
public:
    ScratchWorkDir();
    ~ScratchWorkDir();
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QString m_previous = QDir::currentPath();
    QTemporaryDir m_dir;
};

#endif // WINDOW_TEST_SUPPORT_H
