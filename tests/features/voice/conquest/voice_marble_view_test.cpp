#include "core/utils/clock.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_layout.h"
#include "features/voice/widgets/conquest/voice_marble_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

class VoiceMarbleViewTest : public testing::Test {
protected:
    VoiceMarbleViewTest() { Clock::setInstance(&clock); }
    ~VoiceMarbleViewTest() override { Clock::setInstance(nullptr); }

    void play(VoiceMarbleView& view, double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            view.tick(1.0 / 30);
            clock.advance(33);
        }
    }

    ManualClock clock;
};

TEST_F(VoiceMarbleViewTest, WithoutARoomItPlaysAloneAndDrawsTheBoardAndTheMap) {
    VoiceMarbleView view([] { return std::string("ann"); });
    view.resize(1280, 720);
    view.show();
    ASSERT_TRUE(view.session());
    play(view, 40);
    MarbleKingdomSession& session = *view.session();
    ASSERT_TRUE(session.hosting());
    ASSERT_TRUE(session.game);
    EXPECT_TRUE(session.game->isPlayer("bot"));
    // On to the next volley, while its marbles fall.
    const auto falling = [&] {
        return std::any_of(session.marbles.begin(), session.marbles.end(),
                           [](const auto& entry) { return !entry.second.landedAge && entry.second.y > 150; });
    };
    for (int i = 0; i < 900 && !falling(); ++i)
        play(view, 1.0 / 30);
    EXPECT_TRUE(falling());

    const QImage shot = view.grab().toImage();
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/kingdom_board_1280.png"));
    const MarbleLayout layout =
        MarbleLayout::of(view.size(), int(session.game->players().size()), false, false);
    const QColor background = view.palette().window().color();
    // The board's sheet and the island both cover what was the background.
    EXPECT_NE(shot.pixelColor(layout.board.center().toPoint()), background);
    EXPECT_NE(shot.pixelColor(layout.map.center().toPoint()), background);

    // A narrower window stacks the board over the map; a dark palette carries the texts.
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty()) {
        view.resize(900, 760);
        view.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/kingdom_board_900.png"));
        QPalette dark = view.palette();
        dark.setColor(QPalette::Window, QColor(0xFF1E1F22));
        dark.setColor(QPalette::WindowText, Qt::white);
        view.setPalette(dark);
        view.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/kingdom_board_900_dark.png"));
    }
}

TEST_F(VoiceMarbleViewTest, MusterThenACityOrdersTheWholePool) {
    VoiceMarbleView view([] { return std::string("ann"); });
    view.resize(1280, 720);
    view.show();
    play(view, 4.7);
    MarbleKingdomSession& session = *view.session();
    ASSERT_TRUE(session.hosting());
    play(view, 0.2);
    view.grab(); // lays out the action bar and the map for the clicks
    const int capital = *session.game->capitalOf("ann");
    const int garrison = session.game->garrisons[std::size_t(capital)];
    session.kingdomOf("ann").number = 6;
    const MarbleLayout layout =
        MarbleLayout::of(view.size(), int(session.game->players().size()), false, false);
    const double w = std::min(110.0, layout.bar.width() * 0.6 / 3 - 8);
    const QPointF muster(layout.bar.right() - 3 * (w + 8) + w / 2, layout.bar.center().y());
    QTest::mouseClick(&view, Qt::LeftButton, {}, muster.toPoint());
    // Where the capital sits on the screen: the map is fitted into its area, centred.
    const ConquestMap& map = *session.game->map;
    const double units[2] = {double(map.world().w()) * 10, double(map.world().h()) * 10};
    const double zoom = std::min(layout.map.width() / units[0], layout.map.height() / units[1]);
    const QPointF origin(layout.map.left() + (layout.map.width() - units[0] * zoom) / 2,
                         layout.map.top() + (layout.map.height() - units[1] * zoom) / 2);
    const QPointF city =
        origin + QPointF(map.xs()[std::size_t(capital)], map.ys()[std::size_t(capital)]) * zoom;
    QTest::mouseClick(&view, Qt::LeftButton, {}, city.toPoint());
    EXPECT_EQ(session.game->garrisons[std::size_t(capital)], garrison + 6);
    EXPECT_EQ(session.kingdomOf("ann").number, 0);
    EXPECT_TRUE(session.movedThisRound());
}

TEST_F(VoiceMarbleViewTest, TheChuteWidensWithThePlayersAndStatusNamesWhoWaits) {
    const std::vector<std::pair<int, double>> halves = {{0, 28}, {1, 28}, {2, 33}, {3, 48}, {10, 153}};
    for (auto [count, half] : halves)
        EXPECT_DOUBLE_EQ(VoiceMarbleView::chuteHalf(count), half) << count;
    EXPECT_NEAR(VoiceMarbleView::chuteHalf(30), 304.13, 0.01);
    EXPECT_EQ(VoiceMarbleView::colorOf(""), QColor(0xFFA8A296));
    EXPECT_EQ(VoiceMarbleView::colorOf("bot"), QColor(0xFF5B7DB1));
    EXPECT_EQ(VoiceMarbleView::colorOf("ann"), VoiceMarbleView::colorOf("ann"));
}

} // namespace
} // namespace belmiq
