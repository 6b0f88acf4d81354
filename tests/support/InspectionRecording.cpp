#include "InspectionRecording.h"

#include "SimulatedStream.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian(value, payload.data() + offset);
}

void putByte(QByteArray &payload, int offset, int value)
{
    payload[offset] = char(value);
}

QByteArray hhmmss(const QDateTime &t)
{
    return t.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1();
}

QByteArray angle(double degrees, int degreeDigits)
{
    const double a = std::fabs(degrees);
    const int whole = int(a);
    return QByteArray::number(whole).rightJustified(degreeDigits, '0') +
           QByteArray::number((a - whole) * 60.0, 'f', 5).rightJustified(8, '0');
}

// The GPS time of the recording's default start, 2026-03-14 08:00 UTC: its
// week, and the second of that week (Saturday, 18 leap seconds ahead of
// UTC). BDS weeks count from GPS week 1356 and BDS time runs 14 s behind.
// Every message that carries a week or a time of week dates the same day as
// the NMEA sentences.
const int gpsWeek = 2409;
const double startTow = 6 * 86400.0 + 8 * 3600.0 + 18.0;
const int bdsWeek = gpsWeek - 1356;
// The raw measurements' receiver clock starts on the whole minute of GPS
// time, so the observations of any interval that divides a minute begin
// with the first epoch.
const double rawStartTow = startTow - 18.0;

const double baseLat = 31.2304;
const double baseLon = 121.4737;

using sky_sat = SimulatedStream::SkySat;

const sky_sat gpsSky[] = {{2, 67, 45, 47},   {5, 23, 301, 38},  {11, 54, 92, 45},
                          {12, 35, 220, 42}, {20, 41, 270, 44}, {24, 73, 140, 48}};
const sky_sat bdsSky[] = {{3, 48, 150, 41}, {6, 61, 200, 44}, {14, 19, 310, 35}};
const sky_sat glnSky[] = {{66, 44, 120, 40}, {75, 21, 280, 34}};

template <size_t N> QList<QByteArray> gsv(const char *talker, const sky_sat (&sky)[N], int epoch)
{
    return SimulatedStream::gsvBodies(talker, sky, int(N), epoch);
}

struct frame
{
    const char *name;
    int cls;
    int id;
    QByteArray payload;
};

