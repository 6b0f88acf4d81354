#include "LatLongEdit.h"

#include "gnss_format.h"

#include <QTimerEvent>
#include <QtDebug>

LatLongEdit::LatLongEdit(QWidget *parent) : QLineEdit(parent)
{
    // The hint names the letters to type, which are the same in every
    // language, so it stays in English.
    setToolTip(QStringLiteral("This is LatLongEdit.\n'D' for degree('°')\n'N' for North\n'S' for "
                              "South\n'E' for East\n'W' for West"));
    longitude = 0;
    displayMode = 0;
    timerId = startTimer(100, Qt::CoarseTimer);
}

LatLongEdit::~LatLongEdit() = default;

void LatLongEdit::setLongitude(int flag)
{
    longitude = flag;
}

int LatLongEdit::mode() const
{
    return displayMode;
}

void LatLongEdit::setMode(int mode)
{
    if (mode == displayMode)
        return;
    displayMode = mode;
    setValue(value());
}

void LatLongEdit::setValue(double degrees)
{
    const char *text = longitude ? gnss_format_longitude(degrees, displayMode)
                                 : gnss_format_latitude(degrees, displayMode);
    setText(QString::fromUtf8(text));
}

void LatLongEdit::normalizeText()
{
    // Only a typed "d" turns the text into its canonical upper-case form, so
    // the cursor is not thrown to the end while the user types digits.
    const QString upper = text().toUpper();
    if (upper.contains(QLatin1Char('D'))) {
        QString normal = upper;
        normal.replace(QLatin1Char('D'), QChar(0x00B0));
        setText(normal.trimmed());
    }
}

double LatLongEdit::value()
{
    normalizeText();
    QString s = text().trimmed();

    const bool negative = s.startsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('S')) ||
                          s.startsWith(QLatin1Char('S')) || s.endsWith(QLatin1Char('W')) ||
                          s.startsWith(QLatin1Char('W'));
    const int sign = negative ? -1 : 1;

    int first = 0;
    while (first < s.size() && !s.at(first).isDigit())
        ++first;
    s = s.mid(first);

    // Each part counts only when its mark follows at least one character.
    const auto takePart = [&s](QChar mark, bool keepRest) {
        const int at = s.indexOf(mark);
        if (at < 1)
            return 0.0;
        const double part = s.left(at).toDouble();
        if (keepRest)
            s = s.mid(at + 1);
        return part;
    };
    const double degrees = takePart(QChar(0x00B0), true);
    qDebug() << "Current LatLong S" << s;
    const double minutes = takePart(QLatin1Char('\''), true);
    qDebug() << "Current LatLong S" << s;
    const double seconds = takePart(QLatin1Char('"'), false);
    qDebug().noquote() << QString::asprintf("Sign=%d,Deg=%f,Min=%f,Sec=%f", sign, degrees, minutes,
                                            seconds);
    return ((minutes / 60 + degrees) + seconds / 3600) * sign;
}

void LatLongEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        normalizeText();
    else
        QLineEdit::timerEvent(event);
}
