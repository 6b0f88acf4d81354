#include "InspectionRecording.h"

#include "SimulatedStream.h"

#include <QtEndian>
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
    if (e % m_rate == 0) {
        const int second = e / m_rate;
        if (second % 10 == 0)
            addFrame(out, "ACK-ACK", 0x05, 0x01, ackPayload(0x06, 0x01));
        else if (second % 10 == 5)
            addFrame(out, "ACK-NACK", 0x05, 0x00, ackPayload(0x4E, 0x13));
    }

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
        {2, 1, {40, 38}, 0x0F},  {2, 10, {34, 36}, 0x07},
    };
}

QByteArray InspectionRecording::measXPayload(int epoch, int antenna)
{
    QList<RawSat> sats;
    for (const RawSat &s : rawSats())
        if (s.cn0[antenna] > 0)
            sats.append(s);
    QByteArray p(16 + 32 * int(sats.size()), '\0');
    put<double>(p, 0, 115200.0 + epoch * 0.1); // RcvTime
    put<qint16>(p, 8, 2410);                   // WN
    putByte(p, 10, 18);                        // LeapS
    putByte(p, 11, int(sats.size()));          // NumMeas
    putByte(p, 12, 1);                         // RecStat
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
        putByte(p, at + 23, s.gnssid == 2 ? 7 : 0);      // Freqid
        put<quint16>(p, at + 24, quint16(1000 + epoch)); // Locktime
        putByte(p, at + 26, s.cn0[antenna] + (epoch % 3 == 2 ? 1 : 0));
        putByte(p, at + 30, s.trkStat);
    }
    return p;
}

QByteArray InspectionRecording::svPosPayload(int epoch)
{
    const QList<RawSat> sats = rawSats();
    QByteArray p(16 + 48 * int(sats.size()), '\0');
    put<double>(p, 0, 115200.0 + epoch * 0.1);
    put<qint16>(p, 8, 2410);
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

QByteArray InspectionRecording::sensorPayload(int epoch)
{
    const int samples = 4;
    QByteArray p(16 + 16 * samples, '\0');
    put<double>(p, 0, 115200.0 + epoch * 0.1);
    put<qint16>(p, 8, 2410);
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
    put<quint32>(p, 4, 2702377000u + quint32(svid));  // Sqra
    put<quint32>(p, 8, 41943040u + quint32(svid));    // Es
    put<qint32>(p, 12, -1034567 * svid);              // w
    put<qint32>(p, 16, 987654 * svid);                // M0
    put<qint32>(p, 20, 660000000 + svid);             // i0
    put<qint32>(p, 24, -4567890 * svid);              // Omega0
    put<qint32>(p, 28, -21000 - svid);                // OmegaDot
    put<qint16>(p, 32, qint16(11000 + svid));         // DeltaN
    put<qint16>(p, 34, qint16(-120 + svid));          // IDOT
    put<qint16>(p, 36, qint16(-1500 + 10 * svid));    // Cuc
    put<qint16>(p, 38, qint16(2100 - svid));          // Cus
    put<qint16>(p, 40, qint16(7200 + svid));          // Crc
    put<qint16>(p, 42, qint16(-900 + svid));          // Crs
    put<qint16>(p, 44, qint16(-12));                  // Cic
    put<qint16>(p, 46, qint16(34));                   // Cis
    put<quint16>(p, 48, quint16(7200 + second / 16)); // Toe, 16 s
    put<quint16>(p, 50, 362);                         // WN
    put<quint32>(p, 52, 115200u);                     // Toc
    put<qint32>(p, 56, -150000 + 1000 * svid);        // Af0
    put<qint16>(p, 60, qint16(-3));                   // Af1
    putByte(p, 62, 0);                                // Af2
    putByte(p, 63, -5);                               // Tgd
    put<quint16>(p, 64, quint16(40 + svid));          // Iodc
    putByte(p, 66, 1);                                // Ura
    putByte(p, 67, 0);                                // Health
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
    put<quint32>(p, 60, quint32(14400 + second / 8));                         // Toe, 8 s
    put<quint16>(p, 64, 1054);                                                // WN
    put<quint32>(p, 68, 115200u);                                             // Toc
    put<qint32>(p, 72, -2000000 + svid);                                      // Af0
    put<qint32>(p, 76, 85);                                                   // Af1
    put<qint16>(p, 80, 0);                                                    // Af2
    put<qint16>(p, 82, qint16(-42));                                          // Tgd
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
    addFrame(out, "RXM-MEASX", 0x03, 0x10, measXPayload(e, 0));
    addFrame(out, "RXM-MEASX", 0x03, 0x10, measXPayload(e, 1));
    addFrame(out, "RXM-SVPOS", 0x03, 0x11, svPosPayload(e));
    addFrame(out, "RXM-SENSOR", 0x03, 0x07, sensorPayload(e));
    if (e % m_rate != 0)
        return;
    const int second = e / m_rate;
    for (const RawSat &s : rawSats()) {
        if (s.gnssid == 0)
            addFrame(out, "MSG-SFGPS", 0x08, 0x20, subframePayload(s.svid, 1 + second % 5, 10, 0));
        else if (s.gnssid == 1)
            addFrame(out, "MSG-SFBDS", 0x08, 0x21, subframePayload(s.svid, 1 + second % 5, 10, 0));
        else
            addFrame(out, "MSG-SFGLN", 0x08, 0x22,
                     subframePayload(s.svid, 1 + second % 15, 3, s.svid == 1 ? 1 : -7));
    }
    if (second % 10 == 1) {
        for (const RawSat &s : rawSats()) {
            if (s.gnssid == 0)
                addFrame(out, "MSG-GPSEPH", 0x08, 0x07, gpsEphPayload(s.svid, second));
            else if (s.gnssid == 1)
                addFrame(out, "MSG-BDSEPH", 0x08, 0x02, bdsEphPayload(s.svid, second));
            else
                addFrame(out, "MSG-GLNEPH", 0x08, 0x08, glnEphPayload(s.svid, second));
        }
    } else if (second % 10 == 2) {
        addFrame(out, "MSG-GPSUTC", 0x08, 0x05, utcPayload(second));
        addFrame(out, "MSG-BDSUTC", 0x08, 0x00, utcPayload(second));
        addFrame(out, "MSG-GPSION", 0x08, 0x06, ionPayload(second));
        addFrame(out, "MSG-BDSION", 0x08, 0x01, ionPayload(second));
    }
}
