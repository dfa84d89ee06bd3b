/*
 * Checks the sizes, positions and pixels of the directory's building blocks without a server:
 * column arithmetic, the equal-height row, the pinned footer, pills, the grid and the game banner.
 * The first tests call the arithmetic or lay out plain boxes and compare exact rectangles. The
 * grid tests scroll hundreds of made-up people and follow card pointers and a count of bindings,
 * to tell a kept card from one shown again for someone else. The banner tests put their own image
 * store, allowlist and clock in place, and compare what a banner paints before and after a change.
 */
#include "core/constants/app_colors.h"
#include "core/services/activity/game_allowlist.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/equal_height_row.h"
#include "features/people/widgets/facet_strip.h"
#include "features/people/widgets/game_banner.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/people_grid.h"
#include "features/people/widgets/person_card.h"
#include "features/people/widgets/pinned_footer.h"
#include "shared/widgets/cached_image.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A widget whose wanted height is `height`, growing when given more.
class PeopleTallBox : public QWidget {
public:
    PeopleTallBox(int height, bool fills)
        : _height(height) {
        // An expanding box takes the height it is given, while a fixed one keeps its hint. The row
        // test needs both kinds side by side.
        setSizePolicy(QSizePolicy::Preferred, fills ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {50, _height}; }

private:
    int _height;
};

} // namespace

// The column count is the whole part of (width − 2 × inset + 20) / 372, and never less than one.
// At 1280 px that is 1244 / 372 = 3.34, so three; at 640 px it is 604 / 372 = 1.62, so one; at 300
// px, with the narrow inset of 12, it is 296 / 372 = 0.80, which is raised to one.
TEST(PeopleGridGeometryTest, NarrowBelow640AndColumnsOf372WithAtLeastOne) {
    const struct {
        qreal width;
        bool narrow;
        qreal inset;
        int columns;
    } cases[] = {
        {639, true, 12, 1},   {640, false, 28, 1},
        {1000, false, 28, 2}, // (1000 − 56 + 20) / 372 = 2.59
        {1280, false, 28, 3}, {1200, false, 28, 3},
        {300, true, 12, 1}, // too small for a card still has one column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(peopleIsNarrow(c.width), c.narrow);
        // The inset found for the width also goes into the column count below, so a change at the
        // 640 limit affects both.
        EXPECT_EQ(peopleSideInset(c.width), c.inset);
        EXPECT_EQ(peopleColumns(c.width, peopleSideInset(c.width)), c.columns);
    }
}

