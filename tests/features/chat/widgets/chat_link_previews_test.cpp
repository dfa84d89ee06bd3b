#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/link_preview_service.h"
#include "core/theme/theme_palette.h"
#include "features/chat/services/message_list_extras.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/previews/invite_preview_widget.h"
#include "shared/widgets/link_preview_parts.h"
#include "tests/features/chat/chat_view_fixture.h"
#include "tools/devserver/http_helpers.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewFixture;
using belmiq::testing::waitUntil;

namespace {

// A channel's messages with links: the sites' descriptions come from the core devserver.
class ChatLinkPreviewsTest : public ChatViewFixture {
protected:
    void SetUp() override {
        ChatViewFixture::SetUp();
        Env::instance().loadFromText(
            QStringLiteral("CORE_SERVER_URL=%1\nYOUTUBE_OEMBED_URL=%1\nYOUTUBE_IMAGE_URL=%1\n").arg(baseUrl()));
        LinkPreviewService::setInstance(&previews);
    }
    void TearDown() override {
        LinkPreviewService::setInstance(nullptr);
        ChatViewFixture::TearDown();
    }

    void addOtterClub() {
        server->state().servers.push_back(
            {{"id", "s-otters"}, {"slug", "otters"}, {"name", "Otter Club"}, {"member_count", 1234}});
    }
    // The invitation card under a message, once it is on screen.
    static QWidget* shownInvitation(ChatView& view, const QString& messageId) {
        MessageExtras* extras = view.messageExtras()->extrasOf(messageId);
        auto* invitation = extras ? extras->findChild<InvitePreviewWidget*>() : nullptr;
        QWidget* card = invitation && !invitation->isLoading() ? invitation->findChild<QWidget*>("invite_preview") : nullptr;
        return card && card->isVisible() ? card : nullptr;
    }