// The NAV solution, clock and TIM messages of an epoch: the per-fix ones
// every epoch, the status, CLOCKB, IMUATT and DTSYS on the first epoch of a
// second. Values move with the epoch so a page that stops being written
// shows it.
QList<frame> navTimFrames(int e, int rate)
{
    QList<frame> out;
    const double t = double(e) / rate;
    const quint32 runTime = quint32(1000 + e * (1000 / rate));
    const double tow = startTow + t; // GPS seconds of the week
    const quint32 towMs = quint32(std::llround(tow * 1000));

    QByteArray sol(72, '\0');
    put<quint32>(sol, 0, runTime);
    putByte(sol, 4, 7);
    putByte(sol, 5, 7);
    putByte(sol, 6, 0); // time from GPS
    putByte(sol, 7, 0x07);
    putByte(sol, 8, 11);
    putByte(sol, 9, 6);
    putByte(sol, 10, 3);
    putByte(sol, 11, 2);
    put<quint16>(sol, 14, gpsWeek);
    put<double>(sol, 16, tow);
    put<double>(sol, 24, -2850123.456 + 0.01 * t);
    put<double>(sol, 32, 4651234.789);
    put<double>(sol, 40, 3288345.012);
    put<float>(sol, 48, 2.25f); // PAcc squared
    put<float>(sol, 52, 0.12f);
    put<float>(sol, 56, -0.34f);
    put<float>(sol, 60, 0.05f);
    put<float>(sol, 64, 0.01f); // SAcc squared
    put<float>(sol, 68, 1.25f);
    out.append({"NAV-SOL", 0x01, 0x02, sol});

    QByteArray dop(28, '\0');
    put<quint32>(dop, 0, runTime);
    const float dops[] = {1.25f, 0.9f, 0.87f, 0.61f, 0.65f, 0.72f};
    for (int i = 0; i < 6; ++i)
        put<float>(dop, 4 + 4 * i, dops[i]);
    out.append({"NAV-DOP", 0x01, 0x01, dop});

    const QDateTime utc =
        QDateTime(QDate(2026, 3, 14), QTime(8, 0), Qt::UTC).addMSecs(qint64(e) * 1000 / rate);
    QByteArray timeUtc(24, '\0');
    put<quint32>(timeUtc, 0, runTime);
    put<float>(timeUtc, 4, 1e-12f); // TAcc squared: 1 us
    put<float>(timeUtc, 8, 0.000125f);
    put<quint16>(timeUtc, 12, quint16(utc.time().msec()));
    put<quint16>(timeUtc, 14, quint16(utc.date().year()));
    putByte(timeUtc, 16, utc.date().month());
    putByte(timeUtc, 17, utc.date().day());
    putByte(timeUtc, 18, utc.time().hour());
    putByte(timeUtc, 19, utc.time().minute());
    putByte(timeUtc, 20, utc.time().second());
    putByte(timeUtc, 21, 0x07);
    putByte(timeUtc, 22, 0);
    putByte(timeUtc, 23, 3);
    out.append({"NAV-TIMEUTC", 0x01, 0x10, timeUtc});

    // Head and three system records (GPS, BDS, GLN); BDS has no leap seconds
    // yet.
    QByteArray clock(64, '\0');
    put<quint32>(clock, 0, runTime);
    put<float>(clock, 4, 3.0f);
    put<float>(clock, 8, 36.0f);
    put<float>(clock, 12, 0.0144f);
    const int leaps[] = {18, 4, 18};
    const int valid[] = {0x07, 0x03, 0x07};
    for (int i = 0; i < 3; ++i) {
        const int at = 16 + 16 * i;
        put<double>(clock, at, (tow - (i == 1 ? 14.0 : 0.0)) * 1000.0);
        put<float>(clock, at + 8, float(1.5e-8 * (i + 1)));
        put<quint16>(clock, at + 12, quint16(i == 1 ? bdsWeek : gpsWeek));
        putByte(clock, at + 14, leaps[i]);
        putByte(clock, at + 15, valid[i]);
    }
    out.append({"NAV-CLOCK", 0x01, 0x11, clock});

    QByteArray pt(80, '\0');
    put<quint32>(pt, 0, runTime);
    putByte(pt, 4, 7);
    putByte(pt, 5, 7);
    putByte(pt, 6, 2);
    putByte(pt, 7, 0);
    putByte(pt, 8, 0x07);
    putByte(pt, 9, 11);
    putByte(pt, 10, 6);
    putByte(pt, 11, 3);
    putByte(pt, 12, 2);
    putByte(pt, 13, 0);
    put<float>(pt, 20, 1.25f);
    put<double>(pt, 24, baseLon + 0.00001 * t);
    put<double>(pt, 32, baseLat + 0.000005 * t);
    put<float>(pt, 40, 12.5f);
    put<float>(pt, 48, 1.5f);
    put<quint32>(pt, 52, quint32(tow));
    put<double>(pt, 56, tow);
    put<qint32>(pt, 64, 20);
    put<qint32>(pt, 68, -7);
    put<quint16>(pt, 72, gpsWeek);
    putByte(pt, 74, 0x01);
    putByte(pt, 75, 18);
    put<qint32>(pt, 76, 0);
    out.append({"NAV-PT", 0x01, 0x30, pt});

    QByteArray tp(24, '\0');
    put<quint32>(tp, 0, runTime);
    put<float>(tp, 4, 2e-9f);
    put<double>(tp, 8, std::floor(tow) + 1.0);
    put<quint16>(tp, 16, gpsWeek);
    putByte(tp, 18, 0x10); // GPS, GNSS time base
    putByte(tp, 19, 3);
    putByte(tp, 20, 7);
    putByte(tp, 21, 0);
    putByte(tp, 22, 0);
    out.append({"TIM-TP", 0x02, 0x00, tp});

    if (e % rate != 0)
        return out;

    QByteArray status(80, '\0');
    put<quint32>(status, 0, runTime);
    put<quint16>(status, 4, quint16(1000 / rate));
    putByte(status, 6, 7);
    putByte(status, 7, 7);
    for (const sky_sat &s : gpsSky)
        putByte(status, 8 + s.prn - 1, 0x33);
    putByte(status, 8 + 6, 0x32);  // GPS 7: ephemeris out of date
    putByte(status, 8 + 30, 0x31); // GPS 31: unhealthy
    for (int i = 0; i < 24; ++i)
        putByte(status, 40 + i, i < 2 ? 0x33 : 0x30);
    for (const sky_sat &s : bdsSky)
        putByte(status, 64 + s.prn - 1, 0x33);
    putByte(status, 78, 0x03);
    putByte(status, 79, 0x01);
    out.append({"NAV-STATUS", 0x01, 0x00, status});

    QByteArray clockB(20, '\0');
    put<quint32>(clockB, 0, towMs);
    put<quint32>(clockB, 4, 125430);
    put<quint32>(clockB, 8, 812);
    put<quint32>(clockB, 12, 20);
    put<quint32>(clockB, 16, 48);
    out.append({"NAV-CLOCKB", 0x01, 0x13, clockB});

    QByteArray imu(32, '\0');
    put<qint32>(imu, 0, qint32(towMs));
    put<quint16>(imu, 4, gpsWeek);
    putByte(imu, 6, 1);
    put<qint32>(imu, 8, -123456);
    put<qint32>(imu, 12, 234567);
    put<qint32>(imu, 16, qint32(std::fmod(56.31 + t, 360.0) * 100000));
    put<quint32>(imu, 20, 5000);
    put<quint32>(imu, 24, 5000);
    put<quint32>(imu, 28, 12000);
    out.append({"NAV-IMUATT", 0x01, 0x06, imu});

    QByteArray dtSys(32, '\0');
    put<quint32>(dtSys, 0, runTime);
    putByte(dtSys, 4, 1);
    putByte(dtSys, 5, 1);
    putByte(dtSys, 6, 1);
    put<double>(dtSys, 8, 1.25e-7);
    put<double>(dtSys, 16, 14.0000000123);
    put<double>(dtSys, 24, -0.0000000456);
    out.append({"TIM-DTSYS", 0x02, 0x30, dtSys});
    return out;
}

} // namespace

InspectionRecording::InspectionRecording(int epochsPerSecond, const QDateTime &start)
    : m_rate(qBound(1, epochsPerSecond, 10)), m_start(start)
{
}

QByteArray InspectionRecording::epochs(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += nextEpoch();
    return out;
}

QList<InspectionRecording::Message> InspectionRecording::messages(const QByteArray &name) const
{
    QList<Message> found;
    for (const Message &m : m_messages)
        if (m.name == name)
            found.append(m);
    return found;
}

QByteArray InspectionRecording::navPvPayload(int epoch, int epochsPerSecond)
{
    QByteArray p(80, '\0');
    const double t = double(epoch) / epochsPerSecond;
    put<quint32>(p, 0, quint32(1000 + epoch * (1000 / epochsPerSecond))); // RunTime, ms
    putByte(p, 4, 7);                                                     // PosValid 3D
    putByte(p, 5, epoch % 10 == 9 ? 8 : 7);                               // VelValid
    putByte(p, 6, 0x07);                                                  // GPS+BDS+GLN
    putByte(p, 7, 11);                                                    // NumSV
    putByte(p, 8, 6);
    putByte(p, 9, 3);
    putByte(p, 10, 2);
    putByte(p, 11, 1);                                     // GeoidFlag
    put<float>(p, 12, 1.25f);                              // PDop
    put<double>(p, 16, baseLon + 0.00001 * t);             // Longitude
    put<double>(p, 24, baseLat + 0.000005 * t);            // Latitude
    put<float>(p, 32, float(12.5 + 0.01 * (epoch % 50)));  // Height
    put<float>(p, 36, 9.75f);                              // SepGeoid
    put<float>(p, 40, 4.0f);                               // HAcc, squared
    put<float>(p, 44, 9.0f);                               // VAcc, squared
    put<float>(p, 48, 0.5f);                               // VelN
    put<float>(p, 52, 0.75f);                              // VelE
    put<float>(p, 56, -0.125f);                            // VelU
    put<float>(p, 60, 0.909f);                             // Speed3D
    put<float>(p, 64, 0.901f);                             // Speed2D
    put<float>(p, 68, float(std::fmod(56.31 + t, 360.0))); // Heading
    put<float>(p, 72, 0.0625f);                            // SAcc, squared
    put<float>(p, 76, 0.25f);                              // CAcc, squared
    return p;
}

