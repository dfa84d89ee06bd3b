/*
 * Drives a whole ChatView against the devserver community and checks what its companions do to it:
 * the jump that pages back to an old message, the unread banner, the role and mention data, and
 * the send cooldown. A test seeds the server first, then calls open(), which returns once the
 * first page is in, and uses settle() to let the remaining requests finish before it counts pages
 * or changes rights. Flashes and cooldowns end when the test advances the fixture's clock.
 */
#include "features/chat/services/chat_member_loader.h"
#include "features/chat/services/jump_to_message.h"
#include "features/chat/services/send_cooldown.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/new_messages_banner.h"
#include "features/chat/widgets/slow_down_bar.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace belmiq;
using belmiq::testing::ChatViewFixture;
using belmiq::testing::waitUntil;

namespace {

// A chat view over the devserver community, with every service of its own.
class ChatViewCompanionsTest : public ChatViewFixture {
protected:
    // Returns after the first page has loaded, so a test may index messages() straight away. A
    // load that does not finish is recorded as a failure, yet the view is still returned.
    std::unique_ptr<ChatView> open(Json channel = textChannel("c1")) {
        ChatViewParams params;
        params.channel = std::move(channel);
        params.showRoleIcons = true;
        auto view = showView(std::move(params));
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }
    // Waits until every request the view started has been answered.
    void settle() {
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
        EXPECT_TRUE(waitUntil([&] { return config.coreApi()->requestsInFlight() == 0; }));
    }
    // Reads the flash from the rows the list holds, to be compared with the id the view reports;
    // empty when no row is highlighted.
    static QString highlightedRow(const ChatView& view) {
        for (const ChatListRow& row : view.list().rows())
            if (row.highlighted)
                return row.key;
        return {};
    }
};

TEST_F(ChatViewCompanionsTest, AJump250MessagesBackLoadsTwoOlderPagesThenRevealsAndFlashes) {
    const QStringList ids = seed(400);
    const auto view = open();
    settle();
    ASSERT_EQ(pageRequests(), 1);
    // The ids run from oldest to newest, so this is index 149 of 400. The first page holds 300 to
    // 399, the next 200 to 299, and the third, 100 to 199, has the target.
    const QString target = ids[ids.size() - 1 - 250];

    view->jumpToMessage(target);
    ASSERT_TRUE(waitUntil([&] { return view->highlightedId() == target; }));
    EXPECT_EQ(pageRequests(), 3) << "two pages of 100 reach back 250 messages";
    EXPECT_EQ(view->messages().size(), 300);
    EXPECT_EQ(highlightedRow(*view), target);
    const std::optional<QRect> row = view->list().rowRect(target);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(view->list().rect().intersects(*row)) << "revealed";

    // A second jump, to a loaded message, moves the flash at once; the first one's timer
    // then leaves it alone.
    clock.advance(1500);
    view->jumpToMessage(ids[ids.size() - 1]);
    EXPECT_EQ(view->highlightedId(), ids[ids.size() - 1]);
    // Now 2000 ms after the first jump, when its flash would end, but just 500 ms into the second
    // one.
    clock.advance(500);
    EXPECT_EQ(view->highlightedId(), ids[ids.size() - 1]);
    // This completes the second flash's own 2000 ms.
    clock.advance(1500);
    EXPECT_EQ(view->highlightedId(), QString());
    EXPECT_EQ(pageRequests(), 3);
    settle();
}

TEST_F(ChatViewCompanionsTest, AJumpToAMessageNoPageHoldsStopsAtTheOldestOrAfterFiftyPages) {
    seed(150);
    const auto view = open();
    view->jumpToMessage("m-missing");
    ASSERT_TRUE(waitUntil([&] { return !view->hasMore(); }));
    settle();
    EXPECT_EQ(pageRequests(), 2) << "nothing older than the second page";
    EXPECT_EQ(view->highlightedId(), QString());

    // 5300 messages are more than a jump will page through: the opening page and fifty more cover
    // 5100, which leaves 200 unread by the view and hasMore() true.
    seed(5300, "c2");
    const auto deep = open(textChannel("c2"));
    deep->jumpToMessage("m-missing");
    ASSERT_TRUE(waitUntil([&] { return pageRequests("c2") == 1 + JumpToMessage::kMaxPages; }, 60000));
    settle();
    EXPECT_TRUE(deep->hasMore()) << "given up with history left";
    EXPECT_EQ(pageRequests("c2"), 1 + JumpToMessage::kMaxPages);
    EXPECT_EQ(deep->highlightedId(), QString());
}

TEST_F(ChatViewCompanionsTest, TheBannerCountsTheUnreadAndTakesTheListToTheFirstOfThem) {
    seed(60);
    // The unread count has to stand before the view opens, as the banner and the separator are
    // expected right after loading.
    for (int i = 0; i < 40; ++i)
        readState.incrementUnread("c1");
    const auto view = open();
    NewMessagesBanner* banner = view->newMessagesBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->text().contains(u"40")) << banner->text().toStdString();
    // 60 messages with the last 40 unread make index 20 the first unread one.
    const QString firstUnread = view->messages()[20].id;
    const auto separatorRow = [&]() -> std::optional<QString> {
        for (const ChatListRow& row : view->list().rows())
            if (row.unreadSeparator)
                return row.key;
        return std::nullopt;
    };
    EXPECT_EQ(separatorRow(), firstUnread);

