#include "core/services/dm_service.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/dms_sidebar.h"
#include "features/home/widgets/left_panel.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "tests/core/api/await_task.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class DmListHomeTest : public belmiq::testing::SignedInHomeTest {};

} // namespace

TEST_F(DmListHomeTest, TheHomeViewListsTheConversationsAndARowOpensItInTheCentre) {
    const Json friendPair = coreServer().auth().signIn("friend.of.home@example.com");
    const QString friendId = jsonToQString(friendPair["user"]["id"]);
    ASSERT_FALSE(friendId.isEmpty());
    coreServer().state().profiles[friendId.toStdString()] = {{"username", "friend"}};
    const std::optional<Conversation> made = awaitTask(DMService::instance().getOrCreateConversation(friendId));
    ASSERT_TRUE(made.has_value());
    showHome();
    home().leftPanelActions().goHome();

    DMsSidebar* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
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
    EXPECT_EQ(home().state().data().selectedDm->id, made->id);

    // The header's name opens the partner's profile.
    auto* name = view->findChild<QLabel*>("dm_header_name");
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    UserProfileDialog* profile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<UserProfileDialog*>(widget); shown && shown->isVisible())
                profile = shown;
        return profile != nullptr;
    }));
    EXPECT_EQ(jsonToQString(profile->profile().value("id", Json(""))), friendId);
    profile->close();
}
