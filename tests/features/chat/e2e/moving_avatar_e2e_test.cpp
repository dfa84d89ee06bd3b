#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/signed_in_launch.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

namespace {

// What the reader says Ada's picture beside her message shows now; 0 while it shows none.
std::size_t adaPictureKey(const Json& state) {
    const Json message = messageReading(state, "look at me");
    return message.is_object() ? message.value("author_picture_key", std::size_t(0)) : 0;
}

// Whether the client shows the dialog of that name.
bool showsDialog(const Json& state, const char* name) {
    const Json& dialogs = state["servers"].is_object() ? state["servers"]["dialogs"] : Json();
    return dialogs.is_array() && std::find(dialogs.begin(), dialogs.end(), Json(name)) != dialogs.end();
}

// Bob's chat shows at least three of the frames of Ada's picture beside her message in turn.
::testing::AssertionResult showsMoving(DriverProcess& bob) {
    std::set<std::size_t> frames;
    const bool moved = bob.waitForState([&](const Json& state) {
        if (const std::size_t key = adaPictureKey(state))
            frames.insert(key);
        return frames.size() >= 3;
    });
    if (moved)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << frames.size() << " frames seen; " << bob.state().dump() << errorsOf(bob);
}

// Ada's picture is a moving one. Bob's desktop has interface effects on, as most have: his chat
// shows it moving beside her message. Ada's own client runs without them (plain X11, reduced
// motion): there it holds still on one frame.
class MovingAvatarE2eTest : public belmiq::testing::GeneralChannelTest {
protected:
    Json adaProfile() override {
        const QString picture = server.url().toString() +
                                server.account().objects.put(QStringLiteral("avatar/ada.anim.gif"),
                                                             belmiq::testing::animatedGif(
                                                                 4, {Qt::red, Qt::blue, Qt::green, Qt::yellow}, 15),
                                                             "image/gif");
        return {{"avatar_url", picture.toStdString()}};
    }
    QStringList bobEnvironment() override { return {QStringLiteral("BELMIQ_DRIVER_EFFECTS=on")}; }
};

TEST_F(MovingAvatarE2eTest, e2eAdasMovingPictureMovesInBobsChatAndHoldsStillWhereEffectsAreOff) {
    ada->command("type composer_field look at me");
    ada->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return adaPictureKey(state) != 0; }))
        << ada->state().dump() << errorsOf(*ada);
    const std::size_t adaSees = adaPictureKey(ada->state());

    // Four frames of 150 ms: Bob's row shows at least three of them in turn.
    ASSERT_TRUE(showsMoving(*bob));

    // Ada's client sends its state whenever it changes, so what it sent last is what it shows.
    EXPECT_EQ(adaPictureKey(ada->state()), adaSees) << "the picture moved where interface effects are off";
}

// Ada has the animated avatar from the forge but no picture yet. She picks a GIF in her account
// settings, through the platform's file dialog and the picture editor, and says something in
// general. Bob, who opens the channel after that with interface effects on, sees her picture
// move beside her message. (A viewer who had her profile already takes the new picture when his
// profile cache renews it.)
TEST(UploadedMovingAvatarE2eTest, e2eAGifAdaUploadsInHerSettingsMovesInBobsChat) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    const QDateTime animatedUntil = QDateTime::currentDateTimeUtc().addDays(30);
    std::unique_ptr<DriverProcess> ada = belmiq::testing::launchSignedIn(
        server, QStringLiteral("ada"), QStringLiteral("Ada"), {},
        {{"avatar_animated_until", animatedUntil.toString(Qt::ISODate).toStdString()}});
    ASSERT_TRUE(ada->ready()) << ada->log().toStdString();
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);

    QTemporaryDir files;
    const QString gifPath = files.filePath(QStringLiteral("ada.gif"));
    {
        QFile gif(gifPath);
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(belmiq::testing::animatedGif(4, {Qt::red, Qt::blue, Qt::green, Qt::yellow}, 15));
    }
    ada->command(QStringLiteral("click account_settings_button"));
    ada->command(QStringLiteral("click settings_tab_account"));
    ada->command(QStringLiteral("click settings_upload_avatar"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return showsDialog(state, "QFileDialog"); }))
        << ada->state().dump() << errorsOf(*ada);
    ada->command("type fileNameEdit " + gifPath);
    ada->command(QStringLiteral("key Return"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return showsDialog(state, "avatar_placement_editor");
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command(QStringLiteral("click avatar_editor_save"));
    const std::string id = ada->userId().toStdString();
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            const Json picture = server.state().profiles[id].value("avatar_url", Json());
            return picture.is_string() && belmiq::jsonToQString(picture).endsWith(u"ada.gif");
        },
        DriverProcess::kWaitMs))
        << server.state().profiles[id].dump() << errorsOf(*ada);
    ada->command(QStringLiteral("key Escape"));
    ada->command(QStringLiteral("type composer_field look at me"));
    ada->command(QStringLiteral("key Return"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return !messageReading(state, "look at me").is_null();
    })) << ada->state().dump()
        << errorsOf(*ada);

    std::unique_ptr<DriverProcess> bob = belmiq::testing::launchSignedIn(
        server, QStringLiteral("bob"), QStringLiteral("Bob"), {QStringLiteral("BELMIQ_DRIVER_EFFECTS=on")});
    ASSERT_TRUE(bob->ready()) << bob->log().toStdString();
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);
    ASSERT_TRUE(showsMoving(*bob));
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

} // namespace