    // x 20 is far from the mark-read part, so this click scrolls the list and leaves the banner in
    // place for the second click.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(20, banner->height() / 2));
    const std::optional<QRect> row = view->list().rowRect(firstUnread);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(view->list().rect().contains(row->center())) << "the first unread is in view";
    EXPECT_TRUE(view->isScrolledUp());

    QTest::mouseClick(banner, Qt::LeftButton, {}, banner->markReadArea().center());
    // The view has let go of its banner here, so the pointer taken above must not be used from now
    // on.
    EXPECT_EQ(view->newMessagesBanner(), nullptr) << "marked read";
    EXPECT_EQ(separatorRow(), std::nullopt);
    settle();
}

TEST_F(ChatViewCompanionsTest, RoleColoursAndIconsReachTheAuthorLineAndMentionsTheComposer) {
    // Ada holds the Mods role and Bob holds none, so the override below, which allows that role
    // alone, tells the two apart.
    community.state().members["u-ada"] = {
        {"nickname", "Ada"},
        {"roles", Json::array({{{"id", "r-mod"}, {"name", "Mods"}, {"color", "#ff0000"}, {"position", 5}, {"icon_url", "https://img.example/mod.png"}}})}};
    community.state().members["u-bob"] = {{"nickname", "Bob"}};
    server->state().profiles["u-ada"] = {{"username", "ada"}};
    // The view is told the channel is private; its overrides let the Mods role in.
    state().roles.overrides["c1"] = Json::array(
        {{{"id", "o1"}, {"channel_id", "c1"}, {"target_type", "role"}, {"target_id", "r-mod"}, {"allow", 1}, {"deny", 0}}});
    state().messages.messages.push_back({state().messages.nextSeq++,
                                         {{"id", "m-ada"},
                                          {"channel_id", "c1"},
                                          {"author_id", "u-ada"},
                                          {"content", "hello"},
                                          {"created_at", devserver::nextTimestamp()}}});

    const Json privateChannel = {{"id", "c1"}, {"name", "staff"}, {"type", "text"}, {"visibility", "private"}};
    const auto unprivileged = open(privateChannel);
    ASSERT_TRUE(waitUntil([&] { return !unprivileged->mentionSuggestions().isEmpty(); }));
    const QList<MentionSuggestion> everybody = {{"everyone", true}, {"Ada", false}, {"Bob", false}, {"Mods", true}};
    EXPECT_EQ(unprivileged->mentionSuggestions(), everybody) << "overrides this member may not read leave nobody out";

    // The first view's requests are answered under the old rights before the new ones are granted.
    settle();
    grant(0x2 | 0x10); // send messages, manage roles
    // The age limit counts seconds; one millisecond past it, the members loaded for the first view
    // are too old to be used again.
    clock.advance(ChatMemberLoader::kMembersMaxAge.count() * 1000 + 1);
    const auto view = open(privateChannel);
    auto* input = new MessageInput(MessageInput::Host::channel);
    view->setComposer(input);
    ASSERT_TRUE(waitUntil([&] { return view->mentionSuggestions().size() == 3; }));
    const QList<MentionSuggestion> expected = {{"everyone", true}, {"Ada", false}, {"Mods", true}};
    EXPECT_EQ(view->mentionSuggestions(), expected) << "Bob cannot view the private channel";

    const ChatListRow& row = view->list().rows().first();
    EXPECT_EQ(row.roleColor, QColor(Qt::red));
    ASSERT_TRUE(row.roleIcon.has_value());
    EXPECT_EQ(row.roleIcon->roleName, QStringLiteral("Mods"));
    EXPECT_EQ(row.authorName, QStringLiteral("Ada")) << "the nickname overlay";

    // Qt gives keyboard focus to a widget in the active window, so the window is activated before
    // the field is focused.
    QApplication::setActiveWindow(view.get());
    input->field()->setFocus();
    QTest::keyClicks(input->field(), "hi @a");
    auto* overlay = view->window()->findChild<QWidget*>("mention_overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // With the overlay open, Return takes the suggestion instead of sending: "@a" becomes "@Ada"
    // and a space follows it.
    QTest::keyClick(input->field(), Qt::Key_Return);
    EXPECT_EQ(input->field()->text(), QStringLiteral("hi @Ada "));
    settle();
}

TEST_F(ChatViewCompanionsTest, TheCooldownShowsAboveTheComposerUntilItRunsOut) {
    const auto view = open();
    settle();
    auto* bar = view->findChild<SlowDownBar*>("slow_down");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    for (int i = 0; i < SendCooldown::kSendsPerWindow; ++i)
        ASSERT_TRUE(view->sendCooldown().admit());
    EXPECT_FALSE(view->sendCooldown().admit());
    EXPECT_FALSE(bar->isHidden());
    // The clock has not moved since the first send, so the full ten seconds are still to run.
    EXPECT_TRUE(bar->text().endsWith(u" 10s")) << bar->text().toStdString();
    clock.advance(10000);
    EXPECT_TRUE(bar->isHidden());
    settle();
}

} // namespace
