/*
 * Checks the wording that people screens derive from raw profile data: the last-seen phrase, the
 * presence line, and the headline and row layout of the invitation banner. A manual clock is
 * installed for the whole process before each clock-based test, and timestamps are counted back
 * from it, so a case can sit exactly on a boundary such as 24 hours. Expected strings are built
 * from translation keys, so the tests pin the choice of key and its arguments rather than the
 * English words.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/invitation_banner.h"
#include "tests/features/people/people_test_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::peopleText;

namespace {

// The phrase is itself a translated text placed inside a second one. This lets one table entry
// check both peopleLastSeen, which gives the bare phrase, and peoplePresenceLine, which gives the
// sentence around it.
QString lastSeenLine(const QString& when) {
    return l10n::trArgs(QStringLiteral("people_presence_last_seen"), {{QStringLiteral("when"), when}});
}

// The number goes in as plain digits with no grouping by locale, so 23 becomes "23".
QString textsWithN(const char* key, int n) {
    return l10n::trArgs(QString::fromLatin1(key), {{QStringLiteral("n"), QString::number(n)}});
}

// Without a name the friendProfile stays unset, which differs from a profile with an empty
// username. The banner test uses this to mix requests that have a profile with ones that have
// none.
Friend textsRequest(const QString& id, const std::optional<QString>& name) {
    Friend row;
    row.id = id;
    row.userId = QStringLiteral("u-") + id;
    row.status = QStringLiteral("pending");
    if (name) {
        FriendProfile profile;
        profile.id = row.userId;
        profile.username = *name;
        row.friendProfile = profile;
    }
    return row;
}

class PeopleTextsTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The clock is a member of the fixture and dies with it, so the process-wide instance must be
    // reset here or it would point at a destroyed object.
    void TearDown() override { Clock::setInstance(nullptr); }
    // Counts back from the manual clock. A negative argument gives a moment ahead of it: ago(-90)
    // adds 5400 seconds.
    QString ago(qint64 minutes) const {
        return clock.now().addSecs(-minutes * 60).toString(Qt::ISODateWithMs);
    }

    ManualClock clock;
};

} // namespace

TEST_F(PeopleTextsTest, LastSeenCountsWholeHoursAndDaysTowardZero) {
    // Partial units are dropped, never rounded up: 1439 minutes is still 23 hours, and 47 h 59 min
    // is one whole day, hence "yesterday". Day counts run from 2 to 29, and from 30 days on the
    // vague phrase takes over, which also covers a missing or unreadable date. "Yesterday" is
    // lowercased because it lands inside a sentence.
    const struct {
        const char* name;
        std::optional<QString> lastSeen;
        QString when;
    } cases[] = {
        {"59 minutes", ago(59), peopleText("people_presence_recently")},
        {"in the future", ago(-90), peopleText("people_presence_recently")},
        {"one hour", ago(60), textsWithN("people_presence_hours", 1)},
        {"23 h 59 min", ago(23 * 60 + 59), textsWithN("people_presence_hours", 23)},
        {"24 hours", ago(24 * 60), peopleText("yesterday").toLower()},
        {"47 h 59 min", ago(47 * 60 + 59), peopleText("yesterday").toLower()},
        {"48 hours", ago(48 * 60), textsWithN("people_presence_days", 2)},
        {"29 days", ago(29 * 24 * 60), textsWithN("people_presence_days", 29)},
        {"30 days", ago(30 * 24 * 60), peopleText("people_presence_a_while_ago")},
        {"missing", std::nullopt, peopleText("people_presence_a_while_ago")},
        {"not a date", QStringLiteral("last tuesday"), peopleText("people_presence_a_while_ago")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(peopleLastSeen(c.lastSeen, clock.now()), c.when);
        Person person;
        person.id = QStringLiteral("u-1");
        person.status = QStringLiteral("offline");
        person.statusMessage = QStringLiteral("brb");
        person.lastSeen = c.lastSeen;
        EXPECT_EQ(peoplePresenceLine(person, clock.now()), lastSeenLine(c.when))
            << "an offline status message is not shown";
    }
}

TEST_F(PeopleTextsTest, PresenceOfSomeoneAroundCarriesTheirTrimmedMessage) {
    // A message is trimmed before it is joined with " · ". One made only of spaces counts as no
    // message, so no separator is left hanging. The status "busy" takes its text from the
    // people_presence_dnd key.
    const struct {
        const char* status;
        std::optional<QString> message;
        QString line;
    } cases[] = {
        {"online", QStringLiteral("  raiding tonight  "),
         peopleText("people_online_now") + QStringLiteral(" · raiding tonight")},
        {"online", QStringLiteral("   "), peopleText("people_online_now")},
        {"away", std::nullopt, peopleText("people_presence_away")},
        {"busy", QStringLiteral("focus"), peopleText("people_presence_dnd") + QStringLiteral(" · focus")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Person person;
        person.id = QStringLiteral("u-2");
        person.status = QString::fromLatin1(c.status);
        person.statusMessage = c.message;
        person.lastSeen = ago(0); // a fresh heartbeat
        EXPECT_EQ(peoplePresenceLine(person, clock.now()), c.line);
    }
}

TEST_F(PeopleTextsTest, TheBannerNamesTheFirstTwoSendersAndCountsTheRest) {
    // Numbers the senders from zero, so names(5) holds name0 to name4.
    const auto names = [](int count) {
        QList<Friend> list;
        for (int i = 0; i < count; ++i)
            list.append(textsRequest(QString::number(i), QStringLiteral("name%1").arg(i)));
        return list;
    };
    const auto args = [](std::initializer_list<std::pair<QString, QString>> list) {
        return l10n::TrArgs(list);
    };
    // Five requests name two senders and give n = 3 for the rest. A sender without a profile is
    // passed over in the headline, so x and y give the one-sender text for yan, and the unnamed
    // text with n = 2 appears when nobody has a name. The avatar width follows the requests, not
    // the names: two requests take 64 in each case, and five take 92, which is 36 + 2 × 28.
    const struct {
        const char* name;
        QList<Friend> requests;
        QString headline;
        int avatarWidth;
    } cases[] = {
        {"one", names(1), l10n::trArgs(QStringLiteral("people_invites_one"), args({{"a", "name0"}})), 36},
        {"two", names(2),
         l10n::trArgs(QStringLiteral("people_invites_two"), args({{"a", "name0"}, {"b", "name1"}})), 64},
        {"five", names(5),
         l10n::trArgs(QStringLiteral("people_invites_many"),
                      args({{"a", "name0"}, {"b", "name1"}, {"n", "3"}})),
         92},
        {"one without a profile",
         {textsRequest("x", std::nullopt), textsRequest("y", QStringLiteral("yan"))},
         l10n::trArgs(QStringLiteral("people_invites_one"), args({{"a", "yan"}})),
         64},
        {"nobody named",
         {textsRequest("x", std::nullopt), textsRequest("y", std::nullopt)},
         textsWithN("people_invites_unnamed", 2),
         64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The banner is not shown or resized here, so headline and avatar width must be ready as
        // soon as it is built.
        InvitationBanner banner(c.requests, 28, {}, {});
        EXPECT_EQ(banner.headline(), c.headline);
        EXPECT_EQ(banner.avatarGroupWidth(), c.avatarWidth);
    }
}

TEST_F(PeopleTextsTest, TheReviewButtonStandsInTheRowFrom520Inside) {
    // Declared before the banner because its callbacks hold references to both counters.
    int reviews = 0;
    int dismissals = 0;
    InvitationBanner banner(
        {textsRequest("1", QStringLiteral("ada"))}, 28, [&] { ++reviews; }, [&] { ++dismissals; });
    banner.show();
    // Inside = width − 2 × inset − 2 × 16.
    for (const auto& [inside, inRow] : {std::pair{519, false}, {520, true}}) {
        SCOPED_TRACE(inside);
        // An inside width of 520 needs a banner of 520 + 56 + 32 = 608 pixels, and 607 is one too
        // few.
        banner.resize(inside + 56 + 32, 200);
        QApplication::processEvents();
        EXPECT_EQ(banner.reviewInRow(), inRow);
        const QRect review = banner.reviewButton()->geometry();
        // Ties the flag to the real layout: out of the row, the review button must start below the
        // close button's bottom edge, and in the row it must not.
        EXPECT_EQ(review.top() > banner.closeButton()->geometry().bottom(), !inRow);
    }
    banner.reviewButton()->click();
    banner.closeButton()->click();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(dismissals, 1);
}
