// The RINEX converter run as the dialog runs it, on logs a receiver would
// write: one made from an hour of a real reference station (its observations
// as raw-measurement frames, its broadcast ephemerides as ephemeris frames),
// which rtklib must then position exactly as it positions the station's own
// files, and small logs of what goes wrong.
#include "suite_files.h"
#include "RinexText.h"
#include "file_going_out.h"
#include "keobin_reader.h"
#include "keobin_records.h"
#include "preload_list.h"
#include "rtcm3_mixed_streams.h"
#include "time_limits.h"
#include "own_mounts.h"
#include "skip_reasons.h"
#include "unprivileged_child.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString stationDir = QStringLiteral(ORBALYX_TEST_DATA "/rinex-0759");
const QString stationObs = stationDir + QStringLiteral("/07590920.05o");
const QString stationNav = stationDir + QStringLiteral("/07590920.05n");
const double gpsPi = 3.1415926535898;

QString converter()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tools/k2rnx.exe");
}



template <typename Record> QByteArray frame(int cls, int sub, const Record &record, int size = -1)
{
    return keobin_make_frame(
        cls, sub,
        QByteArray(reinterpret_cast<const char *>(&record), size < 0 ? int(sizeof record) : size));
}

// ---------------------------------------------------------------- station

// One observation of the station's files as printed: the value's text, the
// loss-of-lock indicator.
struct Printed
{
    QByteArray text; // trimmed, empty when blank
    int lli = 0;
};

struct StationEpoch
{
    int week = 0;
    double tow = 0;
    QByteArray time;                           // "2005 04 02 00 00 30.0050000"
    QMap<int, QMap<QByteArray, Printed>> sats; // prn -> observation type
};

double value(const QByteArray &text)
{
    QByteArray t = text.trimmed();
    t.replace('D', 'E');
    return t.toDouble();
}

void gpsTime(int year, int month, int day, int hour, int minute, double second, int &week,
             double &tow)
{
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1980, 1, 6).toJulianDay();
    week = int(days / 7);
    tow = double(days % 7) * 86400 + hour * 3600 + minute * 60 + second;
}

// The RINEX 2.10 observation file of the station.
QList<StationEpoch> readStationObs(QList<QByteArray> *types)
{
    const QList<QByteArray> lines = readFile(stationObs).split('\n');
    int i = 0;
    for (; i < lines.size() && !lines[i].contains("END OF HEADER"); ++i)
        if (lines[i].mid(60).startsWith("# / TYPES OF OBSERV"))
            *types = lines[i].left(60).simplified().split(' ').mid(1);
    QList<StationEpoch> epochs;
    for (++i; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l.size() < 32)
            continue;
        const int flag = l.mid(28, 1).toInt(), count = l.mid(29, 3).toInt();
        if (flag > 1) { // an event and its lines
            i += count;
            continue;
        }
        StationEpoch e;
        const int year = 2000 + l.mid(1, 2).toInt();
        gpsTime(year, l.mid(4, 2).toInt(), l.mid(7, 2).toInt(), l.mid(10, 2).toInt(),
                l.mid(13, 2).toInt(), l.mid(15, 11).toDouble(), e.week, e.tow);
        e.time = QByteArray::number(year) + l.mid(3, 12).replace(' ', '0') + l.mid(15, 11);
        for (int k = 0; k < 5; ++k)
            e.time[4 + 3 * k] = ' ';
        QList<int> prns;
        QByteArray list = l.mid(32, 36);
        for (int k = 12; k < count; k += 12)
            list += lines[++i].mid(32, 36);
        for (int k = 0; k < count; ++k)
            prns << list.mid(3 * k + 1, 2).toInt();
        for (int prn : prns) {
            QByteArray row;
            for (int k = 0; k < types->size(); k += 5)
                row += lines[++i].leftJustified(80, ' ');
            for (int k = 0; k < types->size(); ++k) {
                const QByteArray field = row.mid(16 * k, 16);
                e.sats[prn][types->at(k)] = {field.left(14).trimmed(),
                                             field.at(14) == ' ' ? 0 : field.mid(14, 1).toInt()};
            }
        }
        epochs << e;
    }
    return epochs;
}

int uraIndex(double metres)
{
    const double bounds[] = {2.4, 3.4, 4.85, 6.85, 9.65, 13.65, 24,  48,
                             96,  192, 384,  768,  1536, 3072,  6144};
    int n = 0;
    while (n < 15 && metres > bounds[n])
        ++n;
    return n;
}

// The station's broadcast ephemerides as MSG-GPSEPH frames and its
// ionosphere and UTC parameters as MSG-GPSION and MSG-GPSUTC, each integer at
// the scale the GPS interface document gives the field.
QByteArray stationNavigationFrames()
{
    const QList<QByteArray> lines = readFile(stationNav).split('\n');
    QByteArray out;
    int i = 0;
    MsgGnssIon ion{};
    MsgGnssUtc utc{};
    for (; !lines[i].contains("END OF HEADER"); ++i) {
        const QByteArray &l = lines[i];
        if (l.mid(60).startsWith("ION ALPHA")) {
            ion.Alpha0 = int8_t(std::lround(std::ldexp(value(l.mid(2, 12)), 30)));
            ion.Alpha1 = int8_t(std::lround(std::ldexp(value(l.mid(14, 12)), 27)));
            ion.Alpha2 = int8_t(std::lround(std::ldexp(value(l.mid(26, 12)), 24)));
            ion.Alpha3 = int8_t(std::lround(std::ldexp(value(l.mid(38, 12)), 24)));
        } else if (l.mid(60).startsWith("ION BETA")) {
            ion.Beta0 = int8_t(std::lround(std::ldexp(value(l.mid(2, 12)), -11)));
            ion.Beta1 = int8_t(std::lround(std::ldexp(value(l.mid(14, 12)), -14)));
            ion.Beta2 = int8_t(std::lround(std::ldexp(value(l.mid(26, 12)), -16)));
            ion.Beta3 = int8_t(std::lround(std::ldexp(value(l.mid(38, 12)), -16)));
        } else if (l.mid(60).startsWith("DELTA-UTC")) {
            utc.A0UTC = int32_t(std::lround(std::ldexp(value(l.mid(3, 19)), 30)));
            utc.A1UTC = int32_t(std::lround(std::ldexp(value(l.mid(22, 19)), 50)));
            utc.Tot = uint8_t(l.mid(41, 9).toInt() / 4096);
            utc.Wnt = uint8_t(l.mid(50, 9).toInt() & 0xFF);
        } else if (l.mid(60).startsWith("LEAP SECONDS")) {
            utc.Dtls = utc.Dtlf = int8_t(l.left(6).toInt());
        }
    }
    ion.Valid = utc.Valid = 1;
    out += frame(0x08, 0x06, ion) + frame(0x08, 0x05, utc);
    for (++i; i + 7 < lines.size(); i += 8) {
        if (lines[i].trimmed().isEmpty())
            break;
        QList<double> v;
        const QByteArray &l = lines[i];
        for (int k = 0; k < 3; ++k)
            v << value(l.mid(22 + 19 * k, 19));
        for (int r = 1; r <= 7; ++r)
            for (int k = 0; k < 4; ++k)
                v << value(lines[i + r].mid(3 + 19 * k, 19));
        int week;
        double toc;
        gpsTime(2000 + l.mid(3, 2).toInt(), l.mid(6, 2).toInt(), l.mid(9, 2).toInt(),
                l.mid(12, 2).toInt(), l.mid(15, 2).toInt(), l.mid(17, 5).toDouble(), week, toc);
        auto r = [](double x, int e) { return std::llround(std::ldexp(x, e)); };
        auto sc = [](double x, int e) { return std::llround(std::ldexp(x / gpsPi, e)); };
        MsgGpsEph e{};
        e.Af0 = int32_t(r(v[0], 31));
        e.Af1 = int16_t(r(v[1], 43));
        e.Af2 = int8_t(r(v[2], 55));
        e.Crs = int16_t(r(v[4], 5));
        e.DeltaN = int16_t(sc(v[5], 43));
        e.M0 = int32_t(sc(v[6], 31));
        e.Cuc = int16_t(r(v[7], 29));
        e.Es = uint32_t(r(v[8], 33));
        e.Cus = int16_t(r(v[9], 29));
        e.Sqra = uint32_t(r(v[10], 19));
        e.Toe = uint16_t(std::lround(v[11] / 16));
        e.Cic = int16_t(r(v[12], 29));
        e.Omega0 = int32_t(sc(v[13], 31));
        e.Cis = int16_t(r(v[14], 29));
        e.i0 = int32_t(sc(v[15], 31));
        e.Crc = int16_t(r(v[16], 5));
        e.w = int32_t(sc(v[17], 31));
        e.OmegaDot = int32_t(sc(v[18], 43));
        e.IDOT = int16_t(sc(v[19], 43));
        e.WN = uint16_t(int(v[21]) % 1024);
        e.Ura = uint8_t(uraIndex(v[23]));
        e.Health = uint8_t(v[24]);
        e.Tgd = int8_t(r(v[25], 31));
        e.Iodc = uint16_t(v[26]);
        e.Toc = uint32_t(std::lround(toc / 16));
        e.Svid = uint8_t(l.left(2).toInt());
        e.Valid = 1;
        out += frame(0x08, 0x07, e);
        // Not every frame comes alone: text and stray bytes between them.
        if (out.size() % 3 == 0)
            out += "$GPTXT,01,01,02,ANTENNA OK*35\r\n\xba\x01\x02";
    }
    return out;
}

// Each epoch of the station as one RXM-MEASX frame of antenna 0: L1 C/A
// (C1, L1) as signal 0, L2 (P2, L2) as signal 1. A loss of lock the station
// flagged, or a phase it did not have the epoch before, makes the signal's
// lock time start again.
QByteArray stationMeasurementFrames(const QList<StationEpoch> &epochs)
{
    QByteArray out;
    QMap<QPair<int, int>, int> lock;
    for (int i = 0; i < epochs.size(); ++i) {
        const StationEpoch &e = epochs[i];
        RxmMeasX m{};
        m.RcvTime = e.tow;
        m.WN = int16_t(e.week);
        m.LeapS = 13;
        int n = 0;
        for (auto sat = e.sats.begin(); sat != e.sats.end(); ++sat) {
            const char *codes[2][2] = {{"C1", "L1"}, {"P2", "L2"}};
            for (int signal = 0; signal < 2; ++signal) {
                const Printed pr = sat->value(codes[signal][0]);
                const Printed cp = sat->value(codes[signal][1]);
                if (pr.text.isEmpty() && cp.text.isEmpty())
                    continue;
                rxm_measx_meas &r = m.Meas[n++];
                r.PrMes = pr.text.toDouble();
                r.CpMes = cp.text.toDouble();
                r.Gnssid = 0;
                r.Svid = uint8_t(sat.key());
                r.Freqid = uint8_t(signal);
                int &t =
                    lock.insert({sat.key(), signal}, lock.value({sat.key(), signal}, 2000)).value();
                // Locked again shortly before the epoch, the later the
                // more often it slipped in a row.
                const bool absentBefore =
                    i > 0 &&
                    epochs[i - 1].sats.value(sat.key()).value(codes[signal][1]).text.isEmpty();
                t = cp.lli & 1 || absentBefore ? std::min(t / 2, 1000) : std::min(t + 30000, 65535);
                r.Locktime = uint16_t(t);
                r.CN0 = 45;
                r.TrkStat = uint8_t((pr.text.isEmpty() ? 0 : 1) | (cp.text.isEmpty() ? 0 : 2) |
                                    (cp.lli & 2 ? 0 : 4));
            }
        }
        m.NumMeas = uint8_t(n);
        out += frame(0x03, 0x10, m, 16 + 32 * n);
    }
    return out;
}

// The frequency channel a GLONASS satellite of the multi-system log sends on.
int glonassChannel(int prn)
{
    return prn % 14 - 7;
}

// The receiver's satellite positions frame, for the frequency channels of
// the GLONASS satellites of the multi-system log.
QByteArray glonassChannelsFrame()
{
    RxmSvPos p{};
    p.NumMeas = 24;
    for (int k = 0; k < 24; ++k) {
        p.Sats[k].Gnssid = 2;
        p.Sats[k].Svid = uint8_t(1 + k);
        p.Sats[k].GlnFreqid = uint8_t(glonassChannel(1 + k) + 7);
    }
    return frame(0x03, 0x11, p, 16 + 48 * 24);
}

// How fast the range to a satellite of the station changes at epoch i, m/s:
// from its L1 phase at the epochs around it, or its C1 pseudorange where a
// phase is missing or slipped; 0 when it has no neighbour.
double rangeRate(const QList<StationEpoch> &epochs, int i, int prn)
{
    const double l1 = 299792458.0 / 1575.42e6;
    const auto between = [&](int a, int b, double &rate) {
        if (a < 0 || b >= epochs.size())
            return false;
        const auto &x = epochs[a].sats.value(prn), &y = epochs[b].sats.value(prn);
        const double seconds = epochs[b].tow - epochs[a].tow;
        if (!x.value("L1").text.isEmpty() && !y.value("L1").text.isEmpty() &&
            !(y.value("L1").lli & 1)) {
            rate = l1 * (value(y.value("L1").text) - value(x.value("L1").text)) / seconds;
            return true;
        }
        if (x.value("C1").text.isEmpty() || y.value("C1").text.isEmpty())
            return false;
        rate = (value(y.value("C1").text) - value(x.value("C1").text)) / seconds;
        return true;
    };
    double rate = 0;
    return between(i - 1, i + 1, rate) || between(i, i + 1, rate) || between(i - 1, i, rate) ? rate
                                                                                             : 0;
}

// The station's hour as a receiver of four systems would log it: each real
// satellite's observations also under Galileo, BDS and GLONASS (where its
// number is one of its own), GPS, Galileo and BDS on three signals (L1 giving the
// third), about a hundred measurements an epoch sent in frames of at most 32
// in the receiver's order. Lock times count on while a phase comes every
// epoch and start again after a slip or an absence. The Dopplers are the
// range rates on each signal's carrier (GLONASS on its frequency channel).
QList<QList<QByteArray>> multiSystemEpochs(const QList<StationEpoch> &epochs, int week = 0)
{
    struct Signal
    {
        int gnssid, index;
        const char *pr, *cp;
        double megahertz;
    };
    const Signal signals[] = {
        {0, 0, "C1", "L1", 1575.42},   {0, 1, "P2", "L2", 1227.60},  {0, 2, "C1", "L1", 1176.45},
        {3, 7, "C1", "L1", 1575.42},   {3, 8, "P2", "L2", 1176.45},  {3, 9, "C1", "L1", 1207.14},
        {1, 11, "C1", "L1", 1561.098}, {1, 13, "P2", "L2", 1268.52}, {1, 14, "C1", "L1", 1575.42},
        {2, 5, "C1", "L1", 1602},      {2, 6, "P2", "L2", 1246}};
    QList<QList<QByteArray>> out;
    QMap<QPair<int, int>, int> lock; // (satellite, signal) -> ms
    QMap<QPair<int, int>, int> lastSeen;
    for (int i = 0; i < epochs.size(); ++i) {
        const StationEpoch &e = epochs[i];
        QList<rxm_measx_meas> all;
        for (const Signal &g : signals)
            for (auto sat = e.sats.begin(); sat != e.sats.end(); ++sat) {
                if (g.gnssid == 2 && sat.key() > 24)
                    continue;
                const Printed pr = sat->value(g.pr), cp = sat->value(g.cp);
                if (pr.text.isEmpty() && cp.text.isEmpty())
                    continue;
                rxm_measx_meas r{};
                r.PrMes = pr.text.toDouble();
                r.CpMes = cp.text.toDouble();
                const double megahertz =
                    g.gnssid == 2
                        ? g.megahertz + glonassChannel(sat.key()) * (g.index == 5 ? 0.5625 : 0.4375)
                        : g.megahertz;
                r.DoMes = float(-rangeRate(epochs, i, sat.key()) * megahertz * 1e6 / 299792458.0);
                r.Gnssid = uint8_t(g.gnssid);
                r.Svid = uint8_t(sat.key());
                r.Freqid = uint8_t(g.index);
                const QPair<int, int> key{sat.key(), g.index};
                int &t = lock[key];
                const bool continuous = !(cp.lli & 1) && lastSeen.value(key, -2) == i - 1;
                t = continuous ? std::min(t + 30000, 65535) : 1000;
                lastSeen[key] = i;
                r.Locktime = uint16_t(t);
                r.CN0 = uint8_t(38 + sat.key() % 10);
                r.TrkStat = uint8_t((pr.text.isEmpty() ? 0 : 1) | (cp.text.isEmpty() ? 0 : 2) |
                                    (cp.lli & 2 ? 0 : 4));
                all << r;
            }
        QList<QByteArray> frames;
        for (int from = 0; from < all.size(); from += 32) {
            RxmMeasX m{};
            m.RcvTime = e.tow;
            m.WN = int16_t(week ? week : e.week);
            m.LeapS = 13;
            const int n = int(std::min<qsizetype>(32, all.size() - from));
            m.NumMeas = uint8_t(n);
            for (int k = 0; k < n; ++k)
                m.Meas[k] = all[from + k];
            frames << frame(0x03, 0x10, m, 16 + 32 * n);
        }
        out << frames;
    }
    return out;
}

// A frame of the receiver dated otherwise.
QByteArray redated(QByteArray f, double tow, int week = -1)
{
    const int len = qFromLittleEndian<quint16>(f.constData() + 2);
    QByteArray payload = f.mid(6, len);
    std::memcpy(payload.data(), &tow, sizeof tow);
    if (week >= 0) {
        const qint16 wn = qint16(week);
        std::memcpy(payload.data() + 8, &wn, sizeof wn);
    }
    return keobin_make_frame(0x03, 0x10, payload);
}

// The measurement records of a frame, 32 bytes each.
QList<QByteArray> recordsOf(const QByteArray &f)
{
    QList<QByteArray> out;
    const int n = quint8(f[6 + 11]);
    for (int k = 0; k < n; ++k)
        out << f.mid(6 + 16 + 32 * k, 32);
    return out;
}

// Records as one frame dated as `like`.
QByteArray measxFrameOf(const QByteArray &like, const QList<QByteArray> &records)
{
    QByteArray payload = like.mid(6, 16);
    payload[11] = char(records.size());
    for (const QByteArray &r : records)
        payload += r;
    return keobin_make_frame(0x03, 0x10, payload);
}

// A log as the epochs' frames in the order they came.
using Log = QList<QList<QByteArray>>;

