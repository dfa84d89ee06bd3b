/*
 * Exercises the directory of people who list themselves: searching it, saving and hiding one's own
 * entry, hiding others, and the catalogue of answers to choose from. Before each test the fixture
 * signs in and writes three entries straight into the server's state, two of them visible, so that
 * results can be compared with known names. The calls then go through PeopleService to the server,
 * and request counts show when the service answered without asking it. Failures are expected as
 * plain fallback values, not exceptions.
 */
#include "core/services/people_service.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class PeopleServiceTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        list("u-90", "kasia", {"pl", "en"}, {"chess"}, {"rock & roll"});
        list("u-91", "jan", {"pl"}, {"go"}, {});
        // Listed but not visible. This entry also has the language "pl", so it would show up in
        // the results and counts below if visibility were ignored.
        list("u-92", "hidden", {"pl"}, {}, {}, false);
    }
    // Writes an entry into the server's state without going through the API, so the tests can have
    // other people listed without signing in as them.
    void list(const char* id, const char* username, QStringList langs, QStringList games, QStringList interests,
              bool visible = true) {
        const auto answers = [](const QStringList& slugs) {
            // Made as an array from the start, so that an entry without answers holds [] and not
            // null.
            Json list = Json::array();
            for (const QString& slug : slugs)
                list.push_back({{"slug", slug}, {"label", slug}});
            return list;
        };
        // The username lives in the profile and the answers in the listing, so both have to be
        // written for a person to be found by name.
        server->state().profiles[id] = {{"username", username}};
        server->account().people.listings[id] = {
            {"listed", true},
            {"visible", visible},
            {"answers", {{"langs", answers(langs)}, {"games", answers(games)}, {"interests", answers(interests)}}}};
    }
    static QStringList usernames(const PeoplePage& page) {
        QStringList names;
        for (const Person& person : page.people)
            names.append(person.username);
        return names;
    }

    PeopleService people{config};
};

} // namespace

TEST_F(PeopleServiceTest, ListsBySearchAndChosenAnswersWithEachValueKeptWhole) {
    // Values within one facet are alternatives, while different facets must all match: "en" or
    // "de" finds kasia through "en", whereas "pl" fits both people and "go" then leaves jan. The
    // search text is trimmed and ignores case, so " KAS " finds kasia and two spaces filter
    // nothing. Values with &, = or a space must arrive whole; "go=chess" is one answer that nobody
    // gave, so the result is empty.
    const struct {
        const char* name;
        QString search;
        QStringList langs, games, interests;
        QStringList expected;
    } cases[] = {
        {"everyone listed and visible", "  ", {}, {}, {}, {"kasia", "jan"}},
        {"search text", " KAS ", {}, {}, {}, {"kasia"}},
        {"any chosen language", "", {"en", "de"}, {}, {}, {"kasia"}},
        {"a value with & and a space", "", {}, {}, {"rock & roll"}, {"kasia"}},
        {"a value with =", "", {}, {"go=chess"}, {}, {}},
        {"two facets", "", {"pl"}, {"go"}, {}, {"jan"}},
    };
    for (const auto& row : cases) {
        const PeoplePage page = awaitTask(people.list(row.search, row.langs, row.games, row.interests));
        EXPECT_EQ(usernames(page), row.expected) << row.name;
        EXPECT_EQ(page.total, row.expected.size()) << row.name;
    }
}

TEST_F(PeopleServiceTest, TheOwnListingIsSavedOnlyWithALanguage) {
    EXPECT_FALSE(awaitTask(people.loadMine()).listed);
    PersonAnswers answers;
    answers.games = {Answer{"chess", "Chess", 3}, Answer{"go", "Go", 0}};
    EXPECT_EQ(awaitTask(people.saveMine(answers)), std::nullopt);
    // Without a language the service gives up before sending anything, hence no PUT at all.
    EXPECT_EQ(server->api().requestCount("PUT /people/me"), 0);

    answers.langs = {Answer{"pl", "Polish", 0}};
    const std::optional<MyListing> saved = awaitTask(people.saveMine(answers));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->listed);
    ASSERT_EQ(saved->answers.games.size(), 2);
    EXPECT_EQ(saved->answers.games[0].weight, 3);
    EXPECT_EQ(saved->answers.games[1].weight, 0) << "a game of weight 0 is sent without a weight";

    EXPECT_TRUE(awaitTask(people.setVisible(false)));
    EXPECT_FALSE(awaitTask(people.loadMine()).visible);
    // The own answers are pl, chess and go. Kasia shares pl and chess, and jan shares pl and go,
    // so the count is 2 whichever of them comes first.
    EXPECT_EQ(awaitTask(people.list("", {"pl"}, {}, {})).people.first().sharedCount, 2) << "pl and chess";
}

