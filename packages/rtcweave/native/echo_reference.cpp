#include "rtcweave/native/echo_reference.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <optional>

namespace rtcweave::native {

namespace {

GstElement* topPipeline(GstElement* element) {
    GstObject* top = GST_OBJECT(element);
    while (GST_OBJECT_PARENT(top))
        top = GST_OBJECT_PARENT(top);
    return GST_IS_ELEMENT(top) ? GST_ELEMENT(top) : nullptr;
}

// The system-clock time of a buffer's start in the pipeline of `pad`, before any latency.
std::optional<GstClockTime> clockTimeOf(GstPad* pad, GstBuffer* buffer) {
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return std::nullopt;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    gst_event_unref(event);
    GstElement* pipeline = topPipeline(GST_ELEMENT(GST_OBJECT_PARENT(pad)));
    if (!GST_CLOCK_TIME_IS_VALID(running) || !pipeline)
        return std::nullopt;
    return running + gst_element_get_base_time(pipeline);
}

// How long a player holds audio before it is heard: the latency upstream of `pad`, asked
// once per pad (a receiving branch's jitter buffer fixes it when the branch starts).
GstClockTime playoutLatencyOf(GstPad* pad) {
    static const GQuark quark = g_quark_from_static_string("belmiq-echo-latency");
    if (gpointer known = g_object_get_qdata(G_OBJECT(pad), quark))
        return GstClockTime(GPOINTER_TO_SIZE(known)) - 1;
    GstClockTime latency = 0;
    GstQuery* query = gst_query_new_latency();
    if (gst_pad_query(pad, query)) {
        gboolean live = FALSE;
        gst_query_parse_latency(query, &live, &latency, nullptr);
        if (!GST_CLOCK_TIME_IS_VALID(latency))
            latency = 0;
    }
    gst_query_unref(query);
    g_object_set_qdata(G_OBJECT(pad), quark, GSIZE_TO_POINTER(gsize(latency) + 1));
    return latency;
}

// The buffer as mono floats; empty for formats the mix does not take.
std::vector<float> monoSamplesOf(GstPad* pad, GstBuffer* buffer) {
    std::vector<float> mono;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstAudioInfo info;
    const bool known = caps && gst_audio_info_from_caps(&info, caps) && info.rate == 48000 &&
                       info.layout == GST_AUDIO_LAYOUT_INTERLEAVED &&
                       (info.finfo->format == GST_AUDIO_FORMAT_S16LE || info.finfo->format == GST_AUDIO_FORMAT_F32LE);
    if (caps)
        gst_caps_unref(caps);
    GstMapInfo map;
    if (!known || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return mono;
    const int channels = info.channels;
    const gsize frames = map.size / gsize(info.bpf);
    mono.resize(frames);
    const bool s16 = info.finfo->format == GST_AUDIO_FORMAT_S16LE;
    for (gsize frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            const gsize index = frame * gsize(channels) + gsize(c);
            sum += s16 ? reinterpret_cast<const gint16*>(map.data)[index] / 32768.0f
                       : reinterpret_cast<const float*>(map.data)[index];
        }
        mono[frame] = sum / float(channels);
    }
    gst_buffer_unmap(buffer, &map);
    return mono;
}

GstBuffer* blockBuffer(const std::vector<float>* block, int samples, GstClockTime pts) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(samples) * 2, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    auto* out = reinterpret_cast<gint16*>(map.data);
    for (int i = 0; i < samples; ++i)
        out[i] = block ? gint16(std::clamp((*block)[size_t(i)] * 32767.0f, -32768.0f, 32767.0f)) : 0;
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = 10 * GST_MSECOND;
    return buffer;
}

} // namespace

struct EchoReferenceHooks {
    static GstPadProbeReturn onPlayed(GstPad* pad, GstPadProbeInfo* info, gpointer) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (!EchoReference::instance().listened())
            return GST_PAD_PROBE_OK;
        const std::optional<GstClockTime> start = buffer ? clockTimeOf(pad, buffer) : std::nullopt;
        if (!start)
            return GST_PAD_PROBE_OK;
        const std::vector<float> samples = monoSamplesOf(pad, buffer);
        if (samples.empty())
            return GST_PAD_PROBE_OK;
        const GstClockTime heard = *start + playoutLatencyOf(pad);
        EchoReference::instance().mix(int64_t(gst_util_uint64_scale(heard, EchoReference::kRate, GST_SECOND)), samples);
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn onCaptured(GstPad* pad, GstPadProbeInfo* info, gpointer owner) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const std::optional<GstClockTime> start = buffer ? clockTimeOf(pad, buffer) : std::nullopt;
        GstElement* pipeline = topPipeline(GST_ELEMENT(GST_OBJECT_PARENT(pad)));
        if (!start || !pipeline)
            return GST_PAD_PROBE_OK;
        const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        EchoReference::instance().feed(owner, *start + duration, gst_element_get_base_time(pipeline));
        return GST_PAD_PROBE_OK;
    }
    static void onOwnerGone(gpointer owner, GObject*) {
        EchoReference& reference = EchoReference::instance();
        EchoReference::Canceller canceller;
        {
            const std::lock_guard guard(reference._lock);
            const auto it = reference._cancellers.find(owner);
            if (it == reference._cancellers.end())
                return;
            canceller = it->second;
            reference._cancellers.erase(it);
        }
        gst_element_set_state(canceller.pipeline, GST_STATE_NULL);
        gst_pad_set_active(canceller.feed, FALSE);
        gst_object_unref(canceller.feed);
        gst_object_unref(canceller.pipeline);
    }
};