// Each epoch of `log` again with the records `change` keeps (as it changes
// them), in frames of at most `perFrame` in the receiver's order; with
// `lastAlone` the epoch's last satellite in a frame of its own after them.
Log reshaped(const Log &log, const std::function<bool(QByteArray &, int)> &change,
             int perFrame = 32, bool lastAlone = false)
{
    Log out;
    for (int e = 0; e < log.size(); ++e) {
        QList<QByteArray> records, alone;
        for (const QByteArray &f : log[e])
            for (QByteArray r : recordsOf(f))
                if (change(r, e))
                    records << r;
        if (lastAlone && !records.isEmpty()) {
            const QByteArray last = records.last().mid(20, 2);
            QList<QByteArray> rest;
            for (const QByteArray &r : records)
                (r.mid(20, 2) == last ? alone : rest) << r;
            records = rest;
        }
        QList<QByteArray> frames;
        for (int from = 0; from < records.size(); from += perFrame)
            frames << measxFrameOf(log[e][0], records.mid(from, perFrame));
        if (!alone.isEmpty())
            frames << measxFrameOf(log[e][0], alone);
        out << frames;
    }
    return out;
}

// A record's fields.
template <typename T> T fieldOf(const QByteArray &r, int at)
{
    T v;
    std::memcpy(&v, r.constData() + at, sizeof v);
    return v;
}
template <typename T> void setField(QByteArray &r, int at, T v)
{
    std::memcpy(r.data() + at, &v, sizeof v);
}

// The wavelength of a record's carrier, m.
double wavelengthOf(const QByteArray &r)
{
    const int gnssid = quint8(r[20]), svid = quint8(r[21]), signal = quint8(r[23]);
    const QMap<int, double> megahertz{{0, 1575.42},  {1, 1227.60},  {2, 1176.45}, {3, 1575.42},
                                      {7, 1575.42},  {8, 1176.45},  {9, 1207.14}, {11, 1561.098},
                                      {13, 1268.52}, {14, 1575.42}, {5, 1602},    {6, 1246}};
    double mhz = megahertz.value(signal);
    if (gnssid == 2)
        mhz += glonassChannel(svid) * (signal == 5 ? 0.5625 : 0.4375);
    return 299792458.0 / (mhz * 1e6);
}

// A car's way over a day at 30 m/s: a turn of 90 degrees over 10 s each
// minute, a stop of 30 s every four minutes (braking and setting off at
// 3 m/s^2) or none; where it is and how fast it goes, east and north, `t`
// seconds after it set out (steps of 0.1 s).
struct Car
{
    std::vector<double> x{0}, y{0}, vx{0}, vy{0};

    explicit Car(bool stops = true)
    {
        double heading = 0, px = 0, py = 0;
        for (int k = 1; k <= 36000; ++k) {
            const double t = k / 10.0, m = stops ? std::fmod(t, 240) : 0;
            const double speed = m < 100   ? 30
                                 : m < 110 ? 30 * (110 - m) / 10
                                 : m < 140 ? 0
                                 : m < 150 ? 30 * (m - 140) / 10
                                           : 30;
            if (std::fmod(t, 60) >= 40 && std::fmod(t, 60) < 50)
                heading += gpsPi / 2 / 100;
            px += speed * std::sin(heading) / 10;
            py += speed * std::cos(heading) / 10;
            x.push_back(px);
            y.push_back(py);
            vx.push_back(speed * std::sin(heading));
            vy.push_back(speed * std::cos(heading));
        }
    }
};

// A record as the receiver in the car measures it `t` seconds after it set
// out: each satellite seen in a direction of its own, its range shorter by
// how far the car came towards it, its Doppler by how fast.
const Car &carOf(bool stops)
{
    static const Car withStops(true), without(false);
    return stops ? withStops : without;
}

size_t carStep(const Car &car, double t)
{
    return std::min<size_t>(car.x.size() - 1, size_t(std::lround(t * 10)));
}

void moved(QByteArray &r, double t, bool stops = true)
{
    const Car &car = carOf(stops);
    const size_t k = carStep(car, t);
    const int key = quint8(r[20]) * 37 + quint8(r[21]) * 53;
    const double azimuth = (key % 360) * gpsPi / 180;
    const double elevation = (15 + (quint8(r[21]) * 29) % 60) * gpsPi / 180;
    const double east = std::cos(elevation) * std::sin(azimuth),
                 north = std::cos(elevation) * std::cos(azimuth);
    const double range = -(east * car.x[k] + north * car.y[k]);
    const double rate = -(east * car.vx[k] + north * car.vy[k]);
    const double lambda = wavelengthOf(r);
    if (fieldOf<double>(r, 0) != 0)
        setField<double>(r, 0, fieldOf<double>(r, 0) + range);
    if (fieldOf<double>(r, 8) != 0)
        setField<double>(r, 8, fieldOf<double>(r, 8) + range / lambda);
    setField<float>(r, 16, float(fieldOf<float>(r, 16) - rate / lambda));
}

// The receiver's fix (NAV-PV) `t` seconds after the car set out, or of a
// receiver standing still: where it is and how fast it goes.
QByteArray fixFrame(double t, bool car)
{
    NavPv p{};
    p.PosValid = 7;
    p.VelValid = 7;
    double east = 0, north = 0, speed = 0;
    if (car) {
        const Car &c = carOf(true);
        const size_t k = carStep(c, t);
        east = c.x[k];
        north = c.y[k];
        speed = std::hypot(c.vx[k], c.vy[k]);
    }
    const double earth = 6371000, latitude = 40.0;
    p.Latitude = latitude + north / earth * 180 / gpsPi;
    p.Longitude = 116.0 + east / (earth * std::cos(latitude * gpsPi / 180)) * 180 / gpsPi;
    p.Height = 60.0f;
    p.Speed3D = float(speed);
    p.Speed2D = float(speed);
    return frame(0x01, 0x03, p);
}

// The same fix as a receiver's GGA sentence: its place alone.
QByteArray ggaFix(double t, bool car)
{
    double east = 0, north = 0;
    if (car) {
        const Car &c = carOf(true);
        const size_t k = carStep(c, t);
        east = c.x[k];
        north = c.y[k];
    }
    const double earth = 6371000, latitude = 40.0;
    const double lat = latitude + north / earth * 180 / gpsPi;
    const double lon = 116.0 + east / (earth * std::cos(latitude * gpsPi / 180)) * 180 / gpsPi;
    const QByteArray body =
        QString::asprintf("GPGGA,000000.00,%02d%010.7f,N,%03d%010.7f,E,1,12,0.8,60.000,M,0.000,M,,",
                          int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60)
            .toLatin1();
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A frame of the measurements of `from` whose signals none of the frames of
// `epoch` give; empty when there are none.
QByteArray lackingOnly(const QList<QByteArray> &from, const QList<QByteArray> &epoch)
{
    const auto records = recordsOf;
    // System byte, satellite, signal.
    const auto key = [](const QByteArray &r) { return r.mid(20, 2) + r.mid(23, 1); };
    QSet<QByteArray> given;
    for (const QByteArray &f : epoch)
        for (const QByteArray &r : records(f))
            given << key(r);
    QByteArray kept;
    int n = 0;
    for (const QByteArray &f : from)
        for (const QByteArray &r : records(f))
            if (!given.contains(key(r)) && n < 32) {
                kept += r;
                ++n;
            }
    if (n == 0)
        return QByteArray();
    QByteArray payload = from[0].mid(6, 16);
    payload[11] = char(n);
    return keobin_make_frame(0x03, 0x10, payload + kept);
}

int weekOf(const QByteArray &f)
{
    qint16 week;
    std::memcpy(&week, f.constData() + 6 + 8, sizeof week);
    return week;
}

double towOf(const QByteArray &f)
{
    double tow;
    std::memcpy(&tow, f.constData() + 6, sizeof tow);
    return tow;
}

// Epochs `from` to `to` of a 30 s log as a receiver logging `steps` times
// every 30 s would give them: each signal's values drawn straight between
// the epochs around, where both give it, its lock time counting on.
Log perStep(const Log &log, int from, int to, int steps)
{
    Log out;
    for (int i = from; i < to; ++i) {
        QMap<QByteArray, QByteArray> next;
        for (const QByteArray &f : log[i + 1])
            for (const QByteArray &r : recordsOf(f))
                next.insert(r.mid(20, 2) + r.mid(23, 1), r);
        for (int k = 0; k < steps; ++k) {
            const double part = double(k) / steps;
            QList<QByteArray> records;
            for (const QByteArray &f : log[i])
                for (QByteArray r : recordsOf(f)) {
                    const QByteArray later = next.value(r.mid(20, 2) + r.mid(23, 1));
                    if (later.isEmpty())
                        continue;
                    for (const int at : {0, 8})
                        if (fieldOf<double>(r, at) != 0 && fieldOf<double>(later, at) != 0)
                            setField<double>(
                                r, at,
                                fieldOf<double>(r, at) +
                                    (fieldOf<double>(later, at) - fieldOf<double>(r, at)) * part);
                    setField<float>(
                        r, 16,
                        float(fieldOf<float>(r, 16) +
                              (fieldOf<float>(later, 16) - fieldOf<float>(r, 16)) * part));
                    setField<quint16>(
                        r, 24,
                        quint16(std::min(fieldOf<quint16>(r, 24) + 30000 * k / steps, 65535)));
                    records << r;
                }
            const QByteArray like = redated(log[i][0], towOf(log[i][0]) + 30.0 * k / steps);
            QList<QByteArray> frames;
            for (int at = 0; at < records.size(); at += 32)
                frames << measxFrameOf(like, records.mid(at, 32));
            out << frames;
        }
    }
    return out;
}

// ---------------------------------------------------------------- output

struct ConvertedObs
{
    QList<QByteArray> header;
    QList<QByteArray> types; // of GPS
    QList<QByteArray> times;
    QMap<QByteArray, QMap<int, QMap<QByteArray, Printed>>> values; // time -> prn -> type
};

ConvertedObs readConverted(const QString &path)
{
    ConvertedObs c;
    const QList<QByteArray> lines = readFile(path).split('\n');
    int i = 0;
    for (; i < lines.size(); ++i) {
        c.header << lines[i];
        if (lines[i].mid(60).startsWith("SYS / # / OBS TYPES") && lines[i].startsWith('G'))
            c.types = lines[i].left(60).simplified().split(' ').mid(2);
        if (lines[i].mid(60).startsWith("END OF HEADER"))
            break;
    }
    QByteArray time;
    for (++i; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l.startsWith('>')) {
            time = l.mid(2, 27);
            c.times << time;
            continue;
        }
        if (!l.startsWith('G'))
            continue;
        const QByteArray row = l.leftJustified(3 + 16 * c.types.size(), ' ');
        for (int k = 0; k < c.types.size(); ++k) {
            const QByteArray field = row.mid(3 + 16 * k, 16);
            c.values[time][l.mid(1, 2).toInt()][c.types[k]] = {
                field.left(14).trimmed(), field.at(14) == ' ' ? 0 : field.mid(14, 1).toInt()};
        }
    }
    return c;
}

// Every field of an observation file's epochs: epoch line, satellite and
// observation type to the field as written.
QMap<QByteArray, QByteArray> fieldsOf(const QByteArray &obs)
{
    QMap<char, QList<QByteArray>> types;
    QMap<QByteArray, QByteArray> fields;
    char system = 0;
    bool header = true;
    QByteArray time;
    for (const QByteArray &l : obs.split('\n')) {
        if (header) {
            if (l.mid(60).startsWith("SYS / # / OBS TYPES")) {
                if (l[0] != ' ')
                    system = l[0];
                types[system] += l.mid(7, 53).simplified().split(' ');
            }
            header = !l.mid(60).startsWith("END OF HEADER");
            continue;
        }
        if (l.startsWith('>')) {
            time = l.mid(2, 27);
            continue;
        }
        if (l.isEmpty())
            continue;
        const QList<QByteArray> &t = types.value(l[0]);
        for (int k = 0; k < t.size(); ++k) {
            const QByteArray field = l.mid(3 + 16 * k, 16).leftJustified(16, ' ');
            if (!field.left(14).trimmed().isEmpty())
                fields.insert(time + ' ' + l.left(3) + ' ' + t[k], field);
        }
    }
    return fields;
}

// How many pseudoranges an observation file holds, of every system.
int pseudorangesWritten(const QByteArray &obs)
{
    const QList<QByteArray> keys = fieldsOf(obs).keys();
    return int(std::count_if(keys.begin(), keys.end(),
                             [](const QByteArray &key) { return key.at(key.size() - 3) == 'C'; }));
}

// How many valid pseudoranges the measurement frames of a log hold.
int pseudorangesIn(const QByteArray &log)
{
    int count = 0;
    for (qsizetype at = 0; at + 6 <= log.size();) {
        if (quint8(log[at]) != 0xBA || quint8(log[at + 1]) != 0xCE) {
            ++at;
            continue;
        }
        const int len = qFromLittleEndian<quint16>(log.constData() + at + 2);
        const QByteArray f = log.mid(at, 6 + len + 4);
        if (f[4] == 0x03 && f[5] == 0x10)
            for (const QByteArray &r : recordsOf(f))
                count += quint8(r[30]) & 1;
        at += f.size();
    }
    return count;
}

struct Run
{
    int code = -1;
    QByteArray out, err;
};

Run finished(QProcess &p)
{
    Run r;
    if (!p.waitForFinished(time_limit(60000)))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// unprivileged: as a user that permissions bind, also when the suite runs as
// root; its temporary files then go to `tmp`, which that user may write.
Run runConverter(const QStringList &arguments, bool unprivileged = false,
                 const QString &tmp = QString())
{
    QProcess p;
    if (unprivileged) {
        unprivileged_child::runUnprivileged(p);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(environment);
    }
    p.start(converter(), arguments);
    return finished(p);
}

QStringList arguments(const QString &output, const QString &input, double interval = 1)
{
    return {
        "-n", QString::number(interval), "-r", "Ann", "-a", "Pemrix Lab", "-b", "Bo", "-o", output,
        input};
}

// rtklib's single-point positions: GPS time of week to ECEF.
QMap<QByteArray, QList<double>> positions(const QString &obs, const QString &nav,
                                          const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("rnx2rtkp"), {"-p", "0", "-e", "-o", out, obs, nav});
    QMap<QByteArray, QList<double>> result;
    if (!p.waitForFinished(time_limit(120000)) || p.exitCode() != 0)
        return result;
    for (const QByteArray &line : readFile(out).split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (line.startsWith('%') || f.size() < 5)
            continue;
        result[f[0] + ' ' + f[1]] = {f[2].toDouble(), f[3].toDouble(), f[4].toDouble()};
    }
    return result;
}

// ---------------------------------------------------------------- small logs

QByteArray measxFrame(double tow, int satellites, int claimed = -1, int antenna = 0)
{
    RxmMeasX m{};
    m.RcvTime = tow;
    m.WN = 2410;
    m.NumMeas = uint8_t(claimed < 0 ? satellites : claimed);
    m.Antenna = uint8_t(antenna);
    for (int k = 0; k < satellites && k < 32; ++k) {
        rxm_measx_meas &r = m.Meas[k];
        r.PrMes = 20000000.0 + 1000 * k;
        r.CpMes = 105000000.0 + 5000 * k;
        r.DoMes = float(-100 * k);
        r.Gnssid = 0;
        r.Svid = uint8_t(1 + k);
        r.Locktime = 100;
        r.CN0 = 40;
        r.TrkStat = 0x07;
    }
    const int records = std::min(satellites, 32);
    QByteArray payload(reinterpret_cast<const char *>(&m), 16 + 32 * records);
    // Records past the 32 a frame can hold, as a receiver that miscounts
    // would send them.
    for (int k = 32; k < satellites; ++k)
        payload += QByteArray(reinterpret_cast<const char *>(&m.Meas[0]), 32);
    return keobin_make_frame(0x03, 0x10, payload);
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One measurement of a small log: the system byte, the satellite, the
// receiver's signal index and the lock time in ms.
struct Meas
{
    int gnssid, svid, signal;
    int lock = 5000;
};

QList<Meas> gpsSats(int first, int last, int signal = 0, int lock = 5000)
{
    QList<Meas> list;
    for (int svid = first; svid <= last; ++svid)
        list.append({0, svid, signal, lock});
    return list;
}

// `shift` moves every pseudorange, as a frame of another time would.
QByteArray measxOf(double tow, const QList<Meas> &list, int week = 2410, double shift = 0,
                   int leap = 18)
{
    RxmMeasX m{};
    m.RcvTime = tow;
    m.WN = int16_t(week);
    m.LeapS = int8_t(leap);
    m.NumMeas = uint8_t(list.size());
    for (int k = 0; k < list.size(); ++k) {
        rxm_measx_meas &r = m.Meas[k];
        r.PrMes = 20000000.0 + 1000 * list[k].svid + 10 * list[k].signal + shift;
        r.CpMes = 105000000.0 + 5000 * list[k].svid;
        r.DoMes = -100;
        r.Gnssid = uint8_t(list[k].gnssid);
        r.Svid = uint8_t(list[k].svid);
        r.Freqid = uint8_t(list[k].signal);
        r.Locktime = uint16_t(list[k].lock);
        r.CN0 = 40;
        r.TrkStat = 0x07;
    }
    return frame(0x03, 0x10, m, 16 + 32 * int(list.size()));
}

// `n` epochs `step` seconds apart, each of the same satellites.
QByteArray epochsOf(double from, double step, int n, const QList<Meas> &list)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += measxOf(from + step * i, list);
    return out;
}

// One epoch of G01 on L1 C/A with the lock time given, `step` seconds apart.
QByteArray locksOf(double step, const QList<int> &locks)
{
    QByteArray out;
    for (int i = 0; i < locks.size(); ++i)
        out += measxOf(115200 + step * i, {{0, 1, 0, locks[i]}});
    return out;
}

struct WrittenObs
{
    QList<QByteArray> header;
    QList<QByteArray> times;
    QList<int> satellites; // of each epoch, as its line says
    QList<int> lines;      // of each epoch, as follow it
    QList<int> g01Lli;     // of G01's first phase in each epoch, -1 without it
};

WrittenObs readWritten(const QString &path)
{
    WrittenObs w;
    const QList<QByteArray> lines = readFile(path).split('\n');
    int i = 0;
    for (; i < lines.size() && !lines[i].contains("END OF HEADER"); ++i)
        w.header << lines[i];
    for (++i; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l.startsWith('>')) {
            w.times << l.mid(2, 27);
            w.satellites << l.mid(32, 3).trimmed().toInt();
            w.lines << 0;
            w.g01Lli << -1;
        } else if (!l.isEmpty() && !w.lines.isEmpty()) {
            ++w.lines.last();
            if (l.startsWith("G01"))
                w.g01Lli.last() = l.leftJustified(80).mid(3 + 16 + 14, 1).trimmed().toInt();
        }
    }
    return w;
}

QByteArray headerValue(const QList<QByteArray> &header, const QByteArray &label)
{
    for (const QByteArray &line : header)
        if (line.mid(60).trimmed() == label)
            return line.left(60);
    return "(none)";
}

