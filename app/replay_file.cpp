#include "replay_file.h"

#include "NmeaParser.h"
#include "NmeaSeeker.h"

#include <QFile>
#include <cstring>
#include <memory>

replay_probe_result replay_probe(QFile &file)
{
    replay_probe_result result{};
    std::memcpy(result.epoch_type, "GGA", 4);

    NmeaParser parser;
    NmeaSeeker seeker;
    QObject::connect(&parser, &NmeaParser::broadcastNmeaGGA, &seeker, &NmeaSeeker::onNmeaGGA);
    QObject::connect(&parser, &NmeaParser::broadcastNmeaRMC, &seeker, &NmeaSeeker::onNmeaRMC);
    // The reader record carries a satellite table: too big for the stack.
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);

    QByteArray block;
    for (int i = 0; i < REPLAY_PROBE_BLOCKS && seeker.epoch == 0; ++i) {
        block = file.read(REPLAY_BLOCK_SIZE);
        if (block.isEmpty())
            break;
        for (const char b : std::as_const(block)) {
            parser.parseByte(*reader, b);
            if (seeker.epoch != 0)
                break;
        }
    }
    if (seeker.epoch == 2)
        std::memcpy(result.epoch_type, "RMC", 4);
    result.nmea = seeker.isNmea();
    file.seek(0);
    return result;
}

void replay_cutter_start(replay_cutter &cutter, const replay_probe_result &probe)
{
    nmea_reader_clear(cutter.line);
    cutter.probe = probe;
}

qint64 replay_find_token(QFile &file, const QString &token, bool *found)
{
    const qint64 start = file.pos();
    *found = false;
    for (;;) {
        const QByteArray line = file.readLine();
        if (line.isEmpty())
            return start;
        if (QString::fromUtf8(line).contains(token, Qt::CaseSensitive)) {
            *found = true;
            return file.pos() - line.size();
        }
    }
}
