/*
 * Turns the saved settings into the application's language, palette, style and font.
 * setupAppearance() runs the whole sequence: translators first, then loadTheme(), which fills the
 * global appTheme, then applyThemePalette(), which reads it and so must come after, and last the
 * style and the font. The font id from the settings indexes two tables, one of names and one of
 * font files, which have to stay in the same order.
 */
#include "appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QStyleFactory>
#include <QTranslator>

#include "MdiWndStyle.h"
#include <QtDebug>

// Empty until loadTheme() has run, and an empty name counts as dark in applyThemePalette().
QString appTheme;

// The settings behind loadTheme and fontFamilyId are created once and kept
// for the run, as the Fonts menu compares against the same store.
static QSettings &appearanceSettings()
{
    // Built at the first call with the organization and application names set by then, so those
    // names must be in place earlier.
    static QSettings settings;
    return settings;
}

void loadTheme()
{
    // Lower case matters because applyThemePalette() compares exactly: a stored "Light" would
    // otherwise select the dark palette.
    appTheme = appearanceSettings()
                   .value(QStringLiteral("Theme"), QStringLiteral("light"))
                   .toString()
                   .toLower();
}

int fontFamilyId()
{
    // Text that is not a number becomes 0, the first font. A number out of range is returned as it
    // is; fontFamilyNames() and registerAppFont() each fall back to their first entry.
    return appearanceSettings().value(QStringLiteral("FontFamilyId"), 0).toInt();
}

QString fontFamilyNames(int id)
{
    // The position in this list is the font id, matching the rows in registerAppFont(). These are
    // names for the ids, while the font itself takes its family name from the loaded file.
    static const QStringList names = {QStringLiteral("Courier Prime"), QStringLiteral("PT Mono"),
                                      QStringLiteral("Cutive Mono"), QStringLiteral("Clear Bitmap"),
                                      QStringLiteral("Code Page 437")};
    if (id < 0 || id >= names.size())
        id = 0;
    return names.at(id);
}

namespace {

// Every role a control draws with gets its disabled colour, not only Base
// and Text: a disabled button, drop-down list or check box label otherwise
// looks exactly like an enabled one. Texts take the theme's disabled text
// colour, button faces a flatter fill, selections lose their accent.
void setDisabledGroup(QPalette &p, const QColor &text, const QColor &button,
                      const QColor &highlight, const QColor &highlightedText)
{
    // Touches the disabled group alone, so the enabled colours stay. The disabled Base is left to
    // the caller.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::PlaceholderText, QPalette::Link, QPalette::LinkVisited})
        p.setColor(QPalette::Disabled, role, text);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::Highlight, highlight);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, highlightedText);
}

} // namespace

QPalette lightPalette(const QPalette &base)
{
    // Roles not set below, such as Link and BrightText, keep their colours from base.
    QPalette p(base);
    p.setColor(QPalette::Window, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::WindowText, QColor(0x0C, 0x0A, 0x14));
    p.setColor(QPalette::Base, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::AlternateBase, QColor(0xE1, 0xE6, 0xE6));
    p.setColor(QPalette::Text, QColor(0x0C, 0x0A, 0x14));
    p.setColor(QPalette::Button, QColor(0xE1, 0xE6, 0xE6));
    p.setColor(QPalette::ButtonText, QColor(0x0C, 0x0A, 0x14));
    p.setColor(QPalette::ToolTipBase, QColor(0xE1, 0xE6, 0xE6));
    p.setColor(QPalette::ToolTipText, QColor(0x0C, 0x0A, 0x14));
    p.setColor(QPalette::Highlight, QColor(0x29, 0x80, 0xB9));
    p.setColor(QPalette::HighlightedText, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::Light, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::Midlight, QColor(0xE1, 0xE6, 0xE6));
    p.setColor(QPalette::Mid, QColor(0xBD, 0xC3, 0xC7));
    p.setColor(QPalette::Dark, QColor(0x95, 0xA5, 0xA6));
    p.setColor(QPalette::Shadow, QColor(0x7F, 0x8C, 0x8D));
    // setColor() without a group writes the active, inactive and disabled groups together, so the
    // disabled colours have to come after the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xBD, 0xC3, 0xC7));
    setDisabledGroup(p, QColor(0x7F, 0x8C, 0x8D), QColor(0xEC, 0xF0, 0xF1), QColor(0x95, 0xA5, 0xA6),
                     QColor(0xEC, 0xF0, 0xF1));
    return p;
}

QPalette darkPalette()
{
    // Unlike lightPalette(), this starts from a default-built palette, so nothing carries over
    // from a caller's colours.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x53, 0x53, 0x53));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::Base, QColor(0x53, 0x53, 0x53));
    p.setColor(QPalette::AlternateBase, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::ToolTipBase, QColor(0x53, 0x53, 0x53));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::Text, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::Button, QColor(0x53, 0x53, 0x53));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xF0, 0xF1));
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x34, 0x98, 0xDB));
    p.setColor(QPalette::Highlight, QColor(0x34, 0x98, 0xDB));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Midlight, QColor(0x60, 0x60, 0x60));
    p.setColor(QPalette::Mid, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Dark, QColor(0x34, 0x34, 0x34));
    p.setColor(QPalette::Shadow, QColor(0x34, 0x34, 0x34));
    // As in lightPalette(), the disabled colours come last because the calls above fill that group
    // too.
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x63, 0x63, 0x63));
    setDisabledGroup(p, QColor(0xA1, 0xA2, 0xA3), QColor(0x4A, 0x4A, 0x4A), QColor(0x70, 0x70, 0x70),
                     QColor(0x34, 0x34, 0x34));
    return p;
}