QByteArray InspectionRecording::ackPayload(int cls, int id)
{
    QByteArray p(4, '\0');
    putByte(p, 0, cls);
    putByte(p, 1, id);
    return p;
}

QByteArray InspectionRecording::cfgPrtPayload()
{
    QByteArray p(8, '\0');
    putByte(p, 0, 1);           // portId
    putByte(p, 1, 0x33);        // protoMask: binary and NMEA in and out
    put<quint32>(p, 4, 115200); // baudRate
    return p;
}

QByteArray InspectionRecording::cfgTpPayload()
{
    QByteArray p(16, '\0');
    put<quint32>(p, 0, 1000000); // interval, us
    put<quint32>(p, 4, 100000);  // width, us
    putByte(p, 8, 1);            // enable
    putByte(p, 9, 1);            // polarity
    put<float>(p, 12, 50e-9f);   // userDelay, s
    return p;
}

QByteArray InspectionRecording::cfgTModePayload()
{
    QByteArray p(40, '\0');
    put<qint32>(p, 0, 2);           // mode: fixed
    put<double>(p, 4, -2148744.25); // fixedPosX
    put<double>(p, 12, 4426641.5);  // fixedPosY
    put<double>(p, 20, 4044655.75); // fixedPosZ
    put<float>(p, 28, 0.25f);       // fixedPosAcc
    put<qint32>(p, 32, 600);        // svinMinDur
    put<float>(p, 36, 1.5f);        // svinVarLimit
    return p;
}

QByteArray InspectionRecording::cfgNavXPayload()
{
    QByteArray p(44, '\0');
    put<quint32>(p, 0, 0xFFFF); // mask
    putByte(p, 4, 4);           // dynModel
    putByte(p, 5, 3);           // fixMode
    putByte(p, 6, 4);           // minSVs
    putByte(p, 7, 32);          // maxSVs
    putByte(p, 8, 20);          // minCN0
    putByte(p, 11, 5);          // minElev
    putByte(p, 13, 0x07);       // navSystem: GPS, BDS, GLONASS
    put<quint16>(p, 14, 2);     // wnRollOver
    return p;
}

void InspectionRecording::addSentence(QByteArray &out, const QByteArray &name, int id, int constell,
                                      const QByteArray &body)
{
    const QByteArray bytes = SimulatedStream::nmeaSentence(body);
    m_messages.append({name, 0x4E, id, constell, m_epoch, m_size + out.size(), bytes});
    out += bytes;
}

void InspectionRecording::addFrame(QByteArray &out, const QByteArray &name, int cls, int id,
                                   const QByteArray &payload)
{
    const QByteArray bytes = SimulatedStream::keobinFrame(quint8(cls), quint8(id), payload);
    m_messages.append({name, cls, id, -1, m_epoch, m_size + out.size(), bytes});
    out += bytes;
}

QByteArray InspectionRecording::nextEpoch()
{
    QByteArray out;
    const int e = m_epoch;
    const QDateTime time = m_start.addMSecs(qint64(e) * 1000 / m_rate);
    const QByteArray utc = hhmmss(time);
    const double t = double(e) / m_rate;
    const QByteArray lat = angle(baseLat + 0.000005 * t, 2) + ",N";
    const QByteArray lon = angle(baseLon + 0.00001 * t, 3) + ",E";

    addSentence(out, "GGA", 0x00, -1,
                "GNGGA," + utc + ',' + lat + ',' + lon + ",1,11,0.9,12.5,M,9.8,M,,");
    addSentence(out, "GLL", 0x01, -1, "GNGLL," + lat + ',' + lon + ',' + utc + ",A,A");
    addSentence(out, "GSA", 0x02, 0, "GNGSA,A,3,02,05,11,12,20,24,,,,,,,1.3,0.9,0.9,1");
    addSentence(out, "GSA", 0x02, 1, "GNGSA,A,3,03,06,14,,,,,,,,,,1.3,0.9,0.9,4");
    addSentence(out, "GSA", 0x02, 2, "GNGSA,A,3,66,75,,,,,,,,,,,1.3,0.9,0.9,2");
    addSentence(out, "GSA", 0x02, 3, "GNGSA,A,3,,,,,,,,,,,,,1.3,0.9,0.9,3");
    for (const QByteArray &body : gsv("GP", gpsSky, e))
        addSentence(out, "GSV", 0x03, 0, body);
    for (const QByteArray &body : gsv("GB", bdsSky, e))
        addSentence(out, "GSV", 0x03, 1, body);
    for (const QByteArray &body : gsv("GL", glnSky, e))
        addSentence(out, "GSV", 0x03, 2, body);
    const QByteArray date = time.toString(QStringLiteral("ddMMyy")).toLatin1();
    addSentence(out, "RMC", 0x04, -1,
                "GNRMC," + utc + ",A," + lat + ',' + lon + ",1.75,56.3," + date + ",,,A,V");
    addSentence(out, "VTG", 0x05, -1, "GNVTG,56.3,T,,M,1.75,N,3.24,K,A");
    addSentence(out, "ZDA", 0x08, -1,
                "GNZDA," + utc + ',' + time.toString(QStringLiteral("dd,MM,yyyy")).toLatin1() +
                    ",00,00");
    addSentence(out, "DHV", 0x13, -1, "GNDHV," + utc + ",0.909,0.5,0.75,-0.125,0.901");
    addSentence(out, "GST", 0x07, -1, "GNGST," + utc + ",1.2,2.1,1.4,35.0,1.6,1.3,2.9");

    addFrame(out, "NAV-PV", 0x01, 0x03, navPvPayload(e, m_rate));
    for (const frame &f : navTimFrames(e, m_rate))
        addFrame(out, f.name, f.cls, f.id, f.payload);
    if (e % m_rate == 0) {
        const int second = e / m_rate;
        if (second % 10 == 0)
            addFrame(out, "ACK-ACK", 0x05, 0x01, ackPayload(0x06, 0x01));
        else if (second % 10 == 5)
            addFrame(out, "ACK-NACK", 0x05, 0x00, ackPayload(0x4E, 0x13));
        if (m_cfgAnswers && second % 10 == 3) {
            addFrame(out, "CFG-PRT", 0x06, 0x00, cfgPrtPayload());
            addFrame(out, "CFG-TP", 0x06, 0x03, cfgTpPayload());
            addFrame(out, "CFG-TMODE", 0x06, 0x06, cfgTModePayload());
            addFrame(out, "CFG-NAVX", 0x06, 0x07, cfgNavXPayload());
        }
    }
    addSatelliteFrames(out);

    addRawAndNavigationData(out, e);

    ++m_epoch;
    m_size += out.size();
    return out;
}

