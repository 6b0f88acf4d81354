/*
 * Stores and restores the reboot test's options, and derives from them what one test round needs:
 * a task with times in milliseconds, the bytes of the reboot command and the error of a position
 * fix. Options pass from reboot_test_load to reboot_test_make_task, which draws the holding time,
 * and reboot_fix_error measures against the reference position copied into that task. The user's
 * command travels beside the options as a separate byte array.
 */
#include "reboot_test.h"

#include "reboot_random.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const group = "RebootTestView/";

QString key(const char *name)
{
    return QLatin1String(group) + QLatin1String(name);
}

// A stored integer within the range its spin box allows: the store may have
// been edited by hand, and the test's millisecond arithmetic assumes them.
int32_t boundedInt(QSettings &s, const char *name, int fallback, int lo, int hi)
{
    return std::clamp(s.value(key(name), fallback).toInt(), lo, hi);
}

} // namespace

// Longer keywords are cut to leave the last byte zero, so the field always ends in a NUL.
void reboot_test_set_keywords(reboot_test_option &option, const QByteArray &keywords)
{
    std::memset(option.Keywords, 0, sizeof option.Keywords);
    const qsizetype n = std::min<qsizetype>(keywords.size(), sizeof option.Keywords - 1);
    std::memcpy(option.Keywords, keywords.constData(), size_t(n));
}

void reboot_test_load(QSettings &s, reboot_test_option &o, QByteArray &command)
{
    o = reboot_test_option{};
    command = s.value(key("UserDefinedCommand"), QByteArray("CCSIR,3,0")).toByteArray();
    o.TestCount = boundedInt(s, "TestCount", 20, 1, 99999);
    o.MinHolding = boundedInt(s, "MinHolding", 6, 1, 99);
    o.MaxHolding = boundedInt(s, "MaxHolding", 12, 1, 99);
    o.TestTimeout = boundedInt(s, "TestTimeout", 120, 2, 999999);
    o.FixError = s.value(key("FixError"), 0.0).toDouble();
    o.Altitude = s.value(key("Altitude"), 0.0).toDouble();
    o.Latitude = s.value(key("Latitude"), 0.0).toDouble();
    o.Longitude = s.value(key("Longitude"), 0.0).toDouble();
    o.IsTestAcc = s.value(key("IsTestAcc"), false).toBool();
    o.TypeAcc = s.value(key("TypeAcc"), 1).toInt();
    o.RebootMode = s.value(key("RebootButton"), 0).toInt();
    o.AGNSS = s.value(key("AGNSS"), false).toBool();
    o.AutoCfg = boundedInt(s, "AutoCfg", 0, 0, 99);
    o.TimePloy = s.value(key("TimePloy"), 0).toInt();
    const float protection = s.value(key("RebootProtectionTime"), 1.0f).toFloat();
    // Clamping does not catch NaN, since each comparison with it is false, so it is replaced by
    // the default first.
    o.RebootProtectionTime = std::isnan(protection) ? 1.0f : std::clamp(protection, 0.1f, 100.0f);
    reboot_test_set_keywords(o, s.value(key("Keywords"), QByteArray("Pemrix,GASGN")).toByteArray());
}

// The key names must match those in reboot_test_load, including "RebootButton" for RebootMode, or
// a saved value comes back as its default.
void reboot_test_save(QSettings &s, const reboot_test_option &o, const QByteArray &command)
{
    s.setValue(key("UserDefinedCommand"), command);
    s.setValue(key("TestCount"), o.TestCount);
    s.setValue(key("MinHolding"), o.MinHolding);
    s.setValue(key("MaxHolding"), o.MaxHolding);
    s.setValue(key("TestTimeout"), o.TestTimeout);
    s.setValue(key("FixError"), o.FixError);
    s.setValue(key("Altitude"), o.Altitude);
    s.setValue(key("Latitude"), o.Latitude);
    s.setValue(key("Longitude"), o.Longitude);
    s.setValue(key("IsTestAcc"), o.IsTestAcc);
    s.setValue(key("TypeAcc"), o.TypeAcc);
    s.setValue(key("RebootButton"), o.RebootMode);
    s.setValue(key("AGNSS"), o.AGNSS);
    s.setValue(key("AutoCfg"), o.AutoCfg);
    s.setValue(key("TimePloy"), o.TimePloy);
    s.setValue(key("RebootProtectionTime"), o.RebootProtectionTime);
    // The length stops at the first NUL, so the padding of the fixed array is not stored.
    s.setValue(key("Keywords"),
               QByteArray(o.Keywords, int(qstrnlen(o.Keywords, sizeof o.Keywords))));
}

