/*
 * Checks how the welcome settings are read from a stored document and turned into the body that
 * saves them. Reading is lenient, with fallbacks for values of the wrong type, and saving sends
 * the whole set of keys but drops overlays whose image is no longer listed.
 */
#include "features/servers/models/welcome_settings.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(WelcomeSettings, ReadsTheStoredDocumentWithItsFallbacks) {
    WelcomeSettings settings;
    // The message key is absent, which gives the default text expected below.
    settings.read(
        Json{{"welcome_enabled", "yes"},
             {"welcome_channel_id", "c-gone"},
             {"welcome_mode", "fancy"},
             {"welcome_image_urls", Json::array({"https://img/a.png"})},
             {"welcome_image_overlays", {{"https://img/a.png", WelcomeOverlay().toJson()}, {"bad", 3}}}});
    EXPECT_FALSE(settings.enabled) << "only a bool switches it on";
    EXPECT_EQ(settings.channelId, "c-gone") << "kept even when the channel is no longer listed";
    EXPECT_EQ(settings.message, "Welcome to the server, {username}!");
    EXPECT_EQ(settings.mode, "default") << "any mode but name_on_image";
    EXPECT_EQ(settings.imageUrls, QStringList{"https://img/a.png"});
    ASSERT_EQ(settings.overlays.size(), 1) << "the invalid entry is dropped";

    // Reads into the same object on purpose: the image list from the first call must survive the
    // text given in its place.
    settings.read(Json{{"welcome_image_urls", "not a list"}, {"welcome_mode", "name_on_image"}});
    EXPECT_EQ(settings.imageUrls, QStringList{"https://img/a.png"})
        << "a list of another type keeps the current one";
    EXPECT_TRUE(settings.namesOnImage());
}

TEST(WelcomeSettings, SavesAllSixKeysAndOnlyTheOverlaysOfListedImages) {
    WelcomeSettings settings;
    settings.imageUrls = {"https://img/a.png", "https://img/b.png"};
    settings.setOverlay("https://img/a.png", WelcomeOverlay());
    settings.setOverlay("https://img/b.png", WelcomeOverlay().copyWith({.color = QStringLiteral("gold")}));
    // This address was never in imageUrls, so its overlay must not reach the body.
    settings.setOverlay("https://img/gone.png", WelcomeOverlay());
    settings.message = QStringLiteral("  Hi {username}  ");
    // Removes a.png, leaving b.png as the one listed image and its overlay as the one sent.
    settings.removeImage(0);

    const Json body = settings.changes().toBody();
    // The full set is sent, even for settings this test never touched.
    EXPECT_EQ(body.size(), 6u);
    EXPECT_EQ(body["welcome_channel_id"], "") << "no channel is sent as the empty text";
    EXPECT_EQ(body["welcome_message"], "  Hi {username}  ") << "as typed, not trimmed";
    EXPECT_EQ(body["welcome_image_urls"], Json::array({"https://img/b.png"}));
    ASSERT_EQ(body["welcome_image_overlays"].size(), 1u)
        << "the deleted image took its overlay, a stale one is not sent";
    EXPECT_EQ(body["welcome_image_overlays"]["https://img/b.png"]["color"], "gold");
}

} // namespace
