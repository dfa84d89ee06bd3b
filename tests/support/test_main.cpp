#include "shared/widgets/plain_text_display.h"
#include "tests/support/sealed_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <utility>

// The sanitizer runtimes read these where the executable carries them (the sanitizer tree); the
// test code itself is built alike in every tree, so they are always defined.
// A test executable that drives libraries built without frame pointers (GStreamer, GLib) defines
// this as true: its allocations are then recorded with the full unwinder, so that their stacks
// reach the library frames the leak suppressions name. That makes every allocation of the whole
// executable several times slower (a settings dialog case: 3 s against 16 s), so such tests live
// in a folder, and so an executable, of their own.
extern "C" {
extern const bool belmiq_test_full_unwind __attribute__((weak));
}

// Read by the sanitizer runtimes before main (before the shadow memory exists, hence
// uninstrumented); the environment's options still win.
#define BELMIQ_ASAN_OPTIONS "halt_on_error=1:detect_leaks=1"
#define BELMIQ_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:suppressions=" BELMIQ_UBSAN_SUPPRESSIONS
#define BELMIQ_LSAN_OPTIONS "suppressions=" BELMIQ_LSAN_SUPPRESSIONS
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options() {
    if (&belmiq_test_full_unwind != nullptr && belmiq_test_full_unwind)
        return BELMIQ_ASAN_OPTIONS ":fast_unwind_on_malloc=0";
    return BELMIQ_ASAN_OPTIONS;
}
extern "C" const char* __ubsan_default_options() {
    return BELMIQ_UBSAN_OPTIONS;
}
extern "C" const char* __lsan_default_options() {
    return BELMIQ_LSAN_OPTIONS;
}

namespace {

// Tests run outside an event loop, so what they handed to deleteLater() would outlive them (and
// show as leaks); each test ends by deleting it, as an event loop would.
class DeleteLaterFlush : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The devserver processes a test starts are sanitized too (in the sanitizer tree) and read only
    // the environment.
    for (const auto& [name, options] : {std::pair{"ASAN_OPTIONS", BELMIQ_ASAN_OPTIONS},
                                        std::pair{"UBSAN_OPTIONS", BELMIQ_UBSAN_OPTIONS},
                                        std::pair{"LSAN_OPTIONS", BELMIQ_LSAN_OPTIONS}})
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, options);
    belmiq::testing::SealedEnvironment sealed;
    QApplication application(argc, argv);
    // Views are tested under the app's own rule for text from others in labels and tooltips.
    belmiq::PlainTextDisplay::install();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteLaterFlush);
    return RUN_ALL_TESTS();
}