QString darkStyleSheet()
{
    return QStringLiteral("QGroupBox{border: 1px solid #404040; border-radius: 5px;margin-top: "
                          "20px;}QPushButton:checked{background-color: "
                          "#a0a0a0;}QToolButton:checked{background-color: #a0a0a0;}");
}

void applyThemePalette()
{
    // Any name other than "light" selects the dark theme, including an unknown one from the
    // settings.
    if (appTheme != QLatin1String("light")) {
        QApplication::setPalette(darkPalette());
        qApp->setStyleSheet(darkStyleSheet());
    } else {
        // The application's current palette is the base, so the roles lightPalette() leaves alone
        // keep their present colours.
        QApplication::setPalette(lightPalette(QApplication::palette()));
    }
}

QFont registerAppFont(int id)
{
    struct FontRow
    {
        // The regular face comes first, then the bold one, or null where the row has a single
        // file.
        const char *files[2];
        int pointSize;
        bool bitmap;
    };
    // The code-page paths have no slash after the colon; the resource system
    // resolves them against its root all the same.
    static const FontRow rows[] = {
        {{":/gfx/fonts/CourierPrime-Regular.ttf", ":/gfx/fonts/CourierPrime-Bold.ttf"}, 11, false},
        {{":/gfx/fonts/PTMono-Regular.ttf", nullptr}, 10, false},
        {{":/gfx/fonts/CutiveMono-Regular.ttf", nullptr}, 11, false},
        {{":/gfx/ClearSansSerif.ttf", ":/gfx/ClearSansSerif-Bold.ttf"}, 12, true},
        {{":gfx/fonts/PerfectDOSVGA437Win.ttf", ":gfx/fonts/PerfectDOSVGA437Win-Bold.ttf"},
         12,
         true},
    };
    // Ids 0 to 4 pick their own row and anything else row 0, so 7 or -1 gives Courier Prime. A row
    // added to the table also needs this upper bound raised and a name in fontFamilyNames().
    const int row = (id >= 1 && id <= 4) ? id : 0;
    int firstId = -1;
    for (int i = 0; i < 2; ++i) {
        if (!rows[row].files[i])
            continue;
        const int fid = QFontDatabase::addApplicationFont(QString::fromLatin1(rows[row].files[i]));
        // Only the regular face decides the family. If it fails to register, firstId is -1 even
        // when the bold face loads, the family list is empty and the application's current font is
        // returned.
        if (i == 0)
            firstId = fid;
    }
    qDebug() << QStyleFactory::keys();

    const QStringList families = QFontDatabase::applicationFontFamilies(firstId);
    if (families.isEmpty())
        return QApplication::font();
    QFont font(families.first(), rows[row].pointSize, -1, false);
    if (rows[row].bitmap)
        font.setStyleStrategy(QFont::NoAntialias);
    // Id 2 runs in bold although its row has only a regular file, which leaves the heavier strokes
    // to Qt.
    font.setWeight(id == 2 ? QFont::Bold : QFont::Normal);
    return font;
}

bool setupAppearance(QTranslator &translator)
{
    // Qt's own texts (file dialogs, the buttons of every dialog) from Qt's
    // catalogue, embedded at build time so they speak Chinese wherever the
    // program runs. The application owns the translator; a later call in
    // English takes it out again.
    static QPointer<QTranslator> qtTranslator;
    // The QPointer turns null when the application object deletes its child, so a call under a new
    // application object makes a fresh translator instead of using a dangling pointer.
    if (!qtTranslator)
        qtTranslator = new QTranslator(QCoreApplication::instance());
    bool installed = false;
    // A missing "Language" entry counts as "zh". The comparison is exact, so any other value, "ZH"
    // included, takes the other branch.
    if (QSettings().value(QStringLiteral("Language"), QStringLiteral("zh")).toString() ==
        QLatin1String("zh")) {
        const bool loaded = translator.load(QStringLiteral(":/translate/zh"));
        qDebug() << "Load translator" << loaded;
        // An empty translator is installed too; the interface then stays English.
        QCoreApplication::installTranslator(&translator);
        const bool qtLoaded = qtTranslator->load(QStringLiteral(":/translate/qtbase_zh_CN"));
        qDebug() << "Load Qt translator" << qtLoaded;
        // Qt searches the translator installed last first, so its own catalogue is asked before
        // the program's.
        QCoreApplication::installTranslator(qtTranslator);
        installed = true;
    } else {
        // Harmless on a first call, as removing a translator that was never installed does
        // nothing.
        QCoreApplication::removeTranslator(qtTranslator);
    }
    loadTheme();
    applyThemePalette();
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new MdiWndStyle);
    QApplication::setFont(registerAppFont(fontFamilyId()));
    return installed;
}
