#include <QCoreApplication>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>

// Present only where the executable carries the sanitizer runtimes.
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

[[gnu::noinline]] void dropBlocks() {
    for (int i = 0; i < 8; ++i)
        std::memset(new char[4096], i, 4096);
}

} // namespace

// The test main leaves the leak check out while the libraries load; it must be back on for the
// tests themselves, or the whole run would pass over every leak.
TEST(LeakCheck, ABlockATestDropsFailsItsProcess) {
    if (!__lsan_enable)
        GTEST_SKIP() << "this tree carries no leak checker";
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LeakCheck.DISABLED_DropsBlocks")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QByteArray errors = child.readAllStandardError();
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_TRUE(errors.contains("LeakSanitizer: detected memory leaks")) << errors.constData();
    EXPECT_TRUE(errors.contains("dropBlocks")) << errors.constData();
}

// Run only by the case above, in a process of its own.
TEST(LeakCheck, DISABLED_DropsBlocks) {
    dropBlocks();
}
