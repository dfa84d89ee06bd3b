/*
 * Drives the people directory screen against a local devserver and checks what it shows, what it
 * sends and what the server holds afterwards. The fixture signs Ada in and lists three people
 * around her; open() then builds a PeopleDiscovery over the fixture's people service and friend
 * store and waits for its first load. From there a test clicks or calls the screen, waits for the
 * state it expects, and compares results, notices and server data. Failures and late answers are
 * staged through failNext and holdReads. Answers arrive through the event loop, so a check made
 * without waiting may see the state before them.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "core/services/people_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/transient_notice.h"
#include "features/people/screens/people_discovery.h"
#include "features/people/screens/people_setup.h"
#include "features/people/widgets/catalogue_picker.h"
#include "features/people/widgets/facet_dropdown.h"
#include "features/people/widgets/invitation_banner.h"
#include "features/people/widgets/people_grid.h"
#include "features/people/widgets/person_card.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/features/people/people_test_texts.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/thread_cpu_time.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::peopleText;
using belmiq::testing::waitUntil;

namespace {

// Fills the name into the translated line, so a notice is compared with the same text the screen
// takes from the translations and not with a fixed wording.
QString discoveryNamed(const char* key, const QString& name) {
    return l10n::trArgs(QString::fromLatin1(key), {{QStringLiteral("name"), name}});
}

// Turns slugs into the answer objects of a listing, with the slug's first letter raised as its
// label: "en" becomes slug "en" with label "En", which the filter pill test expects to read. An
// empty list gives an empty JSON array, not null.
Json discoveryAnswers(const QStringList& slugs) {
    Json list = Json::array();
    for (const QString& slug : slugs)
        list.push_back({{"slug", slug.toStdString()},
                        {"label", slug.left(1).toUpper().toStdString() + slug.mid(1).toStdString()}});
    return list;
}

// Keeps the order of the people, so comparing the names checks the order of the results as well as
// who is in them.
QStringList discoveryUsernames(const QList<Person>& people) {
    QStringList names;
    for (const Person& person : people)
        names.append(person.username);
    return names;
}

// Answers a confirm dialog that a running coroutine has opened: waits for the visible top-level
// dialog called name + "_dialog", then clicks its confirm or cancel button. Call it after starting
// the task and before waiting for it, since the task can't finish while the dialog is open. A
// failed ASSERT here leaves only this helper; the calling test goes on.
void answerDiscoveryDialog(const QString& name, bool confirm) {
    ConfirmDialog* found = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The dialog opens at some later turn of the event loop, so the windows are searched again
        // on each poll. A dialog that still exists but is hidden doesn't count, and the cast
        // leaves null for a widget of another class with that name.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name + QStringLiteral("_dialog") && widget->isVisible())
                found = qobject_cast<ConfirmDialog*>(widget);
        return found != nullptr;
    })) << name.toStdString();
    auto* button = found->findChild<QAbstractButton*>(
        name + (confirm ? QStringLiteral("_confirm") : QStringLiteral("_cancel")));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Ada signed in on the devserver with three listed people around her, and her directory.
class PeopleDiscoveryTest : public belmiq::testing::ProcessCoreTest {
protected:
    // Empties the friend rows, listings, hidden people and planned failures before filling in its
    // own, so what the account held earlier can't change a test's results.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        devserver::DevServer& server = coreServer();
        server.account().friends.rows = Json::array();
        server.account().people.listings = Json::object();
        server.account().people.hidden.clear();
        server.account().people.failNext.clear();
        // Must come before the calls to list(), which compares each id with ada to tell her from
        // the others.
        ada = signIn(QStringLiteral("ada@example.com"));
        server.state().profiles[ada.toStdString()] = {{"username", "ada"}};
        list(ada, "ada", {"pl"}, {}, {});
        // The three answers differ so that each filter picks its own set: "pl" gives kasia and
        // jan, "en" and "jazz" each give kasia and olek, and "go" gives jan alone. Changing one of
        // them changes the expected names in several tests.
        list(QStringLiteral("u-90"), "kasia", {"pl", "en"}, {"chess"}, {"jazz"});
        list(QStringLiteral("u-91"), "jan", {"pl"}, {"go"}, {});
        list(QStringLiteral("u-92"), "olek", {"en"}, {}, {"jazz"});
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // Built on the same window that open() hands to the view, so that notice() can read what
        // the view reports.
        notices = new TransientNoticeHost(window.get());
        window->show();
    }
    // Lets outstanding work end before anything it could touch is destroyed: held reads are
    // released, the client runs dry, and only then do the view and the window go.
    void TearDown() override {
        devserver::PeopleDirectory& people = coreServer().account().people;
        // Switched off before the loop below, so a read that arrives while the held ones are
        // released isn't held in turn.
        people.holdReads = false;
        while (people.releaseOne(false)) {
        }
        // The local shared pointer keeps the client alive for the whole wait. With no client there
        // is nothing to wait for.
        if (const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi())
            waitUntil([&] { return core->requestsInFlight() == 0; });
        Clock::setInstance(nullptr);
        // The view is a child of the window but owned by this pointer, so it has to go first.
        // Destroying the window first would delete the child too, and the pointer would then
        // delete it a second time.
        view.reset();
        window.reset();
        ProcessCoreTest::TearDown();
    }
    // Puts a person on the server as listed and visible with these answers. A listing already held
    // under the id is replaced, so tests also call this to list Ada again after erasing her.
    void list(const QString& id, const char* username, QStringList langs, QStringList games,
              QStringList interests) {
        // Ada's profile is written in SetUp; for anyone else the profile is replaced too, which
        // drops a display name set earlier.
        if (id != ada)
            coreServer().state().profiles[id.toStdString()] = {{"username", username}};
        coreServer().account().people.listings[id.toStdString()] = {
            {"listed", true},
            {"visible", true},
            {"answers",
             {{"langs", discoveryAnswers(langs)},
              {"games", discoveryAnswers(games)},
              {"interests", discoveryAnswers(interests)}}}};
    }
    // Adds a friendship row that runs from one user to another, so the direction matters:
    // "pending" from u-90 to ada is a request she received, and "blocked" from ada to u-91 is a
    // block she made. Ids count up through nextId, which gives a later request an id that no
    // dismissed one has.
    void addRow(const QString& from, const QString& to, const char* status) {
        devserver::FriendGraph& graph = coreServer().account().friends;
        graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                              {"user_id", from.toStdString()},
                              {"friend_id", to.toStdString()},
                              {"status", status}});
    }
    // Builds a new screen at the given width and returns once its first load is over. The
    // reference is good until the next open(), which replaces the view and destroys the one
    // before.
    PeopleDiscovery& open(int width = 1280) {
        window->resize(width, 800);
        PeopleDiscoveryInputs inputs;
        inputs.username = QStringLiteral("ada");
        inputs.userId = ada;
        inputs.openFriends = [this] { ++friendsOpened; };
        inputs.playtime = [] { return QList<GamePlaytime>(); };
        view = std::make_unique<PeopleDiscovery>(inputs, &people, &store, window.get());
        // The window has no layout, so the view is sized by hand. Tests that change the width
        // later resize the view itself.
        view->resize(window->size());
        view->show();
        // An EXPECT, since ASSERT can't be used in a function that returns a value. After a
        // timeout the test still goes on with the screen as it is.
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return *view;
    }
    QStringList shown() const { return discoveryUsernames(view->results()); }
    // Counts every read of the directory the server has seen, including the one open() causes.
    // Tests that look for new reads take the number first and compare the difference.
    int peopleReads() const { return coreServer().api().requestCount("GET /people"); }
    // Empty when no notice is showing, so the text of one that has gone isn't taken for a new one.
    QString notice() const { return notices->isShowing() ? notices->text() : QString(); }
    // True whenever no request is under way, which is also the case before one has been sent.
    // Waits therefore pair it with the state they expect.
    bool settled() const { return ApiConfig::instance().coreApi()->requestsInFlight() == 0; }

    QString ada;
    PeopleService people{ApiConfig::instance()};
    FriendStore store{FriendService::instance(), ApiConfig::instance(), tokens};
    std::unique_ptr<QWidget> window;
    TransientNoticeHost* notices = nullptr;
    // Declared after the window, the store and the service: members are destroyed in reverse
    // order, so the view goes before the objects it points to.
    std::unique_ptr<PeopleDiscovery> view;
    int friendsOpened = 0;
};

} // namespace

TEST_F(PeopleDiscoveryTest, TheWizardShowsUntilListedAndAgainWhileEditing) {
    // Without a listing of her own Ada gets the setup in place of the directory.
    coreServer().account().people.listings.erase(ada.toStdString());
    PeopleDiscovery& unlisted = open();
    EXPECT_TRUE(unlisted.isSetupShown());
    ASSERT_TRUE(unlisted.setup());
    EXPECT_FALSE(unlisted.setup()->showsCancel()) << "a first listing cannot be cancelled";
    EXPECT_EQ(peopleReads(), 0) << "nobody is listed to someone who is not";

    list(ada, "ada", {"pl"}, {}, {});
    // This replaces the first screen, so unlisted must not be used from here on.
    PeopleDiscovery& listed = open();
    ASSERT_FALSE(listed.isSetupShown());
    // Ada is listed now as well, yet she isn't among her own results.
    EXPECT_EQ(shown(), QStringList({"kasia", "jan", "olek"}));
    EXPECT_EQ(listed.bodyState(), QStringLiteral("grid"));
    // With no filter selected the row above the grid starts with the count; the pill test shows
    // what stands there otherwise.
    EXPECT_EQ(listed.resultItems().value(0)->objectName(), QStringLiteral("people_result_count"));
    auto* myAnswers = listed.findChild<QAbstractButton*>(QStringLiteral("people_my_answers"));
    ASSERT_TRUE(myAnswers);
    QTest::mouseClick(myAnswers, Qt::LeftButton);
    ASSERT_TRUE(listed.isSetupShown());
    // The setup loads before it is ready to edit, so its button text is read only after that.
    ASSERT_TRUE(waitUntil([&] { return !listed.setup()->isLoading(); }));
    EXPECT_EQ(listed.setup()->primaryText(), peopleText("people_cta_save"));
    auto* cancel = listed.setup()->findChild<QAbstractButton*>(QStringLiteral("people_setup_cancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(listed.isSetupShown());
}

// The request waits for 300 ms without a keystroke, and a new key starts the wait again. Here "
// ka" is typed at 0 ms and "s" at 200 ms, so nothing may be sent at 499 ms and one request goes
// out at 500 ms.
TEST_F(PeopleDiscoveryTest, TypingSendsOneRequestWithTheWholeTextAfterTheLastKeystroke) {
    PeopleDiscovery& directory = open();
    // Put in place after open(), so the first load runs on the usual clock and only the typing
    // depends on advance().
    ManualClock clock;
    Clock::setInstance(&clock);
    const int before = peopleReads();
    QTest::keyClicks(directory.searchField(), QStringLiteral(" ka"));
    clock.advance(200);
    QTest::keyClick(directory.searchField(), Qt::Key_S);
    EXPECT_TRUE(directory.findChild<QWidget*>(QStringLiteral("people_clear_all")))
        << "shows at once, before the request";
    clock.advance(299);
    // Gives a request sent too early the chance to reach the server; without it the count could
    // match merely because nothing had run yet.
    QApplication::processEvents();
    EXPECT_EQ(peopleReads(), before);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList({"kasia"}); }));
    EXPECT_EQ(peopleReads(), before + 1);
    EXPECT_EQ(directory.total(), 1);
}

// Three filter changes leave three reads waiting on the server, and the newest is answered first.
// The screen must keep that answer when the two older ones follow, though they carry other people.
TEST_F(PeopleDiscoveryTest, AnAnswerToAnOlderReloadThatArrivesLastIsDropped) {
    PeopleDiscovery& directory = open();
    devserver::PeopleDirectory& server = coreServer().account().people;
    // From here the server collects the reads in held and answers none until releaseOne() lets one
    // go.
    server.holdReads = true;
    directory.toggleFilter(Facet::interest, QStringLiteral("jazz")); // kasia and olek
    directory.toggleFilter(Facet::game, QStringLiteral("go"));       // with it: nobody
    directory.toggleFilter(Facet::interest, QStringLiteral("jazz")); // go alone: jan
    ASSERT_TRUE(waitUntil([&] { return server.held.size() == 3; }));
    // Lets the newest read go, the one for "go" alone, so jan shows while the other two still
    // wait.
    ASSERT_TRUE(server.releaseOne(true));
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList({"jan"}); }));
    while (server.releaseOne(false)) {
    }
    // The late answers have to reach the screen before the next check, or it would pass without
    // their having been dropped.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"jan"})) << "the older answers came later and were dropped";
    // The first load is generation 1 and the three toggles make it 4. An answer that belongs to a
    // lower number is out of date.
    EXPECT_EQ(directory.requestGeneration(), 4u);
    EXPECT_EQ(directory.selected(Facet::interest), QStringList());
}

TEST_F(PeopleDiscoveryTest, FilterPillsFollowTheSelectionAndClearAllEmptiesIt) {
    PeopleDiscovery& directory = open();
    // Reads the items above the results in order, by accessible name or, where an item has none,
    // by object name. That is why the clear button appears as "people_clear_all" beside the pills'
    // labels.
    const auto pills = [&] {
        QStringList names;
        for (QWidget* item : directory.resultItems())
            names.append(item->accessibleName().isEmpty() ? item->objectName() : item->accessibleName());
        return names;
    };
    directory.toggleFilter(Facet::lang, QStringLiteral("en"));
    // Nobody has this answer, and a person must match both facets, so the results become empty.
    directory.toggleFilter(Facet::game, QStringLiteral("nothing-listed"));
    ASSERT_TRUE(waitUntil([&] { return settled() && directory.results().isEmpty(); }));
    EXPECT_EQ(pills(), QStringList({"En", "nothing-listed", "people_clear_all"}))
        << "the option's label, or the slug when no option has it";
    // The facet's button carries the number of selected options after its name; with none
    // selected, as at the end of this test, the name stands alone.
    EXPECT_EQ(directory.facetButton(Facet::lang)->accessibleName(),
              peopleText("people_facet_speaks") + QStringLiteral(" · 1"));
    EXPECT_EQ(directory.bodyState(), QStringLiteral("empty"));
    // The empty body has a clear button of its own, separate from the one beside the pills.
    ASSERT_TRUE(directory.findChild<QAbstractButton*>(QStringLiteral("people_clear_filters")));

    directory.toggleFilter(Facet::game, QStringLiteral("nothing-listed")); // again: removed
    ASSERT_TRUE(waitUntil([&] { return settled() && shown() == QStringList({"kasia", "olek"}); }));
    auto* clearAll = directory.findChild<QAbstractButton*>(QStringLiteral("people_clear_all"));
    ASSERT_TRUE(clearAll);
    QTest::mouseClick(clearAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return settled() && shown().size() == 3; }));
    EXPECT_EQ(directory.selected(Facet::lang), QStringList());
    EXPECT_EQ(directory.facetButton(Facet::lang)->accessibleName(), peopleText("people_facet_speaks"));
}

TEST_F(PeopleDiscoveryTest, HidingOffersUndoForTheLastPersonAndUndoReloads) {
    PeopleDiscovery& directory = open();
    // Copied, since hiding someone changes the list these come from. After kasia is hidden, index
    // 0 is jan.
    const Person kasia = directory.results()[0];
    const Person jan = directory.results()[1];
    QCoro::waitFor(directory.hide(kasia));
    EXPECT_EQ(shown(), QStringList({"jan", "olek"}));
    EXPECT_EQ(directory.total(), 2);
    EXPECT_EQ(notice(), discoveryNamed("people_hidden_line", "kasia"));
    QCoro::waitFor(directory.hide(jan));
    // Only one hide can be undone. After kasia and then jan, the offer is for jan, and kasia stays
    // hidden on the server even when it is taken.
    EXPECT_EQ(directory.lastHidden()->id, jan.id) << "the second replaces the first in the offer";
    EXPECT_EQ(notice(), discoveryNamed("people_hidden_line", "jan"));
    QCoro::waitFor(directory.undoHide());
    EXPECT_EQ(shown(), QStringList({"jan", "olek"})) << "the reload brings jan back; kasia stays hidden";
    EXPECT_FALSE(directory.lastHidden());
    EXPECT_TRUE(coreServer().account().people.hidden.value(ada).contains(kasia.id));

    // Hides jan once more so that there is an offer for the filter change to end.
    QCoro::waitFor(directory.hide(directory.results()[0]));
    directory.toggleFilter(Facet::lang, QStringLiteral("pl"));
    EXPECT_FALSE(directory.lastHidden()) << "a filter change ends the offer";
}

TEST_F(PeopleDiscoveryTest, AFailedHideOrBlockIsReportedAndThePersonComesBack) {
    PeopleDiscovery& directory = open();
    // Makes the next request of this kind fail; later ones are answered as usual.
    coreServer().account().people.failNext.insert(QStringLiteral("POST /people/hide"));
    QCoro::waitFor(directory.hide(directory.results()[0]));
    EXPECT_EQ(notice(), peopleText("action_failed"));
    // Kasia is back in first place and not at the end of the list.
    EXPECT_EQ(shown(), QStringList({"kasia", "jan", "olek"}));
    EXPECT_FALSE(directory.lastHidden());

    coreServer().account().friends.failNext.insert(QStringLiteral("POST /friends/block"));
    // Blocking asks for confirmation first, so the task is started, the dialog is answered, and
    // only then is the task waited for. Waiting for it at once would never reach the click.
    QCoro::Task<> blocking = directory.block(directory.results()[1]);
    answerDiscoveryDialog(QStringLiteral("people_block"), true);
    QCoro::waitFor(std::move(blocking));
    EXPECT_EQ(notice(), peopleText("action_failed")) << "not \"jan blocked\"";
    EXPECT_EQ(shown(), QStringList({"kasia", "jan", "olek"}));

    // The planned failure was used up by the first attempt, so the same steps now succeed and the
    // notice names jan.
    QCoro::Task<> blockingAgain = directory.block(directory.results()[1]);
    answerDiscoveryDialog(QStringLiteral("people_block"), true);
    QCoro::waitFor(std::move(blockingAgain));
    EXPECT_EQ(notice(), discoveryNamed("people_blocked", "jan"));
}

TEST_F(PeopleDiscoveryTest, AddingSomeoneYouBlockedOffersToUnblockAndOtherRefusalsAreNoticed) {
    // Added before open(), so the store's load already finds the block.
    addRow(ada, QStringLiteral("u-91"), "blocked");
    PeopleDiscovery& directory = open();
    ASSERT_TRUE(waitUntil([&] { return store.isLoaded(); }));
    Person jan = directory.results()[1];
    jan.friendState = FriendState::none; // as a stale card would have it
    QCoro::Task<> adding = directory.addFriend(jan);
    answerDiscoveryDialog(QStringLiteral("unblock_and_add"), true);
    QCoro::waitFor(std::move(adding));
    // One confirmation did both steps: the block is gone and a request to jan is on its way.
    EXPECT_EQ(store.stateOf(QStringLiteral("u-91")), FriendState::pendingOut);

    coreServer().account().friends.failNext.insert(QStringLiteral("POST /friends/request"));
    QCoro::waitFor(directory.addFriend(directory.results()[2]));
    EXPECT_EQ(notice(), peopleText("people_request_failed"));
}

// The directory and its setup stay open while the brightness is changed in the settings.
TEST_F(PeopleDiscoveryTest, TheDirectoryAndTheSetupFollowABrightnessSwitch) {
    addRow(QStringLiteral("u-90"), ada, "pending");
    // The dismissed ids belong to the class and outlive a screen, so they are cleared or an
    // earlier test could keep the banner away.
    PeopleDiscovery::dismissedRequestIds().clear();
    // Returns a function that builds a screen when called, since the check makes the screens
    // itself. Width and listing are captured by value because the outer call has ended by then.
    const auto directory = [this](int width, bool listed) {
        return [this, width, listed] {
            if (!listed)
                coreServer().account().people.listings.erase(ada.toStdString());
            PeopleDiscoveryInputs inputs;
            inputs.username = QStringLiteral("ada");
            inputs.userId = ada;
            inputs.playtime = [] { return QList<GamePlaytime>(); };
            // Built without a parent and handed to shownAt() in a unique_ptr; the raw pointer
            // stays behind to ask whether the screen has loaded.
            auto* made = new PeopleDiscovery(inputs, &people, &store);
            auto shown = belmiq::testing::shownAt(std::unique_ptr<QWidget>(made), QSize(width, 800));
            EXPECT_TRUE(waitUntil([&] {
                return !made->isLoading() && store.isLoaded() && (!made->setup() || !made->setup()->isLoading()) &&
                       settled();
            }));
            // The condition is never true, which makes this a plain wait of 50 ms.
            waitUntil([] { return false; }, 50);
            // Puts back the listing erased above, so that the next screen built starts from a
            // listed Ada.
            list(ada, "ada", {"pl"}, {}, {});
            return shown;
        };
    };
    belmiq::testing::expectPartsFollowTheBrightness({
        {"the wide directory with its invitations", directory(1280, true), QString()},
        {"the narrow directory's filter bar", directory(600, true), QStringLiteral("people_filter_bar")},
        {"the setup", directory(1280, false), QString()},
    });
}

TEST_F(PeopleDiscoveryTest, APendingInPersonIsAcceptedOnlyWhenTheStoreHoldsTheirRequest) {
    addRow(QStringLiteral("u-90"), ada, "pending");
    PeopleDiscovery& directory = open();
    ASSERT_TRUE(waitUntil([&] { return store.isLoaded(); }));
    // Taken before the loop, so the last check counts what the two calls add: one request for u-91
    // and none for u-90, whose request is accepted instead.
    const int requests = coreServer().api().requestCount("POST /friends/request");
    for (const QString& id : {QStringLiteral("u-90"), QStringLiteral("u-91")}) {
        Person person = *std::find_if(directory.results().begin(), directory.results().end(),
                                      [&](const Person& p) { return p.id == id; });
        // Both people claim to have sent a request, but the server holds a row for u-90 alone. The
        // store decides, not the state on the card.
        person.friendState = FriendState::pendingIn;
        QCoro::waitFor(directory.addFriend(person));
    }
    EXPECT_EQ(store.stateOf(QStringLiteral("u-90")), FriendState::friends) << "their request was accepted";
    EXPECT_EQ(store.stateOf(QStringLiteral("u-91")), FriendState::pendingOut)
        << "no request held: one is sent";
    EXPECT_EQ(coreServer().api().requestCount("POST /friends/request"), requests + 1);
}

TEST_F(PeopleDiscoveryTest, TheVisibilityChipChangesAtOnceAndQuietlyGoesBackWhenRefused) {
    PeopleDiscovery& directory = open();
    auto* chip = directory.findChild<QAbstractButton*>(QStringLiteral("people_visibility"));
    ASSERT_TRUE(chip);
    const auto visibleOnServer = [&] {
        return coreServer().account().people.listings[ada.toStdString()].value("visible", true);
    };
    // The screen changes before the server has answered, so the new state is checked without
    // waiting. The wait after it makes sure the server took the change.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_FALSE(directory.listing().visible) << "before the answer";
    EXPECT_EQ(chip->text(), peopleText("people_not_listed"));
    ASSERT_TRUE(waitUntil([&] { return settled() && !visibleOnServer(); }));

    coreServer().account().people.failNext.insert(QStringLiteral("PUT /people/me/visibility"));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(directory.listing().visible);
    // The click turned visibility on at once; the refusal turns it off again, which is the state
    // the server still holds.
    ASSERT_TRUE(waitUntil([&] { return settled() && !directory.listing().visible; }));
    EXPECT_EQ(chip->text(), peopleText("people_not_listed"));
    EXPECT_EQ(notice(), QString()) << "a refused change says nothing";
}

TEST_F(PeopleDiscoveryTest, BelowSixHundredFortyTheBarFoldsAndTheMenuTakesVisibilityAndAnswers) {
    PeopleDiscovery& directory = open(1280);
    directory.toggleFilter(Facet::lang, QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return settled() && shown().size() == 2; }));
    // 639 and 640 lie on either side of the limit. 600 comes last so that the bar is folded when
    // the loop ends, as the menu checks below need.
    for (const int width : {639, 640, 600}) {
        SCOPED_TRACE(width);
        directory.resize(width, 800);
        QApplication::processEvents();
        const bool narrow = width < 640;
        EXPECT_EQ(directory.isNarrow(), narrow);
        // findChild also finds hidden widgets, so null means that the widget isn't in the screen
        // at all, not that it is merely out of sight.
        EXPECT_EQ(directory.findChild<QWidget*>(QStringLiteral("people_listing_menu")) != nullptr, narrow);
        EXPECT_EQ(directory.findChild<QWidget*>(QStringLiteral("people_visibility")) != nullptr, !narrow);
        EXPECT_EQ(directory.grid()->rowRect(0).left(), narrow ? 12 : 28);
        EXPECT_EQ(directory.facetButton(Facet::lang)->accessibleName(),
                  peopleText("people_facet_speaks") + QStringLiteral(" · 1"))
            << "the filters live on through the fold";
    }
    auto* menuButton = directory.findChild<QToolButton*>(QStringLiteral("people_listing_menu"));
    ASSERT_TRUE(menuButton && menuButton->menu());
    // Triggering the action works without opening the menu, which would otherwise wait for the
    // user.
    menuButton->menu()->findChild<QAction*>(QStringLiteral("visible"))->trigger();
    EXPECT_FALSE(directory.listing().visible);
    menuButton->menu()->findChild<QAction*>(QStringLiteral("answers"))->trigger();
    EXPECT_TRUE(directory.isSetupShown());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
}

TEST_F(PeopleDiscoveryTest, ADismissedBannerStaysAwayUntilANewRequestComes) {
    // Dismissals are kept for all screens of the process, so the test starts by forgetting earlier
    // ones.
    PeopleDiscovery::dismissedRequestIds().clear();
    addRow(QStringLiteral("u-90"), ada, "pending");
    // The headline uses the display name where there is one. Olek has none, so the last headline
    // shows his username.
    coreServer().state().profiles["u-90"]["display_name"] = "Kasia";
    PeopleDiscovery& directory = open();
    ASSERT_TRUE(waitUntil([&] { return directory.banner() != nullptr; }));
    EXPECT_EQ(directory.banner()->headline(), l10n::trArgs(QStringLiteral("people_invites_one"),
                                                           {{QStringLiteral("a"), QStringLiteral("Kasia")}}));
    QTest::mouseClick(directory.banner()->reviewButton(), Qt::LeftButton);
    EXPECT_EQ(friendsOpened, 1);
    QTest::mouseClick(directory.banner()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(directory.banner(), nullptr);

    PeopleDiscovery& again = open();
    // Before the store has its rows a missing banner would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return store.isLoaded(); }));
    EXPECT_EQ(again.banner(), nullptr) << "dismissed for the life of the process";
    addRow(QStringLiteral("u-92"), ada, "pending");
    QCoro::waitFor(store.refresh(true));
    ASSERT_TRUE(waitUntil([&] { return again.banner() != nullptr; }));
    // Kasia's request is still pending, yet the headline speaks of one person: a dismissed request
    // isn't counted beside a new one.
    EXPECT_EQ(again.banner()->headline(), l10n::trArgs(QStringLiteral("people_invites_one"),
                                                       {{QStringLiteral("a"), QStringLiteral("olek")}}));
}

// The grid keeps only the rows around the view as widgets and asks for pictures of those alone,
// so scrolling 2,000 people costs what scrolling 48 does.
TEST_F(PeopleDiscoveryTest, TwoThousandPeopleScrollLikeFortyEightAndLoadOnlyThePicturesShown) {
    QList<QUrl> fetched;
    // Notes each address asked for and answers with no bytes, so the test counts requests without
    // needing real pictures.
    ImageStore images([&](QUrl url, qint64) -> QCoro::Task<QByteArray> {
        fetched.append(url);
        co_return QByteArray();
    });
    ImageStore::setInstance(&images);
    const auto crowd = [](int count) {
        QList<Person> list;
        for (int i = 0; i < count; ++i) {
            Person person;
            person.id = QStringLiteral("p-%1").arg(i);
            person.username = QStringLiteral("person%1").arg(i);
            person.avatarUrl = QStringLiteral("https://img.example/%1.png").arg(i);
            person.answers.langs = {Answer{"en", "English", 0}, Answer{"pl", "Polish", 0}};
            person.answers.games = {Answer{"chess", "Chess", 30}, Answer{"go", "Go", 10}};
            person.sharedCount = i % 3;
            list.append(person);
        }
        return list;
    };
    struct Scroller {
        QScrollArea area;
        PeopleGrid* grid;
        explicit Scroller(const QList<Person>& people) {
            grid = new PeopleGrid([](const Person& person) { return PersonCardBinding{person, {}, {}}; });
            area.setWidgetResizable(true);
            area.setWidget(grid);
            area.resize(1280, 800);
            area.show();
            QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, grid,
                             &PeopleGrid::updateShownRows);
            grid->setPeople(people);
            QApplication::processEvents();
        }
        // Moves down in steps of 120 px and jumps back to the top. repaint() paints at once, so
        // the time measured includes drawing each step.
        void scroll(int steps) {
            for (int i = 0; i < steps; ++i) {
                area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + 120);
                area.viewport()->repaint();
            }
            area.verticalScrollBar()->setValue(0);
            area.viewport()->repaint();
        }
    };
    Scroller large(crowd(2000));
    Scroller small(crowd(48));
    // At 1280 px there are three columns: 666 full rows hold 1,998 people and the last two need
    // row 667.
    EXPECT_EQ(large.grid->rowCount(), 667);
    EXPECT_GT(large.grid->height(), 667 * 336);

    // Forgets the pictures of the first screen, so that only those asked for while scrolling
    // count.
    fetched.clear();
    large.scroll(40);
    const int maxBuilt = 8; // the rows of a screen and of one more screen either side
    EXPECT_LE(large.grid->builtRows().size(), maxBuilt);
    EXPECT_LE(large.grid->cards().size(), maxBuilt * 3);
    // Forty steps of 120 px pass about 16 rows: only their avatars were asked for.
    EXPECT_LE(fetched.size(), 3 * 24);
    // Without a lower bound the limit above would also hold for a grid that asked for nothing.
    EXPECT_GT(fetched.size(), 0);

    const auto [largeNs, smallNs] =
        belmiq::testing::fastestNs([&] { large.scroll(20); }, [&] { small.scroll(20); });
    std::cout << "[people grid] 20 scroll steps with repaint: 2,000 people " << largeNs / 1e6
              << " ms, 48 people " << smallNs / 1e6 << " ms\n";
    // The long list has over 40 times as many people, so a cost that grew with it would pass this
    // limit by far. The factor of 2 leaves room for uneven timing.
    EXPECT_LT(double(largeNs), 2.0 * double(smallNs)) << "the cost of a step does not grow with the list";
    // The store is a local object, so the shared pointer to it is cleared before it goes.
    ImageStore::setInstance(nullptr);
}

// Pictures of the directory and its setup at both widths in both themes: set BELMIQ_SHOTS_DIR.
TEST_F(PeopleDiscoveryTest, PicturesOfTheDirectoryAndTheSetup) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    addRow(QStringLiteral("u-92"), ada, "pending");
    coreServer().state().profiles["u-90"]["display_name"] = "Kasia Nowakowska";
    coreServer().state().profiles["u-90"]["status"] = "online";
    for (const bool light : {false, true}) {
        // The palette comes first, as the theme is built from it.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        for (const int width : {600, 900, 1280}) {
            // Gives names such as people_600_dark.png; two themes, three widths and four views
            // make 24 pictures.
            const QString suffix = QStringLiteral("_%1_%2.png").arg(width).arg(light ? "light" : "dark");
            list(ada, "ada", {"pl"}, {"chess"}, {});
            PeopleDiscovery& directory = open(width);
            // The result isn't checked: if no banner comes within two seconds the picture is taken
            // without it.
            waitUntil([&] { return directory.banner() != nullptr; }, 2000);
            QTest::qWait(300);
            EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/people") + suffix));
            directory.facetButton(Facet::lang)->open();
            QTest::qWait(100);
            EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/people_facet") + suffix));
            directory.facetButton(Facet::lang)->close();
            directory.editAnswers();
            waitUntil([&] { return !directory.setup()->isLoading(); });
            QTest::qWait(200);
            EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/people_setup") + suffix));
            directory.setup()->goTo(1);
            waitUntil([&] { return !directory.setup()->picker(Facet::game)->isLoading(); });
            QTest::qWait(200);
            EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/people_setup_games") + suffix));
        }
    }
    // Leaves the dark blue palette behind for the tests that follow.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}
