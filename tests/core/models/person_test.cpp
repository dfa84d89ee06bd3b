/*
 * Checks how people, their answers, listings and discovery counters are built from JSON, and how
 * the resulting values behave when copied, compared or written back. Inputs are inline JSON texts,
 * and lists of answers are flattened to short strings so that one comparison covers content and
 * order. The first test also installs recording hooks, because reading a person reports cosmetic
 * data as a side effect.
 */
#include "core/models/discovery_facets.h"
#include "core/models/person.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

QStringList slugs(const QList<Answer>& answers) {
    QStringList result;
    for (const Answer& answer : answers)
        result << answer.slug;
    return result;
}

// Prefixing the facet lets one list comparison check facet, slug and order together: the slug
// chess under games becomes game:chess.
QStringList described(const QList<FacetAnswer>& answers) {
    QStringList result;
    for (const auto& [answer, facet] : answers)
        result << facetWireName(facet) + ":" + answer.slug;
    return result;
}

} // namespace

TEST(Person, AnIdAloneReadsAsDefaultsAndOnlyNamesTheAvatarOwner) {
    // Must exist before the first read, since the calls are made while fromJson runs.
    RecordingCosmeticHooks hooks;
    const Person person = Person::fromJson(json(R"({"id": "p1"})"));
    EXPECT_EQ(person.username, "");
    EXPECT_EQ(person.status, "offline");
    EXPECT_EQ(person.sharedCount, 0);
    EXPECT_EQ(person.friendState, FriendState::none);
    EXPECT_TRUE(person.answers.isEmpty());
    EXPECT_EQ(hooks.calls, QStringList{"avatar:p1:<none>"});

    // The recorder only appends, so without this the second expectation would also see the first
    // person's avatar call.
    hooks.calls.clear();
    // A key that is present counts even when its value is null: worn_banner_id is logged as
    // banner:p1:null, while the first person, without the key, caused no banner call. The clan_tag
    // leads to no clan call. The expected list also fixes the order tint, banner, avatar.
    Person::fromJson(json(R"({"id": "p1", "accent_color": "#112233", "worn_banner_id": null, "clan_tag": "ABC"})"));
    EXPECT_EQ(hooks.calls, (QStringList{"tint:p1:#112233/<none>", "banner:p1:null", "avatar:p1:<none>"}));
}

TEST(Person, FriendStatesAndNames) {
    const struct {
        const char* wire;
        FriendState state;
    } cases[] = {
        {"pending_out", FriendState::pendingOut}, {"pending_in", FriendState::pendingIn},
        {"friends", FriendState::friends},        {"blocked", FriendState::blocked},
        {"Friends", FriendState::none},           {"", FriendState::none},
    };
    // Matching is case-sensitive, so Friends with a capital falls back to none just as the empty
    // text does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(Person::fromJson(Json{{"friend_state", c.wire}}).friendState, c.state);
    }
    EXPECT_EQ(toString(FriendState::pendingOut), "FriendState.pendingOut");

    const Person tagged = Person::fromJson(json(R"({"id": "p", "username": "ann", "tag": "0042"})"));
    EXPECT_EQ(tagged.taggedName(), "ann#0042");
    // The display name is used only together with a tag: Ann and 7 give Ann#7, but with no tag the
    // result is the username ann, not Ann.
    EXPECT_EQ(Person::fromJson(json(R"({"username": "ann", "display_name": "Ann", "tag": "7"})")).taggedName(), "Ann#7");
    EXPECT_EQ(Person::fromJson(json(R"({"username": "ann", "display_name": "Ann"})")).taggedName(), "ann");
    EXPECT_EQ(tagged.copyWith(FriendState::friends).friendState, FriendState::friends);
    // Equality ignores the friend state. The copy is friends and the source is not, yet they
    // compare equal, so a changed state has to be checked on its own.
    EXPECT_EQ(tagged.copyWith(FriendState::friends), tagged);
}

TEST(Person, ProfileMapHasNoIdAndAccentsOnlyWhenSet) {
    const Person person = Person::fromJson(json(R"({"id": "p", "username": "ann", "accent_color": "#102030"})"));
    // Comparing the serialized text fixes the key order too. Unset members appear as null, but an
    // unset secondary accent is left out.
    EXPECT_EQ(serializeJson(person.toProfileJson()),
              QByteArray(R"({"username":"ann","display_name":null,"avatar_url":null,"status":"offline",)"
                         R"("status_message":null,"last_seen":null,"worn_hat_id":null,"accent_color":"#102030"})"));
}

TEST(PersonAnswers, ToggleAndSharing) {
    // The chess label differs from the person's below and the two still match, so labels play no
    // part in sharing.
    const PersonAnswers mine = PersonAnswers::fromJson(
        json(R"({"langs": [{"slug": "en", "label": "English"}], "games": [{"slug": "chess", "label": "Other label"}]})"));
    const Person person = Person::fromJson(json(R"({"id": "p", "answers": {
        "langs": [{"slug": "de"}, {"slug": "en"}], "games": [{"slug": "chess", "label": "Chess", "weight": 2}],
        "interests": [{"slug": "art"}]}})"));
    EXPECT_EQ(person.answers.total(), 4);
    EXPECT_TRUE(mine.contains(Facet::game, "chess"));
    // The person's four answers split in two: en and chess are shared, de and art are not. Both
    // results list languages first.
    EXPECT_EQ(described(person.sharedWith(mine)), (QStringList{"lang:en", "game:chess"}));
    EXPECT_EQ(described(person.notSharedDetailWith(mine)), (QStringList{"lang:de", "interest:art"}));

    const PersonAnswers three = PersonAnswers::fromJson(json(R"({"langs": [{"slug": "a"}, {"slug": "b"}, {"slug": "c"}]})"));
    const Answer b{"b", "B", 0};
    // Toggling removes a slug that is present and otherwise appends it, so b taken out of a, b, c
    // and put back ends up last. The labels differ here too, so the slug decides.
    EXPECT_EQ(slugs(three.toggle(Facet::lang, b).langs), (QStringList{"a", "c"}));
    EXPECT_EQ(slugs(three.toggle(Facet::lang, b).toggle(Facet::lang, b).langs), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(slugs(three.toggle(Facet::game, b).games), QStringList{"b"});
    // Each toggle returned a new value; the source still holds its three languages in their first
    // order.
    EXPECT_EQ(slugs(three.langs), (QStringList{"a", "b", "c"}));

    EXPECT_TRUE(PersonAnswers::fromJson(Json()).isEmpty());
    EXPECT_THROW(PersonAnswers::fromJson(json(R"({"langs": [1]})")), JsonFormatError);
    // Only the named list is replaced: three languages stay and one game is added, which makes 4.
    EXPECT_EQ(three.copyWith({.games = QList<Answer>{b}}).total(), 4);
}

TEST(MyListing, ListedIsStrictVisibleDefaultsToTrue) {
    EXPECT_FALSE(MyListing::fromJson(json(R"({"listed": "yes"})")).listed);
    EXPECT_TRUE(MyListing::fromJson(json(R"({"listed": true, "visible": null})")).visible);
    EXPECT_FALSE(MyListing::fromJson(json(R"({"visible": false})")).visible);
    EXPECT_TRUE(MyListing::fromJson(json("{}")).copyWith(false).listed == false);
    // visible starts as true, so this shows that copyWith changed it; listed was false already.
    EXPECT_FALSE(MyListing::fromJson(json("{}")).copyWith(false).visible);
}

TEST(FacetOption, NamesAKnownFacetOrIsDropped) {
    // An unknown or missing facet gives an empty result, not an exception. Once the facet is
    // known, a wrongly typed count does throw, as the "3" below shows.
    EXPECT_FALSE(FacetOption::fromJson(json(R"({"facet": "languages"})")));
    EXPECT_FALSE(FacetOption::fromJson(json("{}")));
    const auto option = FacetOption::fromJson(json(R"({"facet": "lang"})"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->facet, Facet::lang);
    EXPECT_EQ(option->slug, "");
    EXPECT_THROW(FacetOption::fromJson(json(R"({"facet": "lang", "count": "3"})")), JsonFormatError);
    EXPECT_EQ(facetFromWire(QString("interest")), Facet::interest);
    EXPECT_EQ(facetLabelKey(Facet::game), "people_facet_plays");
    EXPECT_EQ(toString(Facet::interest), "Facet.interest");
}

TEST(DiscoveryFacets, ReadsCountersAndFailsOnARealNumber) {
    const DiscoveryFacets facets = DiscoveryFacets::fromJson(json(R"({"online_total": 3, "total": 12,)"
        R"( "categories": [{"slug": "games", "count": 4}], "top_tags": [{"tag": "rpg", "count": 2}]})"));
    EXPECT_EQ(facets.total, 12);
    EXPECT_EQ(facets.categories.front().slug, "games");
    EXPECT_EQ(facets.topTags.front().count, 2);
    // 12.0 has a whole value but is a real number in JSON, and the counter takes integers only.
    EXPECT_THROW(DiscoveryFacets::fromJson(json(R"({"total": 12.0})")), JsonFormatError);
    EXPECT_THROW(DiscoveryFacets::fromJson(json(R"({"top_tags": [1]})")), JsonFormatError);
    EXPECT_EQ(DiscoveryFacets::empty().total, 0);
    EXPECT_TRUE(DiscoveryFacets::empty().categories.isEmpty());
}
