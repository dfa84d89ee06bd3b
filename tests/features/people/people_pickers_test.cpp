/*
 * The tests drive three layers of picking widgets through real clicks, typed text and direct
 * calls: a dropdown that filters a list it is handed, a picker that searches the server's
 * catalogue, and a stepped setup built on such pickers. The dropdown and the picker report toggles
 * through a callback, and the test's own collection holds the selection and is pushed back with
 * setState or setPicked. The fixtures stack, so the setup tests reuse the signed-in user and the
 * seeded listings of the picker tests. Since loads are asynchronous, a test waits until
 * isLoading() turns false before it checks rows or footers.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/l10n/translations.h"
#include "core/services/people_service.h"
#include "core/utils/clock.h"
#include "features/people/screens/people_setup.h"
#include "features/people/widgets/catalogue_picker.h"
#include "features/people/widgets/facet_dropdown.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/features/people/people_test_texts.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::peopleText;
using belmiq::testing::waitUntil;

namespace {

// Slugs run from g0 and labels from "Game 0", while the last value falls by one per option, so the
// list arrives already in descending order.
QList<FacetOption> pickerOptions(int count) {
    QList<FacetOption> list;
    for (int i = 0; i < count; ++i)
        list.append(FacetOption{Facet::game, QStringLiteral("g%1").arg(i), QStringLiteral("Game %1").arg(i),
                                100 - i});
    return list;
}

// A facet button in a window, whose toggles go into `selected` and back as its state.
struct DropdownHost {
    QWidget window;
    // Owned by the window through Qt parenting, so it needs no delete here.
    FacetDropdown* button;
    QSet<QString> selected;
    QList<FacetOption> all;

    // The callback captures this, so a host must stay where it was built and not be copied or
    // moved.
    explicit DropdownHost(QList<FacetOption> options)
        : all(std::move(options)) {
        window.resize(800, 600);
        button = new FacetDropdown(
            Facet::game,
            [this](const QString& slug) {
                // remove() returns false when the slug was absent, which makes this a toggle. The
                // new set has to go back through setState, as the button learns of the change from
                // there.
                if (!selected.remove(slug))
                    selected.insert(slug);
                button->setState(QStringLiteral("Plays"), all, selected);
            },
            &window);
        button->setState(QStringLiteral("Plays"), all, selected);
        // Near the top left corner of the 800 by 600 window, which leaves (700, 500) free as a
        // point to press outside the button.
        button->move(20, 20);
        window.show();
    }
    void type(const QString& text) {
        button->searchField()->setText(text);
        QApplication::processEvents(); // the panel lays its rows out
    }
};

} // namespace

TEST(FacetDropdownTest, ThePanelListsTheFirstFortyMatchesAndSaysHowManyThereAre) {
    // Queries are trimmed and matched without regard to case. " GAME 5" finds "Game 5" and "Game
    // 50" to "Game 54", hence 5 + 1 rows. With 55 options and no query the rows stop at 40 and the
    // footer gives both numbers. The footer for no match quotes the trimmed text, "Chess".
    const struct {
        const char* name;
        int options;
        QString query;
        int rows;
        QString footer;
    } cases[] = {
        {"55 options", 55, "", 40,
         l10n::trArgs(QStringLiteral("people_facet_narrow"),
                      {{QStringLiteral("shown"), "40"}, {QStringLiteral("total"), "55"}})},
        {"spaces count as empty", 12, "   ", 12,
         l10n::trArgs(QStringLiteral("people_facet_options"), {{QStringLiteral("n"), "12"}})},
        {"any case, inside the label", 55, " GAME 5", 5 + 1,
         l10n::trArgs(QStringLiteral("people_facet_options"), {{QStringLiteral("n"), "6"}})},
        {"nothing matches", 55, "  Chess ", 0,
         l10n::trArgs(QStringLiteral("people_facet_none"), {{QStringLiteral("q"), "Chess"}})},
        {"no options at all", 0, "", 0,
         l10n::trArgs(QStringLiteral("people_facet_none"), {{QStringLiteral("q"), ""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so no selection, search text or open panel carries over.
        DropdownHost host(pickerOptions(c.options));
        host.button->click();
        ASSERT_TRUE(host.button->isOpen());
        host.type(c.query);
        EXPECT_EQ(host.button->shownSlugs().size(), c.rows);
        // With no rows the list area goes away altogether and the footer alone remains.
        EXPECT_EQ(host.button->hasListArea(), c.rows > 0);
        EXPECT_EQ(host.button->footerText(), c.footer);
    }
}

TEST(FacetDropdownTest, ATickKeepsThePanelOpenAndClosingForgetsTheSearch) {
    DropdownHost host(pickerOptions(5));
    host.button->click();
    host.type(QStringLiteral("game 3"));
    // The rectangle from rowRect is used as a position inside list(), so the click must be sent to
    // that widget and not to the button or the window.
    QTest::mouseClick(host.button->list(), Qt::LeftButton, {},
                      host.button->rowRect(QStringLiteral("g3")).center());
    EXPECT_TRUE(host.button->isOpen());
    EXPECT_EQ(host.selected, QSet<QString>({"g3"}));
    // The tick leaves the filter alone: of g0 to g4, "game 3" still matches one row.
    EXPECT_EQ(host.button->shownSlugs(), QStringList({"g3"}));

    // A press elsewhere closes it and still reaches what it landed on.
    QTest::mousePress(&host.window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_FALSE(host.button->isOpen());
    host.button->click();
    ASSERT_TRUE(host.button->isOpen());
    // Reopening starts with an empty search, so all five options are back although the last search
    // had narrowed them to one.
    EXPECT_EQ(host.button->searchField()->text(), QString());
    EXPECT_EQ(host.button->shownSlugs().size(), 5);
    host.button->click();
    EXPECT_FALSE(host.button->isOpen()) << "the button closes it again";
}

namespace {

// Ada signed in, with listed people whose answers make the catalogue.
class PeoplePickerTest : public belmiq::testing::ProcessCoreTest {
protected:
    // Emptying the catalogue, the listings and the planned failures means a test sees just the
    // people it adds with lister(). The profile is stored under the id that signIn returns, the
    // same key under which a saved listing is later read.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        devserver::DevServer& server = coreServer();
        server.account().people.catalogue = Json::object();
        server.account().people.listings = Json::object();
        server.account().people.failNext.clear();
        ada = signIn(QStringLiteral("ada@example.com"));
        server.state().profiles[ada.toStdString()] = {{"username", "ada"}};
    }
    void TearDown() override {
        // Requests still running are given time to finish before the base fixture is torn down.
        // The result of the wait is ignored, so a timeout here does not fail the test.
        if (const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi())
            waitUntil([&] { return core->requestsInFlight() == 0; });
        // A ManualClock lives in the body of its test, so the global pointer to it must not stay
        // set for the next test.
        Clock::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    // Adds a listed, visible person, whose answers then feed the catalogue. Calling it again with
    // the same id replaces the earlier listing, which lets a loop change the number of entries
    // without adding people.
    void lister(const char* id, Json langs, Json games, Json interests) {
        coreServer().state().profiles[id] = {{"username", id}};
        coreServer().account().people.listings[id] = {
            {"listed", true},
            {"visible", true},
            {"answers", {{"langs", langs}, {"games", games}, {"interests", interests}}}};
    }
    // Numbering from 100 keeps the slugs equally long and makes prefixes easy to count:
    // entries("i", 30) gives i100 to i129, of which "i11" matches ten. Up to 100 entries share the
    // first digit 1.
    static Json entries(const char* prefix, int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string slug = prefix + std::to_string(100 + i);
            list.push_back({{"slug", slug}, {"label", slug}});
        }
        return list;
    }
    // A running total on the server side, so tests note it first and compare the difference.
    int catalogueReads() const { return coreServer().api().requestCount("GET /people/catalogue"); }
    bool settled() const { return ApiConfig::instance().coreApi()->requestsInFlight() == 0; }

    QString ada;
    // Pickers and setups receive a pointer to this service. As a fixture member it outlives those
    // created in a test body.
    PeopleService people{ApiConfig::instance()};
};

} // namespace

TEST_F(PeoplePickerTest, TypingWithinTheDebounceAsksOnceWithTheWholeText) {
    lister("u-1", Json::array(), Json::array(), entries("i", 30));
    ManualClock clock;
    // Installed before the picker is built, so that its debounce runs on time the test moves by
    // hand.
    Clock::setInstance(&clock);
    QList<Answer> toggled;
    CataloguePicker picker(
        Facet::interest, QStringLiteral("Search"), [&](const Answer& answer) { toggled.append(answer); },
        &people);
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(picker.footerText(), peopleText("people_picker_popular"));
    const int before = catalogueReads();
    QTest::keyClick(picker.searchField(), Qt::Key_I);
    clock.advance(100);
    QTest::keyClicks(picker.searchField(), QStringLiteral("11"));
    // The last keys came at 100, so this reaches 399 in total but only 299 since the last key. No
    // read yet shows that each key restarts the wait; one more unit completes 300 and sends a
    // single request for "i11".
    clock.advance(299);
    QApplication::processEvents();
    EXPECT_EQ(catalogueReads(), before);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(catalogueReads(), before + 1);
    EXPECT_EQ(picker.shown().size(), 10); // i110 … i119
    EXPECT_EQ(picker.footerText(),
              l10n::trArgs(QStringLiteral("people_picker_count"), {{QStringLiteral("n"), "10"}}));

    // Blank text goes back to the unfiltered list, with all 30 entries and the "popular" footer.
    picker.searchField()->setText(QStringLiteral("   "));
    clock.advance(300);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(picker.shown().size(), 30) << "spaces send no query";
    EXPECT_EQ(picker.footerText(), peopleText("people_picker_popular"));

    // The message for no match quotes the trimmed "zz", and the footer is then empty.
    picker.searchField()->setText(QStringLiteral(" zz "));
    clock.advance(300);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(picker.emptyText(),
              l10n::trArgs(QStringLiteral("people_picker_no_match"), {{QStringLiteral("q"), "zz"}}));
    EXPECT_EQ(picker.footerText(), QString());
}

TEST_F(PeoplePickerTest, FortyEntriesAreCountedAndAFortyFirstOnlySaysThereIsMore) {
    // Every slug from g100 to g140 contains "g1", so the search keeps all entries. With 41 the
    // picker still shows 40 rows, and its footer names the 40 shown but no total.
    for (const auto& [count, footer] :
         {std::pair{40, l10n::trArgs(QStringLiteral("people_picker_count"), {{QStringLiteral("n"), "40"}})},
          {41, l10n::trArgs(QStringLiteral("people_picker_narrow"), {{QStringLiteral("shown"), "40"}})}}) {
        SCOPED_TRACE(count);
        lister("u-1", Json::array(), entries("g", count), Json::array());
        CataloguePicker picker(Facet::game, QStringLiteral("Search"), {}, &people);
        picker.searchField()->setText(QStringLiteral("g1"));
        // Two requests are expected, the first load and the search. Waiting for isLoading() alone
        // could end in the gap between them, while the debounce, on real time here, has yet to
        // fire.
        ASSERT_TRUE(waitUntil([&] { return !picker.isLoading() && picker.requestsStarted() == 2; }, 5000));
        EXPECT_EQ(picker.shown().size(), 40);
        EXPECT_EQ(picker.footerText(), footer);
    }
}

TEST_F(PeoplePickerTest, PickedPillsAndTicksFollowTheCallerWithoutAskingAgain) {
    lister("u-1", Json::array(), entries("g", 3), Json::array());
    // The callback needs the picker before its constructor has finished, so it goes through this
    // pointer, which is set before the first click.
    CataloguePicker* picker = nullptr;
    QList<Answer> picked;
    CataloguePicker view(
        Facet::game, QStringLiteral("Search"),
        [&](const Answer& answer) {
            // Removal goes by equality, so the answer reported by a pill must equal the one its
            // row reported; otherwise the second click would add an entry instead of taking one
            // away.
            if (!picked.removeOne(answer))
                picked.append(answer);
            picker->setPicked(picked);
        },
        &people);
    picker = &view;
    view.resize(500, 500);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
    const int reads = catalogueReads();
    QTest::mouseClick(view.listWidget(), Qt::LeftButton, {}, view.rowRect(QStringLiteral("g101")).center());
    EXPECT_TRUE(view.isTicked(QStringLiteral("g101")));
    ASSERT_EQ(view.pickedPills().size(), 1);
    // A pill reports through the same callback as a row, so this click removes the pick.
    QTest::mouseClick(view.pickedPills()[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(view.isTicked(QStringLiteral("g101")));
    EXPECT_TRUE(view.pickedPills().isEmpty());
    EXPECT_EQ(catalogueReads(), reads);
}

namespace {

// Adds a small fixed catalogue and a way to open the setup with a chosen listing and playtime.
class PeopleSetupTest : public PeoplePickerTest {
protected:
    void SetUp() override {
        PeoplePickerTest::SetUp();
        // The catalogue: English and Polish, Chess and Go.
        lister("u-1",
               Json::array({{{"slug", "en"}, {"label", "English"}}, {{"slug", "pl"}, {"label", "Polish"}}}),
               Json::array({{{"slug", "chess"}, {"label", "Chess"}}, {{"slug", "go"}, {"label", "Go"}}}),
               Json::array());
    }
    // Cancel is offered only for a listing that is already listed. The load is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<PeopleSetup> open(MyListing listing, QList<GamePlaytime> playtime) {
        PeopleSetupInputs inputs;
        inputs.listing = listing;
        inputs.displayName = QStringLiteral("ada");
        inputs.userId = ada;
        inputs.onSaved = [this](const MyListing& listing) { saved = listing; };
        if (listing.listed)
            inputs.onCancel = [] {};
        inputs.playtime = [playtime] { return playtime; };
        auto setup = std::make_unique<PeopleSetup>(inputs, &people);
        setup->resize(1100, 800);
        setup->show();
        EXPECT_TRUE(waitUntil([&] { return !setup->isLoading(); }));
        return setup;
    }
    // Keeps the order of the answers, so comparing the result also checks their order.
    static QStringList slugs(const QList<Answer>& answers) {
        QStringList list;
        for (const Answer& answer : answers)
            list.append(answer.slug);
        return list;
    }
    // Stays empty until onSaved runs, so it also tells whether a save succeeded.
    std::optional<MyListing> saved;
};

} // namespace

TEST_F(PeopleSetupTest, ANewUserStartsWithTheAppLanguageAndTheGamesTheyPlayMostFirst) {
    ASSERT_EQ(l10n::currentLanguage(), QStringLiteral("en"));
    // "go" and "Chess" each name a catalogue entry apart from case, while "Chess Titans" merely
    // begins like one and is left out. The minutes become the weights, so go with 120 comes before
    // chess with 30.
    auto setup = open(
        {},
        {{QStringLiteral("go"), 120}, {QStringLiteral("Chess"), 30}, {QStringLiteral("Chess Titans"), 9}});
    EXPECT_EQ(slugs(setup->answers().langs), QStringList({"en"}));
    EXPECT_EQ(slugs(setup->answers().games), QStringList({"go", "chess"})) << "an inexact name is not taken";
    EXPECT_EQ(setup->answers().games[0].weight, 120);
    EXPECT_EQ(setup->languageNote(),
              l10n::trArgs(QStringLiteral("people_lang_prefilled"), {{QStringLiteral("lang"), "English"}}));
    EXPECT_EQ(setup->primaryText(), peopleText("people_step_continue"));

    // English was prefilled, so this toggle takes it away and leaves no language.
    setup->toggle(Facet::lang, Answer{"en", "English", 0});
    EXPECT_EQ(setup->languageNote(),
              l10n::trArgs(QStringLiteral("people_lang_removed"), {{QStringLiteral("lang"), "English"}}));
    EXPECT_EQ(setup->statusLine(), peopleText("people_status_need_lang"));
    EXPECT_FALSE(setup->primaryEnabled()) << "Continue on the first step needs a language";
    setup->toggle(Facet::lang, Answer{"pl", "Polish", 0});
    EXPECT_TRUE(setup->primaryEnabled());
    // The 3 counts Polish and the two prefilled games.
    EXPECT_EQ(setup->statusLine(),
              l10n::trArgs(QStringLiteral("people_status_matching"), {{QStringLiteral("n"), "3"}}));
}

TEST_F(PeopleSetupTest, StepsOpenOneAfterAnotherAndTheListButtonNeedsALanguageOnceAllAreReached) {
    auto setup = open({}, {});
    EXPECT_EQ(setup->statusLine(), peopleText("people_status_thin"));
    // Only step 0 has been reached, so the jump is ignored. next() is what moves the furthest step
    // on, and goTo() then works for the steps already reached.
    setup->goTo(2);
    EXPECT_EQ(setup->currentStep(), 0) << "an unreached step";
    setup->next();
    setup->next();
    EXPECT_EQ(setup->furthestStep(), 2);
    EXPECT_EQ(setup->primaryText(), peopleText("people_cta_list"));
    setup->goTo(0);
    // Removes the prefilled English. The button stays disabled on step 1 too, not just on the
    // language step.
    setup->toggle(Facet::lang, Answer{"en", "English", 0});
    setup->goTo(1);
    EXPECT_TRUE(setup->showsNextQuestion());
    EXPECT_FALSE(setup->primaryEnabled()) << "all reached: the list button needs a language";
}

TEST_F(PeopleSetupTest, EditingSavesFromAnyStepAndAFailedSaveShowsUntilTheNextToggle) {
    MyListing listing;
    listing.listed = true;
    listing.answers.langs = {Answer{"pl", "Polish", 0}};
    auto setup = open(listing, {{QStringLiteral("Chess"), 45}});
    EXPECT_EQ(setup->primaryText(), peopleText("people_cta_save"));
    EXPECT_TRUE(setup->showsNextQuestion());
    EXPECT_TRUE(setup->showsCancel());
    EXPECT_EQ(slugs(setup->answers().games), QStringList()) << "a listed listing is never prefilled";
    // The answer is passed with weight 0, yet the setup fills in 45 from the playtime record named
    // "Chess". Go has no record and keeps 0.
    setup->toggle(Facet::game, Answer{"chess", "Chess", 0});
    setup->toggle(Facet::game, Answer{"go", "Go", 0});
    EXPECT_EQ(setup->answers().games[0].weight, 45) << "the minutes of a playtime record of that name";
    EXPECT_EQ(setup->answers().games[1].weight, 0);

    // The planned failure is used up by one request, so the second save below goes through without
    // clearing it.
    coreServer().account().people.failNext.insert(QStringLiteral("PUT /people/me"));
    QCoro::waitFor(setup->save());
    EXPECT_EQ(setup->errorText(), peopleText("people_save_failed"));
    EXPECT_FALSE(saved);
    setup->toggle(Facet::interest, Answer{"jazz", "Jazz", 0});
    EXPECT_EQ(setup->errorText(), QString());
    // The second toggle takes jazz off again, leaving the answers as they were before the failed
    // save.
    setup->toggle(Facet::interest, Answer{"jazz", "Jazz", 0});

    QCoro::waitFor(setup->save());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->listed);
    const Json games = coreServer().account().people.listings[ada.toStdString()]["answers"]["games"];
    ASSERT_EQ(games.size(), 2u);
    // The default of -1 would show up if the stored entry had no weight, which keeps a missing
    // value apart from a real 0.
    EXPECT_EQ(games[0].value("weight", -1), 45);
    EXPECT_EQ(games[1].value("weight", -1), 0) << "a weight of 0 is not sent";
}

TEST_F(PeopleSetupTest, ASuggestionIsOfferedUntilItIsPicked) {
    MyListing listing;
    auto setup = open(listing, {{QStringLiteral("Go"), 60}});
    setup->next();
    CataloguePicker* games = setup->picker(Facet::game);
    ASSERT_TRUE(games);
    EXPECT_TRUE(games->suggestionChips().isEmpty()) << "detected games start picked";
    // Go was prefilled from the playtime, so this toggle unpicks it, and it comes back as a
    // suggestion. Clicking the chip picks it again and the chip disappears.
    setup->toggle(Facet::game, Answer{"go", "Go", 60});
    // The picker is looked up again after each change, so the test does not depend on the earlier
    // pointer outliving a toggle.
    ASSERT_EQ(setup->picker(Facet::game)->suggestionChips().size(), 1);
    QTest::mouseClick(setup->picker(Facet::game)->suggestionChips()[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(slugs(setup->answers().games), QStringList({"go"}));
    EXPECT_TRUE(setup->picker(Facet::game)->suggestionChips().isEmpty());
}
