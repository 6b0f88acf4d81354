// Start-up appearance: language, theme and font chosen from the settings.
#include "MdiWndStyle.h"
#include "appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QTest>
#include <memory>

// Writes settings, runs the application's own appearance set-up and reads back what it left
// behind: translator, theme name, palette, style, style sheet and font. Most of that is global and
// outlives a test, so the settings are cleared before each row and the tests reset the style sheet
// themselves. Font names and palettes are also checked by calling their functions directly. The
// last test goes by pixels: it draws one control enabled and disabled and compares the strongest
// ink of the two pictures.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void appearanceFromSettings_data();
    void appearanceFromSettings();
    void fontNames();
    void palettes();
    void disabledControlsLookDisabled_data();
    void disabledControlsLookDisabled();
};

void TestStartup::initTestCase()
{
    // A default-constructed QSettings finds its store by these two names, so they must be set
    // before init() first clears it.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestStartup::init()
{
    // Runs before each data row as well, so a key that a row leaves out is really absent and not
    // left from the row before.
    QSettings().clear();
}

void TestStartup::appearanceFromSettings_data()
{
    // The three settings are variants so that an invalid one can stand for a key that is not
    // written. The columns after them are what the set-up must make of the settings.
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<QVariant>("fontId");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("appThemeName");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("fontFile");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("noAntialias");

    const QVariant none;
    QTest::newRow("no settings") << none << none << none << true << "light" << false
                                 << ":/gfx/fonts/CourierPrime-Regular.ttf" << 11 << 400 << false;
    QTest::newRow("en, Light, PT Mono")
        << QVariant("en") << QVariant("Light") << QVariant(1) << false << "light" << false
        << ":/gfx/fonts/PTMono-Regular.ttf" << 10 << 400 << false;
    // The language is matched by case, so ZH leaves the texts untranslated; the theme is not, so
    // Dark gives dark.
    QTest::newRow("ZH is not zh, Dark, Cutive bold")
        << QVariant("ZH") << QVariant("Dark") << QVariant(2) << false << "dark" << true
        << ":/gfx/fonts/CutiveMono-Regular.ttf" << 11 << 700 << false;
    // night keeps its own name in appTheme but gets the same window colour and style sheet as
    // dark.
    QTest::newRow("zh, night is dark, Clear Bitmap")
        << QVariant("zh") << QVariant("night") << QVariant(3) << true << "night" << true
        << ":/gfx/ClearSansSerif.ttf" << 12 << 400 << true;
    QTest::newRow("code page 437")
        << QVariant("en") << QVariant("light") << QVariant(4) << false << "light" << false
        << ":/gfx/fonts/PerfectDOSVGA437Win.ttf" << 12 << 400 << true;
    // Ids outside 0 to 4, above or below, fall back to font 0 together with its size of 11 points.
    QTest::newRow("id 9 gives font 0")
        << none << none << QVariant(9) << true << "light" << false
        << ":/gfx/fonts/CourierPrime-Regular.ttf" << 11 << 400 << false;
    QTest::newRow("id -1 gives font 0")
        << none << none << QVariant(-1) << true << "light" << false
        << ":/gfx/fonts/CourierPrime-Regular.ttf" << 11 << 400 << false;
}

void TestStartup::appearanceFromSettings()
{
    QFETCH(QVariant, language);
    QFETCH(QVariant, theme);
    QFETCH(QVariant, fontId);
    QFETCH(bool, chinese);
    QFETCH(QString, appThemeName);
    QFETCH(bool, dark);
    QFETCH(QString, fontFile);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(bool, noAntialias);

    {
        // The inner block destroys this object before the set-up runs, which writes out any
        // pending change.
        QSettings settings;
        if (language.isValid())
            settings.setValue(QStringLiteral("Language"), language);
        if (theme.isValid())
            settings.setValue(QStringLiteral("Theme"), theme);
        if (fontId.isValid())
            settings.setValue(QStringLiteral("FontFamilyId"), fontId);
    }
    // Cleared so that a sheet or palette left by an earlier dark row cannot pass for the result of
    // this one.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());

    // The application does not own an installed translator, so this one has to live for as long as
    // texts are looked up.
    QTranslator translator;
    const bool installed = setupAppearance(translator);
    QCOMPARE(installed, chinese);
    // translate() gives back the source text when no translator knows it, so a difference shows
    // the translation really in use, not just reported as installed.
    QCOMPARE(QCoreApplication::translate("MainWindow", "&Help") != QLatin1String("&Help"), chinese);
    {
        // Qt's own texts (dialog buttons, file dialogs) follow the language too.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(),
                 chinese ? QString::fromUtf8("确定") : QStringLiteral("OK"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(),
                 chinese ? QString::fromUtf8("取消") : QStringLiteral("Cancel"));
    }
    // Taken off so that the next row does not start with this one's translation.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(appTheme, appThemeName);
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Window),
             dark ? QColor(0x53, 0x53, 0x53) : QColor(0xEC, 0xF0, 0xF1));
    QCOMPARE(qApp->styleSheet().isEmpty(), !dark);
    if (dark)
        QCOMPARE(qApp->styleSheet(), darkStyleSheet());
    // The dark style sheet wraps the application style in Qt's style-sheet style.
    if (dark)
        QCOMPARE(QApplication::style()->metaObject()->className(), "QStyleSheetStyle");
    else
        QVERIFY(dynamic_cast<MdiWndStyle *>(QApplication::style()));

    // The family name is read from the font file itself. A file that cannot be loaded gives id -1
    // and no families, which the check below reports with its path.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QVERIFY2(!families.isEmpty(), qPrintable(fontFile));
    const QFont font = QApplication::font();
    QCOMPARE(font.family(), families.first());
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(bool(font.styleStrategy() & QFont::NoAntialias), noAntialias);
}

