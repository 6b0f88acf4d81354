#ifndef EPOCHASSEMBLER_H
#define EPOCHASSEMBLER_H

#include "EpochMerge.h"
#include "SpoolRecords.h"
#include "TemporaryFiles.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace k2rnx {

// Makes the receiver's epochs out of the raw-measurement frames of a log:
// spools the frames as they come, groups those of one receiver epoch, judges
// which group of frames is the epoch where several give one time, and gives
// the epochs back in order of time, each told whether its neighbours
// contradict it. Counts what it left out and where damage stood.
class EpochAssembler
{
public:
    // `output` names the file a limit on file sizes strikes: the output is
    // larger than the spool.
    explicit EpochAssembler(std::string output) : output(std::move(output))
    {
        std::fill(std::begin(glonassChannels), std::end(glonassChannels), 99);
    }

    // Makes the spool; false with errno set when it cannot.
    bool open();

    // A frame of antenna 0 with a valid time, as the log gives it, and how
    // many bytes it took there.
    void add(int64_t ticks, const SpoolMeas *meas, uint32_t count, int32_t leap, int frameBytes);
    // Damaged frames (or bytes that are no frame and no text) before the
    // next frame, and how many bytes they took.
    void damage(long long frames, long long bytes);
    // The group of the latest frame, 0 before the first.
    uint64_t currentGroup() const { return recent.empty() ? 0 : recent.back().id; }

    // After the log: every frame on disk. The first failure to write the
    // spool, 0 when none.
    int finishSpool();

    // Reads the log's spacing of epochs and how firmly each group of frames
    // sits in its place; then walk() can give the epochs.
    bool judge(std::string &error);
    // Counts an epoch walk() gave the first time: its strays, its joined
    // frames, whether it was left out. One without frames (all strays) is
    // no epoch to write.
    void account(const MergedEpoch &e, bool lone);

    // Walks the epochs in order of time, telling each whether its
    // neighbours contradict it. They do when the epochs next to it in time
    // both lie farther than `loneLimit` from it (an end of the log counting
    // as far): ten times the log's most common spacing and at least a
    // minute, so lost epochs or a receiver's restart never leave one out,
    // while a single frame dated a week or an hour off fits nowhere. Two
    // epochs that agree with each other are kept wherever they lie, and a
    // log of fewer than two epochs keeps its one.
    template <typename Visit> bool walk(Visit visit, std::string &error);

    // The epochs missing at the log's usual spacing where damage stood.
    bool epochsLostToDamage(long long &lost, std::string &error) const;

    // Whether an ephemeris read after a frame of the group must not be
    // dated by it: a group left out.
    bool misdated(uint64_t group) const { return group < leftOut.size() && leftOut[group]; }

    // A fix of the receiver's own (NAV-PV) as the log gives it after the
    // frames of an epoch: its speed, m/s, where it has a velocity, and its
    // place (earth-centred, m) where it has a position; either may be
    // missing.
    void fix(const double *speed, const double *place);

    // The GLONASS frequency channel of each satellite number, which judging
    // a GLONASS measurement needs; set before judge().
    void setGlonassChannels(const int channels[33])
    {
        std::copy(channels, channels + 33, glonassChannels);
    }

    long long inputEpochs = 0, logEpochs = 0, loneEpochs = 0, strayFrames = 0, joinedFrames = 0,
              damagedFrames = 0;
    // The measurements of frames sent again, a fraction of a metre off the
    // first: left out before they are spooled, the first kept.
    long long resentMeas = 0;
    // The log's own spacing of epochs and the distance from both neighbours
    // that leaves an epoch out.
    int64_t logStep = 0, loneLimit = 0;

private:
    uint64_t groupOf(int64_t ticks, const SpoolMeas *meas, uint32_t count);
    bool resent(int64_t ticks, const SpoolMeas *meas, uint32_t count) const;
    void place();
    bool flushed(std::string &error);

    std::string output;
    FilePtr spoolFile{nullptr, &std::fclose};
    std::FILE *spool = nullptr;
    std::vector<SpoolRun> runs;
    uint64_t spoolSize = 0;
    int64_t lastFrameTicks = 0;
    int spoolErrno = 0;

    // The frames of antenna 0 with a valid time fall into groups, each the
    // frames of one receiver epoch: the frames of one time that follow each
    // other in the log (frames of other kinds between them), also across a
    // few frames that cannot stand there. `groups` counts them; a frame
    // that gives a signal its group already holds begins a new one.
    uint64_t groups = 0;
    struct RecentGroup
    {
        uint64_t id;
        int64_t ticks;
        std::vector<uint32_t> signals; // sorted
        // Its pseudoranges by signal, which tell a frame sent again.
        std::vector<std::pair<uint32_t, double>> ranges;
        // Its first frame's signals and place in the log, and how many
        // frames the group it followed held, while that first frame may be
        // the last of the epoch before, dated one late.
        std::vector<uint32_t> firstSignals;
        uint64_t firstFrame;
        uint32_t frames, framesBefore;
        bool lateSuspect;
    };
    std::vector<RecentGroup> recent; // the last few, the current one last
    // Of each group, its frames and measurements; the groups in the order
    // of the log, one entry for each place one stands in, and their times.
    struct Size
    {
        uint32_t frames = 0, meas = 0;
    };
    std::vector<Size> sizes;
    std::vector<std::pair<uint64_t, int64_t>> places;
    // Of each group, how firmly it sits in its place in the log (place()),
    // and whether it was left out.
    std::vector<GroupStanding> standing;
    std::vector<bool> leftOut;
    // Of each frame by its place in the log, how its measurements continue
    // its neighbours', and whether it was left out.
    std::vector<uint8_t> verdicts;
    std::vector<bool> frameLeftOut;
    // Of each frame by its place in the log, whether it is the last frame
    // of an epoch dated one epoch late where it stands (groupOf()).
    std::vector<bool> late;
    int glonassChannels[33];
    // Where damage stood: before the frame of antenna 0 of that index.
    struct Damage
    {
        long long frame, bytes;
    };
    std::vector<Damage> damaged;
    // The bytes of the raw-measurement frames, which say how many epochs
    // damaged bytes could have held.
    long long measBytes = 0;
    // How many frames the receiver most often sends an epoch in.
    int64_t framesPerEpoch = 1;
    // The receiver's fixes: how many, the fastest it went by them, and the
    // last place with the time of the frames before it.
    long long fixes = 0;
    double fastest = -1;
    double lastPlace[3] = {};
    int64_t lastPlaceTicks = INT64_MIN;
    // The times the log gives, in order: a stretch none of them falls in
    // is an outage (place()).
    std::vector<int64_t> times;
};

template <typename Visit> bool EpochAssembler::walk(Visit visit, std::string &error)
{
    if (!flushed(error))
        return false;
    EpochMerge merge(fileno(spool), runs, true, standing, verdicts);
    std::vector<SpoolMeas> meas;
    MergedEpoch e;
    int64_t previous = 0, next = 0;
    bool first = true;
    while (merge.next(e, meas)) {
        // A time whose every frame was left out is no epoch.
        const bool haveNext = merge.peek(next);
        const bool lone = e.frames > 0 && logEpochs > 1 &&
                          (first || e.ticks - previous > loneLimit) &&
                          (!haveNext || next - e.ticks > loneLimit);
        first = false;
        previous = e.ticks;
        if (!visit(e, meas, lone))
            return false;
    }
    if (merge.failed()) {
        error = "cannot read back the temporary file";
        return false;
    }
    return true;
}

} // namespace k2rnx

#endif // EPOCHASSEMBLER_H