EchoReference& EchoReference::instance() {
    static EchoReference reference;
    return reference;
}

void EchoReference::tapPlayout(GstElement* element) {
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (!pad)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, EchoReferenceHooks::onPlayed, nullptr, nullptr);
    gst_object_unref(pad);
}

bool EchoReference::attachCanceller(GstElement* dsp, GstElement* upstream, GstElement* owner) {
    const std::lock_guard guard(_lock);
    const QByteArray name = "belmiq-echo-" + QByteArray::number(++_probes);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* probe = gst_element_factory_make("webrtcechoprobe", name.constData());
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!probe || !sink) {
        for (GstElement* element : {probe, sink})
            if (element)
                gst_object_unref(element);
        gst_object_unref(pipeline);
        return false;
    }
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), probe, sink, nullptr);
    gst_element_link(probe, sink);
    GstPad* feed = gst_pad_new("feed", GST_PAD_SRC);
    GstPad* probeSink = gst_element_get_static_pad(probe, "sink");
    gst_pad_set_active(feed, TRUE);
    gst_pad_link(feed, probeSink);
    gst_object_unref(probeSink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_pad_push_event(feed, gst_event_new_stream_start("belmiq-echo"));
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
    gst_pad_push_event(feed, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(feed, gst_event_new_segment(&segment));
    // The probe reads the far end only once it knows its latency; the mix already carries the
    // time each block is heard, so it has none of its own.
    GstPad* probeSrc = gst_element_get_static_pad(probe, "src");
    gst_pad_send_event(probeSrc, gst_event_new_latency(0));
    gst_object_unref(probeSrc);

    _cancellers[owner] = Canceller{pipeline, feed, -1};
    g_object_weak_ref(G_OBJECT(owner), EchoReferenceHooks::onOwnerGone, owner);
    g_object_set(dsp, "probe", name.constData(), nullptr);
    if (GstPad* pad = gst_element_get_static_pad(upstream, "src")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, EchoReferenceHooks::onCaptured, owner, nullptr);
        gst_object_unref(pad);
    }
    return true;
}

bool EchoReference::listened() {
    const std::lock_guard guard(_lock);
    return !_cancellers.empty();
}

void EchoReference::mix(int64_t firstSample, const std::vector<float>& samples) {
    const std::lock_guard guard(_lock);
    for (size_t i = 0; i < samples.size();) {
        const int64_t sample = firstSample + int64_t(i);
        std::vector<float>& block = _blocks[sample / kBlockSamples];
        if (block.empty())
            block.assign(kBlockSamples, 0.0f);
        const size_t offset = size_t(sample % kBlockSamples);
        const size_t count = std::min(samples.size() - i, size_t(kBlockSamples) - offset);
        for (size_t k = 0; k < count; ++k)
            block[offset + k] += samples[i + k];
        i += count;
    }
    if (!_blocks.empty()) {
        const int64_t oldestKept = _blocks.rbegin()->first - kKeptBlocks;
        _blocks.erase(_blocks.begin(), _blocks.lower_bound(oldestKept));
    }
}

void EchoReference::feed(void* owner, uint64_t untilNs, uint64_t captureBaseNs) {
    const std::lock_guard guard(_lock);
    const auto it = _cancellers.find(owner);
    if (it == _cancellers.end())
        return;
    Canceller& canceller = it->second;
    const int64_t last = int64_t(untilNs / (10 * GST_MSECOND));
    if (canceller.nextBlock < 0)
        canceller.nextBlock = last - kHistoryBlocks;
    canceller.nextBlock = std::max(canceller.nextBlock, last - kKeptBlocks);
    for (; canceller.nextBlock <= last; ++canceller.nextBlock) {
        const uint64_t startNs = uint64_t(canceller.nextBlock) * 10 * GST_MSECOND;
        // The probe takes times in the capture's pipeline, which starts at its base time.
        if (startNs < captureBaseNs)
            continue;
        const auto block = _blocks.find(canceller.nextBlock);
        gst_pad_push(canceller.feed,
                     blockBuffer(block == _blocks.end() ? nullptr : &block->second, kBlockSamples, startNs - captureBaseNs));
    }
}

} // namespace rtcweave::native
