#include "core/l10n/translations.h"
#include "tests/core/livekit/voice_clients.h"
#include "tests/support/xvfb_display.h"

#include <QSize>

using belmiq::Json;
using namespace belmiq::testing;

namespace {

// How long a share may take to reach the other member on a loaded machine: the media double's
// renegotiation of the watcher's connection comes first.
constexpr int kShareArrivalMs = 60000;
// Long enough for a microphone track that is live from the join to reach the other end.
constexpr int kQuietMs = 2000;
const QString kCameraCommand = QStringLiteral("click voice_room_camera");

std::string translated(const char* key) {
    return belmiq::l10n::tr(QString::fromLatin1(key)).toStdString();
}

// Ada and bob, each the whole app in a process of its own, and their voice room's controls:
// push-to-talk, a microphone that cannot be captured, the camera, the share button.
class e2eVoiceControlsTest : public VoiceClientsTest {
protected:
    // `client` joins v1 from the channel's row, is connected and sees itself under the channel.
    static void joinV1(DriverProcess& client) {
        client.command(joinCommand("v1"));
        ASSERT_TRUE(client.waitForState([&](const Json& s) {
            return inRoom(s) && voiceOf(s)["status"] == translated("connected") &&
                   listsMember(s, "v1", client.userId());
        })) << client.state().dump()
            << errorsOf(client);
    }

    // Bob joins, then ada; each sees both under the channel.
    static void joinBoth(DriverProcess& ada, DriverProcess& bob) {
        ASSERT_NO_FATAL_FAILURE(joinV1(bob));
        ASSERT_NO_FATAL_FAILURE(joinV1(ada));
        ASSERT_TRUE(ada.waitForState([&](const Json& s) { return listsMember(s, "v1", bob.userId()); }))
            << ada.state().dump();
        ASSERT_TRUE(bob.waitForState([&](const Json& s) { return listsMember(s, "v1", ada.userId()); }))
            << bob.state().dump();
    }

    // `client` clicks the room's camera button, and its panel shows the camera `on`.
    static void clickCamera(DriverProcess& client, bool on) {
        const qint64 clickedBefore = inputMs(client.state(), kCameraCommand);
        client.command(kCameraCommand);
        ASSERT_TRUE(client.waitForState([&](const Json& s) {
            return inputMs(s, kCameraCommand) > clickedBefore && voiceOf(s)["panel"]["camera"] == on;
        })) << client.state().dump()
            << errorsOf(client);
    }

    // A new account's welcome notice stays until it is closed, over the room's buttons: the
    // user closes it.
    static void closeWelcomeNotice(DriverProcess& client) {
        ASSERT_TRUE(client.waitForState([](const Json& s) {
            return s["notice"] == translated("welcome_hat_toast");
        })) << client.state().dump();
        client.command(QStringLiteral("click transientNoticeClose"));
        ASSERT_TRUE(client.waitForState([](const Json& s) { return s["notice"] == ""; }))
            << client.state().dump() << errorsOf(client);
    }

    // `client` shares its screen from the room's share button: the picker's screen tab, the
    // first screen, the start button.
    static void startSharing(DriverProcess& client) {
        for (const char* step : {"click voice_room_share", "click-segment screen_share_tabs 1",
                                 "click-at screen_source_grid 130 100", "click screen_share_start"})
            client.command(QString::fromLatin1(step));
    }

    // Nothing plays at `listener` for `ms`.
    static bool staysQuiet(DriverProcess& listener, int ms) {
        return !waitUntil([&] { return voiceOf(listener.state())["hears"] == true; }, ms);
    }
};

TEST_F(e2eVoiceControlsTest, PushToTalkChosenInTheSettingsLetsTheOthersHearOnlyWhileItsKeyIsHeld) {
    // Ada's desktop: an X server whose keyboard the app's system-wide keys watch, while the
    // app itself is not the program with the focus.
    const auto desktop = XvfbDisplay::start();
    if (!desktop)
        GTEST_SKIP() << "no Xvfb to run an X server for this test";
    std::unique_ptr<DriverProcess> ada =
        startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz,
                         {QStringLiteral("DISPLAY=") + QString::fromLatin1(desktop->name())});
    std::unique_ptr<DriverProcess> bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
    ASSERT_FALSE(HasFailure());

