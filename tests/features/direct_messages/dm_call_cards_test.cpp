#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_call_line.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/incoming_call_card.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

DmMessage callRecord(const QString& id, const QString& sender, std::optional<qint64> seconds, bool missed) {
    DmMessage message;
    message.id = id;
    message.conversationId = QStringLiteral("c1");
    message.senderId = sender;
    message.kind = QStringLiteral("call");
    message.createdAt = QStringLiteral("2026-12-16T18:00:00.000Z");
    Json meta = {{"missed", missed}};
    if (seconds)
        meta["duration_s"] = *seconds;
    message.meta = meta;
    return message;
}

Participant member(const QString& id, const QString& name) {
    Participant participant;
    participant.userId = id;
    participant.username = name;
    return participant;
}

} // namespace

TEST(DmCallTextsTest, DurationsLinesAndPreviews) {
    struct Duration {
        qint64 seconds;
        QString expected;
    };
    const auto tr = [](const char* key, l10n::TrArgs args) {
        return l10n::trArgs(QString::fromLatin1(key), args);
    };
    const Duration durations[] = {
        {0, tr("dm_call_dur_s", {{"v", "0"}})},
        {59, tr("dm_call_dur_s", {{"v", "59"}})},
        {60, tr("dm_call_dur_min", {{"v", "1"}})},
        {3599, tr("dm_call_dur_min", {{"v", "59"}})},
        {3600, tr("dm_call_dur_h", {{"h", "1"}, {"m", "0"}})},
        {7380, tr("dm_call_dur_h", {{"h", "2"}, {"m", "3"}})},
    };
    for (const Duration& d : durations)
        EXPECT_EQ(formatCallDuration(std::chrono::seconds(d.seconds)), d.expected) << d.seconds;

    const DmMessage lasted = callRecord("m1", "u-pat", std::nullopt, false);
    EXPECT_EQ(callLineText(lasted, false, "Pat"),
              tr("dm_call_line_lasted",
                 {{"name", "Pat"}, {"duration", formatCallDuration(std::chrono::seconds(0))}}))
        << "a record without a duration lasted 0 s";
    const DmMessage missedMine = callRecord("m2", "u-me", std::nullopt, true);
    EXPECT_EQ(callLineText(missedMine, true, "Me"), l10n::tr("dm_call_line_no_answer"));
    EXPECT_FALSE(isMissedByMe(missedMine, true)) << "an unanswered call of mine is not an alarm";
    const DmMessage missedTheirs = callRecord("m3", "u-pat", std::nullopt, true);
    EXPECT_EQ(callLineText(missedTheirs, false, "Pat"), tr("dm_call_line_missed", {{"name", "Pat"}}));
    EXPECT_TRUE(isMissedByMe(missedTheirs, false));

    EXPECT_EQ(callPreviewText(missedTheirs, false, "Pat"),
              QStringLiteral("📞 ") + tr("dm_call_line_missed", {{"name", "Pat"}}));
    EXPECT_EQ(callPreviewText(callRecord("m4", "u-pat", 125, false), false, "Pat"),
              QStringLiteral("📞 ") + l10n::tr("dm_call_ended") + QStringLiteral(", ") +
                  tr("dm_call_dur_min", {{"v", "2"}}));
}

TEST(DmCallCardsTest, TheCardOffersItsThreeActions) {
    int accepted = 0, video = 0, declined = 0;
    IncomingCallCard card(
        {QString(), std::nullopt, std::nullopt, [&] { ++accepted; }, [&] { ++video; }, [&] { ++declined; }});
    EXPECT_EQ(IncomingCallCard::initialOf(QString()), "?");
    EXPECT_EQ(IncomingCallCard::initialOf("pat"), "P");
    card.findChild<QToolButton*>("dm_call_decline")->click();
    card.findChild<QToolButton*>("dm_call_accept_video")->click();
    card.findChild<QToolButton*>("dm_call_accept")->click();
    EXPECT_EQ((std::tuple{accepted, video, declined}), (std::tuple{1, 1, 1}));
    EXPECT_LE(card.maximumWidth(), IncomingCallCard::kMaxWidth);
}

