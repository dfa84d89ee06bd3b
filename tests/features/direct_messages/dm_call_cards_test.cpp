/*
 * Checks how direct-message calls look and read, from the plain text functions through single
 * cards and painted lines to a whole DmView. Call state is handed to the view as JSON with
 * setCallState, together with a panel once the viewer is in the call, and the header, banner,
 * panel and strip are then read back. The picture test checks only that its files are saved and is
 * skipped without its folder variable. It changes the application's palette and the shared message
 * cache, and puts the first back and clears the second when done.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_call_area.h"
#include "features/direct_messages/widgets/dm_call_line.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/incoming_call_card.h"
#include "features/voice/widgets/dm_call_panel.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPainter>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Makes a stored call message in conversation c1. Every record gets the same time, 18:00, so
// callers that need another place in the conversation set createdAt afterwards.
DmMessage callRecord(const QString& id, const QString& sender, std::optional<qint64> seconds, bool missed) {
    DmMessage message;
    message.id = id;
    message.conversationId = QStringLiteral("c1");
    message.senderId = sender;
    message.kind = QStringLiteral("call");
    message.createdAt = QStringLiteral("2026-12-16T18:00:00.000Z");
    Json meta = {{"missed", missed}};
    // The key is left out rather than set to null or 0, so that a test can tell a record without a
    // duration from one that lasted 0 s.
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
    // Expected texts come from the same translation table as the real ones, so the test does not
    // depend on the wording. What it pins is the choice of key and the arguments.
    const auto tr = [](const char* key, l10n::TrArgs args) {
        return l10n::trArgs(QString::fromLatin1(key), args);
    };
    // Each unit is tested on both sides of its limit, and the rest is dropped, not rounded: 3599 s
    // is 59 min, 3600 s is 1 h 0 min. 7380 s is 2 * 3600 + 3 * 60, so 2 h 3 min.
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
    // The second argument says whether the viewer placed the call. The same missed record reads as
    // "no answer" to the caller and as a missed call to the other side.
    const DmMessage missedMine = callRecord("m2", "u-me", std::nullopt, true);
    EXPECT_EQ(callLineText(missedMine, true, "Me"), l10n::tr("dm_call_line_no_answer"));
    EXPECT_FALSE(isMissedByMe(missedMine, true)) << "an unanswered call of mine is not an alarm";
    const DmMessage missedTheirs = callRecord("m3", "u-pat", std::nullopt, true);
    EXPECT_EQ(callLineText(missedTheirs, false, "Pat"), tr("dm_call_line_missed", {{"name", "Pat"}}));
    EXPECT_TRUE(isMissedByMe(missedTheirs, false));

    // A missed call's preview is its line text behind the phone sign. A call that lasted is
    // previewed without the name, as ended plus its duration: 125 s gives 2 min.
    EXPECT_EQ(callPreviewText(missedTheirs, false, "Pat"),
              QStringLiteral("📞 ") + tr("dm_call_line_missed", {{"name", "Pat"}}));
    EXPECT_EQ(callPreviewText(callRecord("m4", "u-pat", 125, false), false, "Pat"),
              QStringLiteral("📞 ") + l10n::tr("dm_call_ended") + QStringLiteral(", ") +
                  tr("dm_call_dur_min", {{"v", "2"}}));
}

TEST(DmCallCardsTest, TheCardOffersItsThreeActions) {
    // The callbacks are passed in the order accept, accept with video, decline, each with a
    // counter of its own. The buttons are found by object name, so those names have to stay.
    int accepted = 0, video = 0, declined = 0;
    IncomingCallCard card(
        {QString(), std::nullopt, std::nullopt, [&] { ++accepted; }, [&] { ++video; }, [&] { ++declined; }});
    // An empty name still gives a character to draw, and a lower-case one is raised.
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
    // The copy shares its pixels with the first image until the fills below detach the two.
    QImage calm = missed;
    // A new QImage starts with undefined pixels. Without this fill, leftovers could be counted as
    // red.
    missed.fill(Qt::transparent);
    calm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&missed);
        paintDmCallLine(painter, missed.rect(), "Missed call from Pat", QString(), true, true);
    }
    {
        QPainter painter(&calm);
        paintDmCallLine(painter, calm.rect(), "You called. No answer", QString(), true, false);
    }
    // Counts nearly opaque pixels with strong red and little green and blue. Faint antialiased
    // edges of the text fall below the alpha limit and are left out.
    const auto reddish = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.alpha() > 200 && c.red() > 180 && c.green() < 110 && c.blue() < 110;
            }
        return count;
    };
    // A margin above zero, so that a few stray pixels do not pass for an alarm. The calm line has
    // to have none at all.
    EXPECT_GT(reddish(missed), 20);
    EXPECT_EQ(reddish(calm), 0);
}

// Pictures of a conversation with call records and of the incoming card: set BELMIQ_SHOTS_DIR.
TEST(DmCallCardsTest, PicturesOfAConversationWithCallCards) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // Skipping comes before the palette and the cache are touched, so there is nothing to undo on
    // this path.
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const ThemePalette before = AppColors::palette();
    const bool light = qEnvironmentVariableIsSet("BELMIQ_SHOTS_LIGHT");
    if (light)
        AppColors::setPalette(paletteFor(AppThemeType::blue, true));
    // Runs on every way out of the test. The palette and the theme built from it are separate
    // application-wide settings, so both are put back.
    const auto restore = qScopeGuard([&] {
        AppColors::setPalette(before);
        applyAppTheme(buildAppTheme(before));
    });
    applyAppTheme(buildAppTheme(AppColors::palette()));

    QList<DmMessage> shown;
    // Appends a readable message to the conversation. The messages are added in order of time,
    // which the list below keeps by hand.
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
    // Keeps the default time of 18:00, which falls between the messages of 17:58 and 18:03.
    shown << callRecord("m2", "u-pat", std::nullopt, true);
    text("m3", "u-me", "Sorry, was away. Calling you now", "2026-12-16T18:03:00.000Z");
    // 754 s is 12 min 34 s, which the line shows as 12 min.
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
    // Has no content and a state of its own, so the pictures also show a message that could not be
    // decrypted for want of a key.
    locked.encState = EncState::noKey;
    shown << locked;
    // Filled before the views are made, under the id their conversation carries, so that they have
    // these messages to show.
    DmMessagesCache::instance().set("c1", shown);

    Conversation conversation;
    conversation.id = "c1";
    conversation.participants = {member("u-me", "me"), member("u-pat", "Pat")};
    DmViewParams params;
    params.conversation = conversation;
    params.myId = QStringLiteral("u-me");
    const Json call = {{"id", "call-1"},
                       {"conversation_id", "c1"},
                       {"members", {{{"user_id", "u-pat"}, {"state", "joined"}, {"in_room", true}}}}};
    // The view gets the width less 300, so 980 and 600 px. The file names carry the full width.
    for (int width : {1280, 900}) {
        QWidget window;
        window.resize(width - 300, 640);
        // The window owns the view, so each round starts with a new one.
        auto* view = new DmView(params, &window);
        view->resize(window.size());
        view->setCallState(true, call, nullptr);
        window.show();
        // The spy counts only what is emitted from here on. Waiting for it gives the list its rows
        // before contentRect is asked for one of them.
        QSignalSpy loaded(view, &DmView::loaded);
        belmiq::testing::waitUntil([&] { return loaded.count() > 0; });
        QTest::qWait(100);
        // The pointer rests on a message of one's own: its action bar shows.
        if (const std::optional<QRect> box = view->list()->contentRect("m3")) {
            // Two moves to different points make sure the pointer really moves, even if it already
            // rests on one of them.
            QTest::mouseMove(view->list(), box->center() + QPoint(3, 0));
            QTest::mouseMove(view->list(), box->center());
        }
        QTest::qWait(50);
        EXPECT_TRUE(window.grab().save(
            folder + QStringLiteral("/dm_call_cards_%1%2.png").arg(width).arg(light ? "_light" : "")));
        // In the call: the panel with who is still rung above a stand-in for the voice room.
        auto* room = new QLabel(QStringLiteral("voice room"));
        room->setAlignment(Qt::AlignCenter);
        // Neither the panel nor the label is given a parent here; the view takes the panel over
        // through this call.
        view->setCallState(true, call, new DmCallPanel({member("u-pat", "Pat")}, room));
        QTest::qWait(100);
        EXPECT_TRUE(window.grab().save(
            folder + QStringLiteral("/dm_call_panel_%1%2.png").arg(width).arg(light ? "_light" : "")));
    }
    IncomingCallCard card({QStringLiteral("Pat"), std::nullopt, std::nullopt, {}, {}, {}});
    card.resize(card.sizeHint().expandedTo(QSize(320, 260)));
    card.show();
    QTest::qWait(50);
    EXPECT_TRUE(
        card.grab().save(folder + QStringLiteral("/dm_incoming_call%1.png").arg(light ? "_light" : "")));
    // The cache is shared by the whole process and other tests here use the id c1 too, so these
    // messages must not stay behind.
    DmMessagesCache::instance().clearAll();
}

TEST(DmCallAreaTest, ThePanelTakesItsHeightOnlyWhereEnoughIsLeftForTheConversation) {
    struct Case {
        int window;
        int available;
        std::optional<int> panel;
    };
    // The expected heights fit 45 % of the window, held between 220 and 520: 1000 gives 450, 1400
    // gives 630 and is cut to 520, 400 gives 180 and is raised to 220. No panel is given where it
    // would leave 700 - 450 = 250 or 400 - 220 = 180; leaving 900 - 450 = 450 is enough.
    for (const Case& c : {Case{1000, 900, 450}, Case{1000, 700, std::nullopt}, Case{1400, 1300, 520},
                          Case{400, 400, std::nullopt}, Case{400, 10000, 220}})
        EXPECT_EQ(dmCallPanelHeight(c.window, c.available), c.panel) << c.window << " / " << c.available;
}

TEST(DmCallAreaTest, TheHeaderAndTheBannerFollowTheCallState) {
    Conversation conversation;
    conversation.id = "c1";
    conversation.participants = {member("u-me", "me"), member("u-pat", "Pat")};
    // Notes the video flag of each started call in order, so one comparison at the end covers both
    // clicks.
    QList<bool> started;
    DmViewParams params;
    params.conversation = conversation;
    params.myId = QStringLiteral("u-me");
    params.onStartCall = [&](bool video) { started << video; };
    DmView view(params);
    view.resize(700, 900);
    // Children of a window that is not shown report isVisible() as false, so the checks below need
    // this.
    view.show();
    auto* voice = view.findChild<QAbstractButton*>("dm_call_voice");
    auto* video = view.findChild<QAbstractButton*>("dm_call_video");
    ASSERT_TRUE(voice && video);
    EXPECT_FALSE(voice->isVisible()) << "calls are off until the shell says otherwise";

    view.setCallState(true, std::nullopt, nullptr);
    EXPECT_TRUE(voice->isVisible());
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(voice->toolTip(), l10n::tr("dm_call_start"));
    EXPECT_FALSE(view.callArea().showsBanner());
    video->click();

    // Only in_room varies; the states stay as they are. This shows that the banner counts who is
    // in the room, not who has joined or is ringing.
    const auto callWith = [](bool patInRoom, bool meInRoom) {
        return Json{{"id", "call-1"},
                    {"conversation_id", "c1"},
                    {"members",
                     {{{"user_id", "u-pat"}, {"state", "joined"}, {"in_room", patInRoom}},
                      {{"user_id", "u-me"}, {"state", "ringing"}, {"in_room", meInRoom}}}}};
    };
    // With nobody in the room the banner text has no number; with both in it, " · 2" is added.
    view.setCallState(true, callWith(false, false), nullptr);
    EXPECT_EQ(view.callArea().bannerText(), l10n::tr("dm_call_ongoing"));
    view.setCallState(true, callWith(true, true), nullptr);
    EXPECT_EQ(voice->toolTip(), l10n::tr("dm_call_join"));
    EXPECT_FALSE(video->isVisible()) << "a running call is joined by voice";
    EXPECT_TRUE(view.callArea().showsBanner());
    EXPECT_EQ(view.callArea().bannerText(), l10n::tr("dm_call_ongoing") + " · 2");
    QWidget* banner = view.findChild<QWidget*>("dm_call_join_banner");
    // The click is sent to the call area at the banner's place, not to the banner widget.
    QTest::mouseClick(&view.callArea(), Qt::LeftButton, {}, banner->geometry().center());
    // The first entry is the click on the video button, the second the banner, which joins by
    // voice.
    EXPECT_EQ(started, (QList<bool>{true, false}));

    // In the call: the panel instead of buttons and banner, or the strip where it does not fit.
    auto* panel = new QWidget;
    view.setCallState(true, callWith(true, true), panel);
    EXPECT_FALSE(voice->isVisible());
    EXPECT_FALSE(view.callArea().showsBanner());
    // The call area has become the panel's parent, so the panel is deleted with the view.
    EXPECT_EQ(panel->parentWidget(), &view.callArea());
    EXPECT_TRUE(panel->isVisible());
    // Only the size changes here. The area has to choose again between panel and strip on a
    // resize, without a new setCallState.
    view.resize(700, 500);
    EXPECT_TRUE(view.callArea().showsStrip()) << "a 225 px panel would leave 275";
    EXPECT_FALSE(panel->isVisible());

    Conversation notes = conversation;
    notes.isSelf = true;
    DmViewParams own = params;
    own.conversation = notes;
    DmView self(own);
    self.setCallState(true, callWith(true, true), nullptr);
    // This view is never shown, so isVisible() would be false in any case. isVisibleTo tells
    // whether the button itself is hidden.
    EXPECT_FALSE(self.findChild<QAbstractButton*>("dm_call_voice")->isVisibleTo(&self)) << "nobody to call";
    EXPECT_FALSE(self.callArea().showsBanner());
}