    // Ada turns push-to-talk on in the voice tab and binds F8 in the key dialog its row opens.
    for (const char* step :
         {"click account_settings_button", "click settings_tab_voice", "click push_to_talk",
          "click push_to_talk_key_rebind", "key F8", "click settings_close"})
        ada->command(QString::fromLatin1(step));
    ASSERT_NO_FATAL_FAILURE(joinBoth(*ada, *bob));
    ASSERT_TRUE(ada->waitForState([](const Json& s) {
        return inRoom(s) && voiceOf(s)["panel"]["mic"] == translated("push_to_talk") &&
               voiceOf(s)["panel"]["mic_dot"] != "";
    })) << ada->state().dump()
        << errorsOf(*ada);
    const Json releasedDot = voiceOf(ada->state())["panel"]["mic_dot"];
    EXPECT_TRUE(staysQuiet(*bob, kQuietMs)) << "the microphone starts closed: " << bob->state().dump();

    // Held on the desktop's keyboard: the panel's dot lights and bob hears ada; released, both end.
    const QString press = QStringLiteral("desktop-key F8 down");
    const QString release = QStringLiteral("desktop-key F8 up");
    for (int hold = 1; hold <= 2; ++hold) {
        SCOPED_TRACE(hold);
        ada->command(press);
        ASSERT_TRUE(ada->waitForState([&](const Json& s) {
            return voiceOf(s)["panel"]["mic_dot"] != releasedDot;
        })) << ada->state().dump()
            << errorsOf(*ada);
        ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
            << bob->state().dump();
        EXPECT_GE(voiceMs(bob->state(), "loud_since_ms"), inputMs(ada->state(), press))
            << "heard only once the key went down";
        ada->command(release);
        ASSERT_TRUE(bob->waitForState([](const Json& s) { return voiceOf(s)["hears"] == false; }))
            << bob->state().dump();
        EXPECT_TRUE(ada->waitForState([&](const Json& s) {
            return voiceOf(s)["panel"]["mic_dot"] == releasedDot;
        })) << ada->state().dump();
        EXPECT_TRUE(staysQuiet(*bob, kQuietMs)) << "closed again after the release: " << bob->state().dump();
    }
    EXPECT_TRUE(ada->errors().isEmpty()) << errorsOf(*ada);
    EXPECT_TRUE(bob->errors().isEmpty()) << errorsOf(*bob);
}

TEST_F(e2eVoiceControlsTest, AMicrophoneThatCannotBeCapturedLeavesTheUserListeningAndSaysSo) {
    std::unique_ptr<DriverProcess> ada = startVoiceClient(
        server, QStringLiteral("ada"), kAdaToneHz, {QStringLiteral("BELMIQ_DRIVER_MICROPHONE=refused")});
    std::unique_ptr<DriverProcess> bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
    ASSERT_FALSE(HasFailure());

    ASSERT_NO_FATAL_FAILURE(joinBoth(*ada, *bob));
    // Ada is told, her microphone shows off, and she hears bob in the room she stays in.
    EXPECT_TRUE(ada->waitForState([](const Json& s) {
        return s["notice"] == translated("voice_mic_unavailable_listening");
    })) << ada->state().dump();
    EXPECT_TRUE(ada->waitForState([](const Json& s) {
        return inRoom(s) && voiceOf(s)["panel"]["mic"] == translated("unmute");
    })) << ada->state().dump();
    EXPECT_TRUE(ada->waitForState([](const Json& s) { return hearsPitch(s, kBobToneHz); }))
        << ada->state().dump();
    EXPECT_TRUE(staysQuiet(*bob, kQuietMs)) << bob->state().dump();
    EXPECT_TRUE(bob->waitForState([&](const Json& s) { return listsMember(s, "v1", ada->userId()); }))
        << "still in the channel: " << bob->state().dump();
    EXPECT_TRUE(ada->errors().isEmpty()) << errorsOf(*ada);
}