// ------------------------------------------- raw measurements, navigation data

QList<InspectionRecording::RawSat> InspectionRecording::rawSats()
{
    return {
        {0, 2, {47, 44}, 0x0F},  {0, 5, {40, 44}, 0x0F},  {0, 11, {45, 45}, 0x0F},
        {0, 12, {42, 43}, 0x07}, {0, 20, {44, 0}, 0x0F},  {0, 24, {48, 41}, 0x0F},
        {1, 3, {41, 46}, 0x0F},  {1, 6, {44, 44}, 0x0F},  {1, 14, {0, 35}, 0x0F},
        {2, 1, {40, 38}, 0x0F},  {2, 10, {34, 36}, 0x07}, {3, 4, {43, 42}, 0x0F},
        {3, 9, {40, 41}, 0x0F},
    };
}

// The receiver's binary signal index of a satellite's first signal: GPS L1
// C/A, BDS B1I (GEO for satellites 1 to 5, else MEO), GLONASS R1F, Galileo
// E1B.
int InspectionRecording::signalIndex(int gnssid, int svid)
{
    switch (gnssid) {
    case 1:
        return svid <= 5 ? 10 : 11;
    case 2:
        return 5;
    case 3:
        return 7;
    default:
        return 0;
    }
}

QByteArray InspectionRecording::measXPayload(int epoch, int antenna, int epochsPerSecond)
{
    QList<RawSat> sats;
    for (const RawSat &s : rawSats())
        if (s.cn0[antenna] > 0)
            sats.append(s);
    QByteArray p(16 + 32 * int(sats.size()), '\0');
    put<double>(p, 0, rawStartTow + double(epoch) / epochsPerSecond); // RcvTime
    put<qint16>(p, 8, gpsWeek);                                    // WN
    putByte(p, 10, 18);                                            // LeapS
    putByte(p, 11, int(sats.size()));                              // NumMeas
    putByte(p, 12, 1);                                             // RecStat
    putByte(p, 14, antenna);
    for (int k = 0; k < sats.size(); ++k) {
        const RawSat &s = sats.at(k);
        const int at = 16 + 32 * k;
        const double range = 2.1e7 + 1.0e5 * s.svid + 75.0 * epoch;
        put<double>(p, at, range);                             // PrMes
        put<double>(p, at + 8, range / 0.19 + 0.25 * antenna); // CpMes
        put<float>(p, at + 16, float(-400.0 + 35.5 * s.svid)); // DoMes
        putByte(p, at + 20, s.gnssid);
        putByte(p, at + 21, s.svid);
        putByte(p, at + 23, signalIndex(s.gnssid, s.svid)); // Freqid
        // Locked a second before the recording began, counted in ms.
        put<quint16>(p, at + 24, quint16(std::min(65535, 1000 + epoch * 1000 / epochsPerSecond)));
        putByte(p, at + 26, s.cn0[antenna] + (epoch % 3 == 2 ? 1 : 0));
        putByte(p, at + 30, s.trkStat);
    }
    return p;
}

QByteArray InspectionRecording::svPosPayload(int epoch, int epochsPerSecond)
{
    const QList<RawSat> sats = rawSats();
    QByteArray p(16 + 48 * int(sats.size()), '\0');
    put<double>(p, 0, rawStartTow + double(epoch) / epochsPerSecond);
    put<qint16>(p, 8, gpsWeek);
    putByte(p, 10, int(sats.size()));
    for (int k = 0; k < sats.size(); ++k) {
        const RawSat &s = sats.at(k);
        const int at = 16 + 48 * k;
        put<double>(p, at, -1.2e7 + 1.0e6 * s.svid);      // X
        put<double>(p, at + 8, 1.5e7 - 5.0e5 * s.svid);   // Y
        put<double>(p, at + 16, 2.1e7 + 1.25e5 * s.svid); // Z
        put<float>(p, at + 24, 1.5e-4f * s.svid);         // Svdt
        put<float>(p, at + 28, -2.5e-9f);                 // Svdf
        put<float>(p, at + 32, 2.375f + 0.125f * k);      // TropDelay
        put<float>(p, at + 36, 4.5f - 0.25f * k);         // IonoDelay
        putByte(p, at + 40, s.svid);
        putByte(p, at + 41, s.gnssid == 2 ? 7 : 0);
        putByte(p, at + 42, s.gnssid);
    }
    return p;
}

