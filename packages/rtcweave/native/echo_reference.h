#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace rtcweave::native {

// What the engine plays, mixed by the time it is heard, for the echo cancellers of its
// microphones. webrtcdsp learns the far end only from a webrtcechoprobe, and each probe serves
// one canceller; a probe placed in one player would hear only that player, and the players and
// the microphones run in different pipelines. So every player's decoded audio is copied here
// and each canceller gets a probe of its own, fed with the mix up to each captured buffer's
// time just before webrtcdsp takes that buffer; the probe then lines the far end up with the
// capture by their times (both on the system clock).
class EchoReference {
public:
    static EchoReference& instance();

    // Adds the audio leaving `element` (S16LE or F32LE at 48 kHz, any channels) to the mix,
    // at the time its pipeline plays it.
    void tapPlayout(GstElement* element);
    // Gives `dsp` a probe of its own, fed at every buffer leaving `upstream` (the element in
    // front of it). Set before `dsp` starts; the probe goes when `owner` is finalised. False
    // when no probe can be made.
    bool attachCanceller(GstElement* dsp, GstElement* upstream, GstElement* owner);

private:
    // 10 ms of the mix; the probe and webrtcdsp both work in such blocks.
    static constexpr int kBlockSamples = 480;
    static constexpr int kRate = 48000;
    // How much of the past the mix keeps, and how far back a new canceller starts.
    static constexpr int64_t kKeptBlocks = 400;
    static constexpr int64_t kHistoryBlocks = 100;

    struct Canceller {
        GstElement* pipeline = nullptr; // webrtcechoprobe ! fakesink
        GstPad* feed = nullptr;         // our own pad in front of the probe
        int64_t nextBlock = -1;
    };

    friend struct EchoReferenceHooks;

    // Whether any canceller reads the mix; without one, played audio is not copied.
    bool listened();
    void mix(int64_t firstSample, const std::vector<float>& samples);
    // Pushes the blocks heard up to `untilNs` (system clock) into the owner's probe.
    void feed(void* owner, uint64_t untilNs, uint64_t captureBaseNs);

    std::mutex _lock;
    std::map<int64_t, std::vector<float>> _blocks;
    std::map<void*, Canceller> _cancellers;
    int _probes = 0;
};

} // namespace rtcweave::native