// The log converted in a folder of its own: what the converter said, and
// the observation file without the line that dates the conversion.
struct Converted
{
    Run run;
    QByteArray obs;
};

Converted convertLog(const QByteArray &log, double interval)
{
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString output = work.filePath(QStringLiteral("in.rnx"));
    Converted c;
    if (!writeFile(input, log))
        return c;
    c.run = runConverter(arguments(output, input, interval));
    QFile::copy(input,
                QString::fromLatin1(QTest::currentDataTag()).replace('/', '_').replace(' ', '_') +
                    QString::number(log.size()) + ".log");
    for (const QByteArray &line : readFile(output).split('\n'))
        if (line.mid(60).trimmed() != "PGM / RUN BY / DATE")
            c.obs += line + '\n';
    return c;
}

// A frame broken on its way: one bit of its payload turned.
QByteArray damaged(QByteArray frame)
{
    frame[40] = char(frame[40] ^ 0x01);
    return frame;
}

// A GPS ephemeris of G05 in week 2410, its times in 16 s.
QByteArray gpsEphFrame(int toe, int toc)
{
    MsgGpsEph e{};
    e.Svid = 5;
    e.Valid = 1;
    e.Sqra = 2702000000u;
    e.Toe = uint16_t(toe);
    e.Toc = uint32_t(toc);
    e.WN = 2410 % 1024;
    e.Iodc = 40;
    return frame(0x08, 0x07, e);
}

// A BDS ephemeris of C05 in BDS week 1054, its times in 8 s.
QByteArray bdsEphFrame(int toe)
{
    MsgBdsEph e{};
    e.Svid = 5;
    e.Valid = 1;
    e.Sqra = 2651000000u;
    e.Toe = uint32_t(toe);
    e.Toc = uint32_t(toe);
    e.WN = 2410 - 1356;
    e.Iode = 1;
    return frame(0x08, 0x02, e);
}

} // namespace

class TestK2Rnx : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stationPositionsAsItsOwnFiles();
    void hostileLogs_data();
    void hostileLogs();
    void epochOrderAndHeader_data();
    void epochOrderAndHeader();
    void onlyTheRealEpochs_data();
    void onlyTheRealEpochs();
    void realEpochsAmongStrays_data();
    void realEpochsAmongStrays();
    void spoolNeverNamed();
    void temporaryFolder_data();
    void temporaryFolder();
    void missingTemporaryFolder();
    void navigationRecords_data();
    void navigationRecords();
    void navigationName_data();
    void navigationName();
    void earlierFilesKept_data();
    void earlierFilesKept();
    void killedBetweenLinkAndRename();
    void killedAtEachStepOfThePair_data();
    void killedAtEachStepOfThePair();
    void earlierOutputReplaced_data();
    void earlierOutputReplaced();
    void twoConversionsToOneName();
    void fixedFieldsAsPrintf_data();
    void fixedFieldsAsPrintf();
    void wholeLongLogs_data();
    void wholeLongLogs();

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Of rows whose planted frames may lie within the bound, those frames.
    // Of rows whose epochs come closer than every second, their spacing.
    QHash<QByteArray, double> intervals;
    // The car's hour every second (30) and five times a second (150).
    QHash<int, Log> fastCars;
};

void TestK2Rnx::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY2(QFileInfo(converter()).isExecutable(), qPrintable(converter()));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("rnx2rtkp")).isEmpty(),
             "rtklib's rnx2rtkp is needed");
}

void TestK2Rnx::stationPositionsAsItsOwnFiles()
{
    QList<QByteArray> types;
    const QList<StationEpoch> epochs = readStationObs(&types);
    QCOMPARE(epochs.size(), 120);
    QCOMPARE(types, (QList<QByteArray>{"L1", "C1", "L2", "P2"}));

    const QString log = path(QStringLiteral("0759.log"));
    QVERIFY(writeFile(log, "$GPTXT,01,01,02,LOG START*2C\r\n" + stationNavigationFrames() +
                               stationMeasurementFrames(epochs)));
    const QString obs = path(QStringLiteral("0759.rnx"));
    const Run run = runConverter(arguments(obs, log, 30));
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY2(run.out.contains("epochs written: 120, one every 30 s"), run.out.constData());
    QVERIFY2(run.out.contains("ephemerides: "), run.out.constData());
    QVERIFY(QFile::exists(path(QStringLiteral("0759.nav"))));

    // The header: every line 80 columns at most, its label from column 61.
    const ConvertedObs c = readConverted(obs);
    QVERIFY(c.header.size() > 10);
    QMap<QByteArray, QByteArray> header;
    for (const QByteArray &line : c.header) {
        QVERIFY2(line.size() <= 80 && line.size() > 60, line.constData());
        header.insert(line.mid(60).trimmed(), line.left(60));
    }
    QCOMPARE(header.value("RINEX VERSION / TYPE"),
             QByteArray("     3.04           OBSERVATION DATA    G").leftJustified(60));
    QCOMPARE(header.value("MARKER NAME").trimmed(), QByteArray("0759"));
    QCOMPARE(header.value("INTERVAL").trimmed(), QByteArray("30.000"));
    QCOMPARE(header.value("TIME OF FIRST OBS"),
             QByteArray("  2005     4     2     0     0    0.0000000     GPS").leftJustified(60));
    QCOMPARE(header.value("TIME OF LAST OBS"),
             QByteArray("  2005     4     2     0    59   30.0050000     GPS").leftJustified(60));
    QCOMPARE(header.value("LEAP SECONDS").trimmed(), QByteArray("13"));
    QCOMPARE(c.types, (QList<QByteArray>{"C1C", "L1C", "D1C", "S1C", "C2L", "L2L", "D2L", "S2L"}));

    // Every value as the station printed it; loss of lock where the station
    // flagged it or the signal was not there the epoch before (the first
    // epoch included: a phase without history).
    QCOMPARE(c.times.size(), epochs.size());
    const QMap<QByteArray, QByteArray> to3 = {
        {"C1", "C1C"}, {"L1", "L1C"}, {"P2", "C2L"}, {"L2", "L2L"}};
    int compared = 0;
    for (int i = 0; i < epochs.size(); ++i) {
        const StationEpoch &e = epochs[i];
        QCOMPARE(c.times[i], e.time);
        const auto &sats = c.values.value(e.time);
        QCOMPARE(sats.keys(), e.sats.keys());
        for (auto sat = e.sats.begin(); sat != e.sats.end(); ++sat)
            for (auto type = to3.begin(); type != to3.end(); ++type) {
                const Printed original = sat->value(type.key());
                const Printed converted = sats.value(sat.key()).value(type.value());
                QCOMPARE(converted.text, original.text);
                if (!type.key().startsWith('L') || original.text.isEmpty())
                    continue;
                const bool absentBefore =
                    i == 0 || epochs[i - 1].sats.value(sat.key()).value(type.key()).text.isEmpty();
                QVERIFY2((converted.lli & 1) == ((original.lli & 1) | int(absentBefore)),
                         qPrintable(QStringLiteral("%1 G%2 %3")
                                        .arg(QString::fromLatin1(e.time))
                                        .arg(sat.key())
                                        .arg(QString::fromLatin1(type.key()))));
                ++compared;
            }
    }
    QVERIFY(compared > 1500);

    // rtklib positions the converted files as the station's own.
    const auto expected = positions(stationObs, stationNav, path(QStringLiteral("station.pos")));
    const auto actual =
        positions(obs, path(QStringLiteral("0759.nav")), path(QStringLiteral("converted.pos")));
    QVERIFY(expected.size() > 100);
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QList<double> &a = actual[it.key()], &b = it.value();
        const double d = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        QVERIFY2(
            d <= 0.05,
            qPrintable(QStringLiteral("%1: %2 m apart").arg(QString::fromLatin1(it.key())).arg(d)));
    }
}

void TestK2Rnx::hostileLogs_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("folder"); // 0 writable, 1 read-only, 2 a file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");      // on standard error when failing, else output
    QTest::addColumn<QList<int>>("counts"); // satellites of each epoch written

    const QByteArray simulated =
        readFile(QStringLiteral(ORBALYX_SOURCE_DIR "/samples/simulated-1hz-3min.log"));
    const QByteArray good = measxFrame(115200, 3) + measxFrame(115201, 4);
    const QByteArray cut = measxFrame(115202, 5).left(100);
    QByteArray corrupt = measxFrame(115202, 5);
    corrupt[40] = char(corrupt[40] ^ 0x01);

    QTest::newRow("no raw measurements")
        << simulated << 0 << 2 << "no raw measurements (RXM-MEASX) in %1" << QList<int>();
    QTest::newRow("only a truncated frame")
        << cut << 0 << 2 << "no raw measurements (RXM-MEASX) in %1" << QList<int>();
    QTest::newRow("antenna 1 only")
        << measxFrame(115200, 3, -1, 1) << 0 << 2 << "no raw measurements (RXM-MEASX) of antenna 0"
        << QList<int>();
    QTest::newRow("truncated frame at the end")
        << good + cut << 0 << 0 << "epochs written: 2," << QList<int>{3, 4};
    QTest::newRow("corrupt frame between")
        << measxFrame(115200, 3) + corrupt + measxFrame(115201, 4) << 0 << 0 << "epochs written: 2,"
        << QList<int>{3, 4};
    QTest::newRow("claims 200, carries 2")
        << measxFrame(115200, 2, 200) << 0 << 0 << "epochs written: 1," << QList<int>{2};
    QTest::newRow("claims and carries 200")
        << measxFrame(115200, 200) << 0 << 0 << "epochs written: 1," << QList<int>{32};
    QTest::newRow("unwritable output folder")
        << good << 1 << 2 << "cannot write %2: Permission denied" << QList<int>();
    QTest::newRow("output folder is a file")
        << good << 2 << 2 << "cannot write %2: Not a directory" << QList<int>();
}

void TestK2Rnx::hostileLogs()
{
    QFETCH(QByteArray, log);
    QFETCH(int, folder);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QList<int>, counts);
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    const QString output = outDir + QStringLiteral("/in.rnx");
    QVERIFY(writeFile(input, log));
    unprivileged_child::Reachable reachable;
    if (folder == 2) {
        QVERIFY(writeFile(outDir, "a file"));
    } else {
        QVERIFY(QDir().mkpath(outDir));
        if (folder == 1 && unprivileged_child::canDrop()) {
            // Folders of root: nobody may read them but not write.
            QString why;
            if (!reachable.open(outDir, &why))
                QSKIP(qPrintable(why));
            QVERIFY(QFile::setPermissions(work.path(), QFile::permissions(work.path()) |
                                                           QFileDevice::ReadOther));
            QVERIFY(
                QFile::setPermissions(input, QFile::permissions(input) | QFileDevice::ReadOther));
        } else if (folder == 1) {
            QVERIFY(QFile::setPermissions(outDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    }

    // The suite's own temporary folder is private to its user.
    const QString tmp = work.filePath(QStringLiteral("tmp"));
    if (folder == 1)
        QVERIFY(QDir().mkpath(tmp) && chmod(QFile::encodeName(tmp).constData(),
                                            S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX) == 0);
    const Run run = runConverter(arguments(output, input), folder == 1, tmp);
    QFile::setPermissions(outDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(run.code, code);
    said.replace(QLatin1String("%1"), input).replace(QLatin1String("%2"), output);
    if (code != 0) {
        QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
        QCOMPARE(
            folderEntries(work.path()),
            (QStringList{"in.log"} << (folder == 2 ? "out" : "")).filter(QRegularExpression(".")));
        if (folder != 2)
            QCOMPARE(folderEntries(outDir), QStringList());
        return;
    }
    QVERIFY2(run.out.contains(said.toUtf8()), run.out.constData());
    // No ephemeris, so the observation file alone.
    QCOMPARE(folderEntries(outDir), QStringList{"in.rnx"});
    const QList<QByteArray> lines = readFile(output).split('\n');
    QList<int> written;
    for (const QByteArray &line : lines)
        if (line.startsWith('>'))
            written << line.mid(32, 3).trimmed().toInt();
    QCOMPARE(written, counts);
}

void TestK2Rnx::epochOrderAndHeader_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");          // on standard error when failing, else output
    QTest::addColumn<QList<int>>("satellites"); // of each epoch written
    QTest::addColumn<QList<int>>("lli");        // of G01's phase in each epoch; empty: any
    QTest::addColumn<QByteArray>("label");      // a header line, and its value
    QTest::addColumn<QByteArray>("value");

    const QList<Meas> four = gpsSats(1, 4);
    const QList<int> twenty = QList<int>(20, 4);
    QTest::newRow("a week ahead at the start")
        << measxOf(115200, four, 2411) + epochsOf(115200, 1, 20, four) << 1 << 0
        << "1 epochs more than 60 s from both neighbours" << twenty << QList<int>()
        << QByteArray("INTERVAL") << QByteArray("1.000");
    QTest::newRow("a week ahead in the middle")
        << epochsOf(115200, 1, 10, four) + measxOf(115210, four, 2411) +
               epochsOf(115210, 1, 10, four)
        << 1 << 0 << "epochs written: 20," << twenty << QList<int>() << QByteArray()
        << QByteArray();
    QTest::newRow("an hour behind in the middle of 30 s data")
        << epochsOf(115200, 30, 10, four) + measxOf(111600, four) + epochsOf(115500, 30, 10, four)
        << 30 << 0 << "1 epochs more than 300 s from both neighbours" << twenty << QList<int>()
        << QByteArray("TIME OF FIRST OBS")
        << QByteArray("2026     3    16     8     0    0.0000000     GPS");
    // Epochs lost around one do not make it wrong.
    QTest::newRow("lost epochs around one")
        << epochsOf(115200, 1, 10, four) + measxOf(115220, four) + epochsOf(115240, 1, 9, four) << 1
        << 0 << "epochs written: 20," << twenty << QList<int>() << QByteArray() << QByteArray();
    QTest::newRow("most epochs contradicted")
        << epochsOf(115200, 1, 2, four) + measxOf(115200, four, 2412) +
               measxOf(115200, four, 2415) + measxOf(115200, four, 2419)
        << 1 << 2 << "3 of the 5 epochs of %1 left out" << QList<int>() << QList<int>()
        << QByteArray() << QByteArray();

    QList<Meas> galileo, beidou;
    for (int svid = 1; svid <= 30; ++svid)
        galileo.append({3, svid, 7});
    for (int svid = 1; svid <= 32; ++svid)
        beidou.append({1, svid, 11});
    QTest::newRow("an epoch split over two frames")
        << measxOf(115200, gpsSats(1, 32)) + measxOf(115200, galileo.mid(0, 10)) +
               measxOf(115201, gpsSats(1, 32))
        << 1 << 0 << "1 frames joined" << QList<int>{42, 32} << QList<int>() << QByteArray()
        << QByteArray();
    // The third frame gives G01 again with another value: the receiver's
    // next epoch dated as this one, or this one's. With nothing else to
    // tell, the larger group names the epoch, and the frame of the smaller
    // is left out whole: its other values came with the one of another time.
    QTest::newRow("a third frame giving a signal of the epoch again")
        << measxOf(115200, gpsSats(1, 32)) + measxOf(115200, galileo) +
               measxOf(115200, beidou.mid(0, 31) + gpsSats(1, 1), 2410, 50.0)
        << 1 << 0 << "1 stray frames left out" << QList<int>{62} << QList<int>() << QByteArray()
        << QByteArray();
    QTest::newRow("a signal given twice in one frame")
        << measxOf(115200, gpsSats(1, 32)) + measxOf(115200, galileo.mid(0, 29) + galileo.mid(0, 1))
        << 1 << 0 << "1 measurements repeated within their epoch left out (the first kept)"
        << QList<int>{61} << QList<int>() << QByteArray() << QByteArray();

    // Loss of lock, and the first phase of a signal, which has no history.
    QTest::newRow("lock time 0 twice")
        << locksOf(1, {3000, 0, 0}) << 1 << 0 << "epochs written: 3," << QList<int>{1, 1, 1}
        << QList<int>{1, 1, 1} << QByteArray() << QByteArray();
    QTest::newRow("lock time shorter than the spacing")
        << locksOf(30, {20000, 20000, 20000}) << 30 << 0 << "epochs written: 3,"
        << QList<int>{1, 1, 1} << QList<int>{1, 1, 1} << QByteArray() << QByteArray();
    QTest::newRow("lock time covering the spacing, then at its largest")
        << locksOf(30, {30000, 60000, 65535, 65535}) << 30 << 0 << "epochs written: 4,"
        << QList<int>{1, 1, 1, 1} << QList<int>{1, 0, 0, 0} << QByteArray() << QByteArray();
    // At its largest the lock time only says it is longer than it can
    // tell: it covers the epoch before, however far back, not epochs the
    // signal was missing from, longer ago than the lock time itself. The
    // pseudoranges grow as their Doppler of -100 Hz says, so the epoch G01
    // comes back in continues the ranges and is kept.
    const double rangeRate = 100 * 299792458.0 / 1575.42e6;
    const auto moving = [&](double tow, const QList<Meas> &list) {
        return measxOf(tow, list, 2410, rangeRate * (tow - 115200));
    };
    const QList<Meas> g01g02{{0, 1, 0, 65535}, {0, 2, 0, 65535}}, g02{{0, 2, 0, 65535}};
    QTest::newRow("lock time at its largest across epochs without the signal")
        << moving(115200, g01g02) + moving(115230, g01g02) + moving(115260, g02) +
               moving(115290, g02) + moving(115320, g01g02)
        << 30 << 0 << "epochs written: 5," << QList<int>{2, 2, 1, 1, 2}
        << QList<int>{1, 0, -1, -1, 1} << QByteArray() << QByteArray();
    QTest::newRow("lock time at its largest, epochs further apart than it")
        << locksOf(120, {65535, 65535, 65535}) << 30 << 0 << "epochs written: 3,"
        << QList<int>{1, 1, 1} << QList<int>{1, 0, 0} << QByteArray() << QByteArray();
    QTest::newRow("lock time falling between epochs left out")
        << locksOf(1, {5000, 100, 1100, 2100, 3100}) << 2 << 0 << "epochs written: 3,"
        << QList<int>{1, 1, 1} << QList<int>{1, 1, 0} << QByteArray() << QByteArray();

    // The header says the spacing written.
    QTest::newRow("-n 45 on 30 s data")
        << epochsOf(115200, 30, 10, four) << 45 << 0 << "epochs written: 4,"
        << QList<int>{4, 4, 4, 4} << QList<int>() << QByteArray("INTERVAL") << QByteArray("90.000");
    QTest::newRow("a single epoch has no spacing")
        << measxOf(115200, four) << 1 << 0 << "epochs written: 1," << QList<int>{4} << QList<int>()
        << QByteArray("INTERVAL") << QByteArray("(none)");
    // QZSS L1S under its own PRN, 183 for the satellite of PRN 193: J01 1Z.
    QTest::newRow("QZSS L1S PRN") << measxOf(115200, {{5, 193, 19}, {5, 183, 22}}) << 1 << 0
                                  << "QZSS: 1 satellites" << QList<int>{1} << QList<int>()
                                  << QByteArray("SYS / # / OBS TYPES")
                                  << QByteArray("J    8 C1C L1C D1C S1C C1Z L1Z D1Z S1Z");
    // Blank, the alignment being unknown.
    QTest::newRow("GLONASS code and phase biases")
        << measxOf(115200, {{2, 1, 5}, {2, 2, 5}}) << 1 << 0 << "GLONASS: 2 satellites"
        << QList<int>{2} << QList<int>() << QByteArray("GLONASS COD/PHS/BIS") << QByteArray("");
}

void TestK2Rnx::epochOrderAndHeader()
{
    QFETCH(QByteArray, log);
    QFETCH(int, interval);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QList<int>, satellites);
    QFETCH(QList<int>, lli);
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, value);
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString output = work.filePath(QStringLiteral("in.rnx"));
    QVERIFY(writeFile(input, log));
    const Run run = runConverter(arguments(output, input, interval));
    QCOMPARE(run.code, code);
    said.replace(QLatin1String("%1"), input);
    if (code != 0) {
        QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
        QCOMPARE(folderEntries(work.path()), QStringList{"in.log"});
        return;
    }
    QVERIFY2(run.out.contains(said.toUtf8()), run.out.constData());
    const WrittenObs w = readWritten(output);
    QCOMPARE(w.satellites, satellites);
    QCOMPARE(w.lines, satellites);
    for (int i = 1; i < w.times.size(); ++i)
        QVERIFY2(w.times[i - 1] < w.times[i], w.times[i].constData());
    if (!lli.isEmpty())
        QCOMPARE(w.g01Lli, lli);
    if (!label.isEmpty())
        QCOMPARE(headerValue(w.header, label).trimmed(), value);
}