// Ada turns her camera on while bob is in the room: his subscriber connection takes the video
// section the server offers it anew, in the bundle that already carries ada's microphone.
TEST_F(e2eVoiceControlsTest, TheCameraButtonShowsTheCameraInTheOtherMembersTileUntilItIsTurnedOff) {
    std::unique_ptr<DriverProcess> ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
    std::unique_ptr<DriverProcess> bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
    ASSERT_FALSE(HasFailure());
    const std::string adaId = ada->userId().toStdString();
    const auto playsAdasCamera = [&](const Json& s) {
        const Json camera = voiceOf(s)["cameras"].value(adaId, Json());
        return camera.is_object() && camera["playing"] == true && camera["varied"] == true;
    };
    const auto showsNoCameraOfAda = [&](const Json& s) {
        return inRoom(s) && !voiceOf(s)["cameras"].contains(adaId);
    };

    ASSERT_NO_FATAL_FAILURE(joinBoth(*ada, *bob));
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
        << "ada's microphone reaches bob before her camera: " << bob->state().dump();
    ASSERT_NO_FATAL_FAILURE(closeWelcomeNotice(*ada));
    ASSERT_NO_FATAL_FAILURE(clickCamera(*ada, true));
    EXPECT_TRUE(bob->waitForState(playsAdasCamera)) << bob->state().dump() << errorsOf(*bob);

    // Off and on again from the room's camera button: bob's room stops playing it, and plays it again.
    ASSERT_NO_FATAL_FAILURE(clickCamera(*ada, false));
    EXPECT_TRUE(bob->waitForState(showsNoCameraOfAda)) << bob->state().dump();
    ASSERT_NO_FATAL_FAILURE(clickCamera(*ada, true));
    EXPECT_TRUE(bob->waitForState(playsAdasCamera)) << bob->state().dump();
    EXPECT_TRUE(ada->errors().isEmpty()) << errorsOf(*ada);
    EXPECT_TRUE(bob->errors().isEmpty()) << errorsOf(*bob);
}

// Ada watches bob's share full screen from where her room offers it. When bob stops, her viewer
// stays open saying so; when he shares again, the new share's picture takes its place.
TEST_F(e2eVoiceControlsTest, AWatchedShareThatStopsSaysSoAndItsPictureReturnsWhenSharedAgain) {
    // Bob's desktop: an X server whose screen the share picker lists.
    const auto desktop = XvfbDisplay::start();
    if (!desktop)
        GTEST_SKIP() << "no Xvfb to run an X server for this test";
    std::unique_ptr<DriverProcess> ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
    std::unique_ptr<DriverProcess> bob =
        startVoiceClient(server, QStringLiteral("bob"), kBobToneHz,
                         {QStringLiteral("DISPLAY=") + QString::fromLatin1(desktop->name())});
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(joinBoth(*ada, *bob));
    ASSERT_NO_FATAL_FAILURE(closeWelcomeNotice(*ada));
    ASSERT_NO_FATAL_FAILURE(closeWelcomeNotice(*bob));
    const auto viewerOf = [](const Json& s) { return voiceOf(s)["share_viewer"]; };
    const auto playsTheShare = [&](const Json& s) {
        const Json viewer = viewerOf(s);
        return viewer.is_object() && viewer["no_longer_sharing"] == false && viewer["picture"].is_object() &&
               viewer["picture"]["playing"] == true && viewer["picture"]["width"].get<int>() > 0;
    };

    ASSERT_NO_FATAL_FAILURE(startSharing(*bob));
    const std::string bobId = bob->userId().toStdString();
    ASSERT_TRUE(waitUntil([&] { return voiceOf(ada->state())["shares"].contains(bobId); }, kShareArrivalMs))
        << "bob's share reaches ada's room: " << ada->state().dump() << errorsOf(*bob);
    ada->command(QStringLiteral("click ") +
                 QString::fromStdString(voiceOf(ada->state())["shares"][bobId].get<std::string>()));
    const auto showsThePicture = [&] {
        return waitUntil([&] { return playsTheShare(ada->state()); }, kShareArrivalMs);
    };
    ASSERT_TRUE(showsThePicture()) << ada->state().dump() << errorsOf(*ada) << errorsOf(*bob);
    EXPECT_EQ(viewerOf(ada->state())["title"], "bob");

    bob->command(QStringLiteral("click voice_room_share"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json viewer = viewerOf(ada->state());
            return viewer.is_object() && viewer["no_longer_sharing"] == true && viewer["picture"].is_null();
        },
        kShareArrivalMs))
        << ada->state().dump() << "\nbob: " << bob->state().dump() << errorsOf(*bob);
    // A share that lasted long enough asks bob for a rating, which he leaves for later.
    if (voiceOf(bob->state())["share_survey"] == true)
        bob->command(QStringLiteral("click share_survey_later"));

    ASSERT_NO_FATAL_FAILURE(startSharing(*bob));
    EXPECT_TRUE(showsThePicture()) << ada->state().dump() << "\nbob: " << bob->state().dump()
                                   << errorsOf(*bob);
    EXPECT_EQ(viewerOf(ada->state())["title"], "bob");
    EXPECT_TRUE(ada->errors().isEmpty()) << errorsOf(*ada);
    EXPECT_TRUE(bob->errors().isEmpty()) << errorsOf(*bob);
}