void TestStartup::fontNames()
{
    QCOMPARE(fontFamilyNames(0), QStringLiteral("Courier Prime"));
    QCOMPARE(fontFamilyNames(3), QStringLiteral("Clear Bitmap"));
    QCOMPARE(fontFamilyNames(4), QStringLiteral("Code Page 437"));
    // Ids past either end get the name of font 0, matching the font the set-up falls back to.
    QCOMPARE(fontFamilyNames(5), QStringLiteral("Courier Prime"));
    QCOMPARE(fontFamilyNames(-1), QStringLiteral("Courier Prime"));
    // The embedded faces are the ones their menu names promise.
    for (const auto &[file, family] :
         {std::pair{":/gfx/fonts/CourierPrime-Regular.ttf", "Courier Prime"},
          std::pair{":/gfx/fonts/PTMono-Regular.ttf", "PT Mono"},
          std::pair{":/gfx/fonts/CutiveMono-Regular.ttf", "Cutive Mono"}}) {
        // value(0) gives an empty string if the file did not load, so a missing face fails the
        // comparison instead of reading past the list.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        QCOMPARE(QFontDatabase::applicationFontFamilies(id).value(0), QString::fromLatin1(family));
    }
}

void TestStartup::palettes()
{
    // The light palette is laid over the one passed in, here a red one; the dark palette below
    // takes no starting palette.
    const QPalette light = lightPalette(QPalette(Qt::red));
    QCOMPARE(light.color(QPalette::Active, QPalette::Highlight), QColor(0x29, 0x80, 0xB9));
    QCOMPARE(light.color(QPalette::Inactive, QPalette::Shadow), QColor(0x7F, 0x8C, 0x8D));
    // A disabled field has a darker ground than an active one: BD C3 C7 here against EC F0 F1 in
    // the next check.
    QCOMPARE(light.color(QPalette::Disabled, QPalette::Base), QColor(0xBD, 0xC3, 0xC7));
    QCOMPARE(light.color(QPalette::Active, QPalette::Base), QColor(0xEC, 0xF0, 0xF1));
    // Roles the light theme leaves alone keep the palette it started from.
    QCOMPARE(light.color(QPalette::Active, QPalette::Link),
             QPalette(Qt::red).color(QPalette::Link));

    const QPalette dark = darkPalette();
    QCOMPARE(dark.color(QPalette::Active, QPalette::BrightText), QColor(Qt::red));
    QCOMPARE(dark.color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
    QCOMPARE(dark.color(QPalette::Disabled, QPalette::Text), QColor(0xA1, 0xA2, 0xA3));
    QCOMPARE(dark.color(QPalette::Active, QPalette::Text), QColor(0xEC, 0xF0, 0xF1));
    QCOMPARE(dark.color(QPalette::Active, QPalette::Midlight), QColor(0x60, 0x60, 0x60));
}

void TestStartup::disabledControlsLookDisabled_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("control");
    // Two themes by three controls give six rows. The test compares these names literally and
    // draws a check box for any name it does not know.
    for (const char *theme : {"light", "dark"})
        for (const char *control : {"button", "drop-down list", "check box"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(theme, control)))
                << QString::fromLatin1(theme) << QString::fromLatin1(control);
}

