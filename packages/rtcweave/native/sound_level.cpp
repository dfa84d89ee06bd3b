/*
 * Hangs a shared reading on a bin's meter element and refreshes it from the meter's level
 * messages. The element's qdata joins the two ends: watchSoundLevel stores a shared pointer there,
 * keepSoundLevel finds it again through the message's source, and soundLevelOf loads the atomic
 * for whoever asks. A bin has to be watched before its messages can leave a reading.
 */
#include "rtcweave/native/sound_level.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gst/gst.h>

namespace rtcweave::native {

struct SoundLevel {
    std::atomic<double> share{0};
};

namespace {

GQuark soundLevelQuark() {
    static const GQuark quark = g_quark_from_static_string("rtcweave-sound-level");
    return quark;
}

// The first channel's RMS in dB, -100 when the message has none.
double rmsDbOf(const GstStructure* s) {
    const GValue* rms = gst_structure_get_value(s, "rms");
    // level still posts its values as a GValueArray.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (rms && G_VALUE_HOLDS(rms, g_value_array_get_type())) {
        auto* array = static_cast<GValueArray*>(g_value_get_boxed(rms));
        if (array && array->n_values > 0)
            return g_value_get_double(g_value_array_get_nth(array, 0));
    } else if (rms && GST_VALUE_HOLDS_LIST(rms) && gst_value_list_get_size(rms) > 0) {
        return g_value_get_double(gst_value_list_get_value(rms, 0));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return -100;
}

} // namespace

std::shared_ptr<SoundLevel> watchSoundLevel(GstElement* bin) {
    auto level = std::make_shared<SoundLevel>();
    if (GstElement* meter = gst_bin_get_by_name(GST_BIN(bin), "meter")) {
        // The qdata owns a heap copy of the shared pointer, deleted with the meter or when another
        // watch replaces it, so the reading lives on for the caller after the meter is gone.
        g_object_set_qdata_full(
            G_OBJECT(meter), soundLevelQuark(), new std::shared_ptr<SoundLevel>(level),
            [](gpointer data) { delete static_cast<std::shared_ptr<SoundLevel>*>(data); });
        gst_object_unref(meter);
    }
    return level;
}

double soundLevelOf(const std::shared_ptr<SoundLevel>& level) {
    return level ? level->share.load(std::memory_order_relaxed) : 0.0;
}

bool keepSoundLevel(GstMessage* message) {
    const GstStructure* s = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT || !s || !gst_structure_has_name(s, "level"))
        return false;
    // Decibels become an amplitude share: -20 dB gives 10^(-20/20) = 0.1, and a reading above 0 dB
    // is held at 1.
    if (const auto* level = static_cast<const std::shared_ptr<SoundLevel>*>(
            g_object_get_qdata(G_OBJECT(GST_MESSAGE_SRC(message)), soundLevelQuark())))
        (*level)->share.store(std::clamp(std::pow(10.0, rmsDbOf(s) / 20.0), 0.0, 1.0),
                              std::memory_order_relaxed);
    // A level message from an unwatched meter counts as handled too.
    return true;
}

} // namespace rtcweave::native
