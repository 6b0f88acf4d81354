/*
 * Builds the text of an assistance data request, and the log lines and file names for what comes
 * back. agnss_request_text() joins key=value fields according to the data type, and
 * agnss_request_unmasked() puts the password back into a text that shows the mask.
 * agnss_account_ok() refuses the separators that would split a field. The log line and
 * printableText() share printableInto().
 */
#include "agnss_request.h"

#include <algorithm>
#include <cstdio>

const QString agnss_password_mask = QStringLiteral("******");

namespace {

// printf's %g: six significant digits, no trailing zeros.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

QString agnss_request_text(const agnss_request_fields &f)
{
    // One arg() call: a "%1" typed into a field stays text.
    const QString account =
        QStringLiteral("user=%1;pwd=%2;cmd=%3;").arg(f.user, f.password, f.datatype);
    if (f.datatype == QLatin1String("full") || f.datatype == QLatin1String("aid"))
        return account + QStringLiteral("gnss=%1;lat=%2;lon=%3;")
                             .arg(f.constell, number(f.lat), number(f.lon));
    if (f.datatype == QLatin1String("eph"))
        return account + QStringLiteral("gnss=%1;").arg(f.constell);
    if (f.datatype == QLatin1String("lte"))
        return account + QStringLiteral("days=%1;").arg(f.days);
    // Any other type sends the account part alone.
    return account;
}

QString agnss_request_unmasked(const QString &shown, const QString &password)
{
    // The closing semicolon keeps a longer run of stars from matching.
    const QString masked = QStringLiteral("pwd=") + agnss_password_mask + QLatin1Char(';');
    const qsizetype at = shown.indexOf(masked);
    if (at < 0)
        return shown;
    QString text = shown;
    // Skips the four characters of pwd= so that only the stars are replaced; the password may
    // differ from them in length.
    text.replace(at + 4, agnss_password_mask.size(), password);
    return text;
}

bool agnss_account_ok(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('=') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// Writes the printable form of n bytes to out (room for 4 n) and returns its
// length.
int printableInto(const char *bytes, int n, char *out)
{
    static const char hex[] = "0123456789ABCDEF";
    char *o = out;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes outside printable ASCII become two hex digits in brackets: 0x0A gives [0A].
        if (c >= 0x20 && c <= 0x7E) {
            *o++ = char(c);
        } else {
            *o++ = '[';
            *o++ = hex[c >> 4];
            *o++ = hex[c & 15];
            *o++ = ']';
        }
    }
    return int(o - out);
}

} // namespace

QByteArray printableText(const QByteArray &bytes)
{
    // Sized for the worst case, four characters per byte, then cut to what was written.
    QByteArray out(bytes.size() * 4, Qt::Uninitialized);
    out.truncate(printableInto(bytes.constData(), int(bytes.size()), out.data()));
    return out;
}

QString agnss_chunk_line(const QByteArray &chunk)
{
    // Called for every chunk of a download: one allocation, no format string
    // to parse.
    constexpr int preview = 32;
    // The prefix takes at most 43 characters with a 19-digit size, the preview 128 and the ending
    // two: 173 of 192.
    char line[64 + 4 * preview];
    int n = std::snprintf(line, 64, "Received data(%lld bytes): \"", qint64(chunk.size()));
    n +=
        printableInto(chunk.constData(), int(std::min<qsizetype>(chunk.size(), preview)), line + n);
    line[n++] = '"';
    line[n++] = '.';
    return QString::fromLatin1(line, n);
}

QString agnss_saved_file_name(const QString &name, const QString &datatype)
{
    QString file = name.isEmpty() ? QStringLiteral("aid_data") : name;
    // A dot anywhere counts as an extension, so a.b stays as it is whatever the data type.
    if (file.contains(QLatin1Char('.')))
        return file;
    if (datatype == QLatin1String("lte"))
        return file + QStringLiteral(".lte");
    if (datatype == QLatin1String("eph"))
        return file + QStringLiteral(".eph");
    if (datatype == QLatin1String("aid"))
        return file + QStringLiteral(".aid");
    return file + QStringLiteral(".ful");
}
