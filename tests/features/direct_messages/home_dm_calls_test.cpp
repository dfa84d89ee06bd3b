#include "core/l10n/translations.h"
#include "core/livekit/belmiq_voice_client.h"
#include "core/services/dm_call_service.h"
#include "core/sound/call_ringtone.h"
#include "core/utils/transient_notice.h"
#include "features/direct_messages/widgets/dm_call_area.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/incoming_call_card.h"
#include "features/home/services/home_dm_calls.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/dm_call_panel.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/support/community_fixture.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Calls in a direct conversation as the user meets them on the home screen: the conversation's
// call button starts one through the voice session, the incoming card rings for a call of the
// partner's and answers or declines it, and a call the server ends is left. Rooms carry
// signalling only here (no media engine).
class HomeDmCallsTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    void SetUp() override {
        SignedInVoiceHomeTest::SetUp();
        pat = std::make_unique<belmiq::testing::PeerUser>(coreServer(), coreServer(), "pat.calls@example.com");
        coreServer().state().profiles[userId.toStdString()] = {{"username", "me"}};
        coreServer().state().profiles[pat->userId().toStdString()] = {{"username", "pat"}, {"display_name", "Pat"}};
        const auto [status, made] = pat->request("POST", "/dm/conversations", {{"participant_ids", {userId}}});
        ASSERT_EQ(status, 200) << made.dump();
        conversationId = jsonToQString(made.contains("conversation") ? made["conversation"]["id"] : made["id"]);
        ASSERT_FALSE(conversationId.isEmpty()) << made.dump();
    }
    void TearDown() override {
        awaitLeft();
        pat.reset();
        SignedInVoiceHomeTest::TearDown();
    }
    // Opens the conversation the way the friends list's Message action does.
    DmView* openConversation() {
        EXPECT_TRUE(showHome());
        new TransientNoticeHost(gate.get());
        const std::optional<Conversation> conversation = QCoro::waitFor(DMService::instance().getConversation(conversationId));
        EXPECT_TRUE(conversation);
        if (!conversation)
            return nullptr;
        // The home button, then the conversation (as the friends list's Message action opens it).
        home().leftPanelActions().goHome();
        home().leftPanelActions().chooseConversation(conversation->toJson());
        return conversationView();
    }
    DmView* conversationView() const {
        DmView* view = nullptr;
        waitUntil([&] {
            view = qobject_cast<DmView*>(centre().currentView());
            return view && view->conversationId() == conversationId;
        });
        return view;
    }
    IncomingCallCard* card() const { return gate->findChild<IncomingCallCard*>("dm_incoming_call"); }
    bool inCall() const {
        VoiceSession& voice = VoiceSession::instance();
        return voice.isConnected() && !voice.isJoining() && voice.target() &&
               voice.target()->key() == QStringLiteral("dm:") + conversationId;
    }
    Json call() const { return coreServer().account().dmCalls.value(conversationId); }
    bool inRoom(const Json& call, const QString& id) const {
        for (const Json& member : call.value("members", Json::array()))
            if (jsonToQString(member.value("user_id", Json(""))) == id)
                return member.value("in_room", false);
        return false;
    }
    bool lastLineIsCall(DmView& view) const {
        return !view.messages().isEmpty() && view.messages().last().isCallLine();
    }

    std::unique_ptr<belmiq::testing::PeerUser> pat;
    QString conversationId;
};

} // namespace

