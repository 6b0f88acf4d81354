#ifndef RANGECONTINUITY_H
#define RANGECONTINUITY_H

#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace k2rnx {

// Whether the pseudoranges of a frame continue those of other epochs as
// their Dopplers predict, within what a real receiver can make them depart
// from that prediction (bound()). The receiver's clock moves every
// pseudorange of an epoch alike, so the satellites are compared against each
// other: what each moved beyond its prediction must be the same for most of
// them, within the bound. A frame of another time dated here moved each
// satellite by its own range rate times the error of its date.
class RangeContinuity
{
public:
    enum Verdict : uint8_t
    {
        Unknown,   // nothing to compare with, or too few to outvote
        Fits,      // within the bound
        Elsewhere, // of another time: beyond the bound, or its lock times say so
    };

    // The most a real receiver's ranges can depart from their prediction,
    // each against the others, over `seconds` (see the converter's notes).
    double bound(double seconds) const;
    // How far apart two moves of the clock lie beside whole-millisecond
    // steps, where a fold is evidence against `tolerance` (foldCounts()),
    // and as they are where it is not.
    static double clockApart(double a, double b, double tolerance);
    // How far apart they lie beside whole-millisecond steps, whatever the
    // tolerance.
    static double millisecondsApart(double a, double b);
    // Whether a value within `tolerance` but for whole milliseconds shows
    // its time: only where the tolerance is so small a share of the
    // millisecond's band that a value of any other time lands in it by
    // chance once in tens.
    static bool foldCounts(double tolerance);

    // The fastest the receiver goes, m/s, where its log tells it; without,
    // a car's or an aircraft's.
    void setReceiverSpeed(double metresPerSecond);

    // How far apart two epochs may lie for the prediction to hold.
    static constexpr int64_t k_reach = 300 * 10000000LL;

    // The GLONASS frequency channel of each satellite number (-7 to 6, any
    // other value unknown); their signals are judged only with it.
    explicit RangeContinuity(const int glonassChannels[33]);

    // Against the latest values remembered of each signal, within reach;
    // with `clock`, the receiver clock's move that other frames of the epoch
    // showed, so a frame of one satellite can be judged too.
    Verdict afterRemembered(const SpoolMeas *meas, size_t count, int64_t ticks,
                            const double *clock = nullptr) const;
    // The receiver clock's move the last verdict found, from how many
    // satellites, and how far from it a satellite may lie.
    double clock() const { return lastClock; }
    size_t satellitesCompared() const { return voting.size(); }
    double tolerance() const { return lastTolerance; }
    // The span of the last verdict against the values remembered.
    int64_t span() const { return lastSpan; }
    // Against a frame of a later epoch.
    Verdict before(const SpoolMeas *meas, size_t count, int64_t ticks, const SpoolMeas *later,
                   size_t laterCount, int64_t laterTicks) const;
    // Takes the values of a frame kept as the latest of their signals.
    void remember(const SpoolMeas *meas, size_t count, int64_t ticks);
    // Takes them until confirm() keeps them or withdraw() puts back the
    // values they replaced.
    void rememberTentatively(const SpoolMeas *meas, size_t count, int64_t ticks);
    bool tentative() const { return !replaced.empty(); }
    void confirm() { replaced.clear(); }
    void withdraw();
    // After a verdict: counts of each of its satellites whether it lay
    // within the bound of the clock's move. A satellite that mostly does not
    // (its Doppler does not measure its range rate, as a geostationary
    // satellite's) has no vote after. Against a clock most satellites
    // agreed on (the frame fits, or its time's other frames gave it), one
    // outside is evidence at once; in a frame beyond the bound, which may be
    // of another time, only from the third on.
    void learn(bool againstAgreedClock);
    // How many measurements the last verdict compared.
    size_t compared() const { return residuals.size(); }
    // The last verdict's residuals, one a satellite, sorted by satellite
    // where they were set against a later frame; and whether a satellite
    // still votes.
    const std::vector<std::pair<uint16_t, double>> &satelliteResiduals() const
    {
        return perSatellite;
    }
    bool stillVotes(uint16_t satellite) const { return votes(satellite); }
    // Whether most of its measurements that could be judged say by their
    // lock time that they were tracked `ticks` before; none can be judged:
    // false.
    bool trackedSince(const SpoolMeas *meas, size_t count, int64_t ticks) const;

private:
    double wavelength(const SpoolMeas &m) const;
    size_t slot(const SpoolMeas &m) const;
    // The residual of the later of two values of one signal.
    double residual(const SpoolMeas &earlier, int64_t earlierTicks, const SpoolMeas &later,
                    int64_t laterTicks) const;
    Verdict verdict(double span, const double *clock, bool oneEach, bool severalTimes) const;
    bool votes(uint16_t satellite) const
    {
        const Record &r = records[satellite];
        return (r.outside + (r.outsideBeyond >= 3 ? r.outsideBeyond : 0)) * 2 <= r.judged;
    }

    struct Latest
    {
        double pr = 0;
        float doppler = 0;
        int64_t ticks = INT64_MIN;
    };
    std::vector<Latest> latest;
    std::vector<std::pair<size_t, Latest>> replaced; // by rememberTentatively()
    std::vector<double> signalWavelength, glonassWavelength; // by signal; by signal and number
    mutable std::vector<double> residuals;
    mutable double lastClock = 0, lastTolerance = 0;
    mutable int64_t lastSpan = 0;
    mutable std::vector<uint16_t> satellites;
    mutable std::vector<std::pair<uint16_t, double>> bySatellite, perSatellite;
    mutable std::vector<double> voting;
    struct Record
    {
        uint32_t judged = 0, outside = 0, outsideBeyond = 0;
    };
    std::vector<Record> records; // by system and number
    double speed;
};

} // namespace k2rnx

#endif // RANGECONTINUITY_H