// Takes the bounds in seconds, in either order, and adds r modulo the span. Bounds 6 and 12 with r
// = 7000 give 6000 + 7000 % 6000 = 7000 ms; the upper bound itself is not reached.
int32_t reboot_holding_ms(int32_t minHolding, int32_t maxHolding, int r)
{
    // Wide arithmetic: no pair of bounds overflows or leaves an empty span.
    const int64_t lo = std::min(minHolding, maxHolding);
    const int64_t hi = std::max(minHolding, maxHolding);
    const int64_t ms = lo == hi ? lo * 1000 : lo * 1000 + r % ((hi - lo) * 1000);
    return int32_t(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

reboot_test_task reboot_test_make_task(const reboot_test_option &o, reboot_random &random)
{
    reboot_test_task t{};
    // The ranges enforced on loading keep this within 32 bits: 999999 s becomes 999,999,000 ms.
    t.TestTimeout = o.TestTimeout * 1000;
    // Equal bounds draw nothing, so they leave the random sequence where it was.
    const int r = o.MinHolding != o.MaxHolding ? random.next() : 0;
    t.Holding = reboot_holding_ms(o.MinHolding, o.MaxHolding, r);
    t.IsTestAcc = o.IsTestAcc ? 1 : 0;
    t.TypeAcc = o.TypeAcc;
    t.Latitude = o.Latitude;
    t.Longitude = o.Longitude;
    t.Altitude = o.Altitude;
    t.FixError = o.FixError;
    t.AgnssPending = o.AGNSS;
    t.AutoCfg = o.AutoCfg * 1000;
    t.TimePloy = o.TimePloy;
    t.RebootProtectionTime = o.RebootProtectionTime;
    std::memcpy(t.Keywords, o.Keywords, sizeof t.Keywords);
    return t;
}

QByteArray hexTextToBytes(const QString &text)
{
    QByteArray bytes;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok, 16);
        qDebug() << "Get hex string" << part << value;
        // Keeps the low eight bits, so "1FF" gives FF. An unreadable part becomes a zero byte,
        // which keeps the following bytes in position: "B5 zz 62" gives B5 00 62.
        bytes.append(char(ok ? value & 0xFF : 0));
    }
    return bytes;
}

// Modes 0 and 1 send fixed sentences, mode 2 the user's command, and other modes yield an empty
// array.
QByteArray reboot_command_bytes(int mode, const QByteArray &userCommand)
{
    switch (mode) {
    case 0:
        return QByteArrayLiteral("$PKEO10,0*0C\r\n");
    case 1:
        return QByteArrayLiteral("$PKEO10,2*0E\r\n");
    case 2:
        break;
    default:
        return QByteArray();
    }
    // Two hex digits and a space at the start mark the command as hex bytes; a lone "B5" without
    // the space is treated as text.
    static const QRegularExpression hexStart(QStringLiteral("^[\\da-fA-F]{2} "));
    const QString text = QString::fromUtf8(userCommand);
    if (hexStart.match(text).hasMatch())
        return hexTextToBytes(text);
    // A leading dollar sign means the sentence is taken as complete: only the line end is added,
    // no checksum.
    if (userCommand.startsWith('$'))
        return userCommand + "\r\n";
    // The NMEA checksum is the XOR of the bytes between '$' and '*', written as two hex digits.
    // "PKEO10,0" gives 0C and so the same bytes as mode 0.
    quint8 sum = 0;
    for (char c : userCommand)
        sum ^= quint8(c);
    return '$' + userCommand + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') +
           "\r\n";
}

// Treats the surroundings of the reference as flat and turns degrees into metres: 0.001 degrees of
// latitude is about 111.3 m. The cosine shrinks the east offset as meridians converge. Type 1
// gives horizontal distance, type 2 distance in space, and other types the height difference,
// which is negative below the reference.
double reboot_fix_error(const reboot_test_task &t, double lat, double lon, double alt)
{
    const double R = 6375000.0;
    const double k = M_PI / 180.0;
    const double dN = (lat - t.Latitude) * k * R;
    const double dE = (lon - t.Longitude) * k * R * std::cos(t.Latitude * k);
    const double dU = alt - t.Altitude;
    switch (t.TypeAcc) {
    case 1:
        return std::sqrt(dE * dE + dN * dN);
    case 2:
        return std::sqrt(dE * dE + dN * dN + dU * dU);
    default:
        return dU;
    }
}
