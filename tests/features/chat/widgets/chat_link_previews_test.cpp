#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/services/link_preview_service.h"
#include "core/theme/theme_palette.h"
#include "features/chat/services/chat_message_extras.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/previews/invite_preview_widget.h"
#include "tests/features/chat/chat_view_fixture.h"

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

    LinkPreviewService previews{LinkPreviewService::clientsOf(config)};
};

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

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: invitations to a server in a channel,
// and a video's card under the text it keeps to its width.
TEST_F(ChatLinkPreviewsTest, PicturesOfLinksInAChannel) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    server->state().servers.push_back({{"id", "s-otters"}, {"slug", "otters"}, {"name", "Otter Club"}, {"member_count", 1234}});
    store("u-ada", QStringLiteral("We play on Fridays, come along: https://belmiq.app/j/otters"));
    const QString voice = store("u-ada", QStringLiteral("Voice tonight https://belmiq.app/j/otters?channel_name=Lounge"));
    store("u-ada", QStringLiteral("This talk explains the whole otter thing better than I ever could, watch it before Friday "
                        "https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        for (const int width : {1280, 900}) {
            const auto view = openLoaded({width, 700});
            ASSERT_TRUE(waitUntil([&] {
                MessageExtras* extras = view->messageExtras()->extrasOf(voice);
                auto* card = extras ? extras->findChild<InvitePreviewWidget*>() : nullptr;
                return card && card->isVisible() && !card->isLoading();
            }));
            waitUntil([] { return false; }, 400);
            view->grab().save(QDir(dir).filePath(QStringLiteral("channel_links_%1_%2.png")
                                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"))
                                                     .arg(width)));
        }
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
