#include "ntrip_profile.h"

#include <QtEndian>
#include <cstring>

namespace {

void putText(char (&field)[128], const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit().left(int(sizeof field) - 1);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// A record read back from the settings need not hold its zero byte.
QByteArray fieldBytes(const char (&field)[128])
{
    return QByteArray(field, int(qstrnlen(field, sizeof field)));
}

} // namespace

ntrip_profile ntrip_profile_make(const QString &server, int port, const QString &user,
                                 const QString &password)
{
    ntrip_profile p;
    std::memset(&p, 0, sizeof p);
    putText(p.server, server);
    putText(p.user, user);
    putText(p.password, password);
    p.port = qToLittleEndian(uint16_t(port));
    return p;
}

bool ntrip_profile_same(const ntrip_profile &a, const ntrip_profile &b)
{
    return fieldBytes(a.server) == fieldBytes(b.server) && fieldBytes(a.user) == fieldBytes(b.user);
}

QString ntrip_profile_server(const ntrip_profile &p)
{
    return QString::fromUtf8(fieldBytes(p.server));
}

QString ntrip_profile_user(const ntrip_profile &p)
{
    return QString::fromUtf8(fieldBytes(p.user));
}

QString ntrip_profile_password(const ntrip_profile &p)
{
    return QString::fromUtf8(fieldBytes(p.password));
}

int ntrip_profile_port(const ntrip_profile &p)
{
    return qFromLittleEndian(p.port);
}

QString ntrip_profile_menu_text(const ntrip_profile &p)
{
    const QString user = ntrip_profile_user(p);
    return QStringLiteral("%1@%2:%3")
        .arg(user.isEmpty() ? QStringLiteral("anonymous") : user, ntrip_profile_server(p),
             QString::number(ntrip_profile_port(p)));
}

QByteArray ntrip_profile_bytes(const ntrip_profile &p)
{
    return QByteArray(reinterpret_cast<const char *>(&p), int(sizeof p));
}

bool ntrip_profile_from_bytes(const QByteArray &bytes, ntrip_profile &p)
{
    if (bytes.size() < int(sizeof p))
        return false;
    std::memcpy(&p, bytes.constData(), sizeof p);
    return true;
}
