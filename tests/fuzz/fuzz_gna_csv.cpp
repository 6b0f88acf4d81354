// Arbitrary result files of the analysis program through the line decoding
// the analysis figures use: the first line as the header, its group names,
// then every further line as data. Every key decoded is a finite instant,
// no line yields more value fields than the decoder holds, and the decoding
// of a line does not depend on the lines before it.

#include "GnaCsvDecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkLine(GnaCsvDecoder &decoder, GnaCsvDecoder &fresh, QByteArrayView line)
{
    const bool read = decoder.readLine(line);
    if (read != fresh.readLine(line))
        abort();
    if (!read)
        return;
    if (!std::isfinite(decoder.key()) || decoder.key() < 0 || decoder.key() != fresh.key())
        abort();
    const int n = decoder.valueFields();
    if (n < 0 || n > GnaCsvDecoder::MaxFields - 1 || n != fresh.valueFields())
        abort();
    for (int j = 1; j <= n; ++j) {
        if (decoder.present(j) != fresh.present(j))
            abort();
        const double v = decoder.value(j);
        if (decoder.present(j) &&
            !(v == fresh.value(j) || (std::isnan(v) && std::isnan(fresh.value(j)))))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QList<QByteArray> lines = input.split('\n');

    const QByteArrayView header = GnaCsvDecoder::chomp(lines.first());
    if (header.endsWith('\r') || header.endsWith('\n'))
        abort();
    const QList<QByteArray> groups = GnaCsvDecoder::groupNames(header);
    if (groups.size() > header.count(',') + 1)
        abort();
    for (const QByteArray &g : groups)
        if (g.contains(QByteArrayView(",")) || g.contains(QByteArrayView("\n")))
            abort();
    if (GnaCsvDecoder::groupNames(header, 3).size() > 2)
        abort();

    GnaCsvDecoder decoder;
    if (!decoder.readHeader(header))
        return 0;
    if (decoder.headerFieldCount() != header.count(',') + 1 || decoder.headerFieldCount() < 2)
        abort();
    // A decoder that saw only the header decodes each line alike.
    GnaCsvDecoder fresh;
    if (!fresh.readHeader(header))
        abort();
    for (qsizetype i = 1; i < lines.size(); ++i)
        checkLine(decoder, fresh, GnaCsvDecoder::chomp(lines.at(i)));
    return 0;
}
