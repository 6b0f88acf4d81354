/*
 * Builds repeatable receiver output for tests. nextEpoch() counts the epoch, derives its time from
 * the start and the rate, writes the NMEA sentences and then the binary frames, and returns them
 * as one byte string. Each piece passes through addSentence() or addFrame(), which wrap it with
 * its checksum and keep a copy for later comparison. The output depends only on the constructor's
 * arguments, the satellite information switch and the number of calls so far. The static builders
 * touch no object state, so a test can use them without a stream.
 */
#include "SimulatedStream.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

using SkySat = SimulatedStream::SkySat;

// The GNGSA sentences in nextEpoch() spell out their satellite numbers, so a change here has to be
// repeated there. Number 19, the lowest at 8 degrees, is in view but not in that list.
const SkySat gpsSky[] = {{2, 67, 45, 47},   {5, 23, 301, 38}, {6, 12, 170, 33},  {11, 54, 92, 45},
                         {12, 35, 220, 42}, {19, 8, 15, 29},  {20, 41, 270, 44}, {24, 73, 140, 48},
                         {25, 17, 330, 36}, {29, 29, 60, 40}};
const SkySat bdsSky[] = {{3, 48, 150, 41},  {6, 61, 200, 44}, {11, 32, 80, 39},
                         {14, 19, 310, 35}, {23, 70, 10, 46}, {28, 26, 250, 37}};
// These are NMEA numbers, slot plus 64. gnssInfo() turns them back into slots: 66 becomes 2.
const SkySat glnSky[] = {{66, 44, 120, 40}, {67, 58, 30, 43}, {75, 21, 280, 34}, {81, 37, 190, 39}};

// N comes from the array's type, so the total in the sentences follows the table when a row is
// added.
template <size_t N>
void addGsv(QList<QByteArray> &bodies, const char *talker, const SkySat (&sky)[N], int epoch)
{
    bodies += SimulatedStream::gsvBodies(talker, sky, int(N), epoch);
}

// NAV-xxxINFO: eight bytes of head, then 12 bytes a satellite (channel,
// number, flags, C/N0, elevation, azimuth). GLONASS goes by slot number.
template <size_t N> QByteArray gnssInfo(const SkySat (&sky)[N], int system, int epoch)
{
    // Bytes not set below stay zero. The size is always a multiple of four (four satellites give
    // 56), so the frame's checksum covers the whole payload.
    QByteArray p(8 + 12 * int(N), '\0');
    qToLittleEndian(quint32(epoch * 1000), p.data());
    p[4] = char(N);
    p[5] = char(N);
    p[6] = char(system);
    for (int i = 0; i < int(N); ++i) {
        char *r = p.data() + 8 + 12 * i;
        r[0] = char(i + 1);
        r[1] = char(system == 2 ? sky[i].prn - 64 : sky[i].prn);
        r[2] = 1;
        // The last term runs through -1, 0 and 1: the first GPS satellite, at 47, gives 46, 47, 48
        // in epochs 0, 1, 2. gsvBodies() uses the same term, so sentence and frame of one epoch
        // agree.
        r[4] = char(sky[i].cn0 + (epoch + i) % 3 - 1);
        r[5] = char(sky[i].elevation);
        // An azimuth can exceed 255 and so takes two bytes.
        qToLittleEndian(quint16(sky[i].azimuth), r + 6);
    }
    return p;
}

QByteArray twoDigits(int v)
{
    return QByteArray::number(v).rightJustified(2, '0');
}

// ddmm.mmmmmm / dddmm.mmmmmm with the hemisphere letter after a comma.
QByteArray nmeaAngle(double degrees, int degreeDigits, char positive, char negative)
{
    // The sign goes into the letter alone, so the minutes stay positive. 31.2304167 gives 31 whole
    // degrees and 13.825002 minutes, written "3113.825002,N"; the width of nine keeps the leading
    // zero of minutes below ten.
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60.0;
    return QByteArray::number(whole).rightJustified(degreeDigits, '0') +
           QByteArray::number(minutes, 'f', 6).rightJustified(9, '0') + ',' +
           (degrees < 0 ? negative : positive);
}

