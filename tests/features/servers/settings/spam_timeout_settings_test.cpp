/*
 * Checks that reading the spam limits keeps the stored numbers, while a number outside the choices
 * is shown as 0 or 300.
 */
#include "features/servers/widgets/server_moderation_tab.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(SpamTimeoutSettings, StoredValuesOutsideTheChoicesShowAsTheDefaultsButAreKept) {
    const SpamTimeoutSettings odd =
        SpamTimeoutSettings::read(Json{{"spam_max_messages_per_minute", 7.9}, {"spam_timeout_seconds", 90}});
    EXPECT_EQ(odd.maxPerMinute, 7) << "cut to an integer";
    EXPECT_EQ(odd.shownRate(), 0) << "shows Off";
    EXPECT_EQ(odd.timeoutSeconds, 90);
    EXPECT_EQ(odd.shownTimeout(), 300) << "shows 5 minutes";

    // A number stored as text is not parsed: "10" reads as 0. The timeout is absent and reads as
    // 300.
    const SpamTimeoutSettings unread =
        SpamTimeoutSettings::read(Json{{"spam_max_messages_per_minute", "10"}});
    EXPECT_EQ(unread.maxPerMinute, 0);
    EXPECT_EQ(unread.timeoutSeconds, 300);
    // Listed values are shown unchanged.
    const SpamTimeoutSettings listed = SpamTimeoutSettings::read(
        Json{{"spam_max_messages_per_minute", 45}, {"spam_timeout_seconds", 604800}});
    EXPECT_EQ(listed.shownRate(), 45);
    EXPECT_EQ(listed.shownTimeout(), 604800);
}

} // namespace