TEST_F(HomeDmCallsTest, TheCallButtonRingsThePartnerUntilTheyAnswerAndLeavingEndsTheCall) {
    DmView* view = openConversation();
    ASSERT_TRUE(view);
    auto* voice = view->findChild<QAbstractButton*>("dm_call_voice");
    ASSERT_TRUE(waitUntil([&] { return voice->isVisible(); })) << "the core offers calls";
    QTest::mouseClick(voice, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return inCall(); }, 10000));
    EXPECT_TRUE(inRoom(call(), userId));

    // Calling out: the panel over the conversation lists who is rung, and the ringback plays.
    ASSERT_TRUE(waitUntil([&] { return view->callArea().panel() != nullptr; }));
    auto* panel = qobject_cast<DmCallPanel*>(view->callArea().panel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ringing().size(), 1);
    EXPECT_FALSE(voice->isVisible()) << "no call buttons while in the call";
    EXPECT_TRUE(waitUntil([] { return CallRingtone::instance().activeTone() == CallTone::ringback; }));

    // The partner answers: nobody is rung any more and the tone stops.
    ASSERT_EQ(pat->request("POST", "/dm/conversations/" + conversationId + "/call").first, 200);
    EXPECT_TRUE(waitUntil([&] { return panel->ringing().isEmpty(); }));
    EXPECT_TRUE(waitUntil([] { return !CallRingtone::instance().activeTone(); }));

    // Both leave: the call ends and its record stands in the conversation.
    ASSERT_EQ(pat->request("POST", "/dm/conversations/" + conversationId + "/call/leave").first, 200);
    VoiceSession::instance().leaveVoiceByUser();
    ASSERT_TRUE(waitUntil([&] { return call().is_null(); })) << "the server heard the leave";
    EXPECT_TRUE(waitUntil([&] { return lastLineIsCall(*view); }));
    EXPECT_FALSE(view->messages().last().callMissed());
    EXPECT_TRUE(waitUntil([&] { return !view->callArea().panel() && voice->isVisible(); }));
}

TEST_F(HomeDmCallsTest, AnIncomingCallRingsOnTheCardAndIsDeclinedOrAnswered) {
    DmView* view = openConversation();
    ASSERT_TRUE(view);
    const QString path = "/dm/conversations/" + conversationId + "/call";

    // Declined: the card goes at once and the call, rung for nobody else, ends unanswered.
    ASSERT_EQ(pat->request("POST", path).first, 200);
    ASSERT_TRUE(waitUntil([&] { return card() && card()->isVisible(); }));
    EXPECT_TRUE(waitUntil([] { return CallRingtone::instance().activeTone() == CallTone::ring; }));
    QTest::mouseClick(card()->findChild<QToolButton*>("dm_call_decline"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !card(); }));
    EXPECT_FALSE(CallRingtone::instance().activeTone());
    ASSERT_TRUE(waitUntil([&] { return call().is_null(); }));
    EXPECT_TRUE(waitUntil([&] { return lastLineIsCall(*view) && view->messages().last().callMissed(); }));

    // Answered from another view: the conversation opens and the user joins its call.
    home().leftPanelActions().openFriends();
    ASSERT_TRUE(waitUntil([&] { return !qobject_cast<DmView*>(centre().currentView()); }));
    ASSERT_EQ(pat->request("POST", path).first, 200);
    ASSERT_TRUE(waitUntil([&] { return card() != nullptr; }));
    QTest::mouseClick(card()->findChild<QToolButton*>("dm_call_accept"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return inCall(); }, 10000));
    EXPECT_TRUE(conversationView()) << "accepting opened the conversation";
    EXPECT_TRUE(waitUntil([&] { return inRoom(call(), userId); }));
    EXPECT_FALSE(card());
    EXPECT_TRUE(waitUntil([&] { return conversationView() && conversationView()->callArea().panel(); }));
}

TEST_F(HomeDmCallsTest, ACallTheServerEndsIsLeftWithANotice) {
    DmView* view = openConversation();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QAbstractButton*>("dm_call_voice")->isVisible(); }));
    QTest::mouseClick(view->findChild<QAbstractButton*>("dm_call_voice"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return inCall(); }, 10000));

    Json ended = call();
    ended["ended_at"] = "2026-01-01T00:00:00.000Z";
    coreServer().account().dmCalls.remove(conversationId);
    coreServer().events().pushToUser(userId, {{"type", "call_state"}, {"call", ended}});
    EXPECT_TRUE(waitUntil([] { return !VoiceSession::instance().isConnected(); }));
    auto* notices = TransientNoticeHost::instance();
    ASSERT_TRUE(notices);
    EXPECT_TRUE(waitUntil([&] { return notices->text() == l10n::tr("dm_call_ended"); }));
}
