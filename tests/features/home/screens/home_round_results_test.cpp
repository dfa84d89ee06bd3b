#include "core/l10n/translations.h"
#include "core/push/push_service.h"
#include "core/utils/transient_notice.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Finished rounds of the world game as the signed-in home meets them: the user plays for the
// clan of "s1" on the devserver, whose game clock the case moves past the round's end.
class HomeRoundResultsTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    void SetUp() override {
        SignedInVoiceHomeTest::SetUp();
        preferences.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
    }

    // The round's result waits for the user on the server and is pushed to their sockets.
    void playARoundToItsEnd() {
        (*coreServer().state().server("s1"))["clan_tag"] = "HOME";
        coreServer().state().profiles[userId.toStdString()]["clan_server_id"] = "s1";
        devserver::MarbleWorldRoutes& world = coreServer().world();
        // Ahead of the wall clock by the rounds the cases played, so it never goes back.
        static qint64 aheadSeconds = 0;
        world.setClock([] { return QDateTime::currentDateTimeUtc().addSecs(aheadSeconds); });
        world.settle();
        if (std::holds_alternative<devserver::MarbleWorldGame::Refusal>(world.game().join(userId))) {
            aheadSeconds += devserver::MarbleWorldGame::kBreakSeconds; // an earlier case's round ended
            world.settle();
            ASSERT_FALSE(
                std::holds_alternative<devserver::MarbleWorldGame::Refusal>(world.game().join(userId)));
        }
        aheadSeconds += devserver::MarbleWorldGame::kRoundSeconds;
        world.settle();
        ASSERT_EQ(world.game().unseenResults(userId)["results"].size(), 1u);
    }
    // The home with a notice bar of its own from the start, once the chat of "c1" has loaded.
    ChatView* showHomeWithNotices() {
        gate = std::make_unique<AuthGate>();
        notices = new TransientNoticeHost(gate.get());
        gate->resize(1280, 800);
        gate->show();
        return chatOf(QStringLiteral("c1"));
    }
    // The user's clan is the round's only one, so it won.
    QString headline() const {
        const Json& clan = *coreServer().state().server("s1");
        return l10n::trArgs("mk_results_clan_won",
                            {{"clan", QString::fromStdString(clan.value("name", ""))}});
    }
    static RoundResultCard* shownCard(int timeoutMs = 15000) {
        RoundResultCard* found = nullptr;
        waitUntil(
            [&] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* card = qobject_cast<RoundResultCard*>(widget); card && card->isVisible())
                        found = card;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }
    QPushButton* noticeAction() const {
        for (QPushButton* button : notices->findChildren<QPushButton*>())
            if (button->text() == l10n::tr("mk_results_view"))
                return button;
        return nullptr;
    }
    VoiceChannelView* room() const { return gate->findChild<VoiceChannelView*>(); }

    TransientNoticeHost* notices = nullptr;
};

// While the user types, a finished round is only announced; its card opens once they stop.
TEST_F(HomeRoundResultsTest, AResultWaitsUntilTheUserStopsTyping) {
    ChatView* chat = showHomeWithNotices();
    ASSERT_TRUE(chat);
    QTest::keyClicks(composerOf(chat), QStringLiteral("just a moment"));

    playARoundToItsEnd();
    ASSERT_TRUE(waitUntil([&] { return notices->isShowing(); }));
    EXPECT_EQ(notices->text(), headline());
    EXPECT_TRUE(noticeAction()) << "the announcement opens the card";
    EXPECT_FALSE(shownCard(1000)) << "not while the user types";

    RoundResultCard* card = shownCard();
    ASSERT_TRUE(card) << "typing ends 4 s after the last key";
    EXPECT_EQ(card->findChild<QLabel*>("round_result_headline")->text(), headline());
    card->findChild<QPushButton*>("round_result_open")->click();
    EXPECT_TRUE(waitUntil([&] { return notices->text() == l10n::tr("mk_results_join_voice"); }));
    EXPECT_TRUE(waitUntil([&] {
        return coreServer().world().game().unseenResults(userId)["results"].empty();
    })) << "the closed card was seen";
}

// In a voice room the result waits for the call's end; its announcement opens the card, and
// the card's open button turns the room into the world game.
TEST_F(HomeRoundResultsTest, InAVoiceRoomTheCardsOpenButtonShowsTheWorldGame) {
    ASSERT_TRUE(showHomeWithNotices());
    auto* column = gate->findChild<ChannelListView*>();
    ASSERT_TRUE(waitUntil([&] { return column && !column->rows().rowRect("v9").isEmpty(); }));
    ChannelRowsView& rows = column->rows();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
    VoiceSession& voice = VoiceSession::instance();
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return room() && room()->showsRoom(); }));

    playARoundToItsEnd();
    ASSERT_TRUE(waitUntil([&] { return notices->isShowing() && notices->text() == headline(); }));
    EXPECT_FALSE(shownCard(1000)) << "not during the call";
    QTest::mouseClick(noticeAction(), Qt::LeftButton);
    RoundResultCard* card = shownCard();
    ASSERT_TRUE(card);
    QTest::mouseClick(card->findChild<QPushButton*>("round_result_open"), Qt::LeftButton);

    EXPECT_TRUE(waitUntil([&] {
        auto* world = room()->content().findChild<VoiceMarbleWorldView*>();
        return world && world->isVisible();
    }));
    EXPECT_EQ(preferences.getString("voiceViewMode"), "marbleWorld") << "kept for the next room";
    EXPECT_NE(notices->text(), l10n::tr("mk_results_join_voice"));
}

// A result's notification opened after the result was seen elsewhere: the game is what it
// leads to, and out of voice the user is told how to get there.
TEST_F(HomeRoundResultsTest, ANotificationOfASeenResultOpensTheGame) {
    PushService::instance().handleOpenPayload({{"type", "marble_world_result"}, {"game_id", "world-seen"}});
    ASSERT_TRUE(showHomeWithNotices());
    EXPECT_TRUE(waitUntil([&] { return notices->text() == l10n::tr("mk_results_join_voice"); }));
    EXPECT_EQ(preferences.getString("voiceViewMode"), "marbleWorld");
}

} // namespace