TEST(EqualHeightRowTest, SplitsTheWidthAndGivesEveryoneTheTallestHeight) {
    // Two gaps of 20 leave 1060 of the 1100 px, a third of which is 353.333. Each left edge is one
    // column and one gap further on: 0, 373.333 and 746.667.
    EXPECT_NEAR(EqualHeightRow::columnWidth(1100, 3, 20), 353.333, 0.01);
    const QList<qreal> lefts = EqualHeightRow::columnLefts(1100, 3, 20);
    ASSERT_EQ(lefts.size(), 3);
    EXPECT_NEAR(lefts[1], 373.333, 0.01);
    EXPECT_NEAR(lefts[2], 746.667, 0.01);
    // 30 px less two gaps of 20 is negative; the width stops at 0 and doesn't turn negative.
    EXPECT_EQ(EqualHeightRow::columnWidth(30, 3, 20), 0) << "narrower than the gaps";

    const struct {
        const char* name;
        int tallest;
        int rowHeight;
    } cases[] = {{"all shorter than the minimum", 200, 336}, {"one taller", 400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(1100, 600);
        // One box that grows, one that keeps its 150 px, and one whose wish of 200 or 400 px lies
        // below or above the minimum of 336.
        auto* grows = new PeopleTallBox(120, true);
        auto* keeps = new PeopleTallBox(150, false);
        auto* tallest = new PeopleTallBox(c.tallest, true);
        // The host becomes the parent of the boxes and deletes them. The row is placed by hand
        // with setGeometry() and isn't installed as the host's layout.
        for (QWidget* child :
             {static_cast<QWidget*>(grows), static_cast<QWidget*>(keeps), static_cast<QWidget*>(tallest)})
            child->setParent(&host);
        EqualHeightRow row(20, 336);
        row.addItem(new QWidgetItem(grows));
        row.addItem(new QWidgetItem(keeps));
        row.addItem(new QWidgetItem(tallest));
        // The row is as high as its tallest child, but at least 336: a tallest child of 200 gives
        // 336, one of 400 gives 400.
        EXPECT_EQ(row.heightForWidth(1100), c.rowHeight);
        row.setGeometry(QRect(0, 0, 1100, c.rowHeight));
        // The edges are rounded, not the widths. The second column runs from 373.33 to 726.67, so
        // from 373 to 727, and is 354 px wide where the first is 353. Rounding each width on its
        // own would let the errors add up along the row.
        EXPECT_EQ(grows->geometry(), QRect(0, 0, 353, c.rowHeight));
        EXPECT_EQ(keeps->geometry(), QRect(373, 0, 354, 150))
            << "a child sized to its content stays at the top";
        EXPECT_EQ(tallest->geometry().x(), 747);
        EXPECT_EQ(tallest->height(), c.rowHeight);
    }
}

// Setting a value the row already has must not cost a new layout. The row counts its placements,
// so the test can tell whether one took place.
TEST(EqualHeightRowTest, TheSameGapOrMinimumDoesNotLayTheRowOutAgain) {
    QWidget host;
    auto* row = new EqualHeightRow(20, 336, &host);
    row->addWidget(new PeopleTallBox(100, true));
    host.resize(800, 400);
    host.show();
    QApplication::processEvents();
    const int placed = row->placements();
    row->setGap(20);
    row->setMinHeight(336);
    // A layout asked for is done later in the event loop. Without this turn the count would stay
    // the same even if one had been asked for.
    QApplication::processEvents();
    EXPECT_EQ(row->placements(), placed);
    // A real change has to move the counter; otherwise the check above would prove nothing.
    row->setGap(24);
    QApplication::processEvents();
    EXPECT_GT(row->placements(), placed);
}

// The body wants 200 px and the footer 60. The footer's top is the height less 60, and the body
// shows down to there or to its own end, whichever comes first. At 400 the footer starts at 340
// and 140 px stay empty; at 220 it starts at 160 and hides the body's last 40 px. At 40 it starts
// at −20, so its own top is cut and nothing of the body is left.
TEST(PinnedFooterTest, KeepsTheFooterAtTheBottomAndCutsTheBodyAboveIt) {
    const struct {
        const char* name;
        int height; // 0: as tall as it wants
        QRect footer;
        QRect clip;
        bool overflows;
    } cases[] = {
        {"no height of its own: the footer follows the body", 0, QRect(0, 200, 300, 60),
         QRect(0, 0, 300, 200), false},
        {"more room: the gap lies between", 400, QRect(0, 340, 300, 60), QRect(0, 0, 300, 200), false},
        {"less room: the body is cut at the footer", 220, QRect(0, 160, 300, 60), QRect(0, 0, 300, 160),
         true},
        {"less than the footer: nothing of the body", 40, QRect(0, -20, 300, 60), QRect(0, 0, 300, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* body = new PeopleTallBox(200, false);
        auto* footer = new PeopleTallBox(60, false);
        PinnedFooter pinned(body, footer);
        // A case with height 0 takes the height the widget asks for, which is 200 + 60 = 260.
        pinned.resize(300, c.height ? c.height : pinned.heightForWidth(300));
        pinned.show();
        QApplication::processEvents();
        EXPECT_EQ(footer->geometry(), c.footer);
        EXPECT_EQ(pinned.bodyClip(), c.clip);
        EXPECT_EQ(body->height(), 200) << "the body keeps its height, only its view is cut";
        EXPECT_EQ(pinned.bodyOverflows(), c.overflows);
    }
}

// At a height of 220 the footer covers y 160 to 219 while the body still reaches down to 199. The
// point at y 170 lies within both and must go to the footer; the one at y 100 lies in the body
// alone.
TEST(PinnedFooterTest, ATapWhereTheBodyRunsIntoTheFooterReachesTheFooter) {
    auto* body = new PeopleTallBox(200, false);
    auto* footer = new PeopleTallBox(60, false);
    PinnedFooter pinned(body, footer);
    pinned.resize(300, 220);
    pinned.show();
    QApplication::processEvents();
    EXPECT_EQ(pinned.childAt(QPoint(150, 170)), footer);
    EXPECT_EQ(pinned.childAt(QPoint(150, 100)), body);
}

// The height grows with the text scale but stops shrinking at 29. A scale of 0.1 is small enough
// to reach that limit, and 3 against 1 shows the growth above it.
TEST(PeoplePillsTest, AnswerPillHeightFollowsTheTextButNeverBelow29) {
    EXPECT_GE(answerPillHeight(0.1), 29);
    EXPECT_EQ(answerPillHeight(0.1), 29);
    EXPECT_GT(answerPillHeight(3), answerPillHeight(1));
    // The two pills differ in the last argument alone, so the difference of 21 px in width comes
    // from the icon's 15 and its space of 6.
    const QSizeF withIcon = answerPill(Facet::game, QStringLiteral("Chess"), false, true).size();
    const QSizeF without = answerPill(Facet::game, QStringLiteral("Chess"), false, false).size();
    EXPECT_EQ(withIcon.width() - without.width(), 15 + 6) << "the icon and its space only with show-icon";
}

// The heaviest three games get panels, ordered by weight, and their fractions add up to 1. Plain
// shares of 100, 1 and 1 would be 0.98 and about 0.01 each; the smallest panel lifts the light
// ones to a ninth and leaves seven ninths for the heavy one. Of 5, 50, 30 and 40 the 5 is dropped,
// and the others divide 120: 0.4167, 0.3333 and 0.25.
TEST(GameBannerTest, SharesOfPlayTimeWithASmallestPanel) {
    // Names the games by their place in the list, so the expected labels show how the segments
    // were reordered: "Game 4" second means the fourth weight came second.
    const auto games = [](std::initializer_list<qint64> weights) {
        QList<Answer> list;
        int i = 0;
        for (const qint64 weight : weights) {
            const QString name = QStringLiteral("Game %1").arg(++i);
            list.append(Answer{name.toLower(), name, weight});
        }
        return list;
    };
    const auto fractions = [](const QList<GameBannerSegment>& segments) {
        QList<qreal> list;
        for (const GameBannerSegment& segment : segments)
            list.append(segment.fraction);
        return list;
    };
    const struct {
        const char* name;
        QList<Answer> games;
        QList<qreal> fractions;
        QStringList labels;
    } cases[] = {
        {"one heavy, two light",
         games({100, 1, 1}),
         {0.7778, 0.1111, 0.1111},
         {"Game 1", "Game 2", "Game 3"}},
        {"no play time", games({0, 0, 0}), {1 / 3.0, 1 / 3.0, 1 / 3.0}, {"Game 1", "Game 2", "Game 3"}},
        {"the three heaviest of four",
         games({5, 50, 30, 40}),
         {0.4167, 0.3333, 0.25},
         {"Game 2", "Game 4", "Game 3"}},
        {"equal weights keep their order", games({10, 10}), {0.5, 0.5}, {"Game 1", "Game 2"}},
        {"no games", {}, {1}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<GameBannerSegment> segments = gameBannerSegments(c.games, QStringLiteral("ada"), {});
        const QList<qreal> got = fractions(segments);
        // Stops here when the counts differ, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(got.size(), c.fractions.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.fractions[i], 0.001) << i;
        QStringList labels;
        for (const GameBannerSegment& segment : segments)
            labels.append(segment.label);
        EXPECT_EQ(labels, c.labels);
    }
}

// The corners of an outline run from top left to top right, bottom right and bottom left.
// Neighbouring panels must use the very same points on their common slant, or a gap or an overlap
// would show between them.
TEST(GameBannerTest, TheOuterPanelsCoverBothEdgesAndNeighboursShareTheirSlant) {
    QList<Answer> games{{"a", "A", 3}, {"b", "B", 2}, {"c", "C", 1}};
    const QList<GameBannerSegment> segments = gameBannerSegments(games, QStringLiteral("ada"), {});
    // 1 px is far less than the slant of about 14 px, and 353.3 is no whole number; the edges have
    // to be covered in both cases.
    for (const qreal width : {1.0, 200.0, 353.3, 1200.0}) {
        SCOPED_TRACE(width);
        const QList<GameBannerPanel> panels = gameBannerPanels(segments, width, 112);
        ASSERT_EQ(panels.size(), 3);
        EXPECT_LE(panels.first().outline[3].x(), -2)
            << "the first panel's bottom-left corner is past the left edge";
        EXPECT_GE(panels.last().outline[2].x(), width + 2)
            << "the last panel's bottom-right corner is past the right edge";
        for (int i = 1; i < 3; ++i) {
            // The right side of one panel, points 1 and 2, is the left side of the next, points 0
            // and 3.
            EXPECT_DOUBLE_EQ(panels[i - 1].outline[1].x(), panels[i].outline[0].x());
            EXPECT_DOUBLE_EQ(panels[i - 1].outline[2].x(), panels[i].outline[3].x());
        }
    }
    EXPECT_NEAR(gameBannerLean(112), 13.96, 0.01);
}

namespace {

// People p0, p1, ... named by their ids.
QList<Person> listedPeople(int count) {
    QList<Person> people;
    for (int i = 0; i < count; ++i) {
        Person person;
        person.id = QStringLiteral("p%1").arg(i);
        person.username = person.id;
        people.append(person);
    }
    return people;
}

} // namespace

// Five people in two columns fill two rows and leave p4 alone in the third. Its card keeps the
// width of one column and doesn't spread over the free place.
TEST(PeopleGridLayoutTest, AShortLastRowKeepsItsCardsAsWideAsTheOthers) {
    PeopleGrid grid([](const Person& person) { return PersonCardBinding{person, {}, {}}; });
    grid.setInsets(28, 20, 32);
    grid.setPeople(listedPeople(5));
    // Given its full height the grid has all its rows in view, so all five cards are built and can
    // be looked up.
    grid.resize(1000, grid.heightForWidth(1000));
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
    ASSERT_EQ(grid.cards().size(), 5);
    const QRect first = grid.cardFor(QStringLiteral("p0"))->geometry();
    const QRect last = grid.cardFor(QStringLiteral("p4"))->geometry();
    EXPECT_EQ(last.width(), first.width());
    EXPECT_EQ(last.left(), first.left());
    // QRect::bottom() is the last pixel inside the rectangle, so one more is taken off to get the
    // empty pixels between two rows.
    EXPECT_EQ(grid.rowRect(1).top() - grid.rowRect(0).bottom() - 1, PeopleGrid::kGap);
    EXPECT_EQ(first.height(), PeopleGrid::kMinRowHeight) << "cards fill their row";
}

// A grid of 300 people in a scroll area as the directory shows it, counting the cards it binds
// to a person (made for them, or spare ones shown for them).
struct CountedGrid {
    QScrollArea area;
    PeopleGrid* grid;
    // Counts by person id how often the grid asked for a binding. A second call for the same
    // person means the card was made or bound again.
    QHash<QString, int> made;

    CountedGrid() {
        // The binding captures this, so the object must stay where it is for as long as the grid
        // lives.
        grid = new PeopleGrid([this](const Person& person) {
            ++made[person.id];
            return PersonCardBinding{person, {}, {}};
        });
        area.setWidgetResizable(true);
        area.setWidget(grid);
        area.resize(1280, 800);
        area.show();
        QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, grid,
                         &PeopleGrid::updateShownRows);
        grid->setPeople(listedPeople(300));
        // Lets the scroll area lay the grid out, so the first rows exist when a test looks for
        // them.
        QApplication::processEvents();
    }
    // Moves in steps of at most 120 px and runs the event loop after each, as a user's scrolling
    // would: from 0 to 300 it goes by 120, 240 and 300. The target must lie within the bar's
    // range. The bar holds back a value beyond it, and the loop would never reach its end.
    void scrollTo(int value) {
        QScrollBar* bar = area.verticalScrollBar();
        while (bar->value() != value) {
            bar->setValue(value > bar->value() ? std::min(value, bar->value() + 120)
                                               : std::max(value, bar->value() - 120));
            QApplication::processEvents();
        }
    }
    // The sum over all people, so a repeated binding counts again and shows up as a difference
    // between two readings.
    int cardsMade() const {
        int total = 0;
        for (const int count : made)
            total += count;
        return total;
    }
};

TEST(PeopleGridLayoutTest, ScrollingBackShowsTheCardsAlreadyMadeAndARowInReachFindsItsCardsMade) {
    CountedGrid view;
    PersonCard* first = view.grid->cardFor(QStringLiteral("p0"));
    ASSERT_NE(first, nullptr);
    // The distance from the top of one row to the next, gap included, so a multiple of it puts a
    // row at the same place as the first.
    const int rowPitch = view.grid->rowRect(1).top() - view.grid->rowRect(0).top();
    view.scrollTo(8 * rowPitch);
    EXPECT_EQ(view.grid->cardFor(QStringLiteral("p0")), nullptr) << "the first row is out of reach";
    // The number after going down is the measure for the way back: every row passed again must be
    // served by cards kept from before.
    const int madeGoingDown = view.cardsMade();
    view.scrollTo(0);
    EXPECT_EQ(view.grid->cardFor(QStringLiteral("p0")), first) << "the same card, not a new one";
    EXPECT_EQ(view.cardsMade(), madeGoingDown) << "scrolling back makes no card";
    for (auto it = view.made.cbegin(); it != view.made.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key()) << " was made more than once";
    // The rows just beyond reach were made a card a step before they were needed, so a step
    // that brings a row into reach makes at most the one card it makes ahead.
    QScrollBar* bar = view.area.verticalScrollBar();
    for (int step = 0; step < 30; ++step) {
        const int before = view.cardsMade();
        bar->setValue(bar->value() + 60);
        QApplication::processEvents();
        EXPECT_LE(view.cardsMade() - before, 1) << "step " << step;
    }
}

// The test compares pointers: a card that isn't stale must be the same object at the same place,
// and a stale one a new object for the same person.
TEST(PeopleGridLayoutTest, NewCardsReplaceOnlyTheStaleOnesWherever) {
    CountedGrid view;
    const QList<PersonCard*> before = view.grid->cards();
    ASSERT_GT(before.size(), 3);
    // The id is copied because the card it is read from is about to be replaced.
    const QString changed = before[1]->person().id;
    view.grid->rebuildCards([&](const PersonCard& card) { return card.person().id == changed; });
    const QList<PersonCard*> after = view.grid->cards();
    ASSERT_EQ(after.size(), before.size());
    // One comparison covers both directions: the pointer is the same exactly when the person isn't
    // the changed one.
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i] == before[i], after[i]->person().id != changed)
            << qPrintable(after[i]->person().id);
    // Once for the first showing and once for the rebuild.
    EXPECT_EQ(view.made.value(changed), 2);
    view.grid->rebuildCards();
    for (PersonCard* card : view.grid->cards())
        EXPECT_FALSE(before.contains(card)) << "every card is made again when all are stale";
}

// A card shown again for someone else shows them and acts on them: it looks as a card made for
// them does, reads their friend state and shared count, and raises their id. The people differ
// in every part a card shows: name (some cut over two lines), picture, status, games, answers,
// count and friend state.
TEST(PeopleGridLayoutTest, ACardShownForSomeoneElseShowsThemAndActsOnThem) {
    // Gives each address a colour from its number, so a picture left over from another person
    // shows. The hue is n × 37 within 360: 37 for 1.png, 74 for 2.png, 10 for 10.png.
    ImageStore images{[](QUrl url, qint64) -> QCoro::Task<QByteArray> {
        const int n = url.fileName().section(u'.', 0, 0).toInt();
        co_return belmiq::testing::pngBytes(QSize(64, 64), QColor::fromHsv((n * 37) % 360, 200, 220));
    }};
    ImageStore::setInstance(&images);
    const QStringList statuses{QStringLiteral("online"), QStringLiteral("offline"), QStringLiteral("dnd")};
    const QList<FriendState> states{FriendState::none, FriendState::pendingOut, FriendState::pendingIn,
                                    FriendState::friends};
    QList<Person> people;
    // The parts repeat in cycles of different lengths, so two people rarely agree in all of them.
    // p5, for example, has a long name, status "dnd", a sent request, one shared answer, "Game 5"
    // and 15 for Go.
    for (int i = 0; i < 300; ++i) {
        Person person;
        person.id = QStringLiteral("p%1").arg(i);
        person.username = QStringLiteral("user%1").arg(i);
        if (i % 5 == 0)
            person.displayName = QStringLiteral("Bartholomew Maximilian Fitzgerald-Montgomery %1").arg(i);
        person.avatarUrl = QStringLiteral("https://img.example/%1.png").arg(i);
        person.status = statuses[i % statuses.size()];
        person.friendState = states[i % states.size()];
        person.sharedCount = i % 4;
        person.answers.langs = {Answer{"en", "English", 0}};
        if (i % 2)
            person.answers.langs.append(Answer{"pl", "Polish", 0});
        person.answers.games = {
            Answer{QStringLiteral("g%1").arg(i % 7), QStringLiteral("Game %1").arg(i % 7), 20},
            Answer{"go", "Go", 10 + i % 30}};
        person.answers.interests = {
            Answer{QStringLiteral("i%1").arg(i % 3), QStringLiteral("Hobby %1").arg(i % 3), 0}};
        people.append(person);
    }
    QStringList raised;
    const auto binding = [&raised](const Person& person) {
        PersonCardActions actions;
        // The actions hold a copy of the id, as the person passed in may be gone when a button is
        // pressed. What lands in raised tells which binding the button used.
        actions.addFriend = [&raised, id = person.id] { raised.append("add " + id); };
        actions.hide = [&raised, id = person.id] { raised.append("hide " + id); };
        return PersonCardBinding{person, {}, actions};
    };
    QScrollArea area;
    auto* grid = new PeopleGrid(binding);
    area.setWidgetResizable(true);
    area.setWidget(grid);
    area.resize(1280, 800);
    area.show();
    grid->setPeople(people);
    QApplication::processEvents();
    // Remembers whom each card showed first. A card from this table with another person's id later
    // on has been shown again.
    QHash<PersonCard*, QString> firstShown;
    for (PersonCard* card : grid->cards())
        firstShown.insert(card, card->person().id);

    // Down until one of the first cards, let go of, shows someone else.
    QScrollBar* bar = area.verticalScrollBar();
    PersonCard* again = nullptr;
    PersonCard* withButton = nullptr; // one shown again that offers the friend button
    // Two cards may be needed, since the first one shown again doesn't always have a friend
    // button. The search ends when both are found or the list does.
    while (!(again && withButton) && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 120);
        QApplication::processEvents();
        for (PersonCard* card : grid->cards())
            if (firstShown.contains(card) && firstShown.value(card) != card->person().id) {
                again = again ? again : card;
                if (card->friendButton())
                    withButton = withButton ? withButton : card;
            }
    }
    ASSERT_NE(again, nullptr) << "no card was shown again";
    ASSERT_NE(withButton, nullptr);
    const Person& shown = again->person();
    ASSERT_NE(shown.id, firstShown.value(again));

    // A card made for each of the two, beside the grid at the same size.
    const Person& before = people[firstShown.value(again).mid(1).toInt()];
    QWidget host;
    host.resize(2 * again->width() + 20, again->height());
    // Made from the same person but never shown for anyone else, which makes it the measure for
    // the card shown again. The second card stands for what was there before.
    auto* madeFor = new PersonCard(shown, {}, {}, &host);
    auto* madeBefore = new PersonCard(before, {}, {}, &host);
    madeFor->setGeometry(0, 0, again->width(), again->height());
    madeBefore->setGeometry(again->width() + 20, 0, again->width(), again->height());
    // The shown window takes the keyboard focus into its first card, which then draws its focus
    // ring; on a slow machine that comes before the pictures do. The host keeps it instead.
    host.setFocusPolicy(Qt::StrongFocus);
    host.setFocus();
    host.show();
    const auto picture = [](PersonCard* card) { return card->grab().toImage(); };
    // Painting asks for the pictures; they arrive later and are painted then.
    picture(madeBefore);
    // The pictures arrive at different times for the two cards, so the comparison is repeated
    // until both have been painted with theirs.
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return picture(again) == picture(madeFor); }))
        << "shown for " << qPrintable(shown.id);
    EXPECT_NE(picture(again), picture(madeBefore)) << "what it showed before is gone";
    EXPECT_EQ(again->objectName(), QStringLiteral("person_card_") + shown.id);
    // These parts are compared one by one as well, because a tooltip or an accessible name can't
    // be seen in a picture, and a difference is named more clearly.
    EXPECT_EQ(again->sentChipText(), madeFor->sentChipText());
    EXPECT_EQ(again->friendButton() ? again->friendButton()->text() : QString(),
              madeFor->friendButton() ? madeFor->friendButton()->text() : QString());
    EXPECT_EQ(again->nameToolTip(), madeFor->nameToolTip());
    EXPECT_EQ(again->findChild<QWidget*>(QStringLiteral("person_shared_count"))->accessibleName(),
              again->sharedText());
    for (const Facet facet : allFacets)
        EXPECT_EQ(again->strip(facet)->pillLabels(), madeFor->strip(facet)->pillLabels());

    // Its buttons raise the person it shows now.
    raised.clear();
    QTest::mouseClick(withButton->friendButton(), Qt::LeftButton);
    // The action is triggered without opening the menu. The menu isn't needed after that and is
    // deleted here.
    QMenu* menu = again->buildMenu(again);
    menu->findChild<QAction*>(QStringLiteral("hide"))->trigger();
    delete menu;
    EXPECT_EQ(raised, QStringList({"add " + withButton->person().id, "hide " + shown.id}));
    ImageStore::setInstance(nullptr);
}

