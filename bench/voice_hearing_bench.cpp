// Voice as users hear it: two app clients (the app booted in each process and driven from its
// home screen, tests/support/app_driver.h) in a voice room of the devserver's media double, each
// with the microphone and speaker of a private PulseAudio server (bench/sound). A tone played
// into ada's microphone source (the monitor of the null sink "ada_mouth") is timed where it
// starts there and where it starts at bob's speaker (the monitor of "bob_ear"):
// - mouth_to_ear_*: 30 bursts of 200 ms every 800 ms, median and range of the onset delays;
// - underruns: gaps of 5 ms or more in a steady tone at bob's speaker over one minute, while ada's
//   packets kept coming (the gaps where Opus paused her are counted apart);
// - click_to_audio_*: from bob's click on the voice channel's row (ada in the room, her tone
//   already at her microphone) to its first sound at his speaker, the first join and five joins
//   after leaving;
// - pacing_jitter_ms, pacing_worst_late_ms: how evenly ada's client sends the steady tone's RTP,
//   as it arrives on the loopback interface (RFC 3550 jitter; needs CAP_NET_RAW, else -1);
// - listener_core_percent, listener_packets_per_second: bob's process while both microphones are
//   silent, in the room, over 10 s, and the audio packets it sends meanwhile; listener_five_*: the
//   same once three more silent clients joined, listener_five_settled_*: the same once that room
//   has been full for 20 s, and listener_muted_five_*: with bob's microphone muted in that room.
// Needs `pulseaudio` (Debian's package); run alone, the figures are wall-clock times.

#include "bench/sound/private_sound_server.h"
#include "bench/sound/rtp_pacing.h"
#include "bench/sound/sound_stage.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/core/livekit/voice_client_commands.h"
#include "tests/support/wait.h"

#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace belmiq;
using namespace belmiq::bench;
using namespace belmiq::testing;

