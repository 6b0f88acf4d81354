#include "window_test_support.h"

#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "ShellWindow.h"
#include "appearance.h"

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSerialPort>
#include <QSet>
#include <QSettings>
#include <QToolButton>
#include <QTranslator>

QToolButton *window_tool_button(QWidget &window, const QString &tip)
{
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

void window_set_serial_port_name(const QString &path)
{
    QSettings().setValue(QStringLiteral("SerialPortName"), path);
}

bool window_open_serial_port(ShellWindow &window)
{
    QToolButton *open =
        window_tool_button(window, QCoreApplication::translate("MainWindow", "Select serial port"));
    if (!open)
        return false;
    open->click();
    return window.serialPortObject()->isOpen();
}

QAction *window_menu_entry(QMainWindow &window, const QString &menu, const QString &text)
{
    for (QAction *top : window.menuBar()->actions())
        if (top->text() == menu && top->menu())
            for (QAction *act : top->menu()->actions())
                if (act->text() == text)
                    return act;
    return nullptr;
}

void screenshot_appearance(const QVariantMap &options)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QSettings settings;
    settings.clear();
    const QByteArray theme = qgetenv("ORBALYX_THEME");
    const QByteArray language = qgetenv("ORBALYX_LANGUAGE");
    settings.setValue(QStringLiteral("Theme"), theme.isEmpty() ? "light" : theme.constData());
    settings.setValue(QStringLiteral("Language"), language.isEmpty() ? "en" : language.constData());
    for (auto it = options.begin(); it != options.end(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    static QTranslator translator;
    setupAppearance(translator);
}

int screenshot_pixels_of(const QImage &image, const QRect &rect, QRgb colour)
{
    const QRect inside = rect & image.rect();
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

int screenshot_colour_count(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

ScratchWorkDir::ScratchWorkDir()
{
    QSettings().clear();
    QDir::setCurrent(m_dir.path());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

ScratchWorkDir::~ScratchWorkDir()
{
    // Back to the test's own folder, not one that other processes share.
    QDir::setCurrent(m_previous);
    if (!m_hadData)
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_previousData);
}

ScopedLanguage::ScopedLanguage(const QString &language)
{
    QSettings().setValue(QStringLiteral("Language"), language);
    setupAppearance(m_translator);
}

ScopedLanguage::~ScopedLanguage()
{
    QCoreApplication::removeTranslator(&m_translator);
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
    QTranslator none;
    setupAppearance(none);
}

namespace {

// The byte sources' readers of a fed window, living as long as it: a later
// feed goes on from where the last one stopped.
struct FeedReaders : QObject
{
    explicit FeedReaders(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("feedReaders"));
    }
    nmea_reader nmea{};
    keobin_reader keobin{};
};

} // namespace

void window_feed_recording(MainWindow &main, const QByteArray &recording)
{
    auto *parser = main.findChild<NmeaParser *>();
    auto *keobin = main.findChild<KeobinParser *>();
    if (!parser || !keobin)
        qFatal("the main window has no parsers");
    auto *readers = static_cast<FeedReaders *>(
        main.findChild<QObject *>(QStringLiteral("feedReaders"), Qt::FindDirectChildrenOnly));
    if (!readers)
        readers = new FeedReaders(&main);
    qsizetype start = 0;
    while (start < recording.size()) {
        qsizetype end = recording.indexOf('\n', start);
        end = end < 0 ? recording.size() : end + 1;
        const QByteArray block = recording.mid(start, end - start);
        Q_EMIT main.broadcastSerialData(block);
        for (char c : block) {
            parser->parseByte(readers->nmea, c);
            keobin->parseByte(readers->keobin, uchar(c));
        }
        QCoreApplication::processEvents();
        start = end;
    }
}
