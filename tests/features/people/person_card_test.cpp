/*
 * Checks the person card and the scrolling strip of answers inside it. The card is built from a
 * person, the viewer's own answers and a set of callbacks, and the tests read back its texts or
 * watch which callbacks fire. The strip is also tested alone at a fixed 300 × 29 pixels, where its
 * offset decides which arrows and fades appear. Layout results are read only after the widget has
 * been sized, shown and given a round of events, and paging is polled because the offset need not
 * arrive at once.
 */
#include "core/l10n/translations.h"
#include "features/people/widgets/facet_strip.h"
#include "features/people/widgets/person_card.h"
#include "tests/features/people/people_test_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::peopleText;

namespace {

// Each answer pairs the lowercased label with the label itself, as "english" with "English". Two
// lists built from the same label therefore hold matching entries, which the shared-answer test
// relies on.
QList<Answer> cardAnswers(std::initializer_list<const char*> labels) {
    QList<Answer> list;
    for (const char* label : labels)
        list.append(Answer{QString::fromLatin1(label).toLower(), QString::fromLatin1(label), 0});
    return list;
}

// The defaults describe a stranger with nothing in common with the viewer. Interests are left out
// on purpose of the test that expects an empty interest strip.
Person cardPerson(const QString& id, FriendState state = FriendState::none, qint64 shared = 0) {
    Person p;
    p.id = id;
    p.username = id;
    p.friendState = state;
    p.sharedCount = shared;
    p.answers.langs = cardAnswers({"English", "Polish"});
    p.answers.games = cardAnswers({"Chess"});
    return p;
}

} // namespace

TEST(PersonCardTest, TheFooterShowsTheFriendStateAndTheCountPillTheSharedAnswers) {
    // Every state fills exactly one of the two columns: states the viewer can act on get a button,
    // and the others get a chip that only informs.
    const struct {
        FriendState state;
        QString button; // empty: no button
        QString chip;   // empty: no chip
    } cases[] = {
        {FriendState::none, peopleText("add_friend"), {}},
        {FriendState::pendingIn, peopleText("accept"), {}},
        {FriendState::pendingOut, {}, peopleText("people_request_sent")},
        {FriendState::friends, {}, peopleText("friends")},
        {FriendState::blocked, {}, peopleText("blocked")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.state).toStdString());
        PersonCard card(cardPerson(QStringLiteral("u-1"), c.state), {}, {});
        // A missing button is read as an empty string, so presence and label are compared in one
        // step and no null pointer is followed.
        EXPECT_EQ(card.friendButton() ? card.friendButton()->text() : QString(), c.button);
        EXPECT_EQ(card.sentChipText(), c.chip);
    }
    PersonCard fresh(cardPerson(QStringLiteral("u-2"), FriendState::none, 0), {}, {});
    EXPECT_EQ(fresh.sharedText(), peopleText("people_new_here"));
    EXPECT_FALSE(fresh.sharedHighlighted());
    // The viewer's answers are empty here and the pill still says 3, so the number comes from the
    // person's sharedCount and is not worked out from the two answer lists.
    PersonCard matched(cardPerson(QStringLiteral("u-3"), FriendState::none, 3), {}, {});
    EXPECT_EQ(matched.sharedText(), l10n::trArgs(QStringLiteral("people_shared_count"),
                                                 {{QStringLiteral("n"), QStringLiteral("3")}}));
    EXPECT_TRUE(matched.sharedHighlighted());
}

TEST(PersonCardTest, EveryActionIsRaisedNotCarriedOut) {
    QStringList raised;
    PersonCardActions actions;
    // Walks over the callbacks through pointers to members and gives each a recorder that appends
    // its own name. The first pair fixes the element type, so a callback added to this list must
    // have the same type as addFriend. Both "add" and "report" are reached by mouse clicks below,
    // the other four through the menu.
    for (auto [slot, name] : {std::pair{&PersonCardActions::addFriend, "add"},
                              {&PersonCardActions::hide, "hide"},
                              {&PersonCardActions::block, "block"},
                              {&PersonCardActions::report, "report"},
                              {&PersonCardActions::viewProfile, "profile"},
                              {&PersonCardActions::copyUsername, "copy"}})
        actions.*slot = [&raised, name] { raised.append(QString::fromLatin1(name)); };
    PersonCard card(cardPerson(QStringLiteral("u-1")), {}, actions);
    card.resize(352, 336);
    card.show();
    QTest::mouseClick(card.friendButton(), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QAbstractButton*>(QStringLiteral("person_report")), Qt::LeftButton);
    // The menu is never opened on screen. Its entries are found by object name and triggered
    // directly, so renaming an entry's object breaks this test.
    QMenu* menu = card.buildMenu(&card);
    for (const char* entry : {"profile", "copy", "hide", "block"})
        menu->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    // Compares order and count as well as names, so an action raised twice would fail too.
    EXPECT_EQ(raised, QStringList({"add", "report", "profile", "copy", "hide", "block"}));
    delete menu;
}

