#include "rtcweave/native/webrtc_bin.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

GstState stateOf(GstElement* element) {
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(element, &state, nullptr, 0);
    return state;
}

// As webrtcbin does with its SCTP elements: a queue inside a bin is kept out of the pipeline's
// state changes and started on its own, and its streaming thread then waits for data. Stopping
// the pipeline must stop it too, or disposing the pipeline would wait for that thread forever.
TEST(PipelineStop, StopsAnElementKeptOutOfThePipelinesStateChanges) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* inner = gst_bin_new(nullptr);
    GstElement* waiting = gst_element_factory_make("queue", nullptr);
    ASSERT_TRUE(waiting);
    gst_bin_add(GST_BIN(inner), waiting);
    gst_bin_add(GST_BIN(pipeline), inner);
    gst_element_set_locked_state(waiting, TRUE);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_set_state(waiting, GST_STATE_PLAYING);
    ASSERT_EQ(stateOf(waiting), GST_STATE_PLAYING);

    rtcweave::native::stopPipeline(pipeline);

    EXPECT_EQ(stateOf(pipeline), GST_STATE_NULL);
    // Disposed only once nothing of it runs: on failure it is left, not waited for.
    ASSERT_EQ(stateOf(waiting), GST_STATE_NULL);
    gst_object_unref(pipeline);
}

} // namespace