// Bob shares his desktop's screen, which goes out in three layers: the top, its half and its
// quarter. Cara watches it full screen and is sent the top layer; ada, in the room's list view
// with her window made small, watches it in the room's tile and is sent the layer of the tile's
// size, then the top layer once she opens it full screen too.
TEST_F(e2eVoiceControlsTest, EachViewerOfAShareIsSentTheLayerOfTheSizeItShowsTheShareAt) {
    const auto desktop = XvfbDisplay::start();
    if (!desktop)
        GTEST_SKIP() << "no Xvfb to run an X server for this test";
    std::unique_ptr<DriverProcess> ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
    std::unique_ptr<DriverProcess> cara = startVoiceClient(server, QStringLiteral("cara"), kAdaToneHz);
    std::unique_ptr<DriverProcess> bob =
        startVoiceClient(server, QStringLiteral("bob"), kBobToneHz,
                         {QStringLiteral("DISPLAY=") + QString::fromLatin1(desktop->name())});
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(joinBoth(*ada, *bob));
    ASSERT_NO_FATAL_FAILURE(joinV1(*cara));
    for (DriverProcess* client : {ada.get(), bob.get(), cara.get()})
        ASSERT_NO_FATAL_FAILURE(closeWelcomeNotice(*client));
    const std::string bobId = bob->userId().toStdString();
    const auto offered = [&](DriverProcess& viewer) {
        return waitUntil([&] { return voiceOf(viewer.state())["shares"].contains(bobId); }, kShareArrivalMs);
    };
    const auto watchFullScreen = [&](DriverProcess& viewer) {
        viewer.command(QStringLiteral("click ") +
                       QString::fromStdString(voiceOf(viewer.state())["shares"][bobId].get<std::string>()));
    };
    const auto sentSize = [](const Json& picture) {
        return picture.is_object() && picture["playing"] == true
                   ? QSize(picture["width"].get<int>(), picture["height"].get<int>())
                   : QSize();
    };
    const auto viewerSize = [&](DriverProcess& viewer) {
        const Json& shown = voiceOf(viewer.state())["share_viewer"];
        return sentSize(shown.is_object() ? shown["picture"] : Json());
    };

    ASSERT_NO_FATAL_FAILURE(startSharing(*bob));
    ASSERT_TRUE(offered(*cara)) << cara->state().dump() << errorsOf(*bob);
    watchFullScreen(*cara);
    ASSERT_TRUE(waitUntil([&] { return !viewerSize(*cara).isEmpty(); }, kShareArrivalMs))
        << cara->state().dump() << errorsOf(*cara);
    const QSize top = viewerSize(*cara);

    ASSERT_TRUE(offered(*ada)) << ada->state().dump();
    ada->command(QStringLiteral("click voice_view_mode"));
    ada->command(QStringLiteral("click-menu voice_view_mode_menu ") + belmiq::l10n::tr("list_view"));
    ada->command(QStringLiteral("resize 900 560"));
    const auto tile = [&] { return voiceOf(ada->state())["share_pictures"].value(bobId, Json()); };
    // The smallest layer that holds the picture as the tile letterboxes it.
    const auto layerFor = [&](const Json& box) {
        const QSize shown = top.scaled(QSize(box["width"], box["height"]), Qt::KeepAspectRatio);
        for (const QSize layer : {top / 4, top / 2})
            if (layer.expandedTo(shown) == layer)
                return layer;
        return top;
    };
    const auto sentItsLayer = [&] {
        const Json shown = tile();
        return shown.is_object() && layerFor(shown["shown"]) != top &&
               sentSize(shown["picture"]) == layerFor(shown["shown"]);
    };
    EXPECT_TRUE(waitUntil(sentItsLayer, kShareArrivalMs))
        << "a lower layer for the small window's tile, of " << top.width() << "×" << top.height() << ": "
        << tile().dump() << errorsOf(*ada);
    EXPECT_EQ(viewerSize(*cara), top) << "cara's full screen keeps the top layer";

    watchFullScreen(*ada);
    EXPECT_TRUE(waitUntil([&] { return viewerSize(*ada) == top; }, kShareArrivalMs))
        << ada->state().dump() << errorsOf(*ada);
    for (DriverProcess* client : {ada.get(), bob.get(), cara.get()})
        EXPECT_TRUE(client->errors().isEmpty()) << errorsOf(*client);
}

} // namespace
