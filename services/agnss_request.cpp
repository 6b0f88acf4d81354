#include "agnss_request.h"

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
    return account;
}

QString agnss_request_unmasked(const QString &shown, const QString &password)
{
    const QString masked = QStringLiteral("pwd=") + agnss_password_mask + QLatin1Char(';');
    const qsizetype at = shown.indexOf(masked);
    if (at < 0)
        return shown;
    QString text = shown;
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

QByteArray printableText(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 4);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            out += char(c);
        } else {
            const char code[4] = {'[', hex[c >> 4], hex[c & 15], ']'};
            out.append(code, 4);
        }
    }
    return out;
}

QString agnss_saved_file_name(const QString &name, const QString &datatype)
{
    QString file = name.isEmpty() ? QStringLiteral("aid_data") : name;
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
