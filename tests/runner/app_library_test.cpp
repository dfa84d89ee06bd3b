#include "runner/app_library.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;

TEST(AppLibrary, LoadsTheAppLibraryAndItsEntryShowsTheRootView) {
    runner::AppLibrary library(QStringLiteral(BELMIQ_BIN_DIR));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    engine::AppHost host;
    ASSERT_TRUE(library.start({QStringLiteral("--autostart")}, &host));
    // The boot waits for secure storage before the root view.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return host.rootView() != nullptr; }));
    EXPECT_EQ(host.rootView()->parentWidget(), &host);
}

TEST(AppLibrary, MissingLibraryReportsAnErrorInsteadOfStarting) {
    runner::AppLibrary library(QStringLiteral("/nonexistent-folder"));
    EXPECT_FALSE(library.load());
    EXPECT_FALSE(library.errorString().isEmpty());
    engine::AppHost host;
    EXPECT_FALSE(library.start({}, &host));
}
