/*
 * Plays a tone and silence into PulseAudio sinks and captures their monitors in one GStreamer
 * pipeline. A probe on each capture branch copies the samples, with their clock time, into that
 * sink's MonitorRecording. The queries cut the samples into short windows and look for onsets or
 * gaps in their mean squares. Probes run on streaming threads while callers query, so both sides
 * take the recording's mutex. Spans are on the clock of nowNs(), to which nsOfWallMs() converts.
 */
#include "bench/sound/sound_stage.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace belmiq::bench {

namespace {

constexpr std::size_t kWindow = MonitorRecording::kRate / 400; // 2.5 ms
// Truncated to 20833 ns; timeOf counts afresh from each buffer's stamp, so the lost third of a
// nanosecond does not build up over a recording.
constexpr qint64 kNsPerSample = 1000000000LL / MonitorRecording::kRate;

struct Tap {
    MonitorRecording* recording;
    GstElement* pipeline;
};

GstPadProbeReturn onMonitorBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* tap = static_cast<Tap*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    // A buffer's timestamp is relative to the pipeline's base time; their sum is on the clock that
    // nowNs() reads: 5 s and 0.25 s give 5.25 s.
    const qint64 ns = qint64(gst_element_get_base_time(tap->pipeline) + GST_BUFFER_PTS(buffer));
    tap->recording->add(ns, reinterpret_cast<const float*>(map.data), map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

} // namespace

void MonitorRecording::add(qint64 firstSampleNs, const float* samples, std::size_t count) {
    const std::lock_guard lock(_mutex);
    _stamps.push_back({_samples.size(), firstSampleNs});
    _samples.insert(_samples.end(), samples, samples + count);
}

// The caller holds _mutex. The last stamp at or before the index is the base: with stamps at 0 and
// 240, sample 300 lies 60 * 20833 = 1249980 ns after the second.
qint64 MonitorRecording::timeOf(std::size_t index) const {
    auto it = std::upper_bound(_stamps.begin(), _stamps.end(), index,
                               [](std::size_t i, const Stamp& stamp) { return i < stamp.index; });
    if (it == _stamps.begin())
        return 0;
    --it;
    return it->ns + qint64(index - it->index) * kNsPerSample;
}

std::vector<std::pair<qint64, double>> MonitorRecording::windows(qint64 fromNs, qint64 toNs) const {
    const std::lock_guard lock(_mutex);
    std::vector<std::pair<qint64, double>> out;
    // The search starts one buffer back, since the span may begin inside the buffer before the
    // stamp found; the loop skips the windows that are too early.
    auto first = std::lower_bound(_stamps.begin(), _stamps.end(), fromNs,
                                  [](const Stamp& stamp, qint64 ns) { return stamp.ns < ns; });
    std::size_t index = first == _stamps.begin() ? 0 : std::prev(first)->index;
    for (; index + kWindow <= _samples.size(); index += kWindow) {
        const qint64 at = timeOf(index);
        if (at < fromNs)
            continue;
        if (at > toNs)
            break;
        double sum = 0;
        for (std::size_t i = index; i < index + kWindow; ++i)
            sum += double(_samples[i]) * _samples[i];
        out.emplace_back(at, sum / double(kWindow));
    }
    return out;
}

std::vector<qint64> MonitorRecording::onsets(qint64 fromNs, qint64 toNs, double loud, int quietMs) const {
    const double loudSquare = loud * loud;
    // A tenth in level is a hundredth in mean square: a loud of 0.05 gives 0.0025 and 0.000025.
    const double quietSquare = loudSquare / 100;
    std::vector<qint64> found;
    qint64 quietSince = -1;
    // Levels between the two limits change nothing, so a slow fade-in keeps its quiet start. With
    // quietMs 100, quiet from 1000 ms and loud at 1120 gives an onset at 1120, while loud at 1050
    // gives none.
    for (const auto& [at, meanSquare] : windows(fromNs, toNs)) {
        if (meanSquare > loudSquare) {
            if (quietSince >= 0 && at - quietSince >= qint64(quietMs) * 1000000)
                found.push_back(at);
            quietSince = -1;
        } else if (meanSquare < quietSquare && quietSince < 0) {
            quietSince = at;
        }
    }
    return found;
}

std::optional<qint64> MonitorRecording::firstOnset(qint64 fromNs, qint64 toNs) const {
    // From a silence that began before `fromNs`: what plays at the start does not count.
    const std::vector<qint64> found = onsets(fromNs, toNs, 0.05, 0);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<qint64> MonitorRecording::dropouts(qint64 fromNs, qint64 toNs) const {
    constexpr double kQuietSquare = 0.01 * 0.01;
    constexpr int kWindowsPerDropout = 2; // 5 ms
    std::vector<qint64> found;
    int quietRun = 0;
    qint64 quietSince = 0;
    for (const auto& [at, meanSquare] : windows(fromNs, toNs)) {
        if (meanSquare >= kQuietSquare) {
            quietRun = 0;
            continue;
        }
        if (quietRun++ == 0)
            quietSince = at;
        // Testing for equality reports a long gap once, at its first window; a single quiet window
        // of 2.5 ms is not reported.
        if (quietRun == kWindowsPerDropout)
            found.push_back(quietSince);
    }
    return found;
}

SoundStage::SoundStage(const QString& mouthSink, int toneHz, const QStringList& silentSinks,
                       const QStringList& recordedSinks) {
    // The engine starts GStreamer on a worker; this may come first.
    gst_init(nullptr, nullptr);
    // Something plays into every microphone's sink all the time, with a short buffer: a null sink
    // that nothing plays into runs with its longest latency (2 s), so its monitor would hand the
    // microphone two seconds at a time instead of the 10 ms periods of a sound card.
    const QString player = QStringLiteral(" ! audio/x-raw,rate=48000,channels=1 ! %1"
                                          " ! pulsesink device=%2 buffer-time=20000 latency-time=5000");
    // The gate starts muted, so the tone waits for setTone(true). Buffers of 240 samples last 5
    // ms, the latency-time asked of the sink.
    QString description =
        QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.5 samplesperbuffer=240 freq=%1")
            .arg(toneHz) +
        player.arg(QStringLiteral("volume name=gate mute=true"), mouthSink);
    for (const QString& sink : silentSinks)
        description += QStringLiteral(" audiotestsrc is-live=true wave=silence samplesperbuffer=240") +
                       player.arg(QStringLiteral("identity"), sink);
    QStringList monitored = recordedSinks;
    monitored.prepend(mouthSink);
    for (const QString& sink : monitored)
        description += QStringLiteral(" pulsesrc device=%1.monitor latency-time=5000"
                                      " ! audio/x-raw,format=F32LE,rate=48000,channels=1"
                                      " ! fakesink name=heard_%1 sync=false")
                           .arg(sink);
    GError* failure = nullptr;
    _pipeline = gst_parse_launch(description.toUtf8().constData(), &failure);
    if (!_pipeline) {
        _error = QString::fromUtf8(failure ? failure->message : "cannot build the sound stage");
        g_clear_error(&failure);
        return;
    }
    // gst_parse_launch can return a pipeline and still set an error.
    g_clear_error(&failure);
    GstClock* clock = gst_system_clock_obtain();
    // Otherwise a PulseAudio element could provide the clock, and the recorded times would not
    // compare with nowNs().
    gst_pipeline_use_clock(GST_PIPELINE(_pipeline), clock);
    gst_object_unref(clock);
    _gate = gst_bin_get_by_name(GST_BIN(_pipeline), "gate");
    for (const QString& sink : monitored) {
        auto recording = std::make_unique<MonitorRecording>();
        GstElement* heard = gst_bin_get_by_name(GST_BIN(_pipeline), ("heard_" + sink).toUtf8().constData());
        GstPad* pad = gst_element_get_static_pad(heard, "sink");
        // Attached before the pipeline plays, so that the first buffers are not missed; the last
        // argument frees the Tap along with the probe.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onMonitorBuffer,
                          new Tap{recording.get(), _pipeline},
                          [](gpointer data) { delete static_cast<Tap*>(data); });
        gst_object_unref(pad);
        gst_object_unref(heard);
        _recordings.emplace(sink, std::move(recording));
    }
    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        _error = QStringLiteral("the sound stage does not play (is PULSE_SERVER the private server?)");
}

SoundStage::~SoundStage() {
    if (_gate)
        gst_object_unref(_gate);
    if (_pipeline) {
        // Stops the streaming threads, which write into the recordings, before the members are
        // destroyed.
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        gst_object_unref(_pipeline);
    }
}

void SoundStage::setTone(bool on) {
    if (_gate)
        g_object_set(_gate, "mute", gboolean(!on), nullptr);
}

qint64 SoundStage::nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

qint64 SoundStage::nsOfWallMs(qint64 wallMs) {
    const qint64 wallNowNs = QDateTime::currentMSecsSinceEpoch() * 1000000LL;
    // Subtracts the present offset between the clocks: with the wall clock at 1000 ms and the
    // monotonic one at 400, wall 900 becomes 300. A wall clock set in between shifts the result.
    return wallMs * 1000000LL - (wallNowNs - nowNs());
}

} // namespace belmiq::bench