void TestK2Rnx::onlyTheRealEpochs_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("real"); // the receiver's real epochs alone
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("said");

    // 200 epochs 30 s apart; a stray frame carries seven satellites, its
    // pseudoranges 2313 km off, and its own leap seconds.
    const QList<Meas> four = gpsSats(1, 4);
    const auto epochs = [&](int from, int to) {
        return epochsOf(115200 + 30 * from, 30, to - from, four);
    };
    const auto stray = [&](int epoch) {
        return measxOf(115200 + 30 * epoch, gpsSats(1, 7), 2410, 2313000.0, 17);
    };
    const QByteArray real = epochs(0, 200);
    QTest::newRow("an hour ahead, before the real epoch")
        << epochs(0, 21) + stray(140) + epochs(21, 200) << real << 30 << "1 stray frames left out";
    QTest::newRow("an hour behind, after the real epoch")
        << epochs(0, 151) + stray(30) + epochs(151, 200) << real << 30 << "1 stray frames left out";
    QTest::newRow("frames 30 epochs back")
        << epochs(0, 101) + stray(70) + stray(71) + stray(72) + epochs(101, 200) << real << 30
        << "3 stray frames left out";
    // The middle one fits between the other two, but the real epochs stand
    // among many more.
    QTest::newRow("frames 30 epochs ahead, before the real ones")
        << epochs(0, 101) + stray(130) + stray(131) + stray(132) + epochs(101, 200) << real << 30
        << "3 stray frames left out";

    // Every tenth frame damaged, and an ephemeris too: the epochs missing
    // where they stood are counted, not the ephemeris.
    QByteArray everyTenth, withoutThem;
    for (int i = 0; i < 200; ++i) {
        const QByteArray f = measxOf(115200 + 30 * i, four);
        everyTenth += i % 10 == 5 ? damaged(f) : f;
        withoutThem += i % 10 == 5 ? QByteArray() : f;
        if (i == 100)
            everyTenth += damaged(gpsEphFrame(7200, 7200));
    }
    QTest::newRow("a damaged frame in every tenth")
        << everyTenth << withoutThem << 30 << "21 damaged frames skipped, 20 epochs lost";
    // A stretch of the log at 1 s: a damaged epoch there is one lost.
    {
        const QByteArray close = epochsOf(118200, 1, 20, four);
        const QByteArray broken = damaged(measxOf(118220, four));
        QTest::newRow("a damaged epoch among epochs 1 s apart")
            << epochs(0, 100) + close + broken + epochsOf(118221, 1, 20, four)
            << epochs(0, 100) + close + epochsOf(118221, 1, 20, four) << 1
            << "1 damaged frames skipped, 1 epochs lost";
        QTest::newRow("a damaged frame among epochs 1 s apart, none lost")
            << epochs(0, 100) + close + damaged(gpsEphFrame(7200, 7200)) +
                   epochsOf(118220, 1, 20, four)
            << epochs(0, 100) + close + epochsOf(118220, 1, 20, four) << 1
            << "1 damaged frames skipped, 0 epochs lost";
    }
    // Damage before an epoch that came sooner than the spacing: none lost.
    QTest::newRow("a damaged frame before an epoch 10 s after the one before")
        << epochs(0, 100) + damaged(gpsEphFrame(7200, 7200)) + epochsOf(118180, 30, 20, four)
        << epochs(0, 100) + epochsOf(118180, 30, 20, four) << 30
        << "1 damaged frames skipped, 0 epochs lost";
    QTest::newRow("frames without a measurement")
        << epochs(0, 10) + measxOf(115500, {}) + measxOf(115530, {}) + epochs(12, 20)
        << epochs(0, 10) + epochs(12, 20) << 30 << "2 epochs without a measurement left out";
    QTest::newRow("leap seconds of a frame left out")
        << epochs(0, 20) + measxOf(115200, four, 2411, 0, 17) << epochs(0, 20) << 30
        << "1 epochs more than 300 s";
    QTest::newRow("-n 7 on 30 s data")
        << epochs(0, 20) << epochs(0, 20) << 7 << "epochs written: 3, one every 210 s";
}

// Frames that do not belong where they stand, damaged frames and empty ones
// are left out and counted; the file holds the receiver's real epochs
// exactly as a log of them alone gives them.
void TestK2Rnx::onlyTheRealEpochs()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, real);
    QFETCH(int, interval);
    QFETCH(QString, said);
    const Converted expected = convertLog(real, interval);
    QVERIFY2(expected.run.code == 0, expected.run.err.constData());
    const Converted converted = convertLog(log, interval);
    QVERIFY2(converted.run.code == 0, converted.run.err.constData());
    QVERIFY(expected.obs.contains("END OF HEADER"));
    QCOMPARE(converted.obs, expected.obs);
    QVERIFY2(converted.run.out.contains(said.toUtf8()), converted.run.out.constData());
}

