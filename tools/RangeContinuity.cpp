#include "RangeContinuity.h"

#include "RinexVocabulary.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace k2rnx {

namespace {

const int k_glonassNumbers = 33;

// How far light goes in a millisecond, m: a receiver steps its clock by
// whole milliseconds, moving every range of an epoch alike.
const double k_millisecond = 299792.458;

// The receiver taken where its log does not tell how fast it goes: a car or
// an aircraft, at most 300 m/s; and every receiver's acceleration, at most
// 10 m/s^2 (a car braking or cornering as hard as its tyres hold, an
// airliner's steepest turn).
const double k_speed = 300, k_acceleration = 10;

// A fold is evidence only where the bound is at most this share of a
// millisecond's 299.8 km: a value of any time lands within the bound but
// for whole milliseconds with a chance of twice that share, one in 25.
const double k_foldShare = 0.02;

// The satellites' own part, between two of them: a Doppler's lag behind the
// range rate, m/s, and the range's jerk over twelve, m/s^3 (see bound()).
const double k_dopplerLag = 1, k_jerk = 5e-6;

// A Doppler of 0 is one the receiver did not measure.
bool usable(const SpoolMeas &m)
{
    return (m.flags & PrValid) && std::isfinite(m.pr) && std::isfinite(m.doppler) && m.pr != 0 &&
           m.doppler != 0;
}

} // namespace

// Inline: every measurement of the log passes through them.
inline double RangeContinuity::wavelength(const SpoolMeas &m) const
{
    if (m.signal >= k_signalCount)
        return 0;
    if (m.system != SysGlonass)
        return signalWavelength[m.signal];
    return m.prn < k_glonassNumbers ? glonassWavelength[size_t(m.signal * k_glonassNumbers + m.prn)]
                                    : 0;
}

inline size_t RangeContinuity::slot(const SpoolMeas &m) const
{
    return (size_t(m.system) * k_maxPrn + m.prn) * size_t(k_signalCount) + m.signal;
}

RangeContinuity::RangeContinuity(const int glonassChannels[33])
    : latest(size_t(SystemCount) * k_maxPrn * size_t(k_signalCount)),
      signalWavelength(size_t(k_signalCount)),
      glonassWavelength(size_t(k_signalCount) * k_glonassNumbers), records(size_t(SystemCount) << 8),
      speed(k_speed)
{
    for (int s = 0; s < k_signalCount; ++s) {
        if (k_signals[s].system != SysGlonass) {
            signalWavelength[size_t(s)] = k2rnx::wavelength(s, 0);
            continue;
        }
        for (int prn = 1; prn < k_glonassNumbers; ++prn)
            glonassWavelength[size_t(s * k_glonassNumbers + prn)] =
                k2rnx::wavelength(s, glonassChannels[prn]);
    }
}

bool RangeContinuity::trackedSince(const SpoolMeas *meas, size_t count, int64_t ticks) const
{
    size_t usableCount = 0, tracked = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!usable(meas[k]) || wavelength(meas[k]) <= 0)
            continue;
        ++usableCount;
        tracked += int64_t(meas[k].lock) * 10000 >= ticks;
    }
    return usableCount > 0 && tracked * 2 > usableCount;
}

// The range changes by the mean of the two range rates over the time between
// them (a range rate is the wavelength times the Doppler, which is positive
// as the satellite comes nearer); what is left is the receiver clock's move,
// the same for all, and noise.
double RangeContinuity::residual(const SpoolMeas &earlier, int64_t earlierTicks,
                                 const SpoolMeas &later, int64_t laterTicks) const
{
    const double seconds = double(laterTicks - earlierTicks) / 1e7;
    const double rate = -wavelength(later) * (double(earlier.doppler) + double(later.doppler)) / 2;
    return later.pr - earlier.pr - rate * seconds;
}

