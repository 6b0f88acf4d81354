#ifndef WINDOW_TEST_SUPPORT_H
#define WINDOW_TEST_SUPPORT_H

// Helpers for tests that drive the main window: finding its controls the way
// a user sees them, and a scratch working folder with empty settings.

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class MainWindow;
class QAction;
class ShellWindow;
class QMainWindow;
class QToolButton;
class QWidget;

// The tool button below window whose tool tip is tip.
QToolButton *window_tool_button(QWidget &window, const QString &tip);
// Makes a main window on the serial port named path (stored as the window's
// "SerialPortName" before it is built), 1200 x 900 and shown, and opens the
// port with its "Select serial port" tool button; false when the port does
// not open.
template <class Window>
bool window_on_serial_port(std::unique_ptr<Window> &window, const QString &path);
bool window_open_serial_port(ShellWindow &window);

// Feeds a recording to the main window's parsers line by line, as a live
// stream arrives: the raw block first, then every byte to both parsers, the
// event loop turning between lines. The readers live as long as the window,
// so a later feed goes on from where this one stopped.
void window_feed_recording(MainWindow &main, const QByteArray &recording);

// The entry text of the menu-bar menu called menu.
QAction *window_menu_entry(QMainWindow &window, const QString &menu, const QString &text);

// For screenshot tests: empties the settings store, sets "Theme" and
// "Language" from ORBALYX_THEME and ORBALYX_LANGUAGE (light and en when unset)
// and the given options, then applies the application's own start-up
// appearance: theme, style, font and language.
void screenshot_appearance(const QVariantMap &options = {});
// How many colours every second pixel of every second row of image holds: a
// screenshot that rendered nothing has few.
int screenshot_colour_count(const QImage &image);
// How many pixels of image inside rect have the colour colour (alpha left
// aside): an icon's own fill shows where the icon was drawn.
int screenshot_pixels_of(const QImage &image, const QRect &rect, QRgb colour);

// The child of w called name; a missing one ends the test run.
template <class T> T *named_child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The program's own appearance in language (its font and catalogue, as at
// start) for as long as it lives; English again after.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(const QString &language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

private:
    QTranslator m_translator;
};

// Empties the settings store and makes a fresh temporary folder the working
// folder, and a folder in it the program's data folder (where the status log
// goes), for as long as it lives.
class ScratchWorkDir
{
public:
    ScratchWorkDir();
    ~ScratchWorkDir();
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QString m_previous = QDir::currentPath();
    bool m_hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QByteArray m_previousData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir m_dir;
};

void window_set_serial_port_name(const QString &path);

template <class Window>
bool window_on_serial_port(std::unique_ptr<Window> &window, const QString &path)
{
    window_set_serial_port_name(path);
    window = std::make_unique<Window>();
    window->resize(1200, 900);
    window->show();
    return window_open_serial_port(*window);
}

#endif // WINDOW_TEST_SUPPORT_H