QByteArray InspectionRecording::sensorPayload(int epoch, int epochsPerSecond)
{
    const int samples = 4;
    QByteArray p(16 + 16 * samples, '\0');
    put<double>(p, 0, rawStartTow + double(epoch) / epochsPerSecond);
    put<qint16>(p, 8, gpsWeek);
    putByte(p, 10, 18);
    putByte(p, 11, samples);
    putByte(p, 12, 5);
    putByte(p, 13, 0); // GPS time
    putByte(p, 14, 1);
    for (int k = 0; k < samples; ++k) {
        const int at = 16 + 16 * k;
        const qint16 values[] = {12, -8, 16384, 3, -2, 1, 2650};
        for (int f = 0; f < 7; ++f)
            put<qint16>(p, at + 2 * f, qint16(values[f] + (f < 6 ? (epoch + k) % 5 - 2 : 0)));
    }
    return p;
}

QByteArray InspectionRecording::gpsEphPayload(int svid, int second)
{
    QByteArray p(72, '\0');
    put<quint32>(p, 4, 2702377000u + quint32(svid)); // Sqra
    put<quint32>(p, 8, 41943040u + quint32(svid));   // Es
    put<qint32>(p, 12, -1034567 * svid);             // w
    put<qint32>(p, 16, 987654 * svid);               // M0
    put<qint32>(p, 20, 660000000 + svid);            // i0
    put<qint32>(p, 24, -4567890 * svid);             // Omega0
    put<qint32>(p, 28, -21000 - svid);               // OmegaDot
    put<qint16>(p, 32, qint16(11000 + svid));        // DeltaN
    put<qint16>(p, 34, qint16(-120 + svid));         // IDOT
    put<qint16>(p, 36, qint16(-1500 + 10 * svid));   // Cuc
    put<qint16>(p, 38, qint16(2100 - svid));         // Cus
    put<qint16>(p, 40, qint16(7200 + svid));         // Crc
    put<qint16>(p, 42, qint16(-900 + svid));         // Crs
    put<qint16>(p, 44, qint16(-12));                 // Cic
    put<qint16>(p, 46, qint16(34));                  // Cis
    // Toe and Toc from 08:00 GPS time of the start day, in units of 16 s.
    const int toe = int(rawStartTow) / 16 + second / 16;
    put<quint16>(p, 48, quint16(toe));            // Toe
    put<quint16>(p, 50, quint16(gpsWeek % 1024)); // WN
    put<quint32>(p, 52, quint32(toe));            // Toc, as Toe
    put<qint32>(p, 56, -150000 + 1000 * svid);    // Af0
    put<qint16>(p, 60, qint16(-3));               // Af1
    putByte(p, 62, 0);                            // Af2
    putByte(p, 63, -5);                           // Tgd
    put<quint16>(p, 64, quint16(40 + svid));      // Iodc
    putByte(p, 66, 1);                            // Ura
    putByte(p, 67, 0);                            // Health
    putByte(p, 68, svid);
    putByte(p, 69, 1); // Valid
    return p;
}

QByteArray InspectionRecording::bdsEphPayload(int svid, int second)
{
    QByteArray p(92, '\0');
    put<quint32>(p, 4, 2651000000u + quint32(svid));
    put<quint32>(p, 8, 8388608u + quint32(svid));
    put<qint32>(p, 12, 123456789 - svid);
    put<qint32>(p, 16, -98765432 + svid);
    put<qint32>(p, 20, 640000000 + svid);
    put<qint32>(p, 24, 2000000000 - svid);
    put<qint32>(p, 28, -22000 - svid);
    put<qint16>(p, 32, qint16(9000 + svid));
    put<qint16>(p, 34, qint16(77));
    for (int k = 0; k < 6; ++k)
        put<qint32>(p, 36 + 4 * k, (k % 2 ? -1 : 1) * (150 + 10 * k + svid)); // Cuc..Cis
    // From 08:00 BDS time of the start day, in units of 8 s.
    const int toe = int(rawStartTow) / 8 + second / 8;
    put<quint32>(p, 60, quint32(toe));     // Toe
    put<quint16>(p, 64, quint16(bdsWeek)); // WN
    put<quint32>(p, 68, quint32(toe));     // Toc, as Toe
    put<qint32>(p, 72, -2000000 + svid);   // Af0
    put<qint32>(p, 76, 85);                // Af1
    put<qint16>(p, 80, 0);                 // Af2
    put<qint16>(p, 82, qint16(-42));       // Tgd
    putByte(p, 84, 1);
    putByte(p, 85, 1);
    putByte(p, 86, 2);
    putByte(p, 87, 0);
    putByte(p, 88, svid);
    putByte(p, 89, 1);
    return p;
}

QByteArray InspectionRecording::glnEphPayload(int svid, int second)
{
    QByteArray p(68, '\0');
    put<qint32>(p, 4, -1200 + svid); // Taon
    for (int k = 0; k < 6; ++k)
        put<qint32>(p, 8 + 4 * k, (k % 2 ? -1 : 1) * (12000000 + 100000 * k + svid)); // X..Dz
    put<qint32>(p, 32, 77);                                                           // Taoc
    put<qint32>(p, 36, -3);                                                           // TaoGPS
    put<qint16>(p, 40, qint16(2));                                                    // Gamman
    put<quint16>(p, 42, quint16(2000 + second / 30));                                 // Tk
    put<quint16>(p, 44, 560);                                                         // Nt
    putByte(p, 46, -1);                                                               // Ddx
    putByte(p, 47, 2);
    putByte(p, 48, -3);
    putByte(p, 49, 0);
    putByte(p, 50, 0); // Bn
    putByte(p, 51, 41);
    putByte(p, 52, 1);
    putByte(p, 54, 0);
    putByte(p, 55, 1);
    putByte(p, 56, 3);
    putByte(p, 61, 7);
    putByte(p, 62, svid);
    putByte(p, 63, 0);
    putByte(p, 64, 1);
    return p;
}

QByteArray InspectionRecording::subframePayload(int svid, int subframe, int words, int freqId)
{
    QByteArray p(4 + 4 * words, '\0');
    putByte(p, 0, svid % 12); // Chn
    putByte(p, 1, svid);
    putByte(p, 2, subframe);
    putByte(p, 3, freqId);
    for (int k = 0; k < words; ++k)
        put<quint32>(p, 4 + 4 * k,
                     quint32(0x22C00000u | quint32(svid << 12) | quint32(subframe << 8) |
                             quint32(k * 0x1B)));
    return p;
}