void TestK2Rnx::realEpochsAmongStrays_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("real"); // the frames that really came, alone
    QTest::addColumn<QStringList>("said");

    QList<QByteArray> types;
    const QList<QList<QByteArray>> day = multiSystemEpochs(readStationObs(&types));
    QCOMPARE(day.size(), 120);
    for (const auto &frames : day)
        QVERIFY(frames.size() >= 3);
    // Each epoch's frames, as many as given; a boundary between two frames
    // is named by its epoch and the frame after it (0 before the epoch).
    const auto join = [](const Log &epochs) {
        QByteArray out;
        for (const auto &frames : epochs)
            for (const QByteArray &f : frames)
                out += f;
        return out;
    };
    const auto tow = [&](int epoch) { return towOf(day[epoch][0]); };
    const auto without = [](Log epochs, int from, int to) {
        for (int e = from; e < to; ++e)
            epochs[e].clear();
        return epochs;
    };
    const auto with = [](Log epochs, int epoch, int at, const QList<QByteArray> &frames) {
        for (int k = 0; k < frames.size(); ++k)
            epochs[epoch].insert(at + k, frames[k]);
        return epochs;
    };
    const auto strays = [](int n) { return QStringLiteral("%1 stray frames left out").arg(n); };

    QTest::newRow("A: a frame of another epoch between the frames of one")
        << join(with(day, 30, 1, {redated(day[90][2], tow(60))})) << join(day)
        << QStringList{strays(1), "epochs written: 120,"};
    QTest::newRow("A: a frame a week ahead between the frames of an epoch")
        << join(with(day, 50, 2, {redated(day[50][2], tow(50), weekOf(day[50][2]) + 1)}))
        << join(day) << QStringList{"1 epochs more than 300 s", "epochs written: 120,"};

    // Strays at random frame boundaries, copies of random frames dated onto
    // another epoch two or more away, with an outage of 15 minutes or not.
    for (const int seed : {1, 2, 3, 4, 5, 6}) {
        QRandomGenerator random{quint32(seed)};
        const bool outage = seed > 4;
        Log real = outage ? without(day, 40, 70) : day;
        Log log = real;
        QList<int> present;
        for (int e = 0; e < 120; ++e)
            if (!real[e].isEmpty())
                present << e;
        const int n = outage ? 30 : 60;
        for (int k = 0; k < n; ++k) {
            // Not onto the epoch it stands in nor the ones next to it.
            const int at = random.bounded(int(present.size()));
            int other;
            do
                other = random.bounded(int(present.size()));
            while (std::abs(other - at) < 2);
            QList<QByteArray> &frames = log[present[at]];
            // A copy of the epoch it is dated onto would be its own values.
            int source;
            do
                source = random.bounded(120);
            while (source == present[other]);
            const QByteArray copy = day[source][random.bounded(3)];
            frames.insert(random.bounded(int(frames.size()) + 1),
                          redated(copy, tow(present[other])));
        }
        QTest::addRow("B: %d strays at random, seed %d%s", n, seed, outage ? ", an outage" : "")
            << join(log) << join(real) << QStringList{strays(n)};
    }
    // Strays at random times hours away, each alone in its time, among
    // strays dated onto real epochs.
    for (const int seed : {7, 8}) {
        QRandomGenerator random{quint32(seed)};
        Log log = day;
        // Two hours apart or more, so no two of them fit each other.
        QList<int> hours;
        while (hours.size() < 20) {
            const int hour = random.bounded(2) ? random.bounded(2, 24) : -random.bounded(2, 100);
            if (std::none_of(hours.begin(), hours.end(),
                             [&](int other) { return std::abs(other - hour) < 2; }))
                hours << hour;
        }
        int onto = 0;
        for (const int hour : hours)
            for (const bool far : {true, false}) {
                const double at = tow(random.bounded(120)) + (far ? 3600.0 * hour : 0);
                const int epoch = random.bounded(120);
                QList<QByteArray> &frames = log[epoch];
                // Not onto the epoch it stands in nor the ones next to it.
                if (std::abs(tow(epoch) - at) < 61)
                    continue;
                onto += !far;
                const QByteArray copy = day[random.bounded(120)][random.bounded(3)];
                frames.insert(random.bounded(int(frames.size()) + 1), redated(copy, at));
            }
        QTest::addRow("B: strays at random times, seed %d", seed)
            << join(log) << join(day)
            << QStringList{strays(onto), "20 epochs more than 300 s from both neighbours"};
    }
    // After an outage the first epoch fits only the one after it; a stray of
    // its time fits neither of its own neighbours.
    const Log gap = without(day, 40, 70);
    QTest::newRow("B: a stray of the first epoch after an outage, earlier in the log")
        << join(with(gap, 20, 2, {redated(day[100][1], tow(70))})) << join(gap)
        << QStringList{strays(1), "epochs written: 90,"};
    QTest::newRow("B: the start of an epoch dated onto the one after an outage, before it")
        << join(with(gap, 70, 0, {redated(day[100][0], tow(70)), redated(day[100][1], tow(70))}))
        << join(gap) << QStringList{strays(2)};
    QTest::newRow("B: two strays right before the real epoch of their time")
        << join(with(day, 60, 0, {redated(day[100][0], tow(60)), redated(day[100][1], tow(60))}))
        << join(day) << QStringList{strays(2)};
    {
        // The frames of 13 epochs again, 30 epochs back, in one burst.
        QList<QByteArray> burst;
        for (int e = 70; e < 83; ++e)
            for (const QByteArray &f : day[e])
                burst << redated(f, tow(e - 30));
        QTest::newRow("B: a burst of 13 epochs dated 30 back")
            << join(with(day, 96, 0, burst)) << join(day) << QStringList{strays(burst.size())};
    }

    // C: a frame one second off between two epochs breaks no phase.
    // Its values continue epoch 70 a second before its date: a stray, and
    // its time, which no other frame gives, was no epoch.
    QTest::newRow("C: a frame 1 s off")
        << join(with(day, 71, 0, {redated(day[70][2], tow(70) + 1)})) << join(day)
        << QStringList{strays(1), "epochs written: 120,"};

    // D: a clock stepped back one epoch for one epoch: that epoch's values
    // are gone, the epoch before keeps its own.
    {
        Log stepped = day;
        for (QByteArray &f : stepped[81])
            f = redated(f, tow(80));
        QTest::newRow("D: a clock one epoch back")
            << join(stepped) << join(without(day, 81, 82))
            << QStringList{strays(day[81].size()), "epochs written: 119,"};
        // One with more measurements than the epoch it is dated onto, in
        // as many frames: only its place tells it from the real one.
        int k = 60;
        while (!(day[k].size() == day[k + 1].size() &&
                 join({day[k]}).size() > join({day[k + 1]}).size()))
            ++k;
        stepped = day;
        for (QByteArray &f : stepped[k])
            f = redated(f, tow(k + 1));
        QTest::newRow("D: a clock one epoch ahead")
            << join(stepped) << join(without(day, k, k + 1))
            << QStringList{strays(day[k].size()), "epochs written: 119,"};
    }

    // E, F: damage is counted, and the epochs it took where it stood.
    const auto unsynced = [](QByteArray f) {
        f[0] = '\0';
        f[1] = '\x11';
        return f;
    };
    {
        Log log = day, real = without(day, 45, 46);
        for (QByteArray &f : log[45])
            f = unsynced(f);
        QTest::newRow("E: an epoch whose frames lost their sync bytes")
            << join(log) << join(real) << QStringList{"1 damaged frames skipped, 1 epochs lost"};
        log = day;
        real = day;
        log[46][1] = unsynced(log[46][1]);
        real[46].removeAt(1);
        QTest::newRow("E: a frame of an epoch without its sync bytes")
            << join(log) << join(real) << QStringList{"1 damaged frames skipped, 0 epochs lost"};
    }
    {
        Log log = gap;
        for (QByteArray &f : log[70])
            f = damaged(f);
        QTest::newRow("F: a damaged epoch after an outage")
            << join(log) << join(without(gap, 70, 71))
            << QStringList{
                   QStringLiteral("%1 damaged frames skipped, 1 epochs lost").arg(day[70].size())};
        log = with(day, 20, day[20].size(), {redated(day[99][0], tow(100))});
        for (QByteArray &f : log[21])
            f = damaged(f);
        QTest::newRow("F: a damaged epoch after a stray")
            << join(log) << join(without(day, 21, 22))
            << QStringList{
                   QStringLiteral("%1 damaged frames skipped, 1 epochs lost").arg(day[21].size()),
                   strays(1)};
    }

    // G: where times alone cannot tell, the measurements do: the real
    // epoch's pseudoranges continue its neighbours' as their Dopplers say.
    // A stray beside a real epoch that misses its usual-spacing neighbour on
    // the other side.
    const auto strayOf = [&](int from, int onto) { return redated(day[from][1], tow(onto)); };
    {
        const Log lostBefore = without(day, 49, 50), lostAfter = without(day, 51, 52);
        QTest::newRow("G: a stray after an epoch whose one before is lost")
            << join(with(lostBefore, 50, day[50].size(), {strayOf(100, 50)})) << join(lostBefore)
            << QStringList{strays(1)};
        QTest::newRow("G: a stray before an epoch whose one after is lost")
            << join(with(lostAfter, 50, 0, {strayOf(100, 50)})) << join(lostAfter)
            << QStringList{strays(1)};
        QTest::newRow("G: a stray after the first epoch after an outage")
            << join(with(gap, 70, day[70].size(), {strayOf(100, 70)})) << join(gap)
            << QStringList{strays(1)};
        QTest::newRow("G: a stray before the last epoch before an outage")
            << join(with(gap, 39, 0, {strayOf(100, 39)})) << join(gap) << QStringList{strays(1)};
        Log ends = with(day, 0, 0, {strayOf(60, 0)});
        ends = with(ends, 0, int(ends[0].size()), {strayOf(61, 0), strayOf(62, 0)});
        ends = with(ends, 119, 0, {strayOf(50, 119), strayOf(51, 119)});
        ends = with(ends, 119, int(ends[119].size()), {strayOf(52, 119)});
        QTest::newRow("G: three strays around the first and around the last epoch")
            << join(ends) << join(day) << QStringList{strays(6), "epochs written: 120,"};
    }
    {
        // The last frame of every other epoch dated one epoch later, in
        // place: it follows its epoch's frames with signals that epoch
        // lacks, and the next epoch gives them again where they stand. It
        // is left out, the next epoch keeps its own frame.
        Log log = day, real = day;
        for (int e = 10; e < 110; e += 2) {
            log[e].last() = redated(day[e].last(), tow(e + 1));
            real[e].removeLast();
        }
        QTest::newRow("G: the last frame of 50 epochs dated one epoch later")
            << join(log) << join(real) << QStringList{strays(50), "epochs written: 120,"};
        // Five epochs dated two ahead, in place, as a clock a minute fast
        // for five epochs. They continue each other, and the epoch before
        // them within what a moving receiver can do over a minute: nothing
        // in the log tells them from real epochs after an outage. The
        // first four are written as the log dates them (the real epoch of
        // the fourth's time, after the clock is right again, follows none
        // of them), the last loses its time to the real epoch.
        log = day;
        for (int e = 60; e < 65; ++e)
            for (QByteArray &f : log[e])
                f = redated(f, tow(e + 2));
        Log claimed = without(day, 60, 66);
        for (int e = 62; e < 66; ++e)
            claimed[e] = log[e - 2];
        QTest::newRow("G: five epochs dated two ahead")
            << join(log) << join(claimed)
            << QStringList{strays(int(day[65].size() + day[64].size()))};
        // A frame of half an hour away dated into an epoch, with only the
        // signals that epoch lacks, in eight epochs; not one of the log's
        // first epoch, whose lock times are short and whose satellites no
        // epoch within five minutes gives: nothing tells it from satellites
        // just risen, and it is kept.
        log = day;
        int added = 0;
        for (int e = 10; e < 100; e += 10) {
            const QByteArray stray = lackingOnly(day[(e + 60) % 120], day[e]);
            if (stray.isEmpty() || (e + 60) % 120 == 0)
                continue;
            log[e].insert(1, redated(stray, tow(e)));
            ++added;
        }
        QTest::newRow("G: a stray with only signals its epoch lacks, in eight epochs")
            << join(log) << join(day) << QStringList{strays(added), "epochs written: 120,"};
        QVERIFY(added >= 5);
    }

    // I: days as real receivers make them, each alone and with misdated
    // frames among its epochs: the last frame of every tenth epoch dated
    // one epoch later where it stands, and copies of frames of the log
    // dated onto epochs far from where they stand.
    // A frame one epoch off may lie within what a moving receiver's ranges
    // can do (at 30 s most do; at 1 s those of slow satellites): its place
    // tells it, following its epoch's frames with signals that epoch lacks
    // while the next epoch gives them again where they stand. Each is left
    // out and said, and every value written is the real epoch's.
    const auto signalKeys = [](const QList<QByteArray> &frames) {
        QSet<QByteArray> keys;
        for (const QByteArray &f : frames)
            for (const QByteArray &r : recordsOf(f))
                keys << r.mid(20, 2) + r.mid(23, 1);
        return keys;
    };
    const auto addDays = [&](const char *name, const Log &real, int strayCount = 5,
                             int fromEnd = 1) {
        QTest::addRow("I: %s", name) << join(real) << join(real) << QStringList{};
        Log log = real, kept = real;
        int planted = 0;
        for (int e = 5; e + 1 < real.size(); e += 10) {
            if (real[e].size() < fromEnd || real[e + 1].isEmpty())
                continue;
            const int at = int(real[e].size()) - fromEnd;
            log[e][at] = redated(real[e][at], towOf(real[e + 1][0]), weekOf(real[e + 1][0]));
            kept[e].removeAt(at);
            ++planted;
        }
        QRandomGenerator random{quint32(qHash(QByteArray(name)))};
        for (int k = 0; k < strayCount; ++k) {
            int at, onto, from;
            do {
                at = random.bounded(int(real.size()));
                onto = random.bounded(int(real.size()));
                from = random.bounded(int(real.size()));
            } while (real[at].isEmpty() || kept[onto].isEmpty() || real[from].isEmpty() ||
                     std::abs(onto - at) < 10 || std::abs(onto - from) < 10 ||
                     !signalKeys({real[from][0]}).intersects(signalKeys(kept[onto])));
            log[at].insert(random.bounded(int(log[at].size()) + 1),
                           redated(real[from][0], towOf(real[onto][0]), weekOf(real[onto][0])));
        }
        const QByteArray row = QStringLiteral("I: %1, misdated frames and strays among them")
                                   .arg(QLatin1String(name))
                                   .toUtf8();
        QTest::newRow(row.constData())
            << join(log) << join(kept) << QStringList{strays(planted + strayCount)};
    };
    // Two geostationary SBAS satellites, their Dopplers the few hertz of
    // such a satellite, which do not measure how their ranges move.
    Log sbas = reshaped(day, [](QByteArray &, int) { return true; });
    {
        Log extra = reshaped(day, [](QByteArray &r, int) {
            if (quint8(r[20]) != 0 || quint8(r[23]) != 0 ||
                (quint8(r[21]) != 7 && quint8(r[21]) != 11))
                return false;
            r[20] = 1;
            r[21] = char(quint8(r[21]) == 7 ? 125 : 136);
            r[23] = 3;
            setField<double>(r, 0, fieldOf<double>(r, 0) + 15000000.0);
            setField<double>(r, 8, 0.0);
            r[30] = 1;
            setField<float>(r, 16, -170.0f);
            return true;
        });
        for (int e = 0; e < sbas.size(); ++e)
            sbas[e] = reshaped({sbas[e] + extra[e]}, [](QByteArray &, int) { return true; })[0];
    }
    const auto all = [](QByteArray &, int) { return true; };
    addDays("a day with two SBAS satellites", sbas);
    addDays("the last satellite alone in its frame", reshaped(sbas, all, 16, true), 5, 2);
    addDays("Dopplers missing on L5", reshaped(sbas, [](QByteArray &r, int) {
                if (quint8(r[23]) == 2 || quint8(r[23]) == 8)
                    setField<float>(r, 16, 0.0f);
                return true;
            }));
    addDays("a clock step of 1 ms", reshaped(sbas, [](QByteArray &r, int e) {
                if (e >= 60)
                    setField<double>(r, 0, fieldOf<double>(r, 0) + 299792.458);
                return true;
            }));
    {
        Log two = sbas;
        for (const auto &frames : sbas) {
            QList<QByteArray> next;
            for (const QByteArray &f : frames) {
                double t = towOf(f) + 86400;
                int week = weekOf(f);
                if (t >= 604800) {
                    t -= 604800;
                    ++week;
                }
                next << redated(f, t, week);
            }
            two << next;
        }
        addDays("two days joined", two);
    }
    {
        const double start = tow(0);
        Log moving = reshaped(without(sbas, 50, 54), [&](QByteArray &r, int e) {
            moved(r, towOf(day[e][0]) - start);
            return true;
        });
        // Every second, the car through a tunnel of 120 s: the first epoch
        // after it fits no prediction and is kept, and the next ones are
        // judged against it.
        Log second = perStep(day, 30, 50, 30);
        for (int e = 0; e < second.size(); ++e)
            second[e] = reshaped({second[e]}, [&](QByteArray &r, int) {
                moved(r, e);
                return true;
            })[0];
        addDays("a moving receiver every second through a tunnel of 120 s",
                without(second, 200, 320));
        addDays("a moving receiver through an outage", moving);
    }
    // J: a receiver in a car through turns and stops, at 30 s, 1 s and
    // 0.2 s: its ranges depart from what its Dopplers predict by up to a
    // kilometre over 30 s, within what a real receiver can do, and every
    // value of the clean log is kept. Copies of frames of ten minutes or
    // more away dated onto its epochs, or onto an epoch the log lacks, are
    // left out and said.
    {
        const double start = tow(0);
        const auto inCar = [&](const Log &from, bool stops) {
            return reshaped(from, [&](QByteArray &r, int e) {
                moved(r, towOf(from[e][0]) - start, stops);
                return true;
            });
        };
        const Log car = inCar(sbas, true);
        // `n` copies of frames of `from` dated onto epochs of `log` at least
        // ten minutes from their own time, each put among the frames of
        // an epoch of its own.
        const auto planted = [](Log log, const Log &from, int n, quint32 seed) {
            QRandomGenerator random{seed};
            for (int k = 0; k < n; ++k) {
                int onto, source;
                do {
                    onto = random.bounded(int(log.size()));
                    source = random.bounded(int(from.size()));
                } while (log[onto].isEmpty() || from[source].isEmpty() ||
                         std::fabs(towOf(from[source][0]) - towOf(log[onto][0])) < 600);
                const int at = random.bounded(int(log.size()));
                const QByteArray copy = from[source][random.bounded(int(from[source].size()))];
                log[at].insert(random.bounded(int(log[at].size()) + 1),
                               redated(copy, towOf(log[onto][0]), weekOf(log[onto][0])));
            }
            return log;
        };
        const auto addCar = [&](const char *name, const Log &clean, Log log, int strays,
                                QStringList said = {}) {
            said << QStringLiteral("%1 stray frames left out").arg(strays)
                 << QStringLiteral("epochs written: %1,")
                        .arg(
                            std::count_if(clean.begin(), clean.end(),
                                          [](const QList<QByteArray> &f) { return !f.isEmpty(); }));
            QTest::addRow("J: %s", name) << join(log) << join(clean) << said;
        };
        {
            // A frame of 50 minutes before dated onto an epoch the log
            // lacks, and eight dated onto real epochs.
            const Log clean = without(car, 100, 101);
            Log log = planted(clean, car, 8, 1);
            log[99].append(redated(car[0][1], tow(100)));
            addCar("a car at 30 s", clean, log, 9);
        }
        const Log noStops = inCar(sbas, false);
        addCar("a car at 30 s without stops", noStops, planted(noStops, noStops, 8, 2), 8);
        // Every epoch in eight frames.
        Log eight;
        for (const auto &frames : car) {
            QList<QByteArray> records;
            for (const QByteArray &f : frames)
                records << recordsOf(f);
            const int per = int(records.size() + 7) / 8;
            QList<QByteArray> split;
            for (int from = 0; from < records.size(); from += per)
                split << measxFrameOf(frames[0], records.mid(from, per));
            eight << split;
        }
        QVERIFY(std::all_of(eight.begin(), eight.end(),
                            [](const QList<QByteArray> &f) { return f.size() == 8; }));
        addCar("a car at 30 s, eight frames an epoch", eight, planted(eight, eight, 8, 3), 8);
        {
            // The second half three hours later, and across the end of a
            // week.
            Log gap = car, week = car;
            for (int e = 0; e < car.size(); ++e)
                for (int k = 0; k < car[e].size(); ++k) {
                    if (e >= 60)
                        gap[e][k] = redated(car[e][k], towOf(car[e][k]) + 10800);
                    const double t = towOf(car[e][k]) - tow(60) + 604800;
                    week[e][k] = t < 604800 ? redated(car[e][k], t, 2410)
                                            : redated(car[e][k], t - 604800, 2411);
                }
            addCar("a car at 30 s, a gap of three hours", gap, planted(gap, gap, 8, 4), 8);
            addCar("a car at 30 s across the end of a week", week, planted(week, week, 8, 5), 8);
        }
        {
            // Fifty epochs sent twice: the same values again are no stray.
            Log twice = car;
            for (int e = 30; e < 80; ++e)
                twice[e] += car[e];
            addCar("a car at 30 s, 50 epochs sent twice", car, planted(twice, car, 8, 6), 8,
                   {"measurements repeated within their epoch left out"});
        }
        {
            // A reset dates ten epochs ten minutes early, then the clock is
            // right again: their values are of no time the log holds.
            Log reset = car;
            int frames = 0;
            for (int e = 70; e < 80; ++e)
                for (QByteArray &f : reset[e]) {
                    f = redated(f, towOf(f) - 600);
                    ++frames;
                }
            const Log clean = without(car, 70, 80);
            addCar("a car at 30 s, a reset dating ten epochs ten minutes early", clean,
                   planted(reset, car, 8, 7), frames + 8);
        }
        // Every second for ten minutes, and five times a second for five.
        for (const auto &[steps, epochs] : {std::make_pair(30, 20), std::make_pair(150, 10)}) {
            const Log fast = perStep(sbas, 30, 30 + epochs, steps);
            const Log moving = reshaped(fast, [&](QByteArray &r, int e) {
                moved(r, towOf(fast[e][0]) - start);
                return true;
            });
            const char *name = steps == 30 ? "a car every second" : "a car five times a second";
            addCar(name, moving, planted(moving, car, 8, quint32(steps)), 8);
            intervals.insert(QByteArray("J: ") + name, 30.0 / steps);
            fastCars.insert(steps, moving);
        }
        // K: shapes where the bound alone cannot tell. Every real value is
        // kept, and every planted frame is left out and said.
        {
            const auto epochsOf = [](const Log &log) {
                return QStringLiteral("epochs written: %1,")
                    .arg(std::count_if(log.begin(), log.end(),
                                       [](const QList<QByteArray> &f) { return !f.isEmpty(); }));
            };
            const auto addShape = [&](const QString &name, const Log &log, const Log &clean,
                                      double interval, QStringList said) {
                said << epochsOf(clean);
                const QByteArray tag = "K: " + name.toUtf8();
                QTest::newRow(tag.constData()) << join(log) << join(clean) << said;
                intervals.insert(tag, interval);
            };
            // One satellite (one whose Doppler follows its range, so it
            // votes) alone in the last frame of each epoch, its code a whole
            // millisecond longer from the middle of the log on (a bit-sync
            // error): no error of the epoch's time.
            const auto lone = [&](const Log &from, int step) {
                Log log = reshaped(
                    from, [](QByteArray &, int) { return true; }, 32, true);
                for (int e = step; e < log.size(); ++e) {
                    QList<QByteArray> records = recordsOf(log[e].last());
                    for (QByteArray &r : records)
                        if (fieldOf<double>(r, 0) != 0)
                            setField<double>(r, 0, fieldOf<double>(r, 0) + 299792.458);
                    log[e].last() = measxFrameOf(log[e].last(), records);
                }
                return log;
            };
            const Log lone30 = lone(day, 60), lone1 = lone(perStep(day, 30, 40, 30), 150);
            addShape("a satellite alone in its frame a millisecond off at 30 s", lone30, lone30, 30,
                     {});
            addShape("a satellite alone in its frame a millisecond off every second", lone1, lone1,
                     1, {});
            // The last frame of one epoch, or of every tenth, dated one epoch
            // late where it stands.
            const auto lateLast = [&](const char *what, const Log &clean, int every,
                                      double interval) {
                Log log = clean, kept = clean;
                int n = 0;
                for (int e = 5; e + 1 < clean.size(); e += every) {
                    log[e].last() =
                        redated(clean[e].last(), towOf(clean[e + 1][0]), weekOf(clean[e + 1][0]));
                    kept[e].removeLast();
                    ++n;
                }
                addShape(QStringLiteral("%1, the last frame of %2 dated one epoch late")
                             .arg(QLatin1String(what), every == 1000
                                                           ? QStringLiteral("one epoch")
                                                           : QStringLiteral("every tenth epoch")),
                         log, kept, interval, {strays(n)});
            };
            for (const int every : {1000, 10}) {
                lateLast("static at 30 s", sbas, every, 30);
                lateLast("a car at 30 s", car, every, 30);
                lateLast("a car at 30 s in eight frames", eight, every, 30);
                lateLast("a car every second", fastCars.value(30), every, 1);
                lateLast("a car five times a second", fastCars.value(150), every, 0.2);
            }
            // Copies of frames of the log's first epoch dated onto its last,
            // right after its frames, and onto the one before, right before
            // them (an hour away at 30 s; 45 and 30 minutes at 15 minutes),
            // where the bound cannot judge them: the receiver measured no
            // Doppler, or the epochs lie 15 minutes apart. The larger group
            // names the epoch.
            const auto firstAgain = [&](const char *what, const Log &clean, double interval) {
                Log log = clean;
                const int a = int(clean.size()) - 1, b = int(clean.size()) - 2;
                log[a].append(redated(clean[0][1], towOf(clean[a][0])));
                log[b].prepend(redated(clean[0][0], towOf(clean[b][0])));
                addShape(QStringLiteral("%1, strays of the first epoch").arg(QLatin1String(what)),
                         log, clean, interval, {strays(2)});
            };
            firstAgain("no Dopplers",
                       reshaped(sbas,
                                [](QByteArray &r, int) {
                                    setField<float>(r, 16, 0.0f);
                                    return true;
                                }),
                       30);
            Log quarters;
            for (int e = 0; e < sbas.size(); e += 30)
                quarters << sbas[e];
            firstAgain("every 15 minutes", quarters, 900);

            // L: an outage of a few minutes, then a frame of half an hour or
            // more away dated onto the first epoch after it, right after
            // that epoch's frames. Over the outage the bound may reach a
            // good share of a millisecond's 299.8 km, where a range folded by
            // whole milliseconds fits by chance; and the first epoch's side
            // towards the outage is no place against it.
            // Each epoch followed by the receiver's fix, where `fixes`.
            const auto withFixes = [&](Log log, bool moving) {
                for (auto &frames : log)
                    if (!frames.isEmpty())
                        frames << fixFrame(towOf(frames[0]) - start, moving);
                return log;
            };
            const auto outageThenStray = [&](const QString &what, const Log &clean, int from,
                                             double minutes, double interval,
                                             const QByteArray &stray, bool fixes, bool moving) {
                const int missing = int(std::lround(minutes * 60 / interval));
                Log real = without(clean, from, from + missing);
                if (fixes)
                    real = withFixes(real, moving);
                const int first = from + missing;
                Log log = with(real, first, int(real[first].size()),
                               {redated(stray, towOf(real[first][0]), weekOf(real[first][0]))});
                addShape(QStringLiteral("%1, an outage of %2 min, then a stray after the first "
                                        "epoch's frames")
                             .arg(what)
                             .arg(minutes),
                         log, real, interval, {strays(1)});
            };
            const Log stillEverySecond = perStep(sbas, 30, 45, 30);
            const Log carEverySecond = reshaped(stillEverySecond, [&](QByteArray &r, int e) {
                moved(r, towOf(stillEverySecond[e][0]) - start);
                return true;
            });
            const Log stillFiveTimes = perStep(sbas, 30, 42, 150);
            const Log carFiveTimes = reshaped(stillFiveTimes, [&](QByteArray &r, int e) {
                moved(r, towOf(stillFiveTimes[e][0]) - start);
                return true;
            });
            for (const double minutes : {2.0, 3.0, 4.5}) {
                outageThenStray("static at 30 s with its fixes", sbas, 50, minutes, 30, sbas[110][1],
                                true, false);
                outageThenStray("a car at 30 s", car, 50, minutes, 30, car[110][1], false, true);
                outageThenStray("static every second with its fixes", stillEverySecond, 60,
                                minutes, 1, sbas[110][1], true, false);
                outageThenStray("a car every second with its fixes", carEverySecond, 60, minutes, 1,
                                car[110][1], true, true);
                outageThenStray("a car five times a second", carFiveTimes, 150, minutes, 0.2,
                                car[110][1], false, true);
            }
            // Where no Doppler was measured, place alone tells them.
            outageThenStray("no Dopplers",
                            reshaped(sbas,
                                     [](QByteArray &r, int) {
                                         setField<float>(r, 16, 0.0f);
                                         return true;
                                     }),
                            50, 3, 30, sbas[110][1], false, false);
            // M: after an outage, a stray on each side of the first epoch's
            // frames, one of them of a nearby time: the next epoch, two on,
            // or the last epoch before the outage. Over the outage the
            // nearby one fits backwards; only the epoch a spacing after it
            // shows it of another time. With `again`, a second outage
            // follows the epoch after the first.
            enum Nearby { Next, TwoOn, LastBefore };
            const auto outageThenTwoStrays = [&](const QString &what, const Log &clean, int from,
                                                 double minutes, double interval, Nearby nearby,
                                                 bool nearbyFirst, const QByteArray &far,
                                                 bool fixes, bool moving, bool again = false) {
                const int missing = int(std::lround(minutes * 60 / interval));
                const int first = from + missing;
                Log real = without(clean, from, first);
                if (again)
                    real = without(real, first + 2, first + 2 + missing);
                if (fixes)
                    real = withFixes(real, moving);
                // The receiver's own frame, whether or not the log holds it.
                const QByteArray &source = nearby == Next    ? clean[first + 1][0]
                                           : nearby == TwoOn ? clean[first + 2][0]
                                                             : clean[from - 1][0];
                const double at = towOf(real[first][0]);
                const int week = weekOf(real[first][0]);
                const QByteArray close = redated(source, at, week), away = redated(far, at, week);
                // The first epoch's own frames, without its fix.
                const int frames = int(clean[first].size());
                Log log = with(real, first, frames, {nearbyFirst ? away : close});
                log = with(log, first, 0, {nearbyFirst ? close : away});
                const char *names[] = {"the next epoch", "two epochs on",
                                       "the last epoch before it"};
                addShape(QStringLiteral("%1, an outage of %2 min%3, a stray of %4 %5 the first "
                                        "epoch's frames and one of another time %6")
                             .arg(what)
                             .arg(minutes)
                             .arg(again ? QStringLiteral(" and another after the next epoch")
                                        : QString())
                             .arg(QLatin1String(names[nearby]),
                                  nearbyFirst ? QStringLiteral("before") : QStringLiteral("after"),
                                  nearbyFirst ? QStringLiteral("after") : QStringLiteral("before")),
                         log, real, interval, {strays(2)});
            };
            outageThenTwoStrays("static at 30 s", sbas, 50, 1, 30, Next, false, sbas[110][0],
                                false, false);
            outageThenTwoStrays("static at 30 s", sbas, 50, 15, 30, Next, true, sbas[110][0],
                                false, false);
            outageThenTwoStrays("a car at 30 s", car, 50, 6, 30, TwoOn, false, car[110][0], false,
                                true);
            outageThenTwoStrays("a car at 30 s with its fixes", car, 50, 3, 30, Next, false,
                                car[110][0], true, true);
            outageThenTwoStrays("a car at 30 s", car, 50, 3, 30, LastBefore, false, car[110][0],
                                false, true);
            outageThenTwoStrays("static every second with its fixes", stillEverySecond, 60, 3, 1,
                                Next, false, sbas[110][0], true, false);
            outageThenTwoStrays("static every second with its fixes", stillEverySecond, 60, 3, 1,
                                LastBefore, true, sbas[110][0], true, false);
            outageThenTwoStrays("a car five times a second", carFiveTimes, 150, 3, 0.2, Next,
                                false, car[110][0], false, true);
            outageThenTwoStrays("static at 30 s", sbas, 50, 1, 30, TwoOn, false, sbas[110][0],
                                false, false, true);
            outageThenTwoStrays("a car at 30 s", car, 50, 3, 30, TwoOn, true, car[110][0], false,
                                true, true);
            // N: the first epoch after an outage whose next epoch cannot
            // judge (missing, without Dopplers, one satellite, another
            // outage), a frame of the next epoch dated onto it and one of
            // another time on the other side. Against the nearest epoch that
            // can judge, the real frame lies within metres and the nearby
            // one kilometres off (tens of metres at 5 Hz), though both lie
            // within the bound there.
            {
                enum Next { Missing, NoDopplers, OneSatellite, AnotherOutage };
                enum Fixes { NoFixes, NavPv, Gga };
                const auto withGga = [&](Log log, bool moving) {
                    for (auto &frames : log)
                        if (!frames.isEmpty())
                            frames << ggaFix(towOf(frames[0]) - start, moving);
                    return log;
                };
                // A GPS satellite of the epoch on L1 and L2, both measured:
                // its records.
                const auto oneSatellite = [](const QList<QByteArray> &frames) {
                    QMap<int, QList<QByteArray>> bySatellite;
                    for (const QByteArray &f : frames)
                        for (const QByteArray &r : recordsOf(f))
                            if (quint8(r[20]) == 0 && quint8(r[23]) < 2 &&
                                fieldOf<double>(r, 0) != 0 && fieldOf<float>(r, 16) != 0)
                                bySatellite[quint8(r[21])] << r;
                    for (const QList<QByteArray> &records : bySatellite)
                        if (records.size() == 2)
                            return records;
                    return QList<QByteArray>();
                };
                const auto nextOdd = [&](const QString &what, const Log &clean, int from,
                                         int missing, double interval, Next next,
                                         bool nearbyFirst, const QByteArray &far, Fixes fixes,
                                         bool moving, int missingAfter = 0) {
                    const int first = from + missing;
                    Log real = without(clean, from, first);
                    QByteArray nearby = clean[first + 1][0];
                    switch (next) {
                    case Missing:
                        real = without(real, first + 1, first + 2);
                        break;
                    case NoDopplers:
                        real[first + 1] = reshaped({real[first + 1]}, [](QByteArray &r, int) {
                            setField<float>(r, 16, 0.0f);
                            return true;
                        })[0];
                        break;
                    case OneSatellite:
                        nearby = measxFrameOf(clean[first + 1][0], oneSatellite(clean[first + 1]));
                        real[first + 1] = {nearby};
                        break;
                    case AnotherOutage:
                        real = without(real, first + 1,
                                       first + 1 + (missingAfter ? missingAfter : missing));
                        break;
                    }
                    if (fixes == NavPv)
                        real = withFixes(real, moving);
                    else if (fixes == Gga)
                        real = withGga(real, moving);
                    const double at = towOf(real[first][0]);
                    const int week = weekOf(real[first][0]);
                    const QByteArray close = redated(nearby, at, week);
                    // The first epoch's own frames, without its fix.
                    const int frames = int(clean[first].size());
                    Log log = real;
                    if (far.isEmpty()) {
                        log = with(log, first, nearbyFirst ? 0 : frames, {close});
                    } else {
                        const QByteArray away = redated(far, at, week);
                        log = with(log, first, frames, {nearbyFirst ? away : close});
                        log = with(log, first, 0, {nearbyFirst ? close : away});
                    }
                    const char *nexts[] = {"missing", "without Dopplers", "of one satellite",
                                           "followed by another outage"};
                    const char *fixNames[] = {"", " with its fixes", " with GGA fixes"};
                    addShape(QStringLiteral("N: %1%2, an outage of %3 epochs, the next epoch %4%5, "
                                            "a frame of it %6 the first epoch's frames%7")
                                 .arg(what, QLatin1String(fixNames[fixes]))
                                 .arg(missing)
                                 .arg(QLatin1String(nexts[next]))
                                 .arg(missingAfter ? QStringLiteral(" of %1").arg(missingAfter)
                                                   : QString())
                                 .arg(nearbyFirst ? QStringLiteral("before")
                                                  : QStringLiteral("after"))
                                 .arg(far.isEmpty() ? QString()
                                                    : QStringLiteral(", one of another time %1")
                                                          .arg(nearbyFirst
                                                                   ? QStringLiteral("after")
                                                                   : QStringLiteral("before"))),
                             log, real, interval, {strays(far.isEmpty() ? 1 : 2)});
                };
                const Log gpsOnly = reshaped(sbas, [](QByteArray &r, int) {
                    return quint8(r[20]) == 0 && quint8(r[23]) == 0;
                });
                QVERIFY(std::all_of(gpsOnly.begin(), gpsOnly.end(),
                                    [](const QList<QByteArray> &f) { return f.size() == 1; }));
                for (const Next next : {Missing, NoDopplers, AnotherOutage}) {
                    nextOdd("static at 30 s", sbas, 50, 6, 30, next, false, sbas[110][0], NoFixes,
                            false);
                    nextOdd("a car at 30 s", car, 50, 3, 30, next, true, car[110][0], Gga, true);
                }
                nextOdd("a car at 30 s", car, 50, 4, 30, Missing, false, car[110][0], NavPv, true);
                nextOdd("static every second", stillEverySecond, 60, 180, 1, AnotherOutage, false,
                        sbas[110][0], Gga, false, 50);
                nextOdd("a car every second", carEverySecond, 60, 180, 1, AnotherOutage, true,
                        car[110][0], Gga, true, 10);
                nextOdd("static five times a second", stillFiveTimes, 150, 250, 0.2,
                        AnotherOutage, true, sbas[110][0], NoFixes, false);
                // Several frames an epoch: the nearby frame alone suffices.
                nextOdd("static at 30 s", sbas, 50, 6, 30, Missing, true, {}, NoFixes, false);
                nextOdd("a car at 30 s", car, 50, 6, 30, Missing, true, {}, Gga, true);
                // One frame an epoch: the whole epoch.
                nextOdd("GPS alone in one frame an epoch", gpsOnly, 50, 6, 30, Missing, false,
                        gpsOnly[110][0], NoFixes, false);
                // The next epoch holds one satellite, which the epoch after
                // it holds too: two measurements of it dated onto the first.
                // Over an outage longer than the prediction reaches, only
                // the epochs after tell.
                nextOdd("static at 30 s", sbas, 50, 12, 30, OneSatellite, true, sbas[110][0],
                        NoFixes, false);
                nextOdd("a car at 30 s", car, 50, 3, 30, OneSatellite, false, car[110][0], NavPv,
                        true);
                nextOdd("static every second", stillEverySecond, 60, 360, 1, OneSatellite, false,
                        sbas[110][0], Gga, false);
                nextOdd("a car five times a second", carFiveTimes, 150, 1550, 0.2, OneSatellite,
                        true, car[110][0], NoFixes, true);
                // Two epochs missing after the first, as long as the outage
                // before it: the epoch after them lies as near as the values
                // before. The last frame before the outage dated onto it.
                {
                    const int from = 50, first = 52;
                    const Log real = without(without(sbas, from, first), first + 1, first + 3);
                    const double at = towOf(real[first][0]);
                    Log log = with(real, first, int(real[first].size()),
                                   {redated(sbas[from - 1].last(), at)});
                    log = with(log, first, 0, {redated(sbas[110][0], at)});
                    addShape("N: static at 30 s, an outage of 2 epochs, the next two missing, the "
                             "last frame before the outage after the first epoch's frames, one "
                             "of another time before",
                             log, real, 30, {strays(2)});
                }
                // A frame sent again right after the first, its ranges
                // 0.37 m off: the first stands, and the frames after the copy
                // stay with it.
                const auto resent = [&](const char *what, const Log &clean, int epoch,
                                        double interval) {
                    Log log = clean;
                    QList<QByteArray> records = recordsOf(clean[epoch][0]);
                    for (QByteArray &r : records)
                        if (fieldOf<double>(r, 0) != 0)
                            setField<double>(r, 0, fieldOf<double>(r, 0) + 0.37);
                    log[epoch].insert(1, measxFrameOf(clean[epoch][0], records));
                    addShape(QStringLiteral("N: %1, a frame sent again 0.37 m off right after "
                                            "the first")
                                 .arg(QLatin1String(what)),
                             log, clean, interval,
                             {QStringLiteral("%1 measurements repeated within their epoch left "
                                             "out")
                                  .arg(records.size())});
                };
                resent("static at 30 s", sbas, 60, 30);
                resent("a car five times a second", carFiveTimes, 20, 0.2);
            }
            // One frame an epoch, GPS alone: a copy of the next epoch's
            // frame with a satellite more than the real one, dated onto the
            // first epoch after an outage, before or after the real frame.
            // Its size favours it; only the next epoch's Dopplers tell.
            {
                const auto gpsL1 = [&](int without) {
                    return reshaped(sbas, [without](QByteArray &r, int) {
                        return quint8(r[20]) == 0 && quint8(r[23]) == 0 &&
                               quint8(r[21]) != without;
                    });
                };
                // A satellite the whole hour gives.
                int lacking = -1;
                for (const QByteArray &r : recordsOf(gpsL1(-1)[0][0])) {
                    const int prn = quint8(r[21]);
                    if (std::all_of(day.begin(), day.end(), [&](const QList<QByteArray> &frames) {
                            return std::any_of(frames.begin(), frames.end(),
                                               [&](const QByteArray &f) {
                                                   const QList<QByteArray> rs = recordsOf(f);
                                                   return std::any_of(
                                                       rs.begin(), rs.end(),
                                                       [&](const QByteArray &x) {
                                                           return quint8(x[20]) == 0 &&
                                                                  quint8(x[21]) == prn;
                                                       });
                                               });
                        })) {
                        lacking = prn;
                        break;
                    }
                }
                QVERIFY(lacking > 0);
                const Log full = gpsL1(-1), oneFrame = gpsL1(lacking);
                QVERIFY(std::all_of(oneFrame.begin(), oneFrame.end(),
                                    [](const QList<QByteArray> &f) { return f.size() == 1; }));
                for (const auto &[seconds, before] :
                     {std::make_pair(60, false), std::make_pair(90, true),
                      std::make_pair(180, false), std::make_pair(180, true)}) {
                    const int missing = seconds / 30, first = 50 + missing;
                    const Log real = without(oneFrame, 50, first);
                    const QByteArray copy = redated(full[first + 1][0], towOf(real[first][0]),
                                                    weekOf(real[first][0]));
                    addShape(QStringLiteral("GPS alone in one frame an epoch, an outage of %1 s, "
                                            "the next epoch's frame with a satellite more %2 "
                                            "the first epoch's")
                                 .arg(seconds)
                                 .arg(before ? QStringLiteral("before") : QStringLiteral("after")),
                             with(real, first, before ? 0 : 1, {copy}), real, 30, {strays(1)});
                }
            }
            // Every two minutes, a whole epoch of 16 minutes or more away
            // before the real one's frames, with more measurements than it:
            // place and size favour it, and only the bound can tell.
            Log everyTwo;
            for (int e = 0; e < day.size(); e += 4)
                everyTwo << day[e];
            {
                const auto bytes = [&](int e) { return join({everyTwo[e]}).size(); };
                Log log = everyTwo;
                int n = 0;
                for (int onto = 6; onto < 26; onto += 4) {
                    int source = -1;
                    for (int e = 0; e < everyTwo.size(); ++e)
                        if (std::abs(e - onto) >= 8 && bytes(e) > bytes(onto) &&
                            (source < 0 || bytes(e) > bytes(source)))
                            source = e;
                    if (source < 0)
                        continue;
                    for (int k = 0; k < everyTwo[source].size(); ++k)
                        log[onto].insert(k, redated(everyTwo[source][k], towOf(everyTwo[onto][0])));
                    n += int(everyTwo[source].size());
                }
                QVERIFY(n > 0);
                addShape("every 2 minutes, whole larger epochs of another time before real ones",
                         log, everyTwo, 120, {strays(n)});
            }
            // A static receiver's log tells it stands still: over a minute
            // its bound is a small share of a millisecond (an aircraft's
            // would not be), and a satellite alone in its frame a
            // millisecond off still fits.
            Log everyMinute;
            for (int e = 0; e < day.size(); e += 2)
                everyMinute << day[e];
            const Log loneEveryMinute = withFixes(lone(everyMinute, 30), false);
            addShape("a satellite alone in its frame a millisecond off every minute, static with "
                     "its fixes",
                     loneEveryMinute, loneEveryMinute, 60, {});
        }
    }
    const auto satellites = [&](QList<int> gps) {
        return reshaped(day, [gps](QByteArray &r, int) {
            return quint8(r[20]) == 0 && gps.contains(quint8(r[21]));
        });
    };
    addDays("two satellites, one setting", satellites({7, 8}), 3);
    addDays("three satellites, one setting", satellites({3, 7, 11}), 3);
    for (const auto &[system, gnssid] : {std::make_pair("GPS", 0), std::make_pair("GLONASS", 2),
                                         std::make_pair("Galileo", 3), std::make_pair("BDS", 1)}) {
        const int id = gnssid;
        addDays(qPrintable(QStringLiteral("%1 alone").arg(QLatin1String(system))),
                reshaped(
                    day, [id](QByteArray &r, int) { return quint8(r[20]) == id; }, 8));
    }

    // H: a base receiver sends RTCM3 on the same port: its frames, real ones
    // with the station's CRCs and ones holding a sync pair and a length a
    // frame may have, after every frame or after every epoch, swallow no
    // frame and are said as other data, not damage.
    const QList<QByteArray> rtcm3 = rtcm3_station_frames();
    QVERIFY(rtcm3.size() > 100);
    const auto interleaved = [&](bool everyFrame, const std::function<QByteArray(int)> &other) {
        QByteArray out;
        qsizetype bytes = 0;
        int n = 0;
        for (const auto &frames : day)
            for (int k = 0; k < frames.size(); ++k) {
                out += frames[k];
                if (everyFrame || k + 1 == frames.size()) {
                    const QByteArray o = other(n++);
                    out += o;
                    bytes += o.size();
                }
            }
        return std::make_pair(
            out, QStringList{QStringLiteral("%1 bytes of other data skipped").arg(bytes),
                             "0 damaged frames skipped, 0 epochs lost", "epochs written: 120,"});
    };
    const auto realRtcm3 = [&](int n) { return rtcm3[n % rtcm3.size()]; };
    const auto falseStart = [&](int n) {
        const int claims[] = {40, 1000, 3000, 8192};
        return rtcm3_false_keobin_start(claims[n % 4]) + rtcm3[n % rtcm3.size()];
    };
    for (const bool everyFrame : {true, false}) {
        const char *where = everyFrame ? "every frame" : "every epoch";
        auto [log, said] = interleaved(everyFrame, realRtcm3);
        QTest::addRow("H: RTCM3 after %s", where) << log << join(day) << said;
        std::tie(log, said) = interleaved(everyFrame, falseStart);
        QTest::addRow("H: RTCM3 holding a sync pair and a length after %s", where)
            << log << join(day) << said;
    }
    {
        // Beside an outage: nothing lost.
        Log log = gap;
        log[39].append(rtcm3.mid(0, 40));
        log[70] = rtcm3.mid(40, 40) + log[70];
        qsizetype bytes = 0;
        for (const QByteArray &f : rtcm3.mid(0, 80))
            bytes += f.size();
        QTest::newRow("H: RTCM3 on both sides of an outage")
            << join(log) << join(gap)
            << QStringList{QStringLiteral("%1 bytes of other data skipped").arg(bytes),
                           "0 damaged frames skipped, 0 epochs lost"};
        // Three epochs whose frames all lost their sync bytes: one stretch
        // of damage, as many epochs as its bytes held.
        log = day;
        for (int e = 45; e < 48; ++e)
            for (QByteArray &f : log[e])
                f = unsynced(f);
        QTest::newRow("H: three epochs without their sync bytes")
            << join(log) << join(without(day, 45, 48))
            << QStringList{"1 damaged frames skipped, 3 epochs lost"};
    }
}

