#include "rtcweave/native/device_switch.h"
#include "rtcweave/native/echo_reference.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace rtcweave::native;

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 480; // 10 ms
constexpr int kSeconds = 8;
// The capture hears the played sound this much later (the sound device's buffer and the room).
constexpr int kEchoDelayMs = 30;
// From here on someone also talks into the microphone.
constexpr int kTalkFrom = 6 * kRate;

// Speech-like sound: noise with most of its energy below a few kHz, rising and falling a few
// times a second, different for each seed.
std::vector<float> speechLike(unsigned seed, double syllablesPerSecond) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 1);
    std::vector<float> samples(kSeconds * kRate);
    float smoothed = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        smoothed = 0.7f * smoothed + 0.3f * noise(random);
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * syllablesPerSecond * double(i) / kRate);
        samples[i] = 0.25f * float(envelope) * smoothed;
    }
    return samples;
}

double rmsOf(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, samples.size());
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

double decibels(double ratio) {
    return 20 * std::log10(ratio);
}

// A pipeline the test pushes 10 ms buffers into itself, on its own thread, through the element
// named "entry"; every pipeline of a test runs on the system clock from one base time, as the
// engine's pipelines run on it.
class PushedPipeline {
public:
    PushedPipeline(const char* description, GstClockTime baseTime) {
        _pipeline = gst_parse_launch(description, nullptr);
        gst_pipeline_use_clock(GST_PIPELINE(_pipeline), gst_system_clock_obtain());
        gst_element_set_start_time(_pipeline, GST_CLOCK_TIME_NONE);
        gst_element_set_base_time(_pipeline, baseTime);
        _pad = gst_pad_new("push", GST_PAD_SRC);
        GstElement* entry = element("entry");
        GstPad* sink = gst_element_get_static_pad(entry, "sink");
        gst_pad_set_active(_pad, TRUE);
        gst_pad_link(_pad, sink);
        gst_object_unref(sink);
        gst_object_unref(entry);
    }
    ~PushedPipeline() {
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        gst_pad_set_active(_pad, FALSE);
        gst_object_unref(_pad);
        gst_object_unref(_pipeline);
    }

    GstElement* pipeline() const { return _pipeline; }
    // A child of the pipeline; the caller unrefs it.
    GstElement* element(const char* name) const { return gst_bin_get_by_name(GST_BIN(_pipeline), name); }

    void start() {
        gst_element_set_state(_pipeline, GST_STATE_PLAYING);
        gst_pad_push_event(_pad, gst_event_new_stream_start("test"));
        GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
        gst_pad_push_event(_pad, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(_pad, gst_event_new_segment(&segment));
    }

    // Chunk `index` of `samples` at its time in the stream.
    void push(const std::vector<float>& samples, int index) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kChunk * 2, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        auto* out = reinterpret_cast<gint16*>(map.data);
        for (int i = 0; i < kChunk; ++i)
            out[i] = gint16(std::lround(std::clamp(samples[size_t(index * kChunk + i)], -1.0f, 1.0f) * 32767));
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = GstClockTime(index) * 10 * GST_MSECOND;
        GST_BUFFER_DURATION(buffer) = 10 * GST_MSECOND;
        gst_pad_push(_pad, buffer);
    }

private:
    GstElement* _pipeline = nullptr;
    GstPad* _pad = nullptr;
};

// Collects what leaves the capture's processing.
void collect(GstElement* sink, std::vector<float>* out) {
    g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         GstMapInfo map;
                         if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
                             return;
                         auto* samples = static_cast<std::vector<float>*>(data);
                         for (gsize i = 0; i < map.size / 2; ++i)
                             samples->push_back(reinterpret_cast<const gint16*>(map.data)[i] / 32767.0f);
                         gst_buffer_unmap(buffer, &map);
                     }),
                     out);
}

struct Room {
    std::vector<float> microphoneIn;
    std::vector<float> microphoneOut;
};

