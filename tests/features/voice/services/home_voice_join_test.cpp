#include "core/l10n/translations.h"
#include "core/livekit/belmiq_voice_client.h"
#include "core/services/reward_moments.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The user's path into a voice room in the running app: the voice channel's row in the home
// screen's channel column joins it through the shell's voice seam, the column shows the user
// under the channel with the voice panel, and the panel's leave button ends it. Rooms carry
// signalling only here (no media engine), so the join goes on listen-only.
class HomeVoiceJoinTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    ChannelListView* column() const { return gate->findChild<ChannelListView*>(); }
    VoiceChannelView* room() const { return gate->findChild<VoiceChannelView*>(); }
    VoiceActionButton* button(const char* name) const {
        for (VoiceActionButton* b : room()->findChildren<VoiceActionButton*>(QString::fromLatin1(name)))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    bool showsOwnRow() const {
        if (!room() || !room()->showsRoom())
            return false;
        for (VoiceMemberItem* item : room()->content().items())
            if (item->facts().isLocal && item->isVisible())
                return true;
        return false;
    }
    bool hasRow(const QString& key) const {
        for (const ChannelListRow& row : column()->rows().rowsModel().rows())
            if (row.key == key)
                return true;
        return false;
    }
};

// A member who shares the screen carries the share mark on their line under the channel; the
// mark joins the channel and keeps the wish to watch that member's share until it arrives.
TEST_F(HomeVoiceJoinTest, ASharingMembersMarkJoinsTheChannelToWatchTheShare) {
    // Seated as by its last ping just now, so the server's sweep keeps it for the case.
    coreServer().community().voice.seats.insert(
        QStringLiteral("u-sharer"),
        {QStringLiteral("v9"),
         {{"user_id", "u-sharer"}, {"username", "Sharer"}, {"mic_enabled", true}, {"screen_sharing", true}},
         nullptr,
         QDateTime::currentMSecsSinceEpoch()});
    ASSERT_TRUE(showHome());
    const QString key = QStringLiteral("member:v9:u-sharer");
    ASSERT_TRUE(waitUntil([&] { return column() && hasRow(key); }));
    ChannelRowsView& rows = column()->rows();
    const auto markOf = [&]() -> std::optional<QRect> {
        for (const ChannelListRow& row : rows.rowsModel().rows())
            if (row.key == key)
                return rows.delegate().buttonsOf(row, rows.rowRect(key)).watch;
        return std::nullopt;
    };
    const std::optional<QRect> mark = markOf();
    ASSERT_TRUE(mark) << "a sharing member's line carries the share mark";
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        column()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_column_sharing.png"));

    QHelpEvent hover(QEvent::ToolTip, mark->center(), rows.viewport()->mapToGlobal(mark->center()));
    QApplication::sendEvent(rows.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), l10n::tr(QStringLiteral("join_to_watch")));

    VoiceSession& voice = VoiceSession::instance();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, mark->center());
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    EXPECT_EQ(voice.channelId(), QStringLiteral("v9"));
    EXPECT_EQ(voice.pendingWatch(), QStringLiteral("u-sharer")) << "the share opens once the room receives it";
    voice.leaveVoiceByUser();
    ASSERT_TRUE(waitUntil([&] { return !voice.isConnected(); }));
    EXPECT_TRUE(voice.pendingWatch().isEmpty()) << "leaving forgets it";
}

TEST_F(HomeVoiceJoinTest, TheChannelRowJoinsAndThePanelLeaves) {
    ASSERT_TRUE(showHome());
    ASSERT_TRUE(waitUntil([&] { return column() && !column()->rows().rowRect("v9").isEmpty(); }));
    VoiceSession& voice = VoiceSession::instance();

    ChannelRowsView& rows = column()->rows();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    EXPECT_EQ(voice.channelId(), QStringLiteral("v9"));
    EXPECT_TRUE(coreServer().community().voice.seats.contains(userId)) << "the server seated the user";
    // The column shows the user under the channel and the voice panel below the list.
    ASSERT_TRUE(waitUntil([&] { return hasRow(QStringLiteral("member:v9:") + userId); }));
    ASSERT_TRUE(waitUntil([&] { return column()->voicePanel().isVisible(); }));
    EXPECT_EQ(column()->voicePanel().channelName(), QStringLiteral("lounge"));

    // The panel's deafen button deafens the session, and the server hears of it.
    auto* deafen = column()->voicePanel().findChild<QAbstractButton*>("voice_deafen_button");
    ASSERT_TRUE(deafen);
    QTest::mouseClick(deafen, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voice.deafened(); }));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        QCoreApplication::processEvents();
        column()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_column_deafened.png"));
    }
    EXPECT_TRUE(waitUntil([&] {
        return coreServer().community().voice.seats.value(userId).user.value("deafened", Json()) ==
               Json(true);
    }));
    QTest::mouseClick(deafen, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !voice.deafened(); }));

    const int beacons = coreServer().community().voice.leaveBeacons;
    QTest::mouseClick(column()->voicePanel().findChild<QAbstractButton*>("voice_disconnect_button"),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !voice.isConnected(); }));
    EXPECT_TRUE(waitUntil([&] { return !column()->voicePanel().isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return !hasRow(QStringLiteral("member:v9:") + userId); }));
    EXPECT_TRUE(waitUntil([&] { return !coreServer().community().voice.seats.contains(userId); }));
    EXPECT_TRUE(waitUntil([&] { return coreServer().community().voice.leaveBeacons == beacons + 1; }));
}

