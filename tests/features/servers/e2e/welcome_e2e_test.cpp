#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/driver_process.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;

namespace welcome_e2e {

// Ada owns the community; Bob is not in it yet and joins it by an invite.
class WelcomeE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    WelcomeE2eTest()
        : OwnedCommunityTest(false) {}

    void SetUp() override {
        OwnedCommunityTest::SetUp();
        ASSERT_FALSE(HasFailure());
        // Every new account is given a beanie to wear when its app first asks for its rewards.
        ASSERT_TRUE(waitFor([&] { return profileOf(*ada).value("worn_hat_id", Json()) == "beanie"; }))
            << profileOf(*ada).dump() << errorsOf(*ada);
    }

    Json profileOf(const DriverProcess& client) {
        return server.state().profiles.value(client.userId().toStdString(), Json::object());
    }
    Json& settings() { return server.community().membership.settings; }
    static bool waitFor(const std::function<bool()>& done) {
        return belmiq::testing::waitUntil(done, DriverProcess::kWaitMs);
    }
    // The client's welcome rows, as it shows them.
    static Json welcomesOf(const Json& state) {
        return state["chat"].is_object() ? state["chat"]["welcomes"] : Json::array();
    }
    static Json hatTipsOf(const Json& state) {
        return state["chat"].is_object() ? state["chat"]["hat_tips"] : Json::array();
    }
    // The one welcome row shown, once it has `name` written on its image.
    static Json welcomeWithNameOnImage(const Json& state, const std::string& name) {
        const Json welcomes = welcomesOf(state);
        if (welcomes.size() != 1 || welcomes[0]["image"] != true ||
            !welcomes[0]["name_on_image"].is_object() || welcomes[0]["name_on_image"]["text"] != name)
            return nullptr;
        return welcomes[0];
    }
    // The community's tile, then the channel: the channel the community opens on comes first,
    // so that it cannot take the place of the one asked for.
    static void openChannel(DriverProcess& client, const std::string& channelId) {
        client.command(QStringLiteral("click ") + tile());
        ASSERT_TRUE(client.waitForState([](const Json& state) { return state["chat"].is_object(); }))
            << client.state().dump() << errorsOf(client);
        client.command(QStringLiteral("click-row channel_list_rows ") + QString::fromStdString(channelId));
    }
    // A click on the tip button of the welcome, where the client paints it now.
    static void tipOnWelcome(DriverProcess& client, const std::string& name) {
        const Json at = welcomeWithNameOnImage(client.state(), name)["tip_at"];
        ASSERT_TRUE(at.is_array()) << client.state()["chat"].dump();
        client.command(
            QStringLiteral("click-at message_list %1 %2").arg(at[0].get<int>()).arg(at[1].get<int>()));
    }
    static bool tipButtonReads(const Json& welcome, const std::string& label) {
        for (const Json& text : welcome["tip_button"])
            if (text == label)
                return true;
        return false;
    }
};