namespace {

constexpr qint64 kMs = 1000000;
constexpr int kBursts = 30;
constexpr int kRejoins = 5;
// The clients that make a room of five with ada and bob, each with silent sinks of its own.
const QStringList kQuietGuests{QStringLiteral("cyd"), QStringLiteral("dee"), QStringLiteral("eli")};

// Lets the event loop run (the clients' states come in, the devserver answers) for `ms`.
void runFor(int ms) {
    waitUntil([] { return false; }, ms);
}

double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// CPU time of a process so far (all its threads), in ms.
double processCpuMsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// One client of the room, with the private server's sinks for its speaker and microphone.
std::unique_ptr<DriverProcess> soundClient(devserver::DevServer& server, const PrivateSoundServer& sound,
                                           const QString& name) {
    auto client = launchVoiceClient(server, name,
                                    {QStringLiteral("BELMIQ_DRIVER_SOUND_SERVER=1"),
                                     QStringLiteral("PULSE_SERVER=") + sound.address(),
                                     QStringLiteral("PULSE_SOURCE=%1_mouth.monitor").arg(name),
                                     QStringLiteral("PULSE_SINK=%1_ear").arg(name)});
    if (!client->ready() || !client->waitForState(shownForVoice))
        return nullptr;
    return client;
}

struct ListenerCost {
    double corePercent = -1;
    double packetsPerSecond = -1;
};

// What bob's client costs over 10 s as the room is, without the driver's reading of his screens,
// and the audio packets it sends meanwhile.
ListenerCost listenerCost(DriverProcess& bob, const LoopbackRtpWatch& wire) {
    bob.command(QStringLiteral("reports off"));
    runFor(3000);
    const double cpuBefore = processCpuMsOf(bob.processId());
    const qint64 from = SoundStage::nowNs();
    runFor(10000);
    ListenerCost cost;
    cost.corePercent = (processCpuMsOf(bob.processId()) - cpuBefore) / 10000.0 * 100.0;
    if (wire.available())
        cost.packetsPerSecond =
            wire.packetsFrom(LoopbackRtpWatch::portsOf(bob.processId()), from, SoundStage::nowNs()) / 10.0;
    bob.command(QStringLiteral("reports on"));
    return cost;
}

// Turns ada's tone on and waits until her microphone carries it: the sound server can play the
// first of it more than a second late, and a join timed from then would time the server.
bool startSpeaking(SoundStage& stage, const MonitorRecording& mouth) {
    const qint64 from = SoundStage::nowNs();
    stage.setTone(true);
    return waitUntil([&] { return mouth.firstOnset(from, SoundStage::nowNs()).has_value(); }, 10000);
}

// Bob's click on the channel's row, and when his speaker first sounds after it; -1 when it stays quiet.
double clickToFirstAudioMs(DriverProcess& bob, const MonitorRecording& ear) {
    const qint64 before = inputMs(bob.state(), joinCommand("v1"));
    bob.command(joinCommand("v1"));
    if (!bob.waitForState([&](const Json& s) { return inputMs(s, joinCommand("v1")) > before; }))
        return -1;
    const qint64 clickNs = SoundStage::nsOfWallMs(inputMs(bob.state(), joinCommand("v1")));
    std::optional<qint64> heard;
    waitUntil([&] { return (heard = ear.firstOnset(clickNs, SoundStage::nowNs())).has_value(); }, 10000);
    return heard ? double(*heard - clickNs) / kMs : -1;
}

void BM_VoiceThroughSoundServer(benchmark::State& state) {
    QStringList sinks{QStringLiteral("ada_mouth"), QStringLiteral("ada_ear"), QStringLiteral("bob_mouth"),
                      QStringLiteral("bob_ear")};
    QStringList silentMouths{QStringLiteral("bob_mouth")};
    for (const QString& guest : kQuietGuests) {
        sinks << guest + QStringLiteral("_mouth") << guest + QStringLiteral("_ear");
        silentMouths << guest + QStringLiteral("_mouth");
    }
    PrivateSoundServer sound(sinks);
    if (!sound.running()) {
        state.SkipWithError(sound.error().toStdString().c_str());
        return;
    }
    qputenv("PULSE_SERVER", sound.address().toUtf8());
    // GStreamer for the media double, as the two-client tests start it.
    rtcweave::native::GstWebRtcEngine engine(
        rtcweave::native::EngineOptions{true, false, 440.0, QStringLiteral("fakesink")});
    SoundStage stage(QStringLiteral("ada_mouth"), 440, silentMouths, {QStringLiteral("bob_ear")});
    if (!stage.error().isEmpty()) {
        state.SkipWithError(stage.error().toStdString().c_str());
        return;
    }
    const LoopbackRtpWatch wire;
    const MonitorRecording& mouth = stage.recording(QStringLiteral("ada_mouth"));
    const MonitorRecording& ear = stage.recording(QStringLiteral("bob_ear"));
    devserver::DevServer server;
    if (!server.listen() || !server.openDemoCommunity()) {
        state.SkipWithError("the devserver does not start");
        return;
    }
    addVoiceChannel(server, "v1", "lounge");
    auto ada = soundClient(server, sound, QStringLiteral("ada"));
    auto bob = soundClient(server, sound, QStringLiteral("bob"));
    if (!ada || !bob) {
        state.SkipWithError("a client does not boot");
        return;
    }
    ada->command(joinCommand("v1"));
    if (!ada->waitForState(inRoom)) {
        state.SkipWithError("ada does not join");
        return;
    }

    for (auto _ : state) {
        if (!startSpeaking(stage, mouth)) {
            state.SkipWithError("ada's tone does not reach her microphone");
            return;
        }
        const double firstJoinMs = clickToFirstAudioMs(*bob, ear);

        // A steady tone for a minute, after two seconds to settle.
        runFor(2000);
        const qint64 steadyFrom = SoundStage::nowNs();
        runFor(60000);
        const qint64 steadyTo = SoundStage::nowNs();
        const QSet<quint16> adaPorts = LoopbackRtpWatch::portsOf(ada->processId());
        const LoopbackRtpWatch::Pacing pacing = wire.pacingFrom(adaPorts, steadyFrom, steadyTo);
        // Opus takes a steady tone for background noise and pauses it (DTX): a gap while ada's
        // packets did not come is hers, not the playout's.
        int underruns = 0;
        int senderPauses = 0;
        for (const qint64 gap : ear.dropouts(steadyFrom, steadyTo)) {
            const bool sending =
                !wire.available() || wire.longestSilenceMs(adaPorts, gap - 400 * kMs, gap) < 60;
            underruns += sending;
            senderPauses += !sending;
        }

        // Bursts, each after a silence long enough for both ends to fall quiet.
        stage.setTone(false);
        runFor(1000);
        const qint64 burstsFrom = SoundStage::nowNs();
        for (int i = 0; i < kBursts; ++i) {
            stage.setTone(true);
            runFor(200);
            stage.setTone(false);
            runFor(600);
        }
        runFor(500);
        std::vector<double> delays;
        for (const qint64 spoken : mouth.onsets(burstsFrom, SoundStage::nowNs()))
            if (const std::optional<qint64> heard = ear.firstOnset(spoken - 50 * kMs, spoken + 500 * kMs))
                delays.push_back(double(*heard - spoken) / kMs);

        // Both microphones silent: what bob's client costs as a listener.
        const ListenerCost listener = listenerCost(*bob, wire);

        stage.setTone(true);
        std::vector<double> joins;
        for (int i = 0; i < kRejoins; ++i) {
            bob->command(kLeaveCommand);
            bob->waitForState([](const Json& s) { return !inRoom(s); });
            runFor(1500);
            joins.push_back(clickToFirstAudioMs(*bob, ear));
        }
        stage.setTone(false);

        // A room of five, every microphone silent; then bob's muted.
        std::vector<std::unique_ptr<DriverProcess>> guests;
        for (const QString& guest : kQuietGuests)
            if (auto client = soundClient(server, sound, guest)) {
                client->command(joinCommand("v1"));
                // Their screens are not read: the machine's time goes to the one measured.
                client->command(QStringLiteral("reports off"));
                guests.push_back(std::move(client));
            }
        const bool fiveInRoom = bob->waitForState([](const Json& s) {
            return voiceOf(s)["members"].value("v1", Json::array()).size() ==
                   std::size_t(2 + kQuietGuests.size());
        });
        ListenerCost listenerFive;
        ListenerCost settledFive;
        ListenerCost mutedFive;
        if (fiveInRoom) {
            listenerFive = listenerCost(*bob, wire);
            // A listener stays for minutes: once the joins' subscriptions are set and the bubbles
            // have moved to their new places (several seconds for each newcomer), the room costs
            // what it costs for the rest of the stay. This window starts 21 s after it filled.
            runFor(5000);
            settledFive = listenerCost(*bob, wire);
            bob->command(kMicCommand);
            if (bob->waitForState([](const Json& s) { return inRoom(s) && !micOn(s); }))
                mutedFive = listenerCost(*bob, wire);
        }

        state.counters["mouth_to_ear_median_ms"] = median(delays);
        state.counters["mouth_to_ear_min_ms"] =
            delays.empty() ? -1 : *std::min_element(delays.begin(), delays.end());
        state.counters["mouth_to_ear_max_ms"] =
            delays.empty() ? -1 : *std::max_element(delays.begin(), delays.end());
        state.counters["bursts_heard"] = double(delays.size());
        state.counters["underruns_per_minute"] = underruns;
        state.counters["gaps_while_ada_paused"] = senderPauses;
        state.counters["click_to_audio_first_ms"] = firstJoinMs;
        state.counters["click_to_audio_median_ms"] = median(joins);
        state.counters["listener_core_percent"] = listener.corePercent;
        state.counters["listener_packets_per_second"] = listener.packetsPerSecond;
        state.counters["listener_five_core_percent"] = listenerFive.corePercent;
        state.counters["listener_five_packets_per_second"] = listenerFive.packetsPerSecond;
        state.counters["listener_five_settled_core_percent"] = settledFive.corePercent;
        state.counters["listener_five_settled_packets_per_second"] = settledFive.packetsPerSecond;
        state.counters["listener_muted_five_core_percent"] = mutedFive.corePercent;
        state.counters["listener_muted_five_packets_per_second"] = mutedFive.packetsPerSecond;
        state.counters["pacing_jitter_ms"] = wire.available() ? pacing.jitterMs : -1;
        state.counters["pacing_worst_late_ms"] = wire.available() ? pacing.worstLateMs : -1;
    }
}

} // namespace

BENCHMARK(BM_VoiceThroughSoundServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
