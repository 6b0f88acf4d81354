#ifndef AGNSS_REQUEST_H
#define AGNSS_REQUEST_H

// The assisted-GNSS request text, its password mask and the file names of
// downloaded aid data. Qt Core only.

#include <QByteArray>
#include <QString>

struct agnss_request_fields
{
    QString user;
    QString password;
    QString datatype; // "full", "eph", "aid" or "lte"
    QString constell; // "gps+bd", "gps" or "bd"
    double lat = 0;
    double lon = 0;
    QString days; // "1", "3" or "7"
};

// What the message field shows in place of the password.
extern const QString agnss_password_mask;

// "user=...;pwd=...;cmd=...;" and the piece of the data type, with the
// fields' password as it stands (pass the mask for the shown text).
QString agnss_request_text(const agnss_request_fields &f);
// The text to send: the shown text with the first "pwd=<mask>;" holding the
// real password again; a hand-edited password is left as edited.
QString agnss_request_unmasked(const QString &shown, const QString &password);
// False for a user name or password that would add or change request
// fields: one holding ";", "=" or a control character.
bool agnss_account_ok(const QString &text);

// Each printable ASCII byte as it is, every other byte as "[%02X]".
QByteArray printableText(const QByteArray &bytes);

// The log line of one chunk received, with a preview of its first 32 bytes.
QString agnss_chunk_line(const QByteArray &chunk);

// The aid data file name: name (or "aid_data" when empty), with the data
// type's extension when the name holds no ".".
QString agnss_saved_file_name(const QString &name, const QString &datatype);

#endif // AGNSS_REQUEST_H