// The engine plays `played`; its microphone hears it again kEchoDelayMs later at half its level,
// plus `talker` from kTalkFrom on, and passes it through a sending branch's processing set up as
// the capture constraints ask.
Room playAndCapture(const std::vector<float>& played, const std::vector<float>& talker, bool echoCancellation) {
    gst_init(nullptr, nullptr);
    // The pushed sound runs ahead of the clock; each room gets a stretch of time of its own in
    // the engine's mix of what it plays.
    static int rooms = 0;
    const GstClockTime base = gst_clock_get_time(gst_system_clock_obtain()) + GstClockTime(rooms++) * 60 * GST_SECOND;
    PushedPipeline player("volume name=entry ! fakesink sync=false async=false", base);
    PushedPipeline capture("identity name=entry ! identity name=meter"
                           " ! webrtcdsp name=dsp echo-cancel=false gain-control=false high-pass-filter=false"
                           " noise-suppression=false ! fakesink name=out sync=false async=false signal-handoffs=true",
                           base);
    GstElement* tapped = player.element("entry");
    EchoReference::instance().tapPlayout(tapped);
    gst_object_unref(tapped);
    configureSendProcessing(capture.pipeline(),
                            AudioProcessing::fromConstraints(QVariantMap{{"echoCancellation", echoCancellation}}));
    Room room;
    GstElement* out = capture.element("out");
    collect(out, &room.microphoneOut);
    gst_object_unref(out);

    const int delay = kEchoDelayMs * kRate / 1000;
    room.microphoneIn.resize(played.size());
    for (size_t i = 0; i < played.size(); ++i)
        room.microphoneIn[i] = (i >= size_t(delay) ? 0.5f * played[i - size_t(delay)] : 0.0f) +
                               (i >= size_t(kTalkFrom) ? talker[i] : 0.0f);

    player.start();
    capture.start();
    // The player runs ahead, as a real one holds its sound before it is heard.
    const int chunks = int(played.size()) / kChunk;
    const int lead = 20;
    for (int c = 0; c < lead; ++c)
        player.push(played, c);
    for (int c = 0; c < chunks; ++c) {
        if (c + lead < chunks)
            player.push(played, c + lead);
        capture.push(room.microphoneIn, c);
    }
    return room;
}

// How much quieter the echo leaves the capture than it came in, once the canceller has had
// three seconds to settle (seconds 3 to 6, before anyone talks).
double echoDropDb(const Room& room) {
    return -decibels(rmsOf(room.microphoneOut, 3 * kRate, kTalkFrom) / rmsOf(room.microphoneIn, 3 * kRate, kTalkFrom));
}

} // namespace

TEST(EchoCancellationTest, TheEchoOfWhatIsPlayedIsTakenOutOfTheMicrophoneOnlyWhenAsked) {
    const std::vector<float> played = speechLike(7, 3.7);
    const std::vector<float> talker = speechLike(11, 2.9);

    const Room cancelled = playAndCapture(played, talker, true);
    const Room kept = playAndCapture(played, talker, false);
    ASSERT_GE(cancelled.microphoneOut.size(), size_t(kSeconds - 1) * kRate);
    ASSERT_GE(kept.microphoneOut.size(), size_t(kSeconds - 1) * kRate);

    const double droppedWhenAsked = echoDropDb(cancelled);
    const double droppedOtherwise = echoDropDb(kept);
    // Someone talking over the echo is still heard: what leaves the canceller then stands well
    // above the echo alone.
    const double talkAboveEcho =
        decibels(rmsOf(cancelled.microphoneOut, kTalkFrom + kRate / 2, kSeconds * kRate) /
                 rmsOf(cancelled.microphoneOut, 3 * kRate, kTalkFrom));
    std::printf("echo drop with cancellation %.1f dB, without %.1f dB; talker over the cancelled echo %.1f dB\n",
                droppedWhenAsked, droppedOtherwise, talkAboveEcho);
    EXPECT_GE(droppedWhenAsked, 10.0);
    EXPECT_LT(droppedOtherwise, 1.0);
    EXPECT_GE(talkAboveEcho, 6.0);
}
