/*
 * Drives the conversation sidebar widget against a test server, with Alice as the viewer and Bob
 * as her partner. The tests build the widget through show(), then check row data, unread counts
 * and mutes, or pixels and tooltips of the drawn rows. Bob's side is played without touching the
 * widget: his profile is edited on the server, or his message is posted by a separate request.
 * Banner, clan and message caches are shared by the process, so a test fills them before show()
 * and they are emptied again when it ends.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "features/direct_messages/widgets/dms_sidebar.h"
#include "shared/banners/banner_catalog.h"
#include "shared/clans/clan_cache.h"
#include "shared/utils/cosmetic_caches.h"
#include "shared/widgets/row_list_view.h"
#include "tests/features/direct_messages/dm_fixture.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::DmUser;
using belmiq::testing::waitUntil;

namespace {

// Alice's conversation list, with Bob's conversation on the server.
class DmListTest : public belmiq::testing::DmPairTest {
protected:
    // The sidebar goes first, because it was given raw pointers to Alice's services and device and
    // to the clock. The base fixture is torn down last, after nothing here refers to it any more.
    void TearDown() override {
        list.reset();
        CosmeticCacheHooks::setInstance(nullptr);
        DmMessagesCache::instance().clearAll();
        DmPairTest::TearDown();
    }
    // Builds a new sidebar for Alice and returns once it is usable. Her device is made the current
    // one first, since the sidebar starts loading with the process's session. A second call
    // replaces the earlier widget, so a reference taken from list before it must not be used after
    // it.
    void show(DMsSidebarInputs inputs = {}) {
        alice.device->use();
        DMsSidebarServices services;
        services.dms = alice.dms.get();
        services.endpoints = &alice.device->config;
        services.tokens = &alice.device->tokens;
        services.e2ee = &alice.device->service;
        services.clock = &clock;
        list = std::make_unique<DMsSidebar>(std::move(inputs), services);
        list->resize(300, 600);
        list->show();
        // The two rows are the notes row and the conversation with Bob. Waiting for both lets a
        // test index rows()[1] straight away.
        ASSERT_TRUE(waitUntil([&] { return !list->loading() && list->rows().size() >= 2; }));
    }
    // Bob's profile says he wears the tag of North Road; Alice's app reads profiles as at start-up.
    void bobWearsNorthRoad() {
        Json& profile = server.state().profiles[bob.id().toStdString()];
        profile["clan_tag"] = "NRD";
        profile["clan_server_id"] = "s-north";
        profile["clan_server_name"] = "North Road";
        // The caches have to be in place before the profile is read below, as that read is what
        // fills them.
        CosmeticCaches::install(alice.device->tokens);
        // Read as anywhere in the app: every user record read feeds the clan cache.
        ASSERT_TRUE(awaitTask(alice.profiles->getProfile(bob.id())).has_value());
    }
    // Bob writes; Alice's socket carries the event. His message goes out by a request of its own,
    // so the process's session stays Alice's throughout: the fixture's send() installs Bob's while
    // it waits, and a fetch the list started on the event then read Bob's conversations, where
    // nothing is unread, and took Alice's count away.
    void bobWrites(const QString& text) {
        // The event log keeps growing, so the wait at the end compares against the count taken
        // before the post. With one event from an earlier call, before is 1 and the wait ends at
        // 2.
        const int before = int(eventsOf("alice@example.com").count("new_message"));
        QNetworkRequest request(QUrl(server.url().toString() + QStringLiteral("/dm/conversations/") +
                                     conversation + QStringLiteral("/messages")));
        // The token is asked for at the server's own sign-in and used in this request's header
        // only.
        const QString token =
            jsonToQString(server.auth().signIn(QStringLiteral("bob@example.com"))["access_token"]);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The body carries plain content, which the server refuses once a conversation is known to
        // be encrypted. So call this only where no sealed message was sent before. The fresh
        // client id makes each call a message of its own.
        const Json body = {
            {"content", text.toStdString()},
            {"client_msg_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}};
        std::unique_ptr<QNetworkReply> reply(network.post(request, serializeJson(body)));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return eventsOf("alice@example.com").count("new_message") > before; }));
    }

    ManualClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<DMsSidebar> list;
};

} // namespace

// The notes row starts as a placeholder with the id "self", because no such conversation exists
// yet. Opening it creates one, after which both the emitted row and the row in the list carry the
// real id.
TEST_F(DmListTest, ShowsTheNotesToSelfRowFirstAndOpensItByMakingTheConversation) {
    ASSERT_TRUE(send(bob, "first words").ok());
    show();
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_EQ(list->rows()[0]["id"], "self");
    EXPECT_EQ(list->rows()[1]["id"], conversation.toStdString());
    // The preview opens once its key was fetched in the background.
    EXPECT_TRUE(waitUntil([&] { return list->rows().size() == 2 && list->rows()[1]["last_message"] == "first words"; }));
    // The view has more keys than rows() has entries: the friends entry and the heading come
    // before the conversations.
    EXPECT_EQ(list->list()->rowKeys(), (QStringList{"friends", "heading", "self", conversation}));

    QList<Json> opened;
    QObject::connect(list.get(), &DMsSidebar::conversationSelected, list.get(), [&](const Json& row) { opened << row; });
    list->openRow("self");
    // The signal comes only after the server has made the conversation, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const Json row = opened[0];
    EXPECT_NE(row["id"], "self");
    EXPECT_EQ(row["is_self"], true);
    EXPECT_EQ(list->rows()[0]["id"], row["id"]);
}

// Follows the unread count through both ways of clearing it: opening the row, and being told by
// the host which conversation is selected. Each wait uses >= 1 because the count may follow the
// socket event a little later than bobWrites() returns.
TEST_F(DmListTest, CountsUnreadMessagesOutsideTheOpenConversation) {
    show();
    bobWrites("one");
    ASSERT_TRUE(waitUntil([&] { return list->unreadOf(conversation) >= 1; }));
    QList<Json> opened;
    QObject::connect(list.get(), &DMsSidebar::conversationSelected, list.get(), [&](const Json& row) { opened << row; });
    list->openRow(conversation);
    // An existing conversation is announced within openRow() itself, so there is no wait here,
    // unlike for the notes row.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(list->unreadOf(conversation), 0);
    EXPECT_EQ(opened[0]["partner"]["id"], bob.id().toStdString());

    // Once the host shows the conversation the list drops its count and marks it read.
    bobWrites("two");
    ASSERT_TRUE(waitUntil([&] { return list->unreadOf(conversation) >= 1; }));
    DMsSidebarInputs selected;
    selected.selectedConversationId = conversation;
    list->setInputs(selected);
    EXPECT_EQ(list->unreadOf(conversation), 0);
    // The local count is already 0, but the read mark travels to the server on its own. The
    // conversations are loaded again until the server reports 0 too; a failed load counts as not
    // yet.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QList<Conversation>> mine = awaitTask(alice.dms->loadConversations());
        return mine && std::any_of(mine->begin(), mine->end(), [&](const Conversation& c) {
                   return c.id == conversation && c.unreadCount == 0;
               });
    }));
}

// The view's signal is emitted directly, so this covers what the sidebar does with a swipe and not
// how the gesture is recognised.
TEST_F(DmListTest, ASwipeTogglesTheMuteAndKeepsTheRow) {
    show();
    ASSERT_FALSE(alice.dms->isConversationMuted(conversation));
    emit list->list()->swiped(conversation, RowListView::SwipeSide::toStart);
    ASSERT_TRUE(waitUntil([&] { return alice.dms->isConversationMuted(conversation); }));
    EXPECT_TRUE(list->list()->rowKeys().contains(conversation));
    awaitTask(list->toggleMute(conversation));
    EXPECT_FALSE(alice.dms->isConversationMuted(conversation));
    emit list->list()->swiped("self", RowListView::SwipeSide::toStart);
    // That nothing happens can only be seen after some time, so a wrongly started mute gets 20 ms
    // to show up.
    QTest::qWait(20);
    EXPECT_FALSE(alice.dms->isConversationMuted("self")) << "the pending notes row has no mute";
}

// Compares Bob's row with the notes row in one picture, then moves the pointer between them to
// start and stop the banner's motion.
TEST_F(DmListTest, APartnersBannerLiesBehindTheRowAndMovesWhileThePointerIsOverIt) {
    rememberBanner(bob.id(), "red");
    show();
    RowListView& rows = *list->list();
    ASSERT_TRUE(waitUntil([&] { return !rows.rowRect(conversation).isEmpty(); }));
    const QImage shot = rows.viewport()->grab().toImage();
    // Left of the avatars, inside the rows' rounded boxes.
    const auto leading = [&](const QString& key) {
        // The picture is measured in device pixels and rowRect() in logical ones. At a ratio of 2,
        // the logical x of 12 is read at pixel 24.
        return shot.pixelColor(QPoint(12, rows.rowRect(key).center().y()) * shot.devicePixelRatio());
    };
    const QColor bannered = leading(conversation);
    const QColor plain = leading(QStringLiteral("self"));
    // Red minus blue measures the tint whatever the brightness of the theme. If the plain row
    // gives 30 - 40 = -10, the bannered row must give more than 10.
    EXPECT_GT(bannered.red() - bannered.blue(), plain.red() - plain.blue() + 20)
        << "red behind the partner's row, nothing behind the notes row";

    // The first move lands 3 pixels beside the target, so that the second is a real change of
    // position and is delivered as a move.
    const auto hover = [&](const QString& key) {
        const QPoint at = rows.rowRect(key).center();
        QTest::mouseMove(rows.viewport(), at + QPoint(3, 0));
        QTest::mouseMove(rows.viewport(), at);
    };
    hover(conversation);
    EXPECT_TRUE(list->isBannerMoving());
    hover(QStringLiteral("self"));
    EXPECT_FALSE(list->isBannerMoving()) << "the notes row has no banner";
    hover(conversation);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&rows, &leave);
    EXPECT_FALSE(list->isBannerMoving()) << "still once the pointer left";
    // TearDown() above does not do this, so a test that remembers a banner clears it itself.
    clearWornBanners();
}

// The chip is painted and not a widget, so the test finds it by its colour in a picture of the
// list and aims tooltip and click at the position found.
TEST_F(DmListTest, APartnersClanTagChipFollowsTheNameAndNamesItsCommunity) {
    bobWearsNorthRoad();
    show();
    RowListView& rows = *list->list();
    ASSERT_TRUE(waitUntil([&] { return clanOf(bob.id()).has_value() && !rows.rowRect(conversation).isEmpty(); }))
        << "the partner's profile tells his clan";
    // Gives the list a turn of the event loop to repaint with the clan before the picture is
    // taken.
    QTest::qWait(20);
    // Pixels of the primary-light colour along a row's name line: the chip's letters.
    const QImage shot = rows.viewport()->grab().toImage();
    const QColor light = AppColors::primaryLight();
    const auto nameLineOf = [&](const QString& key) { return rows.rowRect(key).top() + 19; };
    // Returns the x positions, in ascending order, where the seven pixel lines around the name
    // line hold the chip's colour. The break after the first hit keeps a column from being listed
    // twice.
    const auto chipColumns = [&](const QString& key) {
        const QRect row = rows.rowRect(key);
        const int nameLine = nameLineOf(key);
        QList<int> columns;
        for (int x = 0; x < row.width(); ++x)
            for (int y = nameLine - 3; y <= nameLine + 3; ++y) {
                const QColor pixel = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                // The summed difference leaves room for smoothed letter edges: 9 off in each
                // channel gives 27 and counts, 10 off gives 30 and does not.
                if (std::abs(pixel.red() - light.red()) + std::abs(pixel.green() - light.green()) +
                        std::abs(pixel.blue() - light.blue()) < 30) {
                    columns << x;
                    break;
                }
            }
        return columns;
    };
    const QList<int> chip = chipColumns(conversation);
    ASSERT_FALSE(chip.isEmpty()) << "Bob's row shows the chip";
    EXPECT_TRUE(chipColumns(QStringLiteral("self")).isEmpty()) << "the notes row has no partner, so no chip";
    // The x where the name's text starts. Adding the measured width of the name gives its right
    // edge, which the chip's first column must lie beyond.
    const int nameLeft = 58;
    EXPECT_GT(chip.first(), nameLeft + QFontMetrics(appFont(14)).horizontalAdvance(dmRowName(list->rows()[1])))
        << "after the name";

    // The middle column is surely within the chip, while the first and last sit on its edges.
    const QPoint onChip(chip[chip.size() / 2], nameLineOf(conversation));
    QHelpEvent rest(QEvent::ToolTip, onChip, rows.viewport()->mapToGlobal(onChip));
    QCoreApplication::sendEvent(rows.viewport(), &rest);
    EXPECT_TRUE(waitUntil([] { return QToolTip::text() == "Clan tag of North Road"; })) << QToolTip::text().toStdString();
    const QPoint onName(nameLeft + 2, onChip.y());
    QHelpEvent elsewhere(QEvent::ToolTip, onName, rows.viewport()->mapToGlobal(onName));
    QCoreApplication::sendEvent(rows.viewport(), &elsewhere);
    EXPECT_TRUE(waitUntil([] { return QToolTip::text().isEmpty(); })) << "the name itself has no tooltip";

    QList<Json> opened;
    QObject::connect(list.get(), &DMsSidebar::conversationSelected, list.get(), [&](const Json& row) { opened << row; });
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, onChip);
    ASSERT_EQ(opened.size(), 1) << "a click on the chip opens the conversation like the rest of the row";
    EXPECT_EQ(opened[0]["id"], conversation.toStdString());
}

// Writes pictures for people to look at and checks no pixels, so it runs only when an output
// directory is given.
TEST_F(DmListTest, PicturesOfTheList) {
    if (qEnvironmentVariable("BELMIQ_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    ASSERT_TRUE(send(bob, "see you at the north gate tonight").ok());
    rememberBanner(bob.id(), "stars");
    bobWearsNorthRoad();
    // Each call of the callback builds a new sidebar. The list member keeps ownership, so the
    // returned pointer is good until the next show() or TearDown().
    belmiq::testing::saveInBothThemes("dm_list", [&]() -> QWidget* {
        DMsSidebarInputs inputs;
        inputs.friendRequestCount = 3;
        show(inputs);
        return list.get();
    });
    clearWornBanners();
}