TEST_F(PeopleServiceTest, FacetsCatalogueAndHiding) {
    const QList<FacetOption> options = awaitTask(people.facets());
    const auto polish = std::find_if(options.begin(), options.end(), [](const FacetOption& option) {
        return option.facet == Facet::lang && option.slug == "pl";
    });
    ASSERT_NE(polish, options.end());
    // Kasia and jan. The hidden entry has "pl" too, but is not counted.
    EXPECT_EQ(polish->count, 2);
    EXPECT_EQ(awaitTask(people.catalogue(Facet::game, 10, " ch ")).size(), 1);
    // Chess and go are both on offer, so a limit of 1 visibly cuts the list.
    EXPECT_EQ(awaitTask(people.catalogue(Facet::game, 1)).size(), 1);

    EXPECT_TRUE(awaitTask(people.hide("u-90")));
    // Hiding takes a person out of the signed-in user's results, and unhide() below brings the
    // total back to 2.
    EXPECT_EQ(usernames(awaitTask(people.list("", {}, {}, {}))), QStringList{"jan"});
    EXPECT_TRUE(awaitTask(people.unhide("u-90")));
    EXPECT_EQ(awaitTask(people.list("", {}, {}, {})).total, 2);
}

TEST_F(PeopleServiceTest, AServerWithNobodyListedOffersItsCuratedAnswersAndASaveKeepsTheirLabels) {
    // Removes the entries made in SetUp(), so the answers offered below cannot come from what
    // people have listed.
    server->account().people.listings = Json::object();
    const QList<Answer> languages = awaitTask(people.catalogue(Facet::lang, 32));
    for (const Answer& language : {Answer{"en", "English", 0}, Answer{"ar", "Arabic", 0}}) {
        const qsizetype at = languages.indexOf(language);
        // indexOf() gives -1 when nothing matches; the ASSERT stops the test before that is used
        // as an index.
        ASSERT_GE(at, 0) << language.slug.toStdString();
        EXPECT_EQ(languages[at].label, language.label);
    }
    const QList<Answer> games = awaitTask(people.catalogue(Facet::game, 5, "stardew"));
    ASSERT_EQ(games.size(), 1) << "found by its label";
    EXPECT_EQ(games[0].label, "Stardew Valley");
    EXPECT_FALSE(awaitTask(people.catalogue(Facet::interest, 5)).isEmpty());

    PersonAnswers answers;
    answers.langs = {Answer{"pl", "Polish", 0}};
    answers.games = {games[0]};
    const std::optional<MyListing> saved = awaitTask(people.saveMine(answers));
    ASSERT_TRUE(saved.has_value());
    // value(0) gives a default Answer when the list is empty, so a lost answer fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(saved->answers.langs.value(0).label, "Polish");
    EXPECT_EQ(saved->answers.games.value(0).label, "Stardew Valley");
}

TEST_F(PeopleServiceTest, SelfHostedModeAndFailuresAnswerTheFallback) {
    // The endpoints were set up in core mode, yet the mode is checked at each call: the list is
    // empty and the core server sees no request.
    AppModeController::enterRivovur();
    EXPECT_TRUE(awaitTask(people.list("", {}, {}, {})).people.isEmpty());
    EXPECT_FALSE(awaitTask(people.hide("u-90")));
    EXPECT_EQ(server->api().requestCount("GET /people"), 0);
    AppModeController::exitToCore();

    // Here "langs" is a string where a list is expected. Kasia and jan are still listed correctly,
    // but the whole page is given up, not just this entry.
    server->account().people.listings["u-93"] = {{"listed", true}, {"answers", {{"langs", "not a list"}}}};
    EXPECT_TRUE(awaitTask(people.list("", {}, {}, {})).people.isEmpty()) << "one malformed entry fails the call";
    QCoro::waitFor(tokens->clearTokens());
    // Signed out, the call cannot succeed; the fallback listing counts as visible.
    EXPECT_TRUE(awaitTask(people.loadMine()).visible);
}