TEST(DmCallCardsTest, AMissedCallFromThePartnerIsPaintedInTheAlarmColour) {
    QImage missed(320, 36, QImage::Format_ARGB32_Premultiplied);
    QImage calm = missed;
    missed.fill(Qt::transparent);
    calm.fill(Qt::transparent);
    {
        QPainter painter(&missed);
        paintDmCallLine(painter, missed.rect(), "Missed call from Pat", QString(), true, true);
    }
    {
        QPainter painter(&calm);
        paintDmCallLine(painter, calm.rect(), "You called. No answer", QString(), true, false);
    }
    const auto reddish = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.alpha() > 200 && c.red() > 180 && c.green() < 110 && c.blue() < 110;
            }
        return count;
    };
    EXPECT_GT(reddish(missed), 20);
    EXPECT_EQ(reddish(calm), 0);
}

// Pictures of a conversation with call records and of the incoming card: set BELMIQ_SHOTS_DIR.
TEST(DmCallCardsTest, PicturesOfAConversationWithCallCards) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const ThemePalette before = AppColors::palette();
    const bool light = qEnvironmentVariableIsSet("BELMIQ_SHOTS_LIGHT");
    if (light)
        AppColors::setPalette(paletteFor(AppThemeType::blue, true));
    const auto restore = qScopeGuard([&] {
        AppColors::setPalette(before);
        applyAppTheme(buildAppTheme(before));
    });
    applyAppTheme(buildAppTheme(AppColors::palette()));

    QList<DmMessage> shown;
    const auto text = [&](const char* id, const char* sender, const char* content, const char* at) {
        DmMessage m;
        m.id = QString::fromLatin1(id);
        m.conversationId = "c1";
        m.senderId = QString::fromLatin1(sender);
        m.content = QString::fromUtf8(content);
        m.createdAt = QString::fromLatin1(at);
        m.encState = EncState::ok;
        shown << m;
    };
    text("m1", "u-pat", "Are you around for a quick call?", "2026-12-16T17:58:00.000Z");
    shown << callRecord("m2", "u-pat", std::nullopt, true);
    text("m3", "u-me", "Sorry, was away. Calling you now", "2026-12-16T18:03:00.000Z");
    DmMessage lasted = callRecord("m4", "u-me", 754, false);
    lasted.createdAt = "2026-12-16T18:16:00.000Z";
    shown << lasted;
    DmMessage unanswered = callRecord("m5", "u-me", std::nullopt, true);
    unanswered.createdAt = "2026-12-16T19:20:00.000Z";
    shown << unanswered;
    DmMessage locked;
    locked.id = "m6";
    locked.conversationId = "c1";
    locked.senderId = "u-pat";
    locked.createdAt = "2026-12-16T19:22:00.000Z";
    locked.encState = EncState::noKey;
    shown << locked;
    DmMessagesCache::instance().set("c1", shown);

    Conversation conversation;
    conversation.id = "c1";
    conversation.participants = {member("u-me", "me"), member("u-pat", "Pat")};
    DmViewParams params;
    params.conversation = conversation;
    params.myId = QStringLiteral("u-me");
    params.callsEnabled = true;
    for (int width : {1280, 900}) {
        QWidget window;
        window.resize(width - 300, 640);
        auto* view = new DmView(params, &window);
        view->resize(window.size());
        window.show();
        QSignalSpy loaded(view, &DmView::loaded);
        belmiq::testing::waitUntil([&] { return loaded.count() > 0; });
        QTest::qWait(100);
        EXPECT_TRUE(window.grab().save(
            folder + QStringLiteral("/dm_call_cards_%1%2.png").arg(width).arg(light ? "_light" : "")));
    }
    IncomingCallCard card({QStringLiteral("Pat"), std::nullopt, std::nullopt, {}, {}, {}});
    card.resize(card.sizeHint().expandedTo(QSize(320, 260)));
    card.show();
    QTest::qWait(50);
    EXPECT_TRUE(
        card.grab().save(folder + QStringLiteral("/dm_incoming_call%1.png").arg(light ? "_light" : "")));
    DmMessagesCache::instance().clearAll();
}