// Every real epoch comes out byte for byte as the frames that really came
// give it alone, and every frame left out and epoch lost is said.
void TestK2Rnx::realEpochsAmongStrays()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, real);
    QFETCH(QStringList, said);
    // The GLONASS frequency channels come first, as a receiver gives them.
    log.prepend(glonassChannelsFrame());
    real.prepend(glonassChannelsFrame());
    const double interval = intervals.value(QTest::currentDataTag(), 1);
    const Converted expected = convertLog(real, interval);
    QVERIFY2(expected.run.code == 0, expected.run.err.constData());
    // The frames that really came give every pseudorange they hold.
    QCOMPARE(pseudorangesWritten(expected.obs), pseudorangesIn(real));
    const Converted converted = convertLog(log, interval);
    QVERIFY2(converted.run.code == 0, converted.run.err.constData());
    if (converted.obs != expected.obs) {
        // How many of the real rows are missing or differ, for the message.
        const QList<QByteArray> want = expected.obs.split('\n'), got = converted.obs.split('\n');
        const QSet<QByteArray> have(got.begin(), got.end());
        int rows = 0, changed = 0;
        for (const QByteArray &line : want)
            if (!line.startsWith('>') && !line.contains("OBS") && ++rows && !have.contains(line))
                ++changed;
        QFAIL(qPrintable(QStringLiteral("%1 of %2 rows lost or changed; %3")
                             .arg(changed)
                             .arg(rows)
                             .arg(QString::fromUtf8(converted.run.out))));
    }
    for (const QString &s : said)
        QVERIFY2(converted.run.out.contains(s.toUtf8()), converted.run.out.constData());
    // Nothing else is said to be left out or lost.
    for (const QByteArray &line : converted.run.out.split('\n'))
        if ((line.contains("left out") || line.contains("lost")) &&
            !line.startsWith("k2rnx: epochs written"))
            QVERIFY2(std::any_of(said.begin(), said.end(),
                                 [&](const QString &s) { return line.contains(s.toUtf8()); }),
                     converted.run.out.constData());
}

