#ifndef SCREENSHOT_APPEARANCE_H
#define SCREENSHOT_APPEARANCE_H

#include <QString>

// The appearance of a screenshot run (scripts/view-screenshots.sh): with
// ORBALYX_SCREENSHOT_DIR set, stores ORBALYX_THEME (default "light") and
// ORBALYX_LANGUAGE (default "en") as the settings "Theme" and "Language" and
// applies them as the program does at start. Returns the folder to save
// into, empty when this is no screenshot run (and nothing is changed).
QString applyScreenshotAppearance();
// ORBALYX_LANGUAGE, or "en".
QString screenshotLanguage();

#endif // SCREENSHOT_APPEARANCE_H
