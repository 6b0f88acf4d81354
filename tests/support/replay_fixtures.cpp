/*
 * Builds recordings in memory from a time of day or a counter alone, so equal arguments give equal
 * bytes; longer ones are single epochs or frames strung together, and writing to a file is a
 * separate step.
 */
#include "replay_fixtures.h"

#include "SimulatedStream.h"

#include <QFile>

QByteArray replay_fixture_epoch(const QByteArray &hms, bool rmcFirst, const QByteArray &talker)
{
    // Time 080102.00 gives 3101.02: the clock's minutes and seconds become the latitude's minutes
    // and decimals.
    const QByteArray minutes = "31" + hms.mid(2, 2) + "." + hms.mid(4, 2);
    const QByteArray gga = SimulatedStream::nmeaSentence(talker + "GGA," + hms + "," + minutes +
                                                         ",N,12100.0,E,1,10,0.9,10,M,0,M,,");
    const QByteArray rmc = SimulatedStream::nmeaSentence(talker + "RMC," + hms + ",A," + minutes +
                                                         ",N,12100.0,E,0.1,0,140326,,,A");
    const QByteArray gsv = SimulatedStream::nmeaSentence("GPGSV,1,1,01,02,45,090,40");
    return rmcFirst ? rmc + gga + gsv : gga + gsv + rmc;
}

QByteArray replay_fixture_epochs(int count, bool rmcFirst)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const int s = 8 * 3600 + i;
        out += replay_fixture_epoch(
            QString::asprintf("%02d%02d%02d.00", s / 3600 % 24, s / 60 % 60, s % 60).toLatin1(),
            rmcFirst);
    }
    return out;
}

QByteArray replay_fixture_binary(int bytes)
{
    QByteArray out;
    QByteArray payload(200, '\0');
    // Adds whole frames until the size is reached; the counter in the first two bytes keeps
    // neighbouring frames different.
    for (int i = 0; out.size() < bytes; ++i) {
        payload[0] = char(i);
        payload[1] = char(i >> 8);
        out += SimulatedStream::keobinFrame(0x01, 0x03, payload);
    }
    return out;
}

bool replay_fixture_write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
