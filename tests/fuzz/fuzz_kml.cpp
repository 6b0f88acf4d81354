// Arbitrary NMEA logs through the parser into the KML writer, as the
// converter wires them, writing to a buffer: whatever the log holds, the
// document is well-formed XML that ends with its closing lines.
//
// The first input byte picks the writer's options and whether the log is
// fed raw with checking off or cut at line feeds into sentence bodies that
// get a good checksum.

#include "KmlCreator.h"
#include "NmeaParser.h"
#include "gnss_clock.h"
#include "nmea_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

int64_t g_now = 0;
int64_t fuzz_clock()
{
    return g_now;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool wellFormed(const QByteArray &document)
{
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    qInstallMessageHandler(quiet);
    gnss_set_clock(fuzz_clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QBuffer buffer;
    auto parser = std::make_unique<NmeaParser>();
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    KmlCreator writer(&buffer, mode & 1, mode & 2, mode & 4, QStringLiteral("<fuzz & \"KML\">"));
    nmea_to_kml_connect(parser.get(), &writer);
    if (!writer.begin())
        abort();
    writer.setStyle(QColor(QRgb(0x1234567u * mode)), 0, mode & 8);

    QByteArray log;
    if (mode & 16) {
        nmea_set_checksum_check(true);
        for (const QByteArray &body : input.split('\n'))
            log += nmea_make_sentence(body);
    } else {
        nmea_set_checksum_check(false);
        log = input;
    }
    for (const char c : log) {
        parser->parseByte(*reader, c);
        ++g_now;
    }
    writer.end();

    const QByteArray &document = buffer.data();
    if (writer.writeFailed() || !document.endsWith("</Document>\r\n</kml>\r\n") ||
        !wellFormed(document))
        abort();
    return 0;
}
