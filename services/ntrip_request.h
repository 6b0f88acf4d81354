#ifndef NTRIP_REQUEST_H
#define NTRIP_REQUEST_H

// The two requests an NTRIP client sends and the mount points of a source
// table. Qt Core only.

#include <QByteArray>
#include <QString>
#include <QStringList>

extern const char ntrip_user_agent[]; // "Orbalyx3-Ntrip"
extern const char ntrip_version[];    // "1.0"

// A host or mount point may enter a request line only as printable ASCII
// without blanks, so that no text typed or received can add a header.
bool ntrip_request_field_ok(const QString &text);

// "GET / HTTP/1.1" with Host, User-Agent and "Connection: close".
QString ntrip_source_table_request(const QString &host);

// The stream request for mount on host. With a non-empty user or password
// it carries Basic authorisation; masked shows the credentials as "****"
// (for the log) in place of their encoding.
QString ntrip_stream_request(const QString &mount, const QString &host, const QString &user,
                             const QString &password, bool masked = false);

// Base64 of user ":" password, each in the local 8-bit encoding.
QByteArray ntrip_basic_credentials(const QString &user, const QString &password);

// The mount points of a source table, in its order, duplicates included:
// field 2 of every line that begins "STR", without CR or blanks around it.
QStringList ntrip_source_table_mounts(const QString &table);

// The text for the log pane: every line longer than width characters is cut
// there and ends in a note of how many characters were left out.
QString ntrip_lines_cut(const QString &text, int width);

#endif // NTRIP_REQUEST_H