namespace {

// The text of a control is its strongest ink: the darkest pixel on the
// light theme, the brightest on the dark one.
int inkLightness(const QImage &image, bool dark)
{
    // Starts at the end opposite to the ink, so the first pixel already replaces it or equals it:
    // on the light theme, pixels of 240 and 50 take 255 to 240 and then to 50.
    int ink = dark ? 0 : 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int l = QColor(image.pixel(x, y)).lightness();
            ink = dark ? qMax(ink, l) : qMin(ink, l);
        }
    return ink;
}

} // namespace

// As the window draws them: the theme's palette and style sheet over the
// application style. A disabled control must not look like an enabled one.
void TestStartup::disabledControlsLookDisabled()
{
    QFETCH(QString, theme);
    QFETCH(QString, control);
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new MdiWndStyle);
    // applyThemePalette() takes no argument; the theme is handed over in this global, which must
    // be set first.
    appTheme = theme;
    applyThemePalette();
    std::unique_ptr<QWidget> widget;
    if (control == QLatin1String("button")) {
        widget = std::make_unique<QPushButton>(QStringLiteral("Send"));
    } else if (control == QLatin1String("drop-down list")) {
        auto combo = std::make_unique<QComboBox>();
        combo->addItem(QStringLiteral("Automotive"));
        widget = std::move(combo);
    } else {
        auto box = std::make_unique<QCheckBox>(QStringLiteral("Masks"));
        box->setChecked(true);
        widget = std::move(box);
    }
    // Sized by hand because the widget is never shown; both pictures then have the same size.
    widget->resize(widget->sizeHint() + QSize(20, 4));
    // The same widget is drawn twice with only its enabled state changed, so a difference in ink
    // comes from that state.
    const QImage enabled = widget->grab().toImage();
    widget->setEnabled(false);
    const QImage disabled = widget->grab().toImage();
    // The sheet is application-wide and a failing check returns at once, so it is cleared before
    // the checks and not after them.
    qApp->setStyleSheet(QString());

    QCOMPARE(disabled.size(), enabled.size());
    const bool dark = theme == QLatin1String("dark");
    const int on = inkLightness(enabled, dark);
    const int off = inkLightness(disabled, dark);
    // The text fades towards the background by a good part of its contrast.
    QVERIFY2(qAbs(on - off) >= 40, qPrintable(QStringLiteral("%1 against %2").arg(on).arg(off)));
    // The distance alone would also accept text that grows stronger. On the light theme ink going
    // from 60 to 120 passes both checks; from 60 to 10 it passes the first and fails here.
    QVERIFY2(dark ? off < on : off > on, qPrintable(QStringLiteral("%1 against %2").arg(on).arg(off)));
}

// Widgets, fonts and palettes need a full QApplication, which this macro creates.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
