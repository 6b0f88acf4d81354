/*
 * Builds NMEA logs epoch by epoch from a fixture's settings, reads files back, and has xmllint,
 * found through the search path, examine documents. Failures come back as values: an empty array,
 * false or -1.
 */
#include "kml_test_support.h"

#include "nmea_reader.h"
#include "time_limits.h"

#include <QFile>
#include <QProcess>

namespace {
QByteArray hms(int ms)
{
    // Wraps at midnight, so 86400000 ms gives 000000.00; hundredths are cut, not rounded, so 125
    // ms past noon gives 120000.12.
    ms %= 24 * 3600 * 1000;
    return QString::asprintf("%02d%02d%02d.%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                             ms % 1000 / 10)
        .toLatin1();
}
} // namespace

QByteArray kml_fixture_log(const kml_fixture &f)
{
    QByteArray log;
    for (int i = 0; i < f.epochs; ++i) {
        // Multiplying before dividing keeps the rounding from adding up: 3 Hz gives offsets 0,
        // 333, 666, 1000 ms. hz must not be zero.
        const QByteArray t = hms(f.startMs + i * 1000 / f.hz);
        const QByteArray lat = QString::asprintf("3110.%04d", 1000 + 3 * i).toLatin1();
        const QByteArray lon = QString::asprintf("12130.%04d", 2000 + 4 * i).toLatin1();
        const QByteArray quality = f.quality ? QByteArray(1, f.quality) : QByteArray();
        log += nmea_make_sentence("GPGGA," + t + "," + lat + ",N," + lon + ",E," + quality +
                                  ",08,0.9,12.3,M,8.0,M,,");
        log += nmea_make_sentence("GPRMC," + t + ",A," + lat + ",N," + lon +
                                  ",E,1.50,45.0,120126,,," + QByteArray(1, f.mode));
        if (f.gst)
            log += nmea_make_sentence("GPGST," + t + ",1.2,2.5,1.8,30.0,1.5,2.0,3.5");
        if (f.gsv)
            log += nmea_make_sentence("GPGSV,1,1,03,01,45,090,40,02,30,180,35,03,10,270,20");
    }
    return log;
}

QByteArray kml_read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool kml_well_formed(const QString &path, QString *errors)
{
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    const bool finished = lint.waitForFinished(time_limit(30000));
    // Filled on success too; errorString covers an xmllint that never started and so printed
    // nothing.
    if (errors)
        *errors = QString::fromUtf8(lint.readAll()) + lint.errorString();
    return finished && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

int kml_count(const QString &path, const char *xpath)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--xpath"), QString::fromLatin1(xpath), path});
    if (!lint.waitForFinished(time_limit(30000)) || lint.exitCode() != 0)
        return -1;
    bool ok = false;
    // Output that is not a plain integer gives -1, which keeps it apart from a true count of 0.
    const int n = lint.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? n : -1;
}
