#include "ntrip_request.h"

#include <algorithm>

const char ntrip_user_agent[] = "Orbalyx3-Ntrip";
const char ntrip_version[] = "1.0";

bool ntrip_request_field_ok(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

QString ntrip_source_table_request(const QString &host)
{
    return QStringLiteral("GET / HTTP/1.1\r\nHost: %1\r\nUser-Agent: NTRIP %2\r\nConnection: "
                          "close\r\n\r\n")
        .arg(host, QLatin1String(ntrip_user_agent));
}

QByteArray ntrip_basic_credentials(const QString &user, const QString &password)
{
    return (user.toLocal8Bit() + ':' + password.toLocal8Bit()).toBase64();
}

QString ntrip_stream_request(const QString &mount, const QString &host, const QString &user,
                             const QString &password, bool masked)
{
    QString request =
        QStringLiteral("GET /%1 HTTP/1.1\r\nHost: %2\r\nNtrip-Version: "
                       "Ntrip/%3\r\nUser-Agent: NTRIP %4\r\nConnection: close")
            .arg(mount, host, QLatin1String(ntrip_version), QLatin1String(ntrip_user_agent));
    if (!user.isEmpty() || !password.isEmpty()) {
        request += QStringLiteral("\r\nAuthorization: Basic ");
        request += masked ? QStringLiteral("****")
                          : QString::fromLatin1(ntrip_basic_credentials(user, password));
    }
    request += QStringLiteral("\r\n\r\n");
    return request;
}

QStringList ntrip_source_table_mounts(const QString &table)
{
    QStringList mounts;
    for (const QStringView line : QStringView(table).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("STR")))
            continue;
        const auto fields = line.split(QLatin1Char(';'));
        if (fields.size() >= 2)
            mounts.append(fields.at(1).trimmed().toString());
    }
    return mounts;
}

QString ntrip_lines_cut(const QString &text, int width)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), 64 * 1024));
    bool first = true;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        if (line.size() <= width) {
            out += line;
            continue;
        }
        out += line.left(width);
        out += QStringLiteral(" ... [%1 characters cut]").arg(line.size() - width);
    }
    return out;
}