// The voice room in the centre: it shows the user's own row, its action row mutes, deafens and
// leaves through the session, and the join screen that follows joins again.
TEST_F(HomeVoiceJoinTest, TheCentreRoomShowsTheUserAndItsControlsActOnTheSession) {
    preferences.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
    ASSERT_TRUE(showHome());
    ASSERT_TRUE(waitUntil([&] { return column() && !column()->rows().rowRect("v9").isEmpty(); }));
    VoiceSession& voice = VoiceSession::instance();
    ChannelRowsView& rows = column()->rows();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return showsOwnRow(); }));
    EXPECT_EQ(room()->statusChipText(), l10n::tr(QStringLiteral("connected")));
    EXPECT_EQ(room()->content().items().first()->facts().identity, userId);
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        waitUntil([] { return false; }, 800); // the centre's switch animation
        gate->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/home_voice_room.png"));
    }

    const bool micBefore = voice.micEnabled();
    QTest::mouseClick(button("voice_room_mic"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voice.micEnabled() != micBefore; }));
    EXPECT_TRUE(waitUntil([&] {
        return button("voice_room_mic")->look().glyph == (micBefore ? VoiceGlyph::micOff : VoiceGlyph::mic);
    })) << "the room shows the microphone's new state";
    // The camera button is offered and reaches the session; these rooms carry no media, so the
    // camera cannot start and stays off.
    ASSERT_TRUE(button("voice_room_camera"));
    QSignalSpy cameraTries(&voice, &VoiceSession::changed);
    QTest::mouseClick(button("voice_room_camera"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return cameraTries.size() >= 2 && !voice.cameraEnabled(); }));
    QTest::mouseClick(button("voice_room_deafen"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voice.deafened(); }));
    EXPECT_TRUE(waitUntil([&] {
        return coreServer().community().voice.seats.value(userId).user.value("deafened", Json()) ==
               Json(true);
    }));

    QTest::mouseClick(button("voice_room_leave"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !voice.isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return room() && !room()->showsRoom(); })) << "the join screen follows";
    EXPECT_TRUE(waitUntil([&] { return !coreServer().community().voice.seats.contains(userId); }));
    QTest::mouseClick(room()->findChild<QPushButton*>("join_voice_button"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return showsOwnRow(); }));
}

} // namespace

namespace {

// A room the media server shuts is joined again on its own, and the session stays in a call all
// along: the rewards' in-call signal never drops while it waits to rejoin, so no celebration
// pops up in the middle of the call.
TEST_F(HomeVoiceJoinTest, TheInCallSignalStaysOnWhileALostRoomIsJoinedAgain) {
    ASSERT_TRUE(showHome());
    ASSERT_TRUE(waitUntil([&] { return column() && !column()->rows().rowRect("v9").isEmpty(); }));
    VoiceSession& voice = VoiceSession::instance();
    ChannelRowsView& rows = column()->rows();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    ASSERT_TRUE(RewardMoments::inCall().value());
    bool droppedOut = false;
    QObject::connect(&RewardMoments::inCall(), &ObservableValueBase::changed, gate.get(),
                     [&] { droppedOut = droppedOut || !RewardMoments::inCall().value(); });

    QNetworkAccessManager network;
    const auto control = [&](const char* path, const Json& body) {
        QNetworkRequest request(QUrl(coreUrl() + QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(body.dump())));
        return waitUntil([&] { return reply->isFinished(); }, 20000) &&
               reply->error() == QNetworkReply::NoError;
    };
    // The first rejoin's three tries are refused, so the session waits before the next.
    ASSERT_TRUE(control("/_test/livekit/refuse-joins", {{"count", 3}}));
    constexpr int kServerShutdown = 3;
    ASSERT_TRUE(
        control("/_test/livekit/leave", {{"identity", userId.toStdString()}, {"reason", kServerShutdown}}));
    ASSERT_TRUE(waitUntil([&] { return voice.isRejoining(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isRejoining(); }, 60000))
        << "joined again once the server takes the join";
    EXPECT_FALSE(droppedOut) << "the rewards took the rejoin's wait for the end of the call";

    QTest::mouseClick(column()->voicePanel().findChild<QAbstractButton*>("voice_disconnect_button"),
                      Qt::LeftButton);
    EXPECT_TRUE(waitUntil([] { return !RewardMoments::inCall().value(); })) << "leaving ends the call";
}

} // namespace