// Tab goes through the buttons of the cards on screen in their order there, left to right and
// row by row, also once the cards shown are ones let go of and shown again for others.
TEST(PeopleGridLayoutTest, TabFollowsTheCardsOnScreenWhenCardsAreShownAgainForOthers) {
    CountedGrid view;
    const int rowPitch = view.grid->rowRect(1).top() - view.grid->rowRect(0).top();
    // Down a way, a jump further, then back up past the kept pages: the rows after the jump come
    // in all at once, and then one by one above those built.
    view.scrollTo(20 * rowPitch);
    view.area.verticalScrollBar()->setValue(80 * rowPitch);
    QApplication::processEvents();
    for (const int row : {70, 60, 20}) {
        SCOPED_TRACE(row);
        view.scrollTo(row * rowPitch);
        const QList<PersonCard*> shown = view.grid->cards();
        ASSERT_FALSE(shown.isEmpty());
        // Fewer card objects than bindings means that at least one card was bound twice. Without
        // that the test wouldn't cover the case it is for.
        ASSERT_LT(view.grid->findChildren<PersonCard*>().size(), view.cardsMade())
            << "no card was shown again";
        // The expected order: cards as the grid lists them, and within a card the friend button,
        // report and more. Buttons a card doesn't have or doesn't show are left out.
        QList<QWidget*> onScreen;
        for (PersonCard* card : shown)
            for (const char* name : {"person_add_friend", "person_report", "person_more"})
                if (auto* button = card->findChild<QWidget*>(QString::fromLatin1(name));
                    button && button->isVisible())
                    onScreen.append(button);
        QList<QWidget*> byTab;
        QWidget* at = onScreen.first();
        // The focus chain is a ring through the whole window, so following it from the first
        // button leads back there and ends the loop. Other widgets on the way are passed over.
        do {
            if (onScreen.contains(at))
                byTab.append(at);
            at = at->nextInFocusChain();
        } while (at != onScreen.first());
        EXPECT_EQ(byTab, onScreen);
    }
}