TEST(PersonCardTest, SharedAnswersComeFirstAndALongNameIsCutWithTheWholeNameOnHover) {
    Person p = cardPerson(QStringLiteral("u-1"));
    // German is last in the person's list and the only answer the viewer also has. It must move to
    // the front while English and Polish keep their order behind it.
    p.answers.langs = cardAnswers({"English", "Polish", "German"});
    PersonAnswers mine;
    mine.langs = cardAnswers({"German"});
    PersonCard card(p, mine, {});
    card.resize(352, 336);
    card.show();
    QApplication::processEvents();
    FacetStrip* langs = card.strip(Facet::lang);
    ASSERT_TRUE(langs);
    EXPECT_EQ(langs->objectName(), QStringLiteral("strip-lang"));
    EXPECT_EQ(langs->pillLabels(), QStringList({"German", "English", "Polish"}));
    EXPECT_EQ(langs->sharedCount(), 1);
    EXPECT_TRUE(card.strip(Facet::interest)->isEmpty()) << "no interests: the empty text";
    EXPECT_TRUE(card.nameToolTip().isEmpty()) << "a short name is not cut";

    // Words, and one stretch with no place to break (a hyphen before a digit is none), which
    // would otherwise run past the card's edge on one line.
    for (const QString& name :
         {QStringLiteral("Bartholomew Maximilian Fitzgerald-Montgomery the Third of Lower Wessex"),
          QStringLiteral("16618e9a-7db2-46d6-8406-4987ee8f1c2d-0042-1234-5678-9012")}) {
        SCOPED_TRACE(name.toStdString());
        Person longName = p;
        // The display name, not the username "u-1", is what gets cut and what the tool tip
        // repeats, with the tag added after " #".
        longName.displayName = name;
        longName.tag = QStringLiteral("0042");
        PersonCard cut(longName, mine, {});
        cut.resize(352, 336);
        cut.show();
        // Whether a name is cut depends on the width it is given, so the layout must have run
        // before the tool tip is read.
        QApplication::processEvents();
        EXPECT_EQ(cut.nameToolTip(), name + QStringLiteral(" #0042"));
    }
}

TEST(FacetStripTest, FadesAndArrowsShowOnlyWhereTheRowRunsOn) {
    FacetStrip fits(Facet::game, cardAnswers({"Go"}), {}, FacetStrip::labelColumnWidth(), 29);
    fits.resize(300, 29);
    fits.show();
    QApplication::processEvents();
    EXPECT_FALSE(fits.canScrollBack());
    EXPECT_FALSE(fits.canScrollOn());
    // Arrows depend on the mouse being over the strip. The enter event is sent by hand so the
    // result does not hang on where the real pointer is, and the same event serves the second
    // strip below.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&fits, &enter);
    EXPECT_TRUE(fits.arrowRect(1).isEmpty()) << "a row that fits has no arrows even under the mouse";

    FacetStrip runs(Facet::game, cardAnswers({"Chess", "Go", "Checkers"}),
                    cardAnswers({"Backgammon", "Mahjong", "Shogi", "Bridge"}), FacetStrip::labelColumnWidth(),
                    29);
    runs.resize(300, 29);
    runs.show();
    QApplication::processEvents();
    // Text widths vary with the font, so the exact overflow is not known, but every check after
    // this one needs a row that is too long.
    ASSERT_GT(runs.maxOffset(), 0);
    EXPECT_FALSE(runs.canScrollBack());
    EXPECT_TRUE(runs.canScrollOn());
    QApplication::sendEvent(&runs, &enter);
    // The argument is a direction: -1 is the arrow back to the start, 1 the arrow onward. At
    // offset 0 only the onward one has a rectangle.
    EXPECT_TRUE(runs.arrowRect(-1).isEmpty());
    EXPECT_FALSE(runs.arrowRect(1).isEmpty());

    runs.scrollTo(0.4);
    EXPECT_FALSE(runs.canScrollBack()) << "within half a pixel of the start counts as the start";
    // The same half-pixel tolerance holds at the far end, which keeps a fractional offset from
    // leaving an arrow that leads nowhere.
    runs.scrollTo(runs.maxOffset() - 0.4);
    EXPECT_FALSE(runs.canScrollOn());
    runs.scrollTo(0);
    runs.page(1);
    // One page is 80 % of the viewport, cut short by the end of the row. With a viewport of 200, a
    // page lands at 160, or at 90 if maxOffset is 90.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return runs.offset() > 0 && runs.offset() == std::min(runs.maxOffset(), runs.viewportWidth() * 0.8);
    }));
    // Two calls follow each other with no wait between them and must still settle exactly on
    // maxOffset.
    runs.page(1);
    runs.page(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs.offset() == runs.maxOffset(); }))
        << "paging stops at the end";

    // This strip is neither sized nor shown, so an empty one must report no overflow before any
    // layout has happened.
    FacetStrip empty(Facet::interest, {}, {}, FacetStrip::labelColumnWidth(), 29);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.maxOffset(), 0);
}

TEST(FacetStripTest, RightToLeftPutsTheLabelAndTheStartArrowOnTheRight) {
    FacetStrip strip(Facet::game, cardAnswers({"Chess", "Go", "Checkers"}),
                     cardAnswers({"Backgammon", "Mahjong", "Shogi"}), FacetStrip::labelColumnWidth(), 29);
    strip.setLayoutDirection(Qt::RightToLeft);
    strip.resize(300, 29);
    strip.show();
    QApplication::processEvents();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&strip, &enter);
    // 150 is the middle of the 300-pixel strip, so a centre below it lies in the left half.
    EXPECT_LT(strip.arrowRect(1).center().x(), 150) << "the row runs on toward the left";
    // The back arrow has no rectangle at the start of the row, so the strip is moved to its end
    // first.
    strip.scrollTo(strip.maxOffset());
    const QRectF back = strip.arrowRect(-1);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_GT(back.center().x(), 150);
    // In right-to-left layout the label column fills the last part of the width, so 300 minus its
    // width is the column's left edge.
    EXPECT_LT(back.right(), 300 - strip.labelColumnWidth()) << "beside the label column at the right";
    QTest::mouseClick(&strip, Qt::LeftButton, {}, back.center().toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip.offset() < strip.maxOffset(); }))
        << "it pages toward the start";
}