    LinkPreviewService previews{LinkPreviewService::clientsOf(config)};
};

// An invitation to a server shows its card under the message: the server's name, its member
// count (after the voice channel the link names) and a Join button, in room the row keeps for
// the card's whole height.
TEST_F(ChatLinkPreviewsTest, AnInvitationShowsTheServersCardUnderItsMessage) {
    addOtterClub();
    const QString plain = store("u-ada", QStringLiteral("We play on Fridays, come along: https://belmiq.app/j/otters"));
    const QString voice = store("u-ada", QStringLiteral("Voice tonight https://belmiq.app/j/otters?channel_name=Lounge"));
    const auto view = openLoaded();
    MessageListView& list = view->list();
    const QString members = l10n::trArgs(QStringLiteral("members_count"), {{QStringLiteral("count"), QStringLiteral("1234")}});
    ASSERT_TRUE(waitUntil([&] { return shownInvitation(*view, plain) && shownInvitation(*view, voice); }));
    waitUntil([] { return false; }, 200); // the rows take the cards' measured heights
    for (const auto& [id, detail] : {std::pair{plain, members}, std::pair{voice, QStringLiteral("Lounge  \u00B7  ") + members}}) {
        QWidget* card = shownInvitation(*view, id);
        ASSERT_TRUE(card) << id.toStdString();
        EXPECT_EQ(card->findChild<PreviewText*>("invite_preview_detail")->fullText(), detail);
        EXPECT_TRUE(card->findChild<QPushButton*>("invite_join")->isVisible());
        const QRect onList(card->mapTo(&list, QPoint()), card->size());
        EXPECT_GE(card->height(), card->sizeHint().height()) << id.toStdString();
        ASSERT_TRUE(list.extrasRect(id));
        EXPECT_TRUE(list.extrasRect(id)->contains(onList)) << id.toStdString();
        EXPECT_TRUE(list.rect().contains(onList)) << id.toStdString();
    }
}

// Under a video, short-post, photo or social site's card the message keeps to the card's width
// (its text wraps there); a page's card leaves the message its full width.
TEST_F(ChatLinkPreviewsTest, ASiteCardKeepsItsMessageToTheCardsWidth) {
    const QString words = QStringLiteral("Watch this one, it explains the whole thing better than I ever could ");
    store("u-ada", QStringLiteral("Two links for the weekend:")); // the author line stands above this one
    const QString video = store("u-ada", words + "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    const QString shortVideo = store("u-ada", words + "https://youtube.com/shorts/abcdefghijk");
    const QString page = store("u-ada", words + "https://example.org/article");
    const auto view = openLoaded();
    MessageListView& list = view->list();
    for (const std::pair<QString, int>& card : {std::pair{video, 300}, std::pair{shortVideo, 220}}) {
        ASSERT_TRUE(waitUntil([&] { return list.extrasRect(card.first).has_value(); })) << card.first.toStdString();
        EXPECT_EQ(list.extrasRect(card.first)->width(), card.second) << card.first.toStdString();
    }
    // The text above the card wraps at its width; the page's text keeps to one line.
    const auto textHeight = [&](const QString& id) {
        const std::optional<QRect> extras = list.extrasRect(id);
        return list.contentRect(id)->height() - (extras ? extras->height() : 0);
    };
    EXPECT_GT(textHeight(video), textHeight(page) + 15);
    const std::optional<QRect> pageExtras = list.extrasRect(page);
    EXPECT_TRUE(!pageExtras || pageExtras->width() > 600) << "a page's card limits nothing";
}

// A long session's channel: a new message places the widgets of the rows in view, found by
// their keys, without looking at an entry for each of the ten thousand messages the view holds.
TEST_F(ChatLinkPreviewsTest, ANewMessageAmongTenThousandPlacesTheExtrasInViewByKey) {
    addOtterClub();
    constexpr int kHeld = 10000;
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-kHeld);
    QList<ChatMessage> held;
    for (int i = 0; i < kHeld; ++i)
        held.append(ChatMessage(QStringLiteral("h%1").arg(i), "c1", "u-ada",
                                i == kHeld - 2 ? QStringLiteral("come along: https://belmiq.app/j/otters")
                                               : QStringLiteral("message %1").arg(i),
                                first.addSecs(i).toString(Qt::ISODateWithMs)));
    ChannelMessagesCache::instance().of("c1").set(held);
    // The refresh stays on its way, so the view keeps what it holds.
    state().messages.holdPages = true;
    ChatViewParams params;
    params.channel = textChannel("c1");
    const auto view = showView(std::move(params));
    const QString invitation = held[kHeld - 2].id;
    ASSERT_TRUE(waitUntil([&] { return shownInvitation(*view, invitation); }));

    addPeer("bob@example.com").post("c1", "a new message");
    ASSERT_TRUE(waitUntil([&] { return view->messages().last().content == u"a new message"; }));
    waitUntil([] { return false; }, 100); // the placements the new row leads to
    EXPECT_TRUE(shownInvitation(*view, invitation));
    const std::optional<QRect> room = view->list().extrasRect(invitation);
    ASSERT_TRUE(room);
    EXPECT_EQ(view->messageExtras()->extrasOf(invitation)->geometry().topLeft(), room->topLeft());
    EXPECT_LT(view->messageExtras()->lastPlacementVisits(), 200);

    state().messages.holdPages = false;
    devserver::releaseHeldAnswers(state().messages.heldPages);
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: invitations to a server in a channel,
// and a video's card under the text it keeps to its width.
TEST_F(ChatLinkPreviewsTest, PicturesOfLinksInAChannel) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    addOtterClub();
    store("u-ada", QStringLiteral("We play on Fridays, come along: https://belmiq.app/j/otters"));
    const QString voice = store("u-ada", QStringLiteral("Voice tonight https://belmiq.app/j/otters?channel_name=Lounge"));
    store("u-ada", QStringLiteral("This talk explains the whole otter thing better than I ever could, watch it before Friday "
                        "https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        for (const int width : {1280, 900}) {
            const auto view = openLoaded({width, 700});
            ASSERT_TRUE(waitUntil([&] { return shownInvitation(*view, voice); }));
            waitUntil([] { return false; }, 400);
            view->grab().save(QDir(dir).filePath(QStringLiteral("channel_links_%1_%2.png")
                                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"))
                                                     .arg(width)));
        }
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