// T decides how many bytes are written, hence the casts and the f suffixes at the calls. The
// payload must already reach offset plus the size of T.
template <typename T> void put(QByteArray &payload, int offset, T value)
{
    qToLittleEndian(value, payload.data() + offset);
}

} // namespace

// A rate outside 1 to 10 is clamped, so epochTime() never divides by zero.
SimulatedStream::SimulatedStream(int epochsPerSecond, const QDateTime &start)
    : m_rate(qBound(1, epochsPerSecond, 10)), m_start(start)
{
}

QList<QByteArray> SimulatedStream::gsvBodies(const char *talker, const SkySat *sky, int total,
                                             int epoch)
{
    QList<QByteArray> bodies;
    // Rounded up to four satellites a sentence: ten give three sentences of 4, 4 and 2. A total of
    // zero gives an empty list.
    const int count = (total + 3) / 4;
    for (int s = 0; s < count; ++s) {
        QByteArray body = QByteArray(talker) + "GSV," + QByteArray::number(count) + ',' +
                          QByteArray::number(s + 1) + ',' +
                          QByteArray::number(total).rightJustified(2, '0');
        for (int i = s * 4; i < qMin(total, s * 4 + 4); ++i) {
            const SkySat &sat = sky[i];
            body += ',' + QByteArray::number(sat.prn).rightJustified(2, '0') + ',' +
                    QByteArray::number(sat.elevation).rightJustified(2, '0') + ',' +
                    QByteArray::number(sat.azimuth).rightJustified(3, '0') + ',' +
                    QByteArray::number(sat.cn0 + (epoch + i) % 3 - 1).rightJustified(2, '0');
        }
        bodies.append(body);
    }
    return bodies;
}

QDateTime SimulatedStream::epochTime(int epoch) const
{
    // Counted from the start each time, so rounding does not add up: at a rate of 3, epochs 1, 2
    // and 3 lie 333, 666 and 1000 ms after it. The product is 64-bit and formed before the
    // division.
    return m_start.addMSecs(qint64(epoch) * 1000 / m_rate);
}