// The temporary files never take a name in their folder, so a conversion
// killed at any moment leaves none there.
void TestK2Rnx::spoolNeverNamed()
{
    QTemporaryDir work;
    const QString tmp = work.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([&] { close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(tmp).constData(), IN_CREATE | IN_MOVED_TO) >=
            0);
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, measxOf(115200, gpsSats(1, 4)) + gpsEphFrame(7200, 7200)));
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    p.setProcessEnvironment(environment);
    p.start(converter(), arguments(work.filePath(QStringLiteral("in.rnx")), input));
    const Run run = finished(p);
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY2(run.out.contains("ephemerides: 1 GPS"), run.out.constData());
    char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    QVERIFY2(got < 0 && errno == EAGAIN,
             got > 0 ? reinterpret_cast<const inotify_event *>(events)->name : "read failed");
    QCOMPARE(folderEntries(tmp), QStringList());
}

void TestK2Rnx::temporaryFolder_data()
{
    QTest::addColumn<bool>("smallTmp"); // else TMPDIR on the small file system
    QTest::addColumn<int>("code");
    QTest::newRow("TMPDIR on a small file system") << false << 2;
    QTest::newRow("small /tmp, TMPDIR with room") << true << 0;
}

// The temporary data goes where TMPDIR says, and is gone afterwards.
void TestK2Rnx::temporaryFolder()
{
    QFETCH(bool, smallTmp);
    QFETCH(int, code);
    // Outside /tmp, so a small file system mounted over it hides none of the
    // row's files: beside the suite, else in the home folder (a clone in
    // /tmp); only the row that keeps /tmp as it is may fall back on it.
    const auto insideTmp = [](const QString &folder) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        return real == QLatin1String("/tmp") || real.startsWith(QLatin1String("/tmp/"));
    };
    QStringList places{QCoreApplication::applicationDirPath(), QDir::homePath()};
    if (!smallTmp)
        places << QDir::tempPath();
    std::unique_ptr<QTemporaryDir> made;
    for (const QString &place : std::as_const(places)) {
        if (smallTmp && insideTmp(place))
            continue;
        made = std::make_unique<QTemporaryDir>(place + QStringLiteral("/.k2rnx-tmpdir-XXXXXX"));
        if (made->isValid())
            break;
        made.reset();
    }
    if (!made)
        QSKIP(qPrintable(QString::fromLatin1(kNoPlace) +
                         QStringLiteral("no folder outside /tmp could be made, beside the suite "
                                        "(%1) or in the home folder (%2)")
                             .arg(places[0], places[1])));
    const QTemporaryDir &work = *made;
    const QString small = work.filePath(QStringLiteral("small")),
                  room = work.filePath(QStringLiteral("room"));
    QVERIFY(QDir().mkpath(small) && QDir().mkpath(room));
    QByteArray log;
    for (int i = 0; i < 200; ++i)
        log += measxFrame(115200 + i, 32);
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString output = work.filePath(QStringLiteral("in.rnx"));
    QVERIFY(writeFile(input, log));
    // The converter goes along: a small /tmp would hide it in a clone there.
    const QString program = work.filePath(QStringLiteral("k2rnx.exe"));
    QVERIFY(QFile::copy(converter(), program));

    // The measurements alone take some 200 KiB.
    const QStringList command =
        own_mounts_command(QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && "
                                          "export TMPDIR=\"$2\""),
                           {smallTmp ? QStringLiteral("/tmp") : small, smallTmp ? room : small})
        << program << arguments(output, input);
    QProcess p;
    p.start(command.first(), command.mid(1));
    Run run = finished(p);
    if (!own_mounts_made(run.out)) {
        QVERIFY2(run.code != -1, "the converter did not finish");
        QSKIP(qPrintable(QString::fromLatin1(kNoMountRights) + QString::fromLocal8Bit(run.err)));
    }
    QCOMPARE(run.code, code);
    if (code == 0) {
        QVERIFY(readFile(output).contains("END OF HEADER"));
    } else {
        const QString said = QStringLiteral("cannot write a temporary file in %1: No space left "
                                            "on device")
                                 .arg(small);
        QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
        QVERIFY(!QFile::exists(output));
    }
    QCOMPARE(folderEntries(room), QStringList());
}

// A temporary folder that does not exist is named as it was given.
void TestK2Rnx::missingTemporaryFolder()
{
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString output = work.filePath(QStringLiteral("in.rnx"));
    QVERIFY(writeFile(input, measxOf(115200, gpsSats(1, 4))));
    const QString missing = work.filePath(QStringLiteral("none/tmp"));
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), missing);
    p.setProcessEnvironment(environment);
    p.start(converter(), arguments(output, input));
    const Run run = finished(p);
    QCOMPARE(run.code, 2);
    const QString said =
        QStringLiteral("cannot make a temporary file in %1: No such file or directory")
            .arg(missing);
    QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
    QVERIFY(!QFile::exists(output));
}

void TestK2Rnx::navigationRecords_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("sent"); // the transmission time; empty: no navigation file

    const QList<Meas> four = gpsSats(1, 4);
    const QByteArray gps = gpsEphFrame(7200, 7200);
    QTest::newRow("received after an epoch")
        << measxOf(115200, four) + measxOf(115230, four) + gps << "ephemerides: 1 GPS, 0 BDS"
        << QByteArray(" 1.152300000000E+05");
    QTest::newRow("before the first epoch")
        << gps + measxOf(115200, four) + measxOf(115230, four) << "ephemerides: 1 GPS, 0 BDS"
        << QByteArray(" 1.152000000000E+05");
    QTest::newRow("received past its fit interval")
        << measxOf(133200, four) + gps << "ephemerides: 1 GPS, 0 BDS"
        << QByteArray(" 1.296000000000E+05");
    // An epoch its neighbours contradict says nothing of the ephemeris
    // after it either: its week is that of the log.
    QTest::newRow("received after an epoch left out")
        << epochsOf(115200, 1, 10, four) + measxOf(115210, four, 2411) + gps +
               epochsOf(115210, 1, 10, four)
        << "ephemerides: 1 GPS, 0 BDS" << QByteArray(" 1.152000000000E+05");
    // Nor does a frame that repeats the time of an epoch elsewhere.
    QTest::newRow("received after a frame out of time order")
        << epochsOf(115200, 1, 40, four) + measxOf(115205, four, 2410, 2313000.0) + gps +
               epochsOf(115240, 1, 10, four)
        << "1 stray frames left out" << QByteArray(" 1.152000000000E+05");
    QTest::newRow("BDS in its own time")
        << measxOf(115230, four) + bdsEphFrame(14400) << "ephemerides: 0 GPS, 1 BDS"
        << QByteArray(" 1.152160000000E+05");
    QTest::newRow("clock time in seconds")
        << measxOf(115200, four) + gpsEphFrame(7200, 115200)
        << "1 ephemerides left out: a reference time past the end of the week\n"
           "k2rnx: written %2\n"
           "k2rnx: no usable GPS or BDS ephemeris in the log, so no navigation file"
        << QByteArray();
}

void TestK2Rnx::navigationRecords()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, said);
    QFETCH(QByteArray, sent);
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.log"));
    const QString output = work.filePath(QStringLiteral("in.rnx"));
    QVERIFY(writeFile(input, log));
    const Run run = runConverter(arguments(output, input));
    QVERIFY2(run.code == 0, run.err.constData());
    said.replace(QLatin1String("%2"), output);
    QVERIFY2(run.out.contains(said.toUtf8()), run.out.constData());
    const QString nav = work.filePath(QStringLiteral("in.nav"));
    QCOMPARE(QFile::exists(nav), !sent.isEmpty());
    if (sent.isEmpty())
        return;
    const QList<QByteArray> lines = readFile(nav).split('\n');
    int entry = 0;
    while (entry < lines.size() && !lines[entry].startsWith("G05") &&
           !lines[entry].startsWith("C05"))
        ++entry;
    QVERIFY(entry + 7 < lines.size());
    QCOMPARE(lines[entry].mid(4, 19), QByteArray("2026 03 16 08 00 00"));
    QCOMPARE(lines[entry + 7].mid(4, 19), sent);
}

void TestK2Rnx::navigationName_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("navigation");
    QTest::newRow("suffix") << "run1.rnx"
                            << "run1.nav";
    QTest::newRow("no suffix") << "run1"
                               << "run1.nav";
    QTest::newRow("dot in the folder") << "logs.old/run1"
                                       << "logs.old/run1.nav";
    QTest::newRow("already .nav") << "run1.nav"
                                  << "run1.nav.nav";
}

// The navigation file comes beside the observation file under the name the
// README gives.
void TestK2Rnx::navigationName()
{
    QFETCH(QString, output);
    QFETCH(QString, navigation);
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("logs.old")));
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, gpsEphFrame(7200, 7200) + measxFrame(115200, 3)));
    const Run run = runConverter(arguments(work.filePath(output), input));
    QVERIFY2(run.code == 0, run.err.constData());
    const QByteArray nav = readFile(work.filePath(navigation));
    QVERIFY(nav.startsWith("     3.04           N: GNSS NAV DATA    G"));
    // The broadcast week, ten bits, lands on the week of the observations.
    QVERIFY2(nav.contains("\nG05 2026 03 16 08 00 00"), nav.constData());
    QVERIFY(nav.contains(" 2.410000000000E+03"));
}

void TestK2Rnx::earlierFilesKept_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said"); // on standard error
    QTest::newRow("output named like a folder") << "folder"
                                                << "cannot write %1: Is a directory";
    QTest::newRow("file-size limit") << "limit"
                                     << "cannot write %1: File too large";
    QTest::newRow("file-size limit below the temporary data") << "small limit"
                                                              << "cannot write %1: File too large";
    QTest::newRow("killed while writing") << "kill" << QString();
}

// A conversion that does not end well leaves the earlier observation and
// navigation files as they were, and nothing of its own.
void TestK2Rnx::earlierFilesKept()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    QTemporaryDir work;
    const QString outDir = work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outDir));
    const QString output = outDir + QStringLiteral("/run.rnx");
    const QString navigation = outDir + QStringLiteral("/run.nav");
    const QByteArray earlierObs = "an earlier observation file\n",
                     earlierNav = "an earlier navigation file\n";
    if (how == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(output));
        QVERIFY(writeFile(output + QStringLiteral("/inside.txt"), earlierObs));
    } else {
        QVERIFY(writeFile(output, earlierObs));
    }
    QVERIFY(writeFile(navigation, earlierNav));
    const QStringList before = folderEntries(outDir);

    // An ephemeris, so both files are written; many epochs, so the output
    // takes a while to go out.
    QByteArray log = gpsEphFrame(7200, 7200);
    const int epochs = how == QLatin1String("kill") ? 30000 : 200;
    for (int i = 0; i < epochs; ++i)
        log += measxFrame(115200 + i, 32);
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, log));

    Run run;
    if (how == QLatin1String("kill")) {
        QProcess p;
        p.start(converter(), arguments(output, input));
        QVERIFY(p.waitForStarted(time_limit(30000)));
        // Watched closely: the bytes go out in a fraction of a second. Not a
        // file just named for its rename: killed then, it waits for the next
        // write to the name.
        const bool nameless = nameless_files_in(outDir);
        QString going;
        QDeadlineTimer limit(time_limit(60000));
        while (going.isEmpty() && !limit.hasExpired() && p.processId() > 0 &&
               ::kill(pid_t(p.processId()), 0) == 0 && !p.waitForFinished(0)) {
            going = file_going_out(QString::number(p.processId()), outDir, nameless);
            if (going.isEmpty())
                usleep(200);
        }
        // A process that has ended and been reaped has id 0, and kill(0, ...)
        // would stop or end this suite's whole process group.
        const auto signal = [&p](int sig) {
            if (p.state() != QProcess::NotRunning && p.processId() > 0)
                ::kill(pid_t(p.processId()), sig);
        };
        signal(SIGSTOP);
        QVERIFY2(!going.isEmpty(), "the converter ended before its output went out");
        QCOMPARE(readFile(output), earlierObs);
        signal(SIGKILL);
        run = finished(p);
        QCOMPARE(run.code, -1);
    } else {
        QProcess p;
        if (how.endsWith(QLatin1String("limit"))) {
            // Past the temporary file of the measurements, short of the
            // observation file: the limit strikes the output; or short of
            // the temporary file, which is smaller than the output.
            p.start(QStringLiteral("sh"),
                    QStringList{QStringLiteral("-c"),
                                QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"")
                                    .arg(how == QLatin1String("limit") ? 600 : 100),
                                converter()}
                        << arguments(output, input));
        } else {
            p.start(converter(), arguments(output, input));
        }
        run = finished(p);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(said.arg(output).toUtf8()), run.err.constData());
    }
    if (how != QLatin1String("kill") || nameless_files_in(outDir))
        QCOMPARE(folderEntries(outDir), before);
    QCOMPARE(readFile(navigation), earlierNav);
    if (how == QLatin1String("folder"))
        QCOMPARE(readFile(output + QStringLiteral("/inside.txt")), earlierObs);
    else
        QCOMPARE(readFile(output), earlierObs);
}

// Whether a converter started with the stopper preloaded stops where told
// (it is then stopped) rather than ends.
static bool stopsBeforeItEnds(QProcess &p)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(p.processId());
    const auto stopped = [&] {
        const QByteArray text = readFile(stat);
        return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
    };
    QDeadlineTimer limit(time_limit(60000));
    while (!stopped() && !limit.hasExpired() && !p.waitForFinished(5)) {
    }
    return stopped();
}

// Killed with its observation file linked under a hidden name, the
// converter leaves nothing of it there: the earlier files stay as they were
// and no other name is left in the folder.
void TestK2Rnx::killedBetweenLinkAndRename()
{
    QTemporaryDir work;
    const QString outDir = work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outDir));
    const QString output = outDir + QStringLiteral("/run.rnx");
    const QString navigation = outDir + QStringLiteral("/run.nav");
    QVERIFY(writeFile(output, "an earlier observation file\n"));
    QVERIFY(writeFile(navigation, "an earlier navigation file\n"));
    const QStringList before = folderEntries(outDir);
    QByteArray log = gpsEphFrame(7200, 7200);
    for (int i = 0; i < 100; ++i)
        log += measxFrame(115200 + i, 8);
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, log));

    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       preload_list({QStringLiteral(STOP_BEFORE_RENAME)}));
    p.setProcessEnvironment(environment);
    p.start(converter(), arguments(output, input));
    QVERIFY(p.waitForStarted(time_limit(30000)));
    QVERIFY2(stopsBeforeItEnds(p), "the converter never came to rename its file");
    QVERIFY2(folderEntries(outDir).filter(QStringLiteral(".run.rnx.part-")).size() == 1,
             qPrintable(folderEntries(outDir).join(' ')));
    QVERIFY(p.processId() > 0);
    ::kill(pid_t(p.processId()), SIGKILL);
    QCOMPARE(finished(p).code, -1);
    // What it left goes once it is gone.
    QDeadlineTimer cleared(time_limit(10000));
    while (folderEntries(outDir) != before && !cleared.hasExpired())
        QTest::qWait(10);
    QCOMPARE(folderEntries(outDir), before);
    QCOMPARE(readFile(output), QByteArray("an earlier observation file\n"));
    QCOMPARE(readFile(navigation), QByteArray("an earlier navigation file\n"));
}

void TestK2Rnx::killedAtEachStepOfThePair_data()
{
    QTest::addColumn<bool>("earlier");   // an earlier pair at the names
    QTest::addColumn<bool>("ephemeris"); // in the new log
    QTest::addColumn<bool>("links");     // the file system has hard links
    QTest::newRow("pair over an earlier pair") << true << true << true;
    QTest::newRow("observations alone over an earlier pair") << true << false << true;
    QTest::newRow("pair where there was none") << false << true << true;
    QTest::newRow("pair over an earlier pair, no hard links") << true << true << false;
    QTest::newRow("observations alone over an earlier pair, no hard links")
        << true << false << false;
}

