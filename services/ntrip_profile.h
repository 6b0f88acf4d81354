#ifndef NTRIP_PROFILE_H
#define NTRIP_PROFILE_H

// One stored caster connection. The settings keep these exact 386 bytes, so
// the layout is a file format: three zero-terminated 8-bit texts of at most
// 127 bytes and a little-endian port between the first two.

#include <QByteArray>
#include <QString>
#include <cstdint>

#pragma pack(push, 1)
struct ntrip_profile
{
    char server[128];
    uint16_t port; // little-endian
    char user[128];
    char password[128];
};
#pragma pack(pop)
static_assert(sizeof(ntrip_profile) == 386, "ntrip_profile is a stored format");

// A zero-filled record of these texts (local 8-bit encoding, each cut to
// 127 bytes) and port.
ntrip_profile ntrip_profile_make(const QString &server, int port, const QString &user,
                                 const QString &password);
// The same profile: equal server and equal user; port and password aside.
bool ntrip_profile_same(const ntrip_profile &a, const ntrip_profile &b);

QString ntrip_profile_server(const ntrip_profile &p);
QString ntrip_profile_user(const ntrip_profile &p);
QString ntrip_profile_password(const ntrip_profile &p);
int ntrip_profile_port(const ntrip_profile &p);

// "%s@%s:%u" of user ("anonymous" when empty), server and port.
QString ntrip_profile_menu_text(const ntrip_profile &p);

QByteArray ntrip_profile_bytes(const ntrip_profile &p);
// The record in the first 386 bytes of bytes; false when there are fewer.
bool ntrip_profile_from_bytes(const QByteArray &bytes, ntrip_profile &p);

#endif // NTRIP_PROFILE_H
