#ifndef APPEARANCE_H
#define APPEARANCE_H

// Start-up appearance: the theme name every part of the program can read, the
// chosen embedded font, and the palettes and style sheet of the two themes.

#include <QFont>
#include <QPalette>
#include <QString>

// Theme name in lower case ("light", "dark" or whatever the settings held).
// Changed at once by the Theme menu, whereas the palette waits for a restart.
extern QString appTheme;

void loadTheme();
int fontFamilyId();
QString fontFamilyNames(int id);

QPalette lightPalette(const QPalette &base);
QPalette darkPalette();
QString darkStyleSheet();

class QTranslator;

// Start-up steps after the application object exists: the Chinese catalogue
// when "Language" is "zh" (the program's own into translator, and Qt's own
// texts of dialogs and buttons), the theme, the application style and the
// font. Returns whether the Chinese catalogue was asked for.
bool setupAppearance(QTranslator &translator);

// Applies the light palette, or the dark one with its style sheet, by appTheme.
void applyThemePalette();

// Registers the fonts of the given row and returns the font the application
// runs with; the platform default when the embedded font cannot be registered.
QFont registerAppFont(int id);

#endif