QByteArray SimulatedStream::nmeaSentence(const QByteArray &body)
{
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray SimulatedStream::keobinFrame(quint8 cls, quint8 id, const QByteArray &payload)
{
    QByteArray frame(6, '\0');
    frame[0] = char(0xBA);
    frame[1] = char(0xCE);
    qToLittleEndian(quint16(payload.size()), frame.data() + 2);
    frame[4] = char(cls);
    frame[5] = char(id);
    frame += payload;
    quint32 sum = 0;
    // Starts at the length field, so length, class and id form the first word. An 80-byte payload
    // makes 21 words; of a 7-byte one the last three bytes are sent but not summed. The sum wraps
    // at 32 bits.
    for (int i = 2; i + 4 <= 6 + (payload.size() / 4) * 4; i += 4)
        sum += qFromLittleEndian<quint32>(frame.constData() + i);
    char tail[4];
    qToLittleEndian(sum, tail);
    frame.append(tail, 4);
    return frame;
}

void SimulatedStream::addSentence(QByteArray &out, const QByteArray &body)
{
    const QByteArray sentence = nmeaSentence(body);
    m_sentences.append(sentence);
    out += sentence;
}

void SimulatedStream::addFrame(QByteArray &out, quint8 cls, quint8 id, const QByteArray &payload)
{
    const QByteArray frame = keobinFrame(cls, id, payload);
    m_frames.append(frame);
    out += frame;
}

QByteArray SimulatedStream::nextEpoch()
{
    // The first call makes epoch 0, stamped with the start time itself, and leaves epochCount() at
    // 1.
    const int n = m_epoch++;
    const QDateTime t = epochTime(n);
    const QTime tod = t.time();
    const QDate day = t.date();
    const QByteArray hms = twoDigits(tod.hour()) + twoDigits(tod.minute()) +
                           twoDigits(tod.second()) + '.' +
                           QByteArray::number(tod.msec() / 10).rightJustified(2, '0');

    // A receiver creeping north-east at walking pace.
    const double lat = 31.2304167 + n * 1.0e-6;
    const double lon = 121.4737010 + n * 1.5e-6;
    // Climbs from 12.5 to 14.4 over twenty epochs, then starts again.
    const double alt = 12.5 + (n % 20) * 0.1;
    const double speedKnots = 2.7;
    const double course = 56.3;
    const QByteArray latText = nmeaAngle(lat, 2, 'N', 'S');
    const QByteArray lonText = nmeaAngle(lon, 3, 'E', 'W');

    QByteArray out;
    addSentence(out, "GNGGA," + hms + ',' + latText + ',' + lonText + ",1,20,0.8," +
                         QByteArray::number(alt, 'f', 1) + ",M,9.6,M,,");
    // A GSA sentence has twelve satellite fields, so unused ones stay as empty commas. The DOP
    // values 1.4, 0.8 and 1.1 also stand in the NAV-DOP frame below and have to match it.
    addSentence(out, "GNGSA,A,3,02,05,06,11,12,20,24,25,29,,,,1.4,0.8,1.1,1");
    addSentence(out, "GNGSA,A,3,03,06,11,14,23,28,,,,,,,1.4,0.8,1.1,4");
    // The tables give 3, 2 and 1 GSV sentences, which makes twelve sentences an epoch in all.
    QList<QByteArray> gsv;
    addGsv(gsv, "GP", gpsSky, n);
    addGsv(gsv, "GB", bdsSky, n);
    addGsv(gsv, "GL", glnSky, n);
    for (const QByteArray &body : gsv)
        addSentence(out, body);
    addSentence(out, "GNRMC," + hms + ",A," + latText + ',' + lonText + ',' +
                         QByteArray::number(speedKnots, 'f', 3) + ',' +
                         QByteArray::number(course, 'f', 2) + ',' + twoDigits(day.day()) +
                         twoDigits(day.month()) + twoDigits(day.year() % 100) + ",,,A,V");
    addSentence(out, "GNVTG," + QByteArray::number(course, 'f', 2) + ",T,,M," +
                         QByteArray::number(speedKnots, 'f', 3) + ",N," +
                         QByteArray::number(speedKnots * 1.852, 'f', 3) + ",K,A");
    addSentence(out, "GNZDA," + hms + ',' + twoDigits(day.day()) + ',' + twoDigits(day.month()) +
                         ',' + QByteArray::number(day.year()) + ",00,00");

    QByteArray pv(80, '\0');
    pv[4] = 7; // fix mode 7: 3-D fix
    pv[5] = 7;
    put(pv, 0, quint32(tod.msecsSinceStartOfDay()));
    put(pv, 12, 1.4f);
    // Longitude comes before latitude here, the reverse of the sentences; both are 8-byte doubles.
    put(pv, 16, lon);
    put(pv, 24, lat);
    put(pv, 32, float(alt));
    // Knots to metres per second: 2.7 becomes about 1.389.
    put(pv, 64, float(speedKnots * 0.514444444));
    put(pv, 68, float(course));
    addFrame(out, 0x01, 0x03, pv);

    QByteArray dop(28, '\0');
    put(dop, 4, 1.4f);
    put(dop, 8, 0.8f);
    put(dop, 12, 1.1f);
    addFrame(out, 0x01, 0x01, dop);

    QByteArray utc(24, '\0');
    put(utc, 12, quint16(tod.msec()));
    put(utc, 14, quint16(day.year()));
    utc[16] = char(day.month());
    utc[17] = char(day.day());
    utc[18] = char(tod.hour());
    utc[19] = char(tod.minute());
    utc[20] = char(tod.second());
    utc[21] = 1;
    utc[23] = 1;
    addFrame(out, 0x01, 0x10, utc);

    // Off by default: an epoch then adds three frames to the record, with it six.
    if (m_satelliteInfo) {
        addFrame(out, 0x01, 0x20, gnssInfo(gpsSky, 0, n));
        addFrame(out, 0x01, 0x21, gnssInfo(bdsSky, 1, n));
        addFrame(out, 0x01, 0x22, gnssInfo(glnSky, 2, n));
    }
    return out;
}