QByteArray InspectionRecording::utcPayload(int second)
{
    QByteArray p(20, '\0');
    put<qint32>(p, 4, -9 - second % 3); // A0UTC
    put<qint32>(p, 8, 12);              // A1UTC
    putByte(p, 12, 18);                 // Dtls
    putByte(p, 13, 18);                 // Dtlf
    putByte(p, 14, 144);                // Tot / Res2
    putByte(p, 15, 106);                // Wnt / Res3
    putByte(p, 16, 137);                // Wnlsf
    putByte(p, 17, 7);                  // Dn
    putByte(p, 18, 1);                  // Valid
    return p;
}

QByteArray InspectionRecording::ionPayload(int second)
{
    QByteArray p(16, '\0');
    const int coefficients[] = {11, -1, -2, 3, 90, 0, -3, 2 + second % 2};
    for (int k = 0; k < 8; ++k)
        putByte(p, 4 + k, coefficients[k]);
    putByte(p, 12, 1);
    return p;
}

void InspectionRecording::addRawAndNavigationData(QByteArray &out, int e)
{
    addFrame(out, "RXM-MEASX", 0x03, 0x10, measXPayload(e, 0, m_rate));
    addFrame(out, "RXM-MEASX", 0x03, 0x10, measXPayload(e, 1, m_rate));
    addFrame(out, "RXM-SVPOS", 0x03, 0x11, svPosPayload(e, m_rate));
    addFrame(out, "RXM-SENSOR", 0x03, 0x07, sensorPayload(e, m_rate));
    if (e % m_rate != 0)
        return;
    const int second = e / m_rate;
    for (const RawSat &s : rawSats()) {
        if (s.gnssid == 0)
            addFrame(out, "MSG-SFGPS", 0x08, 0x20, subframePayload(s.svid, 1 + second % 5, 10, 0));
        else if (s.gnssid == 1)
            addFrame(out, "MSG-SFBDS", 0x08, 0x21, subframePayload(s.svid, 1 + second % 5, 10, 0));
        else if (s.gnssid == 2)
            addFrame(out, "MSG-SFGLN", 0x08, 0x22,
                     subframePayload(s.svid, 1 + second % 15, 3, s.svid == 1 ? 1 : -7));
    }
    if (second % 10 == 1) {
        for (const RawSat &s : rawSats()) {
            if (s.gnssid == 0)
                addFrame(out, "MSG-GPSEPH", 0x08, 0x07, gpsEphPayload(s.svid, second));
            else if (s.gnssid == 1)
                addFrame(out, "MSG-BDSEPH", 0x08, 0x02, bdsEphPayload(s.svid, second));
            else if (s.gnssid == 2)
                addFrame(out, "MSG-GLNEPH", 0x08, 0x08, glnEphPayload(s.svid, second));
        }
    } else if (second % 10 == 2) {
        addFrame(out, "MSG-GPSUTC", 0x08, 0x05, utcPayload(second));
        addFrame(out, "MSG-BDSUTC", 0x08, 0x00, utcPayload(second));
        addFrame(out, "MSG-GPSION", 0x08, 0x06, ionPayload(second));
        addFrame(out, "MSG-BDSION", 0x08, 0x01, ionPayload(second));
    }
}