namespace {

// Red and blue bands across, eight pixels each: a cover whose zoom shows.
QByteArray stripedPng() {
    // y / 8 % 2 changes every eight rows: 0 to 7 are red, 8 to 15 blue. A picture of one colour
    // would look the same at any zoom.
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, y / 8 % 2 ? Qt::blue : Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Banners of games whose cover art comes from the image store: chess a red picture, go a
// striped one.
class GameBannerArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests here switch the palette to light, so each one starts by setting the dark one
        // again.
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        QFile file(folder.filePath(QStringLiteral("allowlist.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Links the two games to cover addresses. No connection is made for them, since the image
        // store below answers each by its path.
        file.write(R"({"games": {}, "art": {"chess": "http://127.0.0.1:9/chess.png",)"
                   R"( "go": "http://127.0.0.1:9/go.png"}})");
        // Closed before the allowlist is given the file name, so that everything written is in the
        // file.
        file.close();
        allowlist = std::make_unique<GameAllowlist>(file.fileName());
        GameAllowlist::setInstance(allowlist.get());
        ImageStore::setInstance(&images);
        Clock::setInstance(&clock);
    }
    // Runs before the fixture's members are destroyed. The three shared pointers lead to those
    // members and would otherwise point to objects that are gone.
    void TearDown() override {
        Clock::setInstance(nullptr);
        ImageStore::setInstance(nullptr);
        GameAllowlist::setInstance(nullptr);
    }

    // Reads one pixel near the top in the middle. Grabbing paints the banner, so a call also asks
    // for a missing cover and starts the fade of one that has arrived; the order of calls in a
    // test matters.
    static QColor atTop(GameBanner& banner) {
        return banner.grab().toImage().pixelColor(banner.width() / 2, 8);
    }
    // Adds up the differences of the three channels, from 0 for equal colours to 765 for black and
    // white; red and blue are 510 apart.
    static int distance(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    QTemporaryDir folder;
    std::unique_ptr<GameAllowlist> allowlist;
    ImageStore images{[](QUrl url, qint64) -> QCoro::Task<QByteArray> {
        co_return url.path() == QStringLiteral("/go.png") ? stripedPng()
                                                          : belmiq::testing::pngBytes(QSize(64, 64), Qt::red);
    }};
    // The fade reads this clock, so it moves only when a test calls advance().
    ManualClock clock;
    const QList<Answer> chess{{QStringLiteral("chess"), QStringLiteral("Chess"), 10}};
    const QList<Answer> go{{QStringLiteral("go"), QStringLiteral("Go"), 10}};
};

TEST_F(GameBannerArtTest, ACoverThatArrivesFadesInOver150MsAndOneAlreadyThereShowsAtOnce) {
    GameBanner first(chess, QStringLiteral("ada"));
    first.resize(300, GameBanner::kHeight);
    // Set up before the first paint, so the signal can't come before anyone listens.
    QSignalSpy decoded(&images, &ImageStore::imageReady);
    const QColor washed = atTop(first); // asks for the cover
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return decoded.count() > 0; }));
    EXPECT_EQ(atTop(first), washed) << "the fade starts from nothing";
    // 64 of the 150 ms have passed, so the cover is partly in. The next 100 ms make 164, past the
    // end, and a further 100 must change nothing.
    clock.advance(64);
    const QColor halfway = atTop(first);
    clock.advance(100);
    const QColor whole = atTop(first);
    EXPECT_GT(distance(halfway, washed), 10);
    EXPECT_GT(distance(whole, washed), distance(halfway, washed) + 10);
    clock.advance(100);
    EXPECT_EQ(atTop(first), whole) << "done after 150 ms";

    // The cover is in the store by now, so the first paint already shows it in full and no time
    // has to pass.
    GameBanner second(chess, QStringLiteral("ada"));
    second.resize(300, GameBanner::kHeight);
    EXPECT_EQ(atTop(second), whole) << "a cover in the store at the first paint does not fade";
}

// The banner keeps what it drew: after each change a card shows what a card made for the new
// state shows, nothing of the old one.
TEST_F(GameBannerArtTest, ACardsBannerShowsWhatANewCardWouldAfterEachChange) {
    Person ada;
    ada.id = QStringLiteral("u-ada");
    ada.username = QStringLiteral("ada");
    // Neither game has art in the allowlist, so no cover arrives in between to change the picture.
    ada.answers.games = {Answer{QStringLiteral("draughts"), QStringLiteral("Draughts"), 30},
                         Answer{QStringLiteral("backgammon"), QStringLiteral("Backgammon"), 10}};
    // Starts as a copy of ada and then differs in id, name and games, so the banner has to change
    // from two panels to one.
    Person bob = ada;
    bob.id = QStringLiteral("u-bob");
    bob.username = QStringLiteral("bob");
    bob.answers.games = {Answer{QStringLiteral("backgammon"), QStringLiteral("Backgammon"), 10}};
    // Only what the banner paints, on nothing.
    const auto bannerOf = [](PersonCard& card) {
        // Renders the banner without the window background and onto a transparent image, so what
        // the banner leaves unpainted stays transparent and the corner check below can see it.
        QImage image(card.banner()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        card.banner()->render(&image, {}, {}, QWidget::RenderFlags());
        return image;
    };
    const struct {
        const char* change;
        std::function<void(PersonCard&)> apply;
        Person person;
        int width;
        bool light;
    } cases[] = {
        {"shown for someone else", [&](PersonCard& card) { card.rebind(bob, {}, {}); }, bob, 352, false},
        {"made narrower", [](PersonCard& card) { card.resize(300, 480); }, ada, 300, false},
        {"the palette turned light",
         [](PersonCard&) { AppColors::setPalette(paletteFor(AppThemeType::blue, true)); }, ada, 352, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Set for every case, because the last one turns the palette light and the card must start
        // from the dark one.
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        PersonCard card(ada, {}, {});
        card.resize(352, 480);
        card.show();
        // Makes the banner draw once in the old state, so that there is something kept which the
        // change must replace.
        const QImage before = bannerOf(card);
        c.apply(card);
        // Made after the change, so it is built under the same palette as the changed card now
        // has.
        PersonCard fresh(c.person, {}, {});
        fresh.resize(c.width, 480);
        fresh.show();
        const QImage expected = bannerOf(fresh);
        // If the change made no difference, the comparison below would also pass for a banner that
        // never redrew.
        EXPECT_NE(expected, before) << "the change shows in the banner";
        EXPECT_EQ(bannerOf(card), expected);
        // The rounded corner is the card's: the banner leaves it untouched.
        EXPECT_EQ(qAlpha(expected.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(expected.pixel(c.width / 2, 0)), 255);
    }
}

// Hiding and showing a card with nothing changed must bring back the same pixels, since the grid
// hides and shows its cards as they leave and enter the view.
TEST_F(GameBannerArtTest, ACardShownAgainShowsItsBannerAsBefore) {
    Person ada;
    ada.id = QStringLiteral("u-ada");
    ada.username = QStringLiteral("ada");
    ada.answers.games = {Answer{QStringLiteral("draughts"), QStringLiteral("Draughts"), 30}};
    PersonCard card(ada, {}, {});
    card.resize(352, 480);
    card.show();
    const QImage shown = card.banner()->grab().toImage();
    card.hide(); // as the grid keeps a card scrolled away
    card.show();
    EXPECT_EQ(card.banner()->grab().toImage(), shown);
}

TEST_F(GameBannerArtTest, TheCoverGrowsWhileTheCardIsHoveredAndComesBackAfter) {
    // The striped cover is needed here: scaling moves the bands, while the plain red one would
    // look the same.
    GameBanner banner(go, QStringLiteral("ada"));
    banner.resize(300, GameBanner::kHeight);
    QSignalSpy decoded(&images, &ImageStore::imageReady);
    banner.grab(); // asks for the cover
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return decoded.count() > 0; }));
    banner.grab(); // the cover starts fading in
    // 200 ms is more than the fade takes, so from here a change in the picture comes from the
    // hover and not from the fade.
    clock.advance(200);
    const QImage resting = banner.grab().toImage();
    banner.setHovered(true);
    // The clock stands still while this waits, so the growth doesn't depend on advance(). The
    // exact comparison works because the scale ends on the target value itself.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return banner.artScale() == 1.06; }));
    EXPECT_NE(banner.grab().toImage(), resting);
    banner.setHovered(false);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return banner.artScale() == 1.0; }));
    // Back at scale 1.0 the picture has to equal the one before the hover, pixel by pixel.
    EXPECT_EQ(banner.grab().toImage(), resting);
}

} // namespace
