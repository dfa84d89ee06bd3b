/*
 * Drives the home screen with real mouse clicks, from the channel row through the joined room to
 * the source picker and its cancel button. Each step waits for the state the next one needs,
 * because joining and opening the picker finish later in the event loop.
 */
#include "core/livekit/belmiq_voice_client.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/share/screen_select_dialog.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The share button of the voice room in the running home screen opens the source picker; a
// cancelled picker starts nothing.
class HomeShareButtonTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    VoiceChannelView* room() const { return gate->findChild<VoiceChannelView*>(); }
    // Several buttons can carry this name, so the visible one is taken. room() is not checked
    // here, so callers must test it first, as the wait in the case does.
    VoiceActionButton* shareButton() const {
        for (VoiceActionButton* b :
             room()->findChildren<VoiceActionButton*>(QStringLiteral("voice_room_share")))
            if (b->isVisible())
                return b;
        return nullptr;
    }
};

TEST_F(HomeShareButtonTest, TheRoomsShareButtonOpensThePicker) {
    preferences.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
    ASSERT_TRUE(showHome());
    auto* column = gate->findChild<ChannelListView*>();
    // The row has an empty rectangle until it is laid out, and a click at its centre would then
    // miss.
    ASSERT_TRUE(waitUntil([&] { return column && !column->rows().rowRect("v9").isEmpty(); }));
    VoiceSession& voice = VoiceSession::instance();
    QTest::mouseClick(column->rows().viewport(), Qt::LeftButton, {}, column->rows().rowRect("v9").center());
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return room() && room()->showsRoom() && shareButton(); }));

    QTest::mouseClick(shareButton(), Qt::LeftButton);
    ScreenSelectDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Another modal window casts to null, so the wait goes on until the picker itself is
        // active.
        picker = qobject_cast<ScreenSelectDialog*>(QApplication::activeModalWidget());
        return picker != nullptr;
    }));
    EXPECT_TRUE(ScreenShareSession::of(voice).starting());
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    // The start must be over before sharing() is read; while it is pending, false would not show
    // that cancelling worked.
    ASSERT_TRUE(waitUntil([&] { return !ScreenShareSession::of(voice).starting(); }));
    EXPECT_FALSE(ScreenShareSession::of(voice).sharing());
}

} // namespace