void InspectionRecording::addSatelliteFrames(QByteArray &out)
{
    const int e = m_epoch;
    const double t = double(e) / m_rate;
    const quint32 runTime = quint32(1000 + e * (1000 / m_rate));
    const double tow = startTow + t;
    const quint32 towMs = quint32(std::llround(tow * 1000));

    const auto putFloats = [](QByteArray &p, int offset, std::initializer_list<float> values) {
        for (float v : values) {
            put<float>(p, offset, v);
            offset += 4;
        }
    };

    // Channel lists of one constellation: used when the C/N0 is 40 or more.
    const auto info = [&](const sky_sat *sky, int n, int system) {
        QByteArray p(8 + 12 * n, '\0');
        put<quint32>(p, 0, runTime);
        int used = 0;
        for (int i = 0; i < n; ++i) {
            const sky_sat &sat = sky[i];
            const int at = 8 + 12 * i;
            const bool inUse = sat.cn0 >= 40;
            used += inUse;
            putByte(p, at, i);
            putByte(p, at + 1, sat.prn);
            putByte(p, at + 2, inUse ? 0x05 : 0x04);
            putByte(p, at + 3, 0x07);
            putByte(p, at + 4, sat.cn0 + (e % 3));
            putByte(p, at + 5, sat.elevation);
            put<qint16>(p, at + 6, qint16(sat.azimuth));
            put<float>(p, at + 8, float(0.25 * (i - 2) + 0.01 * (e % 7)));
        }
        putByte(p, 4, n);
        putByte(p, 5, used);
        putByte(p, 6, system);
        return p;
    };
    addFrame(out, "NAV-GPSINFO", 0x01, 0x20, info(gpsSky, 6, 0));
    addFrame(out, "NAV-BDSINFO", 0x01, 0x21, info(bdsSky, 3, 1));
    addFrame(out, "NAV-GLNINFO", 0x01, 0x22, info(glnSky, 2, 2));

    struct system_sky
    {
        const sky_sat *sky;
        int count;
        int system;
    };
    const system_sky skies[] = {{gpsSky, 6, 0}, {bdsSky, 3, 1}, {glnSky, 2, 2}};
    QByteArray satInfo(12 + 12 * 11, '\0');
    put<quint32>(satInfo, 0, runTime);
    int row = 0;
    for (const system_sky &sys : skies) {
        int used = 0;
        for (int i = 0; i < sys.count; ++i, ++row) {
            const sky_sat &sat = sys.sky[i];
            const int at = 12 + 12 * row;
            used += sat.cn0 >= 40;
            putByte(satInfo, at, row);
            putByte(satInfo, at + 1, sat.prn);
            putByte(satInfo, at + 2, sys.system);
            putByte(satInfo, at + 3, sat.cn0 >= 40 ? 0x0D : 0x0C);
            putByte(satInfo, at + 4, 0x07);
            putByte(satInfo, at + 5, sat.cn0);
            putByte(satInfo, at + 7, sat.elevation);
            put<qint16>(satInfo, at + 8, qint16(sat.azimuth));
            put<qint16>(satInfo, at + 10, qint16(5 * (i - 1) - e % 4));
        }
        putByte(satInfo, 4 + 2 * sys.system, sys.count);
        putByte(satInfo, 5 + 2 * sys.system, used);
    }
    addFrame(out, "NAV-SATINFO", 0x01, 0x32, satInfo);

    QByteArray dop(28, '\0');
    put<quint32>(dop, 0, towMs);
    putFloats(dop, 4, {1.31f, 0.82f, 1.02f, 0.58f, 0.61f, 0.74f});
    addFrame(out, "NAV2-DOP", 0x11, 0x01, dop);

    // The head that NAV2-SOL and NAV2-PVH share.
    const auto solutionHead = [&](QByteArray &p) {
        put<quint32>(p, 0, towMs);
        putByte(p, 4, 7);
        putByte(p, 5, 7);
        putByte(p, 6, 0);
        putByte(p, 7, 0x0F);
        const int counts[] = {16, 6, 3, 2, 5, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            putByte(p, 8 + i, counts[i]);
    };
    QByteArray sol(80, '\0');
    solutionHead(sol);
    put<quint16>(sol, 22, quint16(gpsWeek));
    put<quint32>(sol, 24, towMs);
    put<qint32>(sol, 28, -125);
    put<double>(sol, 32, -2850123.456 + 0.01 * t);
    put<double>(sol, 40, 4651234.789);
    put<double>(sol, 48, 3288345.012);
    putFloats(sol, 56, {1.5f, 0.12f, -0.34f, 0.05f, 0.1f, 1.31f});
    addFrame(out, "NAV2-SOL", 0x11, 0x02, sol);

    QByteArray pvh(80, '\0');
    solutionHead(pvh);
    put<double>(pvh, 16, baseLon + 0.00001 * t);
    put<double>(pvh, 24, baseLat + 0.000005 * t);
    putFloats(pvh, 32,
              {12.5f, 9.75f, 0.75f, 0.5f, -0.125f, 0.909f, 0.901f,
               float(std::fmod(56.31 + t, 360.0)), 1.2f, 1.8f, 0.08f, 0.6f});
    addFrame(out, "NAV2-PVH", 0x11, 0x03, pvh);

    // 40 signals: GPS L1 and L5, BDS B1I and B3I, GLN R1F, GAL E1B and E5A,
    // QZSS L1, SBAS.
    struct signal_sky
    {
        int gnss;
        int sig;
        int svid;
        int elevation;
        int azimuth;
        int cn0;
    };
    QList<signal_sky> signalSky;
    for (const sky_sat &s : gpsSky) {
        signalSky.append({0, 0, s.prn, s.elevation, s.azimuth, s.cn0});
        signalSky.append({0, 2, s.prn, s.elevation, s.azimuth, s.cn0 + 3});
    }
    for (const sky_sat &s : bdsSky) {
        signalSky.append({1, s.prn <= 5 ? 10 : 11, s.prn, s.elevation, s.azimuth, s.cn0});
        signalSky.append({1, s.prn <= 5 ? 12 : 13, s.prn, s.elevation, s.azimuth, s.cn0 + 2});
        signalSky.append({1, 14, s.prn, s.elevation, s.azimuth, s.cn0 - 1});
    }
    for (const sky_sat &s : glnSky)
        signalSky.append({2, 5, s.prn, s.elevation, s.azimuth, s.cn0});
    const sky_sat galSky[] = {
        {4, 58, 60, 44}, {9, 33, 170, 40}, {19, 27, 240, 38}, {21, 66, 330, 46}, {27, 12, 20, 31}};
    for (const sky_sat &s : galSky) {
        signalSky.append({3, 7, s.prn, s.elevation, s.azimuth, s.cn0});
        signalSky.append({3, 8, s.prn, s.elevation, s.azimuth, s.cn0 + 2});
    }
    signalSky.append({4, 19, 194, 71, 165, 45});
    signalSky.append({4, 21, 194, 71, 165, 47});
    signalSky.append({5, 3, 130, 38, 152, 39});
    for (int i = 0; signalSky.size() < 40; ++i)
        signalSky.append({6, 23, 2 + i, 24, 95, 33});
    QByteArray sat(12 + 12 * 40, '\0');
    put<quint32>(sat, 0, towMs);
    int used = 0;
    for (int i = 0; i < 40; ++i) {
        const signal_sky &s = signalSky.at(i);
        const int at = 12 + 12 * i;
        const bool inUse = s.cn0 >= 38;
        used += inUse;
        putByte(sat, at, i);
        putByte(sat, at + 1, s.svid);
        putByte(sat, at + 2, s.gnss);
        putByte(sat, at + 3, inUse ? 0x05 : 0x04);
        putByte(sat, at + 4, 0x07);
        putByte(sat, at + 5, s.cn0);
        putByte(sat, at + 6, s.sig);
        putByte(sat, at + 7, s.elevation);
        put<quint16>(sat, at + 8, quint16(s.azimuth));
        put<qint16>(sat, at + 10, qint16(7 * (i % 5) - 14 + e % 3));
    }
    putByte(sat, 4, 40);
    putByte(sat, 5, used);
    addFrame(out, "NAV2-SAT", 0x11, 0x04, sat);

    const QDateTime utc = m_start.addMSecs(qint64(e) * 1000 / m_rate);
    QByteArray timeUtc(24, '\0');
    put<quint32>(timeUtc, 0, towMs);
    put<float>(timeUtc, 4, 12.5f);
    put<qint32>(timeUtc, 8, -230);
    put<quint16>(timeUtc, 12, quint16(utc.time().msec()));
    put<quint16>(timeUtc, 14, quint16(utc.date().year()));
    putByte(timeUtc, 16, utc.date().month());
    putByte(timeUtc, 17, utc.date().day());
    putByte(timeUtc, 18, utc.time().hour());
    putByte(timeUtc, 19, utc.time().minute());
    putByte(timeUtc, 20, utc.time().second());
    putByte(timeUtc, 21, 0x37);
    putByte(timeUtc, 22, 0);
    putByte(timeUtc, 23, 18);
    addFrame(out, "NAV2-TIME-UTC", 0x11, 0x05, timeUtc);

    // Records of GPS, BDS and GLN time.
    QByteArray clk(24 + 24 * 3, '\0');
    put<quint32>(clk, 0, towMs);
    put<float>(clk, 4, 0.85f);
    put<float>(clk, 8, 0.012f);
    put<float>(clk, 12, 9.5f);
    putByte(clk, 22, 0);
    putByte(clk, 23, 3);
    const int systemIds[] = {0, 1, 2};
    const int leaps[] = {18, 4, 0};
    for (int i = 0; i < 3; ++i) {
        const int at = 24 + 24 * i;
        put<quint32>(clk, at, towMs - (i == 1 ? 14000 : 0));
        put<qint32>(clk, at + 4, -310 + 45 * i);
        put<float>(clk, at + 8, 9.5f + i);
        put<quint16>(clk, at + 12, quint16(i == 1 ? bdsWeek : gpsWeek));
        putByte(clk, at + 14, leaps[i]);
        putByte(clk, at + 15, 0x07);
        put<float>(clk, at + 16, float(-0.5 + 2.25 * i));
        putByte(clk, at + 20, systemIds[i]);
    }
    addFrame(out, "NAV2-CLK", 0x11, 0x07, clk);

    QByteArray tp(44, '\0');
    put<quint32>(tp, 0, towMs);
    put<float>(tp, 4, 0.85f);
    put<float>(tp, 8, 0.012f);
    put<quint32>(tp, 12, quint32(std::fmod(tow, 86400.0)) + 1);
    put<qint32>(tp, 16, -42);
    put<quint32>(tp, 20, quint32(gpsWeek * 7 + 5));
    put<float>(tp, 24, 9.5f);
    put<qint16>(tp, 28, qint16(-3 + e % 7));
    put<float>(tp, 36, -0.5f);
    putByte(tp, 40, 18);
    putByte(tp, 41, 0x01);
    putByte(tp, 42, 0x0F);
    putByte(tp, 43, 0);
    addFrame(out, "NAV2-TP", 0x11, 0x08, tp);

    if (e % m_rate != 0)
        return;
    const int second = e / m_rate;

    for (int source = 0; source < 3; ++source) {
        QByteArray svt(24, '\0');
        put<quint32>(svt, 0, runTime);
        putByte(svt, 4, 7);
        putByte(svt, 5, 2);
        putByte(svt, 6, source == 2 ? 0 : 3);
        putByte(svt, 7, source == 1 ? 4 : 18);
        putByte(svt, 8, source);
        put<quint16>(svt, 10, quint16(source == 1 ? bdsWeek : gpsWeek));
        put<quint32>(svt, 12, quint32(tow) - (source == 1 ? 14 : 0));
        put<double>(svt, 16, tow - (source == 1 ? 14.0 : 0.0));
        addFrame(out, "NAV-SVT", 0x01, 0x33, svt);
    }

    QByteArray hw(80, '\0');
    put<quint32>(hw, 0, 812 + quint32(second % 5));
    put<quint32>(hw, 4, 790);
    put<quint32>(hw, 8, 0);
    putByte(hw, 14, 2);
    putByte(hw, 15, 0x03);
    for (int i = 0; i < 8; ++i) {
        const int at = 16 + 8 * i;
        put<qint32>(hw, at, i < 2 ? 1575420000 + 1000 * i : 0);
        putByte(hw, at + 4, i < 2 ? 1 : 0);
        putByte(hw, at + 5, i);
        putByte(hw, at + 6, i < 2 ? i + 1 : 0);
    }
    addFrame(out, "MON-HW", 0x0A, 0x09, hw);

    QByteArray cwi(132, '\0');
    putByte(cwi, 0, 1);
    putByte(cwi, 1, 2);
    putByte(cwi, 3, 0x0A);
    const quint32 jamFreqs[] = {1575520000u, 1561198000u};
    for (int i = 0; i < 2; ++i) {
        const int at = 4 + 8 * i;
        put<quint32>(cwi, at, jamFreqs[i]);
        putByte(cwi, at + 4, i == 0 ? 3 : 0);
        putByte(cwi, at + 5, i);
        putByte(cwi, at + 6, i + 1);
        putByte(cwi, at + 7, 52 - 9 * i);
    }
    addFrame(out, "MON-CWI", 0x0A, 0x00, cwi);

    if (second % 10 != 0)
        return;

    QByteArray ver(64, '\0');
    ver.replace(0, 14, "KX1210.0.3.412");
    ver.replace(32, 13, "KX1210-B2-HW3");
    addFrame(out, "MON-VER", 0x0A, 0x04, ver);

    QByteArray ver1(28, '\0');
    const int swVersion[] = {3, 0, 4, 12};
    for (int i = 0; i < 4; ++i)
        putByte(ver1, i, swVersion[i]);
    ver1.replace(4, 13, "KX1210-B2-HW3");
    put<qint32>(ver1, 20, 120104);
    put<qint32>(ver1, 24, 1603140017);
    addFrame(out, "MON-VER1", 0x0A, 0x0A, ver1);

    QByteArray ini(56, '\0');
    put<double>(ini, 0, baseLat);
    put<double>(ini, 8, baseLon);
    put<double>(ini, 16, 12.5);
    put<double>(ini, 24, tow);
    put<float>(ini, 32, 1.25f);
    put<float>(ini, 36, 2500.0f); // 50 m
    put<float>(ini, 40, 0.0004f); // 20 ms
    put<float>(ini, 44, 0.25f);   // 0.5 m/s
    put<quint16>(ini, 52, quint16(gpsWeek));
    putByte(ini, 54, 0);
    putByte(ini, 55, 0x0B);
    addFrame(out, "AID-INI", 0x0B, 0x01, ini);
}