// Over `seconds` the Dopplers at both ends predict a range to within how
// far the range leaves the straight line between its rates there. Of the
// satellite's own motion: the mean of the two rates misses the change of a
// range whose acceleration itself changes by t^3 / 12 times that change's
// rate (the range's jerk: a GPS satellite's, seen from the ground, up to
// 3e-5 m/s^3, so two satellites 5e-6 t^3 apart at most), and a Doppler
// the receiver takes over its last few seconds of phase lags the range rate
// by the satellite's range acceleration (at most 0.2 m/s^2) times that
// span: up to 1 m/s, 1 m a second between two satellites. Of the receiver's
// own motion: with an acceleration of at most a, it departs from the
// straight line between its speeds by at most a t^2 / 4 along any line of
// sight, and never more than twice the way its speed covers; every
// satellite's residual holds that departure along its own line, so two
// satellites differ by twice it at most. Beside them the measurement noise
// and multipath, 30 m. The clock's steps and drift move every satellite
// alike.
double RangeContinuity::bound(double seconds) const
{
    const double motion = std::min(k_acceleration * seconds * seconds / 4, 2 * speed * seconds);
    return 30 + k_dopplerLag * seconds + k_jerk * seconds * seconds * seconds + 2 * motion;
}

void RangeContinuity::setReceiverSpeed(double metresPerSecond)
{
    speed = std::min(metresPerSecond, k_speed);
}

bool RangeContinuity::foldCounts(double tolerance)
{
    return tolerance <= k_foldShare * k_millisecond;
}

double RangeContinuity::millisecondsApart(double a, double b)
{
    const double d = a - b;
    return std::fabs(d - k_millisecond * std::nearbyint(d / k_millisecond));
}

double RangeContinuity::clockApart(double a, double b, double tolerance)
{
    return foldCounts(tolerance) ? millisecondsApart(a, b) : std::fabs(a - b);
}

// The residuals, one a voting satellite, set against their median (or the
// clock's move other frames of the epoch showed): within the bound of `span`
// seconds for three fifths of them, the frame fits; beyond it for more than
// half, it is of another time. Three satellites at least, as two that
// disagree cannot tell which of them is wrong and one alone shows only the
// clock, unless the clock's move is known.
RangeContinuity::Verdict RangeContinuity::verdict(double span, const double *clock, bool oneEach,
                                                  bool severalTimes) const
{
    // One residual a satellite, however many of its signals came: they
    // share its range. afterRemembered() gives one already.
    bySatellite.clear();
    for (size_t k = 0; k < residuals.size(); ++k)
        bySatellite.emplace_back(satellites[k], residuals[k]);
    if (!oneEach)
        std::sort(bySatellite.begin(), bySatellite.end());
    perSatellite.clear();
    voting.clear();
    for (size_t k = 0; k < bySatellite.size(); ++k)
        if (oneEach || k == 0 || bySatellite[k].first != bySatellite[k - 1].first) {
            perSatellite.push_back(bySatellite[k]);
            if (votes(bySatellite[k].first))
                voting.push_back(bySatellite[k].second);
        }
    std::vector<double> &r = voting;
    if (r.empty() || (!clock && r.size() < 2))
        return Unknown;
    const double tolerance = bound(span);
    lastTolerance = tolerance;
    const bool fold = foldCounts(tolerance);
    // Against values of several times, a clock step between them moves
    // those after it alike: the residuals are set beside each other but for
    // whole milliseconds, where a fold is evidence.
    if (severalTimes && fold) {
        const double origin = clock ? *clock : r[0];
        for (double &x : r)
            x = origin + (x - origin) -
                k_millisecond * std::nearbyint((x - origin) / k_millisecond);
    }
    const size_t half = r.size() / 2;
    std::nth_element(r.begin(), r.begin() + ptrdiff_t(half), r.end());
    const double median = clock ? *clock : r[half];
    lastClock = median;
    size_t agree = 0;
    for (const double x : r)
        agree += std::fabs(x - median) <= tolerance;
    // Against values of one time, a satellite whose own code slipped a
    // whole millisecond (a bit-sync error) shows no error of the frame's
    // time: it lies within the bound but for whole milliseconds, as learn()
    // sets it. Folded, any residual lies within half a millisecond, so a
    // fold counts only where the bound is a small share of that band, and
    // beside a clock the epoch agreed on or most satellites agreeing without
    // one: a frame of another time must not fit by chance.
    if (!severalTimes && fold && (clock || agree * 2 > r.size()))
        for (const double x : r)
            agree += std::fabs(x - median) > tolerance && clockApart(x, median, tolerance) <= tolerance;
    if (agree * 5 >= r.size() * 3)
        return Fits;
    return (clock || r.size() > 2) && (r.size() - agree) * 2 > r.size() ? Elsewhere : Unknown;
}