// Ada turns the welcome on in #general with an image whose name box she aligns to the left; Bob
// joins by an invite and both see his welcome there with "Bob" written at the box's left edge. Ada tips her
// beanie: both see her as the one tipper, with the beanie, and the tip's line once; a second tap takes the
// tip back and posts nothing.
TEST_F(WelcomeE2eTest, e2eAJoinsWelcomeShowsTheNameOnTheImageAndTakesOneHatTipThatASecondTapTakesBack) {
    QTemporaryDir folder;
    QImage picture(640, 360, QImage::Format_ARGB32);
    picture.fill(QColor(0xFF3949AB));
    const QString image = folder.filePath(QStringLiteral("welcome.png"));
    ASSERT_TRUE(picture.save(image, "PNG"));

    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_welcome");
    ada->command("click welcome_enabled");
    ASSERT_TRUE(waitFor([&] { return settings().value("welcome_enabled", false) == true; }))
        << settings().dump() << errorsOf(*ada);
    ada->command("click welcome_channel");
    ada->command("key Down");
    ada->command("key Return");
    ASSERT_TRUE(waitFor([&] { return settings().value("welcome_channel_id", "") != ""; }))
        << settings().dump() << errorsOf(*ada);
    const std::string channel = settings()["welcome_channel_id"].get<std::string>();
    ada->command("click-segment welcome_mode_switch 1");
    ada->command(QStringLiteral("drop welcome_images_drop ") + image);
    ada->command("click upload_preview_upload");
    ASSERT_TRUE(waitFor([&] {
        return settings().value("welcome_mode", "") == "name_on_image" &&
               settings().value("welcome_image_urls", Json::array()).size() == 1;
    })) << settings().dump()
        << errorsOf(*ada);
    ada->command("click welcome_image_place_0");
    ada->command("click welcome_overlay_align_left");
    ada->command("click welcome_overlay_save");
    ASSERT_TRUE(waitFor([&] {
        return settings().value("welcome_image_overlays", Json::object()).size() == 1;
    })) << settings().dump()
        << errorsOf(*ada);
    const Json overlay = settings()["welcome_image_overlays"].begin().value();
    ASSERT_EQ(overlay.value("align", ""), "left") << overlay.dump();
    const double boxLeft = overlay["x"].get<double>() - overlay["width"].get<double>() / 2;
    const double boxTop = overlay["y"].get<double>() - overlay["height"].get<double>() / 2;
    const double boxBottom = boxTop + overlay["height"].get<double>();
    ada->command("click server_settings_close");
    ASSERT_NO_FATAL_FAILURE(openChannel(*ada, channel));

    server.community().membership.invites.insert(QStringLiteral("hello"),
                                                 {{"id", "i-hello"}, {"code", "hello"}, {"uses", 0}});
    bob->command("launch belmiq://j/demo?code=hello");
    bob->command("click join_main_button");
    ASSERT_TRUE(waitFor([&] { return server.state().members.contains(bob->userId().toStdString()); }))
        << bob->state().dump() << errorsOf(*bob);
    ASSERT_NO_FATAL_FAILURE(openChannel(*bob, channel));

    for (DriverProcess* client : {ada.get(), bob.get()}) {
        ASSERT_TRUE(client->waitForState([](const Json& state) {
            const Json welcome = welcomeWithNameOnImage(state, "Bob");
            return welcome.is_object() && welcome["text"] == "";
        })) << client->state()["chat"].dump()
            << errorsOf(*client);
        // Written from the left edge of the box Ada placed, inside it (its glow a little beyond).
        const Json drawn = welcomeWithNameOnImage(client->state(), "Bob")["name_on_image"];
        EXPECT_NEAR(drawn["left"].get<double>(), boxLeft, 0.05) << drawn.dump();
        EXPECT_LT(drawn["right"].get<double>(), 0.5) << drawn.dump();
        EXPECT_GT(drawn["top"].get<double>(), boxTop - 0.05) << drawn.dump();
        EXPECT_LT(drawn["bottom"].get<double>(), boxBottom + 0.05) << drawn.dump();
    }

    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json welcome = welcomeWithNameOnImage(state, "Bob");
        return welcome.is_object() && tipButtonReads(welcome, "Tip your Beanie");
    })) << ada->state().dump() << errorsOf(*ada);
    const std::string adaId = ada->userId().toStdString();
    const Json oneTipper = Json::array({{{"user_id", adaId}, {"hat", "beanie"}}});
    tipOnWelcome(*ada, "Bob");
    for (DriverProcess* client : {ada.get(), bob.get()})
        ASSERT_TRUE(client->waitForState([&](const Json& state) {
            const Json welcome = welcomeWithNameOnImage(state, "Bob");
            return welcome.is_object() && welcome["tippers"] == oneTipper &&
                   hatTipsOf(state) == Json::array({"Ada tips their Beanie to Bob"});
        })) << client->state()["chat"].dump();
    EXPECT_TRUE(tipButtonReads(welcomeWithNameOnImage(ada->state(), "Bob"), "You tipped your Beanie"));

    tipOnWelcome(*ada, "Bob");
    for (DriverProcess* client : {ada.get(), bob.get()})
        ASSERT_TRUE(client->waitForState([](const Json& state) {
            const Json welcome = welcomeWithNameOnImage(state, "Bob");
            return welcome.is_object() && welcome["tippers"].empty();
        })) << client->state()["chat"].dump();
    EXPECT_EQ(hatTipsOf(ada->state()).size(), 1) << "taking the tip back posts nothing";
    EXPECT_EQ(server.community()
                  .reactions.tips
                  .value(QString::fromStdString(
                      welcomeWithNameOnImage(ada->state(), "Bob")["key"].get<std::string>()))
                  .size(),
              0);
}

} // namespace welcome_e2e
