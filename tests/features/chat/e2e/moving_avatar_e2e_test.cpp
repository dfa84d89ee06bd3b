#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/signed_in_launch.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <set>

using belmiq::Json;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

namespace {

// What the reader says Ada's picture beside her message shows now; 0 while it shows none.
std::size_t adaPictureKey(const Json& state) {
    const Json message = messageReading(state, "look at me");
    return message.is_object() ? message.value("author_picture_key", std::size_t(0)) : 0;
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
    std::set<std::size_t> frames;
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        if (const std::size_t key = adaPictureKey(state))
            frames.insert(key);
        return frames.size() >= 3;
    })) << frames.size()
        << " frames seen; " << bob->state().dump() << errorsOf(*bob);

    // Ada's client sends its state whenever it changes, so what it sent last is what it shows.
    EXPECT_EQ(adaPictureKey(ada->state()), adaSees) << "the picture moved where interface effects are off";
}

} // namespace
