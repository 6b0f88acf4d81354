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

    ++m_epoch;
    m_size += out.size();
    return out;
}
