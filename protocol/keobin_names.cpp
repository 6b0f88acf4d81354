/*
 * Turns the numeric ids and week-based times of KEOBIN messages into text and dates for display. A
 * message name is built in two lookups, the class in one table and the sub id in the table of that
 * class, joined by a dash in the caller's buffer. The fix mode and time conversions stand alone
 * and use neither the tables nor each other.
 */
#include "keobin_names.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct keobin_name
{
    uint32_t id;
    char name[12];
};

const keobin_name classNames[] = {
    {0x01, "NAV"}, {0x11, "NAV2"}, {0x02, "TIM"}, {0x03, "RXM"}, {0x13, "RXM2"}, {0x05, "ACK"},
    {0x06, "CFG"}, {0x08, "MSG"},  {0x0A, "MON"}, {0x0B, "AID"}, {0x4E, "NMEA"},
};

// Sub ids are unique only within their class: 0x01 is DOP here but ACK in ackNames.
const keobin_name navNames[] = {
    {0x00, "STATUS"}, {0x01, "DOP"},    {0x02, "SOL"},     {0x03, "PV"},      {0x10, "TIMEUTC"},
    {0x11, "CLOCK"},  {0x13, "CLOCKB"}, {0x20, "GPSINFO"}, {0x21, "BDSINFO"}, {0x22, "GLNINFO"},
    {0x06, "IMUATT"}, {0x30, "PT"},     {0x31, "SUV"},     {0x32, "SATINFO"}, {0x33, "SVT"},
};
const keobin_name timNames[] = {{0x00, "TP"}, {0x30, "DTSYS"}};
const keobin_name rxmNames[] = {{0x10, "MEASX"}, {0x11, "SVPOS"}, {0x07, "SENSOR"}};
const keobin_name ackNames[] = {{0x00, "NACK"}, {0x01, "ACK"}};
const keobin_name cfgNames[] = {
    {0x00, "PRT"},   {0x01, "MSG"},     {0x02, "RST"},     {0x03, "TP"},
    {0x04, "RATE"},  {0x05, "CFG"},     {0x06, "TMODE"},   {0x07, "NAVX"},
    {0x08, "GROUP"}, {0x0A, "POLLMSG"}, {0x11, "RESTART"}, {0x12, "TPX"},
    {0x13, "SYS"},   {0x14, "WNREF"},   {0x15, "NAVLMT"},  {0x20, "TPGRP"},
};
const keobin_name msgNames[] = {
    {0x00, "BDSUTC"}, {0x01, "BDSION"}, {0x02, "BDSEPH"}, {0x05, "GPSUTC"}, {0x06, "GPSION"},
    {0x07, "GPSEPH"}, {0x08, "GLNEPH"}, {0x20, "SFGPS"},  {0x21, "SFBDS"},  {0x22, "SFGLN"},
};
const keobin_name monNames[] = {{0x04, "VER"}, {0x09, "HW"}, {0x0A, "VER1"}, {0x00, "CWI"}};
const keobin_name aidNames[] = {{0x01, "INI"}, {0x03, "HUI"}};

// Scans linearly and returns the first match, so entries need no sorting, but a repeated id would
// hide the later one. The result points into the static table and stays valid.
template <size_t N> const char *lookup(const keobin_name (&names)[N], uint32_t id)
{
    for (const keobin_name &n : names)
        if (n.id == id)
            return n.name;
    return "???";
}

} // namespace

const char *keobin_message_name(unsigned cls, int sub, char *buffer)
{
    const uint32_t s = static_cast<uint32_t>(sub);
    const char *subName = "???";
    switch (cls) {
    case 0x01:
        subName = lookup(navNames, s);
        break;
    case 0x02:
        subName = lookup(timNames, s);
        break;
    case 0x03:
        subName = lookup(rxmNames, s);
        break;
    case 0x05:
        subName = lookup(ackNames, s);
        break;
    case 0x06:
        subName = lookup(cfgNames, s);
        break;
    case 0x08:
        subName = lookup(msgNames, s);
        break;
    case 0x0A:
        subName = lookup(monNames, s);
        break;
    case 0x0B:
        subName = lookup(aidNames, s);
        break;
    default:
        break;
    }
    // Every combination of the tables fits; the bound only guards the caller.
    char name[32];
    std::snprintf(name, sizeof name, "%s-%s", lookup(classNames, cls), subName);
    // At most 11 characters are copied, leaving the twelfth byte for the NUL; "CFG-POLLMSG" fills
    // the buffer exactly.
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(KEOBIN_MESSAGE_NAME_SIZE - 1));
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
    return buffer;
}

const char *keobin_fix_mode_name(unsigned mode)
{
    static const char *const names[] = {"Invalid", "External", "Estimated", "Hold",   "Reckoned",
                                        "Fast",    "2D",       "3D",        "GNSS+DR"};
    return mode < sizeof names / sizeof names[0] ? names[mode] : "Unknown";
}

QDateTime gps_time_to_datetime(int week, double seconds)
{
    // The epoch is UTC, so the result is not shifted by the local zone's
    // daylight saving; 64-bit arithmetic keeps large weeks exact.
    static const QDateTime epoch(QDate(1980, 1, 6), QTime(0, 0), Qt::UTC);
    // Widening week before multiplying avoids int overflow, which would set in at week 3551. Week
    // 1 with 0 seconds gives 604800000 ms, that is 1980-01-13.
    const double ms = (static_cast<double>(week) * 604800.0 + seconds) * 1000.0;
    // Seconds come from the wire (aid messages): a NaN or an absurd value has
    // no date rather than an undefined conversion.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18)
        return QDateTime();
    // The limit of 9.0e18 lies below 2^63, about 9.22e18, so this cast is always defined.
    return epoch.addMSecs(static_cast<qint64>(ms));
}
