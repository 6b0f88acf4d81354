// Arbitrary data-service replies through the assisted-GNSS reply assembly,
// cut into chunks in many ways, checked against a regular-expression model
// of the count that reads the whole header again for every chunk; also the
// request text's password mask and account check on the same bytes.

#include "AgnssReply.h"
#include "agnss_request.h"
#include "fuzz_chunks.h"

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The count as a pattern reads it from the header and the byte after it:
// -1 for none, -2 for a number beyond the bound.
qint64 modelCount(const QByteArray &buffer)
{
    static const QRegularExpression pattern(QStringLiteral("DataLength: ([0-9]+)."),
                                            QRegularExpression::DotMatchesEverythingOption);
    const qsizetype sync = buffer.indexOf('\xBA');
    const QByteArray region = sync < 0 ? buffer : buffer.left(sync + 1);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(region));
    if (!m.hasMatch())
        return -1;
    qint64 value = 0;
    for (const QChar c : m.captured(1)) {
        value = value * 10 + (c.unicode() - '0');
        if (value > AgnssReply::LengthBound)
            return -2;
    }
    return value;
}

void checkRequest(const QByteArray &input)
{
    const QString text = QString::fromLatin1(input);
    const qsizetype half = text.size() / 2;
    agnss_request_fields f;
    f.user = text.left(half);
    f.datatype = QStringLiteral("full");
    f.constell = QStringLiteral("gps");
    const QString password = text.mid(half);
    if (!agnss_account_ok(f.user) || !agnss_account_ok(password))
        return;
    f.password = agnss_password_mask;
    const QString shown = agnss_request_text(f);
    f.password = password;
    const QString sent = agnss_request_text(f);
    if (agnss_request_unmasked(shown, password) != sent)
        abort();
    if (sent.count(QLatin1Char(';')) != 6 || sent.count(QLatin1Char('=')) != 6)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzChunks chunks(data, size);
    const QByteArray &input = chunks.input();

    AgnssReply reply;
    QByteArray taken;
    QByteArray chunk;
    while (reply.state() == AgnssReply::Waiting && chunks.next(chunk)) {
        taken += chunk;
        const AgnssReply::State state = reply.take(chunk);
        if (state == AgnssReply::Rejected) {
            if (reply.rejection().isEmpty())
                abort();
            break;
        }
        if (reply.buffer() != taken || reply.header() + reply.dataPart() != taken)
            abort();
        if (reply.header().size() > AgnssReply::HeaderBound || reply.header().contains('\xBA'))
            abort();
        const qint64 model = modelCount(taken);
        if (model == -2 || reply.announced() != model)
            abort();
        const bool complete = reply.announced() >= 0 && reply.dataSize() >= reply.announced();
        if (complete != (state == AgnssReply::Complete))
            abort();
        if (!reply.dataPart().isEmpty() && reply.dataPart().at(0) != '\xBA')
            abort();
    }

    const QByteArray shown = printableText(input.left(32));
    for (const char c : shown)
        if (c < 0x20 || c > 0x7E)
            abort();
    checkRequest(input.left(64));
    return 0;
}
