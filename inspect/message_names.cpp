/*
 * Turns raw numeric message fields into display text. Each list is indexed by the field's value,
 * so the order of its entries carries their meaning. Single values go through a bounds-checked
 * lookup, while a mask of satellite systems is spelled out bit by bit.
 */
#include "MessageView.h"

// The lists live for the whole run and are built before main, so every
// display slot finds them ready.

const QString unknownName = QStringLiteral("Unkown");

const QStringList fixModeNames = {
    QStringLiteral("Invalid"), QStringLiteral("External"), QStringLiteral("Estimated"),
    QStringLiteral("Hold"),    QStringLiteral("Reckoned"), QStringLiteral("Fast"),
    QStringLiteral("2D"),      QStringLiteral("3D"),       QStringLiteral("GNSS+DR"),
};
// A copy, so fixModeNames must stay defined above it: objects in one file are built in order of
// definition.
const QStringList towFlagNames = fixModeNames;
const QStringList wnFlagNames = {QStringLiteral("WN invalid"), QStringLiteral("RTC/External"),
                                 QStringLiteral("From SVs")};
const QStringList timeSourceNames = {QStringLiteral("GPS"), QStringLiteral("BDS"),
                                     QStringLiteral("GLONASS"), QStringLiteral("GALILEO"),
                                     QStringLiteral("IRNSS")};
const QStringList dateValidNames = {QStringLiteral("Invalid"), QStringLiteral("External"),
                                    QStringLiteral("From GNSS"), QStringLiteral("Reliable")};
const QStringList timeBaseNames = {QStringLiteral("UTC"), QStringLiteral("GNSS")};
const QStringList refTimeSystemNames = {QStringLiteral("GPS"), QStringLiteral("BDS"),
                                        QStringLiteral("GLN")};
const QStringList utcFlagNames = {QStringLiteral("Unavailable"), QStringLiteral("Unknown"),
                                  QStringLiteral("Out of date"), QStringLiteral("Valid")};
// The question marks hold places 4 and 6, so that 5 stays Rough and 7 stays Sate(checked).
const QStringList timeValidNames = {
    QStringLiteral("Invalid"),
    QStringLiteral("External"),
    QStringLiteral("Sate(unchecked)"),
    QStringLiteral("Estimated"),
    QStringLiteral("?"),
    QStringLiteral("Rough"),
    QStringLiteral("?"),
    QStringLiteral("Sate(checked)"),
};
const QStringList ppsValidNames = {QStringLiteral("Satisfied"), QStringLiteral("Not satisfied")};
const QStringList msAmbiguityNames = {QStringLiteral("No ambi"), QStringLiteral("<10ms"),
                                      QStringLiteral("Inaccurate")};
const QStringList gnssShortNames = {QStringLiteral("GPS"), QStringLiteral("BDS"),
                                    QStringLiteral("GLN"), QStringLiteral("GAL")};

// A negative index or one past the end gives unknownName.
QString MessageView::nameAt(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : unknownName;
}

// The number stays visible even when no name fits: with fixModeNames, 3 gives 3(Hold) and 9 gives
// 9(Unkown).
QString MessageView::enumText(const QStringList &list, int value)
{
    return QStringLiteral("%1(%2)").arg(value).arg(nameAt(list, value));
}

QString MessageView::systemFlagsText(int mask)
{
    static const char *const systems[] = {"GPS", "BDS", "GLN", "GAL", "QZS", "SBS", "IRN"};
    QString names;
    // Bits above 6 add no name but still show in the number.
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1 << bit))
            names += QLatin1String(systems[bit]) + QLatin1Char('+');
    // Drops the last plus sign, so 5 gives 5(GPS+GLN); chop accepts an empty string, so 0 gives
    // 0().
    names.chop(1);
    return QStringLiteral("%1(%2)").arg(mask).arg(names);
}
