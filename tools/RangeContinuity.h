#ifndef RANGECONTINUITY_H
#define RANGECONTINUITY_H

#include "SpoolRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace k2rnx {

// Whether the pseudoranges of a frame continue those of other epochs as
// their Dopplers predict. The receiver's clock moves every pseudorange of an
// epoch alike, so the satellites are compared against each other: what each
// moved beyond its prediction must be the same for most of them. A frame of
// another epoch dated here moved each satellite by its own range rate
// times the error of its date, kilometres apart.
class RangeContinuity
{
public:
    enum Verdict : uint8_t
    {
        Unknown, // nothing to compare with
        Fits,
        Misfits,
    };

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
    size_t satellitesCompared() const { return perSatellite.size(); }
    double tolerance() const { return lastTolerance; }
    // Against a frame of a later epoch.
    Verdict before(const SpoolMeas *meas, size_t count, int64_t ticks, const SpoolMeas *later,
                   size_t laterCount, int64_t laterTicks) const;
    // Takes the values of a frame kept as the latest of their signals.
    void remember(const SpoolMeas *meas, size_t count, int64_t ticks);
    // How many measurements the last verdict compared.
    size_t compared() const { return residuals.size(); }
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
    Verdict verdict(double span, const double *clock) const;

    struct Latest
    {
        double pr = 0;
        float doppler = 0;
        int64_t ticks = INT64_MIN;
    };
    std::vector<Latest> latest;
    std::vector<double> signalWavelength, glonassWavelength; // by signal; by signal and number
    mutable std::vector<double> residuals;
    mutable double lastClock = 0, lastTolerance = 0;
    mutable std::vector<uint16_t> satellites;
    mutable std::vector<std::pair<uint16_t, double>> bySatellite;
    mutable std::vector<double> perSatellite;
};

} // namespace k2rnx

#endif // RANGECONTINUITY_H
