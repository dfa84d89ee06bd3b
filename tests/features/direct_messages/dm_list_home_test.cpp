/*
 * Runs direct messages inside the whole signed-in home, from the list in the left panel to the
 * conversation in the centre. Each test first makes a partner and a conversation on the test
 * server, then shows the home and waits for the widgets, which appear only as answers come in. The
 * second test also holds back a page of messages on the server, to close a search while its
 * request is still out.
 */
#include "core/services/dm_service.h"
#include "features/direct_messages/widgets/dm_search_panel.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/dms_sidebar.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/rail/home_button.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "tests/core/api/await_task.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class DmListHomeTest : public belmiq::testing::SignedInHomeTest {};

} // namespace

TEST_F(DmListHomeTest, TheHomeViewListsTheConversationsAndARowOpensItInTheCentre) {
    // Creates the partner's account on the server only; the home stays signed in as its own user.
    const Json friendPair = coreServer().auth().signIn("friend.of.home@example.com");
    const QString friendId = jsonToQString(friendPair["user"]["id"]);
    ASSERT_FALSE(friendId.isEmpty());
    coreServer().state().profiles[friendId.toStdString()] = {{"username", "friend"}};
    // Made before the home is shown, so that the list finds it on its first load.
    const std::optional<Conversation> made = awaitTask(DMService::instance().getOrCreateConversation(friendId));
    ASSERT_TRUE(made.has_value());
    showHome();
    home().leftPanelActions().goHome();

    DMsSidebar* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up anew on each try, since the sidebar need not exist yet. The two rows are the
        // user's own notes and the friend.
        list = gate->findChild<LeftPanel*>()->findChild<DMsSidebar*>();
        return list && list->isVisible() && !list->loading() && list->rows().size() == 2;
    }));
    EXPECT_EQ(list->rows()[0]["is_self"], true);
    list->openRow(made->id);
    DmView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = gate->findChild<CentrePane*>()->findChild<DmView*>();
        return view && view->isVisible() && view->conversationId() == made->id;
    }));
    // The shared state and the visible view have to agree on the open conversation.
    EXPECT_EQ(home().state().data().selectedDm->id, made->id);

    // The header's name opens the partner's profile.
    auto* name = view->findChild<QLabel*>("dm_header_name");
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    UserProfileDialog* profile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The dialog is a window of its own, so it is searched for among the top-level widgets and
        // not below the gate.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<UserProfileDialog*>(widget); shown && shown->isVisible())
                profile = shown;
        return profile != nullptr;
    }));
    EXPECT_EQ(jsonToQString(profile->profile().value("id", Json(""))), friendId);
    profile->close();
}

TEST_F(DmListHomeTest, ASearchClosedWhileItFetchesOlderMessagesLeavesTheConversationAsItWas) {
    const Json friendPair = coreServer().auth().signIn("search.partner@example.com");
    const QString friendId = jsonToQString(friendPair["user"]["id"]);
    coreServer().state().profiles[friendId.toStdString()] = {{"username", "partner"}};
    const std::optional<Conversation> made =
        awaitTask(DMService::instance().getOrCreateConversation(friendId));
    ASSERT_TRUE(made.has_value());
    // One page more than the view loads, so that a search fetches the older ones itself.
    QList<Json>& stored = coreServer().account().dm.messages[made->id];
    // The times run from minute 00 to minute 59. The view loads the newest 50, old-10 to old-59,
    // so the match in old-3 lies in the ten messages that only a further page brings.
    for (int i = 0; i < 60; ++i)
        stored.append(
            Json{{"id", "old-" + std::to_string(i)},
                 {"conversation_id", made->id.toStdString()},
                 {"sender_id", friendId.toStdString()},
                 {"content", i == 3 ? "the picnic plan" : "chatter"},
                 {"created_at",
                  QStringLiteral("2026-01-01T00:%1:00.000Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
    showHome();
    QTest::mouseClick(gate->findChild<ServerRail*>()->homeButton(), Qt::LeftButton);
    DMsSidebar* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = gate->findChild<LeftPanel*>()->findChild<DMsSidebar*>();
        // Waits for the row to have a place on screen, because the click below is aimed at its
        // centre.
        return list && list->isVisible() && !list->list()->rowRect(made->id).isEmpty();
    }));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->list()->rowRect(made->id).center());
    DmView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = gate->findChild<CentrePane*>()->findChild<DmView*>();
        return view && view->isVisible() && view->conversationId() == made->id &&
               view->messages().size() == 50;
    }));

    QTest::mouseClick(view->findChild<QToolButton*>("dm_search_toggle"), Qt::LeftButton);
    // A QPointer turns null when the panel is deleted, which is how the test later sees that it is
    // gone.
    const QPointer<DmSearchPanel> panel = view->searchPanel();
    ASSERT_TRUE(panel);
    // Switched on only after the view has its first 50 messages and before the typing, so the page
    // held back is the one the search asks for.
    coreServer().account().dm.holdPages = true;
    QTest::keyClicks(panel->findChild<QLineEdit*>("dm_search_field"), "picnic");
    ASSERT_TRUE(waitUntil([&] {
        return panel->scanning() && coreServer().account().dm.heldPages.size() == 1;
    })) << "the search asks for the older page";
    // Closed before that page comes: what the page's answer reaches went with the panel.
    QTest::mouseClick(panel->findChild<QToolButton*>("dm_search_close"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel.isNull(); }));
    coreServer().account().dm.holdPages = false;
    // Exactly one answer is let go, which shows that the request was still waiting after the panel
    // had closed.
    EXPECT_EQ(devserver::releaseHeldAnswers(coreServer().account().dm.heldPages), 1);
    // The condition is never met, so this just runs the event loop for the whole time and lets the
    // late answer arrive. Without it, the checks below could pass before anything had happened.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(view->searchPanel());
    EXPECT_EQ(view->messages().size(), 50) << "the search's page does not join the conversation";
}