void RangeContinuity::learn(bool againstAgreedClock)
{
    // A satellite within the bound but for whole milliseconds slipped its
    // own code: its Doppler follows its range, whatever the bound's share.
    for (const auto &[satellite, x] : perSatellite) {
        Record &r = records[satellite];
        ++r.judged;
        (againstAgreedClock ? r.outside : r.outsideBeyond) +=
            millisecondsApart(x, lastClock) > lastTolerance;
    }
}

RangeContinuity::Verdict RangeContinuity::afterRemembered(const SpoolMeas *meas, size_t count,
                                                          int64_t ticks, const double *clock) const
{
    residuals.clear();
    satellites.clear();
    int64_t oldest = ticks, newest = INT64_MIN;
    // One residual a satellite is all the verdict takes.
    uint64_t judged[SystemCount] = {};
    for (size_t k = 0; k < count; ++k) {
        const SpoolMeas &m = meas[k];
        if (m.system >= SystemCount || m.prn >= 64 || (judged[m.system] >> m.prn & 1) ||
            !usable(m) || wavelength(m) <= 0)
            continue;
        const Latest &l = latest[slot(m)];
        if (l.ticks == INT64_MIN || l.ticks >= ticks || ticks - l.ticks > k_reach)
            continue;
        judged[m.system] |= uint64_t(1) << m.prn;
        SpoolMeas earlier = m;
        earlier.pr = l.pr;
        earlier.doppler = l.doppler;
        residuals.push_back(residual(earlier, l.ticks, m, ticks));
        satellites.push_back(uint16_t(m.system << 8 | m.prn));
        oldest = std::min(oldest, l.ticks);
        newest = std::max(newest, l.ticks);
    }
    lastSpan = ticks - oldest;
    return verdict(double(ticks - oldest) / 1e7, clock, true, newest > oldest);
}

RangeContinuity::Verdict RangeContinuity::before(const SpoolMeas *meas, size_t count, int64_t ticks,
                                                 const SpoolMeas *later, size_t laterCount,
                                                 int64_t laterTicks) const
{
    residuals.clear();
    satellites.clear();
    if (laterTicks <= ticks || laterTicks - ticks > k_reach)
        return Unknown;
    for (size_t k = 0; k < count; ++k) {
        const SpoolMeas &m = meas[k];
        if (!usable(m) || wavelength(m) <= 0)
            continue;
        for (size_t j = 0; j < laterCount; ++j)
            if (sameSignal(m, later[j]) && usable(later[j])) {
                residuals.push_back(residual(m, ticks, later[j], laterTicks));
                satellites.push_back(uint16_t(m.system << 8 | m.prn));
                break;
            }
    }
    return verdict(double(laterTicks - ticks) / 1e7, nullptr, false, false);
}

void RangeContinuity::remember(const SpoolMeas *meas, size_t count, int64_t ticks)
{
    for (size_t k = 0; k < count; ++k)
        if (usable(meas[k]) && wavelength(meas[k]) > 0)
            latest[slot(meas[k])] = {meas[k].pr, meas[k].doppler, ticks};
}

void RangeContinuity::rememberTentatively(const SpoolMeas *meas, size_t count, int64_t ticks)
{
    for (size_t k = 0; k < count; ++k)
        if (usable(meas[k]) && wavelength(meas[k]) > 0) {
            const size_t at = slot(meas[k]);
            replaced.emplace_back(at, latest[at]);
            latest[at] = {meas[k].pr, meas[k].doppler, ticks};
        }
}

void RangeContinuity::withdraw()
{
    for (auto k = replaced.rbegin(); k != replaced.rend(); ++k)
        latest[k->first] = k->second;
    replaced.clear();
}

} // namespace k2rnx
