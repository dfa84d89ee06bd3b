#include "shared/widgets/plain_text_display.h"
#include "tests/support/built_files.h"
#include "tests/support/sealed_environment.h"

#include <QApplication>
#include <QFile>
#include <glib.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <utility>

// Read by the sanitizer runtimes before main (before the shadow memory exists, hence
// uninstrumented) where the executable carries them (the sanitizer tree); the test code itself is
// built alike in every tree, so they are always defined. The environment's options still win.
// This compiler's runtime takes a dynamically loaded library's thread-local block that happens to
// start 16 bytes into a page for an old C library's block with a header before it, and records the
// two words there as the block's bounds; the leak check at exit then crashes scanning that range
// ("Tracer caught signal 11"). GStreamer's ICE plugin loads two such libraries (its TLS stack),
// so about one engine process in thirty died so at exit. Without the interception those blocks
// are not scanned for references, which can only report more leaks, never hide one.
#define BELMIQ_ASAN_OPTIONS "halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
#define BELMIQ_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:suppressions=" BELMIQ_UBSAN_SUPPRESSIONS
#define BELMIQ_LSAN_OPTIONS "suppressions=" BELMIQ_LSAN_SUPPRESSIONS
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options() {
    return BELMIQ_ASAN_OPTIONS;
}
extern "C" const char* __ubsan_default_options() {
    return BELMIQ_UBSAN_OPTIONS;
}
extern "C" const char* __lsan_default_options() {
    return BELMIQ_LSAN_OPTIONS;
}

// Present only where the executable carries the sanitizer runtimes.
extern "C" {
void __lsan_disable() __attribute__((weak));
void __lsan_enable() __attribute__((weak));
}

namespace {

// What shared libraries allocate in their load-time constructors is theirs, and some of it is
// abandoned on purpose: GLib's first quark block, dropped once GStreamer's type registrations
// outgrow it. Allocation stacks are taken with the fast unwinder, which stops at the first frame
// of a library built without frame pointers (a full unwind makes every allocation several times
// slower), so no suppression can tell that block from any other of GLib's. Instead the leak check
// leaves out what is allocated from before the first library constructor runs (an executable's
// pre-initialisers run before them) until main.
void leaveLoadTimeAllocationsOutOfTheLeakCheck() {
    if (__lsan_disable)
        __lsan_disable();
}
__attribute__((section(".preinit_array"),
               used)) void (*const leaveLoadTimeAllocationsOut)() = leaveLoadTimeAllocationsOutOfTheLeakCheck;

// Tests run outside an event loop, so what they handed to deleteLater() would outlive them (and
// show as leaks); each test ends by deleting it, as an event loop would.
class DeleteLaterFlush : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Each test process seals a cache folder of its own, where GStreamer would build its plugin
// registry again, loading every plugin (about a second of CPU time), in the test process and in
// every app and devserver process it starts with the same environment. A tree's processes share
// one registry beside its executables instead: GStreamer writes it whole under another name and
// renames it, so processes that start together read a complete one or build their own.
void shareTheMediaPluginRegistry() {
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY",
                QFile::encodeName(belmiq::testing::builtFile(QStringLiteral("gstreamer-registry.bin"))));
}

} // namespace

int main(int argc, char** argv) {
    if (__lsan_enable)
        __lsan_enable();
    // OpenSSL's clean-up at exit ends its thread-local state for good, while the threads that hold
    // some may still run (GStreamer's DTLS streaming threads, let go by its thread pool as a test
    // ends): one that ends after it drops its state instead of freeing it, and the leak check,
    // which runs after the clean-up, reports it. Left to the end of the process instead, the state
    // of a thread is freed whenever the thread ends.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    // GLib's shared pool keeps two idle threads and ends the others at once: GStreamer's streaming
    // threads, let go as a test's connections close, would then be ending while the process exits
    // and LeakSanitizer's thread tracer reads their thread-local memory, which crashes the tracer.
    // Kept idle, they end only with the process.
    g_thread_pool_set_max_unused_threads(-1);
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
    shareTheMediaPluginRegistry();
    // Views are tested under the app's own rule for text from others in labels and tooltips.
    belmiq::PlainTextDisplay::install();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteLaterFlush);
    return RUN_ALL_TESTS();
}