// The observation and navigation files of one run are both new or both
// earlier, whenever the converter is killed while it puts them in place
// (between the two renames above all), once the helper that outlives it is
// done; nothing else of it stays in the folder.
void TestK2Rnx::killedAtEachStepOfThePair()
{
    QFETCH(bool, earlier);
    QFETCH(bool, ephemeris);
    QFETCH(bool, links);
    QTemporaryDir work;
    const QString outDir = work.filePath(QStringLiteral("out"));
    const QString output = outDir + QStringLiteral("/run.rnx");
    const QString navigation = outDir + QStringLiteral("/run.nav");
    const QByteArray earlierObs = "an earlier observation file\n",
                     earlierNav = "an earlier navigation file\n";
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, (ephemeris ? gpsEphFrame(7200, 7200) : QByteArray()) +
                                 epochsOf(115200, 1, 20, gpsSats(1, 6))));
    QStringList preload{QStringLiteral(STOP_BEFORE_RENAME)};
    if (!links)
        preload << QStringLiteral(NO_HARD_LINKS);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), preload_list(preload));
    const auto hidden = [&] { return folderEntries(outDir).filter(QRegularExpression("^\\.")); };

    bool sawEarlier = false, sawNew = false;
    for (int step = 1;; ++step) {
        QVERIFY2(step < 100, "the converter never finished");
        QVERIFY(QDir(outDir).removeRecursively() && QDir().mkpath(outDir));
        if (earlier)
            QVERIFY(writeFile(output, earlierObs) && writeFile(navigation, earlierNav));
        QProcess p;
        environment.insert(QStringLiteral("STOP_BEFORE_STEP"), QString::number(step));
        p.setProcessEnvironment(environment);
        p.start(converter(), arguments(output, input));
        QVERIFY(p.waitForStarted(time_limit(30000)));
        if (!stopsBeforeItEnds(p)) {
            // Past its last step: the run's own pair.
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(time_limit(60000)));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     p.readAllStandardError().constData());
            QVERIFY(readFile(output).startsWith("     3.04"));
            QCOMPARE(QFile::exists(navigation), ephemeris);
            QCOMPARE(folderEntries(outDir),
                     ephemeris ? (QStringList{"run.nav", "run.rnx"}) : (QStringList{"run.rnx"}));
            break;
        }
        QVERIFY(p.processId() > 0);
        ::kill(pid_t(p.processId()), SIGKILL);
        QCOMPARE(finished(p).code, -1);
        QDeadlineTimer cleared(time_limit(10000));
        while (!hidden().isEmpty() && !cleared.hasExpired())
            QTest::qWait(10);
        QVERIFY2(hidden().isEmpty(), qPrintable(folderEntries(outDir).join(' ')));

        const QByteArray obs = readFile(output), nav = readFile(navigation);
        const bool obsEarlier = earlier ? obs == earlierObs : !QFile::exists(output);
        const bool navEarlier = earlier ? nav == earlierNav : !QFile::exists(navigation);
        const bool obsNew = obs.startsWith("     3.04");
        const bool navNew = ephemeris ? nav.startsWith("     3.04") : !QFile::exists(navigation);
        QVERIFY2((obsEarlier && navEarlier) || (obsNew && navNew),
                 qPrintable(QStringLiteral("killed before step %1: observations %2, navigation %3")
                                .arg(step)
                                .arg(obsEarlier ? "earlier"
                                     : obsNew   ? "new"
                                                : "other")
                                .arg(navEarlier ? "earlier"
                                     : navNew   ? "new"
                                                : "other")));
        sawEarlier = sawEarlier || obsEarlier;
        sawNew = sawNew || obsNew;
    }
    // Killed before its first step, and (earlier files to drop at the end)
    // once the pair was in place.
    QVERIFY(sawEarlier);
    QVERIFY(sawNew || !earlier);
}

void TestK2Rnx::earlierOutputReplaced_data()
{
    QTest::addColumn<bool>("ephemeris");  // in this log
    QTest::addColumn<bool>("earlierNav"); // beside the earlier output
    QTest::addColumn<QString>("said");    // on standard output; %1 the navigation file
    QTest::newRow("log with an ephemeris over an earlier pair") << true << true << "written %1";
    QTest::newRow("log without ephemerides over an earlier pair")
        << false << true << "removed %1, the navigation file of an earlier conversion";
    QTest::newRow("log without ephemerides, no earlier navigation file")
        << false << false << "no ephemeris in the log, so no navigation file";
}

// The observation and navigation files are one output: converted to the name
// of an earlier conversion, a log gives its own epochs exactly, and the
// earlier navigation file goes with the earlier observations when the log
// gives none, rather than stand beside observations it has nothing to do
// with.
void TestK2Rnx::earlierOutputReplaced()
{
    QFETCH(bool, ephemeris);
    QFETCH(bool, earlierNav);
    QFETCH(QString, said);
    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("run.rnx"));
    const QString navigation = work.filePath(QStringLiteral("run.nav"));
    const QString earlierLog = work.filePath(QStringLiteral("earlier.log"));
    QVERIFY(
        writeFile(earlierLog, gpsEphFrame(7200, 7200) + epochsOf(100000, 1, 10, gpsSats(1, 6))));
    QCOMPARE(runConverter(arguments(output, earlierLog)).code, 0);
    QVERIFY(QFile::exists(navigation));
    if (!earlierNav)
        QVERIFY(QFile::remove(navigation));

    const QByteArray log = (ephemeris ? gpsEphFrame(7216, 7216) : QByteArray()) +
                           epochsOf(115200, 1, 7, gpsSats(3, 9));
    const QString input = work.filePath(QStringLiteral("in.log"));
    QVERIFY(writeFile(input, log));
    // The log's epochs, as converted where nothing was before.
    QTemporaryDir alone;
    QCOMPARE(runConverter(arguments(alone.filePath(QStringLiteral("run.rnx")), input)).code, 0);
    const WrittenObs own = readWritten(alone.filePath(QStringLiteral("run.rnx")));
    QCOMPARE(own.times.size(), 7);

    const Run run = runConverter(arguments(output, input));
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(said.arg(navigation).toUtf8()), run.out.constData());
    const WrittenObs w = readWritten(output);
    QCOMPARE(w.times, own.times);
    QCOMPARE(w.satellites, own.satellites);
    QCOMPARE(QFile::exists(navigation), ephemeris);
    // The records; the header holds the time of the run.
    const auto records = [](const QString &path) {
        const QByteArray text = readFile(path);
        return text.mid(text.indexOf("END OF HEADER"));
    };
    if (ephemeris)
        QCOMPARE(records(navigation), records(alone.filePath(QStringLiteral("run.nav"))));
    QCOMPARE(folderEntries(work.path()),
             ephemeris ? (QStringList{"earlier.log", "in.log", "run.nav", "run.rnx"})
                       : (QStringList{"earlier.log", "in.log", "run.rnx"}));
}

// Two conversions to one name at once (two windows): the output is always
// one log's pair, never the observations of one beside the navigation file
// of the other.
void TestK2Rnx::twoConversionsToOneName()
{
    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("run.rnx"));
    const QString navigation = work.filePath(QStringLiteral("run.nav"));
    const QString withNav = work.filePath(QStringLiteral("with.log"));
    const QString withoutNav = work.filePath(QStringLiteral("without.log"));
    QVERIFY(writeFile(withNav, gpsEphFrame(7200, 7200) + epochsOf(100000, 1, 200, gpsSats(1, 8))));
    QVERIFY(writeFile(withoutNav, epochsOf(115200, 1, 200, gpsSats(1, 8))));
    QTemporaryDir alone;
    const QString aloneOutput = alone.filePath(QStringLiteral("run.rnx"));
    QCOMPARE(runConverter(arguments(aloneOutput, withNav)).code, 0);
    const QByteArray firstEpoch = readWritten(aloneOutput).times.value(0);
    QVERIFY(!firstEpoch.isEmpty());
    for (int round = 0; round < 60; ++round) {
        QProcess first, second;
        first.start(converter(), arguments(output, withNav));
        second.start(converter(), arguments(output, withoutNav));
        const Run a = finished(first), b = finished(second);
        QCOMPARE(a.code, 0);
        QCOMPARE(b.code, 0);
        const WrittenObs w = readWritten(output);
        QVERIFY(!w.times.isEmpty());
        const bool obsOfFirst = w.times.first() == firstEpoch;
        QVERIFY2(obsOfFirst == QFile::exists(navigation),
                 qPrintable(QStringLiteral("round %1: observations from %2 at %3, navigation %4")
                                .arg(round)
                                .arg(obsOfFirst ? "the log with ephemerides" : "the other")
                                .arg(QString::fromLatin1(w.times.first()))
                                .arg(QFile::exists(navigation) ? "present" : "absent")));
    }
}

// A range, phase or Doppler field is what printf's "%14.3f" gives, the
// rounding of halves and of values a hair either side of a half included,
// where the thousandfold product rounds onto the half or away from it.
void TestK2Rnx::fixedFieldsAsPrintf_data()
{
    QTest::addColumn<double>("value");
    const auto row = [](const char *name, double v) { QTest::newRow(name) << v; };
    // Halves in binary: printf's own rule for ties, both parities of the digit.
    row("exact half, even digit", 0.0625);
    row("exact half, odd digit", 0.1875);
    row("exact half, large", 23456789.0625);
    row("exact half, negative", -2.1875);
    // Decimal halves are not halves in binary: the product rounds onto
    // 0.5, the value is above or below it.
    row("0.0005, a hair above", 0.0005);
    row("0.0015", 0.0015);
    row("1.0005, a hair below", 1.0005);
    row("123.4565", 123.4565);
    row("-123.4565", -123.4565);
    row("20000000.0005", 20000000.0005);
    row("one ulp under 20000000.0005", std::nextafter(20000000.0005, 0.0));
    row("one ulp over 20000000.0005", std::nextafter(20000000.0005, 1e300));
    row("9999999999.9994", 9999999999.9994);
    row("phase", 105099866.5716431);
    row("nearly whole", 12.9999999999);
    row("small negative", -0.0004);
    row("zero", 0.0);
}

void TestK2Rnx::fixedFieldsAsPrintf()
{
    QFETCH(double, value);
    char field[15] = {};
    k2rnx::fixed14_3(field, value);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%14.3f", value);
    QCOMPARE(QByteArray(field, 14), QByteArray(printed));
}

// Whole logs of days, too long for every run: with K2RNX_LONG_LOGS naming a
// folder, the station hour repeated hour after hour over ten days (static
// and in the car), joined to itself a day later, and an hour of it every
// second and five times a second in the car, each written there and
// converted: every pseudorange is written and nothing is said left out.
// The benchmark times the ten days (K2RNX_STATION_LOG).
// Each long log a row of its own, so Qt Test's limit for a function holds
// one log's making and converting, not six.
void TestK2Rnx::wholeLongLogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("interval");
    for (const auto &[name, interval] :
         {std::make_pair("static-30s-ten-days.log", 30.0),
          std::make_pair("car-30s-ten-days.log", 30.0),
          std::make_pair("static-30s-two-days.log", 30.0),
          std::make_pair("static-1s-hour.log", 1.0), std::make_pair("car-1s-hour.log", 1.0),
          std::make_pair("car-5hz-hour.log", 0.2)})
        QTest::newRow(name) << QString::fromLatin1(name) << interval;
}

// The epochs of a clean log in the order it gives them, read a piece at a
// time: each one's time and the valid pseudoranges of its frames, as F14.3
// writes them, sorted.
class LogEpochReader
{
public:
    explicit LogEpochReader(const QString &path) : file(path) { ok = file.open(QIODevice::ReadOnly); }
    bool opened() const { return ok; }
    // False at the end.
    bool next(int &week, double &tow, QList<QByteArray> &ranges)
    {
        ranges.clear();
        bool have = false;
        for (;;) {
            if (!frameAhead())
                break;
            const QByteArray f = buffer.mid(at, frameSize);
            if (f[4] == 0x03 && f[5] == 0x10) {
                RxmMeasX m{};
                std::memcpy(&m, f.constData() + 6, std::min<size_t>(sizeof m, size_t(f.size() - 10)));
                if (have && (m.WN != week || m.RcvTime != tow))
                    break;
                week = m.WN;
                tow = m.RcvTime;
                have = true;
                for (int k = 0; k < m.NumMeas && k < 32; ++k)
                    if (m.Meas[k].TrkStat & 1) {
                        char text[64];
                        std::snprintf(text, sizeof text, "%.3f", double(m.Meas[k].PrMes));
                        ranges << QByteArray(text);
                    }
            }
            at += frameSize;
        }
        std::sort(ranges.begin(), ranges.end());
        return have;
    }

private:
    // A whole frame at `at` (its size in `frameSize`); false at the end.
    bool frameAhead()
    {
        for (;;) {
            if (at + 6 <= buffer.size() && (quint8(buffer[at]) != 0xBA || quint8(buffer[at + 1]) != 0xCE)) {
                ++at;
                continue;
            }
            if (at + 6 <= buffer.size()) {
                frameSize = 6 + qFromLittleEndian<quint16>(buffer.constData() + at + 2) + 4;
                if (at + frameSize <= buffer.size())
                    return true;
            }
            buffer.remove(0, at);
            at = 0;
            const QByteArray more = file.read(1 << 20);
            if (more.isEmpty())
                return false;
            buffer += more;
        }
    }

    QFile file;
    bool ok = false;
    QByteArray buffer;
    qsizetype at = 0, frameSize = 0;
};

// The epochs of an observation file, read a line at a time: each one's time
// as its epoch line gives it and its pseudoranges as written, sorted.
class RinexEpochReader
{
public:
    explicit RinexEpochReader(const QString &path) : file(path)
    {
        ok = file.open(QIODevice::ReadOnly);
        char system = 0;
        while (ok && !file.atEnd()) {
            const QByteArray l = file.readLine();
            if (l.mid(60).startsWith("SYS / # / OBS TYPES")) {
                if (l[0] != ' ')
                    system = l[0];
                types[system] += l.mid(7, 53).simplified().split(' ');
            }
            if (l.mid(60).startsWith("END OF HEADER"))
                break;
        }
        line = file.readLine();
    }
    bool opened() const { return ok; }
    bool next(QByteArray &time, QList<QByteArray> &ranges)
    {
        ranges.clear();
        while (!line.isEmpty() && !line.startsWith('>'))
            line = file.readLine();
        if (line.isEmpty())
            return false;
        time = line.mid(2, 27);
        for (line = file.readLine(); !line.isEmpty() && !line.startsWith('>'); line = file.readLine()) {
            const QByteArray l = line.chopped(line.endsWith('\n') ? 1 : 0);
            const QList<QByteArray> &t = types[l.isEmpty() ? ' ' : l[0]];
            for (int k = 0; k < t.size(); ++k)
                if (t[k].startsWith('C')) {
                    const QByteArray value = l.mid(3 + 16 * k, 14).trimmed();
                    if (!value.isEmpty())
                        ranges << value;
                }
        }
        std::sort(ranges.begin(), ranges.end());
        return true;
    }

private:
    QFile file;
    bool ok = false;
    QMap<char, QList<QByteArray>> types;
    QByteArray line;
};

// An epoch line's time, "yyyy MM dd hh mm  ss.sssssss", as GPS week and
// seconds of the week.
void epochLineTime(const QByteArray &time, int &week, double &tow)
{
    const QList<QByteArray> f = time.simplified().split(' ');
    gpsTime(f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt(),
            f.value(4).toInt(), f.value(5).toDouble(), week, tow);
}

void TestK2Rnx::wholeLongLogs()
{
    QFETCH(QString, name);
    QFETCH(double, interval);
    const QString folder = qEnvironmentVariable("K2RNX_LONG_LOGS");
    if (folder.isEmpty())
        QSKIP("K2RNX_LONG_LOGS names no folder to write the long logs in");
    QList<QByteArray> types;
    const Log day = multiSystemEpochs(readStationObs(&types));
    const double start = towOf(day[0][0]);
    const auto dated = [](const QByteArray &f, double seconds) {
        double t = towOf(f) + seconds;
        int week = weekOf(f);
        for (; t >= 604800; t -= 604800)
            ++week;
        return redated(f, t, week);
    };
    // The log goes to its file as it is made, an hour or a frame at a time.
    const QString input = QDir(folder).filePath(name);
    QFile out(input);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const auto put = [&](const QByteArray &bytes) { return out.write(bytes) == bytes.size(); };
    const auto hours = [&](int n, bool car, double apart) {
        bool good = put(glonassChannelsFrame());
        for (int h = 0; h < n && good; ++h) {
            QByteArray hour;
            for (const auto &frames : day)
                for (const QByteArray &f : frames) {
                    QList<QByteArray> records = recordsOf(f);
                    if (car)
                        for (QByteArray &r : records)
                            moved(r, towOf(f) - start);
                    hour += dated(measxFrameOf(f, records), h * apart);
                }
            good = put(hour);
        }
        return good;
    };
    const auto fast = [&](int steps, bool car) {
        bool good = put(glonassChannelsFrame());
        for (const auto &frames : perStep(day, 0, int(day.size()) - 1, steps))
            for (const QByteArray &f : frames) {
                QList<QByteArray> records = recordsOf(f);
                if (car)
                    for (QByteArray &r : records)
                        moved(r, towOf(f) - start);
                good = good && put(measxFrameOf(f, records));
            }
        return good;
    };
    const QHash<QString, std::function<bool()>> make{
        {"static-30s-ten-days.log", [&] { return hours(240, false, 3600); }},
        {"car-30s-ten-days.log", [&] { return hours(240, true, 3600); }},
        {"static-30s-two-days.log", [&] { return hours(2, false, 86400); }},
        {"static-1s-hour.log", [&] { return fast(30, false); }},
        {"car-1s-hour.log", [&] { return fast(30, true); }},
        {"car-5hz-hour.log", [&] { return fast(150, true); }}};
    QVERIFY(make.value(name)());
    out.close();
    QCOMPARE(out.error(), QFileDevice::NoError);
    const QString output = path(name + QStringLiteral(".rnx"));
    const Run run = runConverter(arguments(output, input, interval));
    QVERIFY2(run.code == 0, run.err.constData());
    for (const QByteArray &line : run.out.split('\n'))
        QVERIFY2(!line.contains("left out") || line.startsWith("k2rnx: epochs written"),
                 run.out.constData());
    // Every pseudorange of the log is written at its epoch's time, epoch by
    // epoch as both files are read.
    LogEpochReader log(input);
    RinexEpochReader obs(output);
    QVERIFY(log.opened() && obs.opened());
    QList<QByteArray> given, written;
    QByteArray time;
    int week = 0, writtenWeek = 0;
    double tow = 0, writtenTow = 0;
    long long ranges = 0, epochs = 0;
    for (;;) {
        bool haveLog;
        while ((haveLog = log.next(week, tow, given)) && given.isEmpty()) {
        }
        bool haveObs;
        while ((haveObs = obs.next(time, written)) && written.isEmpty()) {
        }
        QCOMPARE(haveObs, haveLog);
        if (!haveLog)
            break;
        epochLineTime(time, writtenWeek, writtenTow);
        const QByteArray where = QStringLiteral("epoch %1 (%2)").arg(epochs).arg(QString::fromLatin1(time)).toLatin1();
        QVERIFY2(writtenWeek == week && std::fabs(writtenTow - tow) < 1e-6, where.constData());
        if (written != given) {
            QStringList apart;
            for (const QByteArray &v : given)
                if (!written.contains(v))
                    apart << QStringLiteral("%1 not written").arg(QLatin1String(v));
            for (const QByteArray &v : written)
                if (!given.contains(v))
                    apart << QStringLiteral("%1 not in the log").arg(QLatin1String(v));
            QFAIL(qPrintable(QStringLiteral("%1: %2 written for %3 in the log; %4")
                                 .arg(QLatin1String(where))
                                 .arg(written.size())
                                 .arg(given.size())
                                 .arg(apart.mid(0, 6).join(QStringLiteral(", ")))));
        }
        ranges += given.size();
        ++epochs;
    }
    QVERIFY(ranges > 0);
    qInfo("%lld pseudoranges of %lld epochs written as the log gives them", ranges, epochs);
}

QTEST_GUILESS_MAIN(TestK2Rnx)
#include "tst_k2rnx.moc"
