/*
 * Checks the bot details view and the catalogue page that lists bots, using a real BotService
 * against the fixture's server. Tests create bots through that service, open a widget and wait for
 * what the server's replies make it show. Timing in the search test runs on the fixture's `clock`,
 * which is advanced by hand. The details view is opened with `open()` and has to be ended with
 * `close()`, which also finishes the task that showed it.
 */
#include "core/l10n/translations.h"
#include "core/services/bot_service.h"
#include "features/servers/screens/bot_discovery.h"
#include "features/servers/widgets/bot_details_view.h"
#include "tests/support/closed_port.h"
#include "tests/support/community_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::waitUntil;

namespace {

// The fixture's devserver is the core server that holds the bots' full records.
class BotDetailsTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        l10n::setCurrentLanguage(QStringLiteral("en"));
        BotService::setInstance(&service);
    }
    void TearDown() override {
        // The shared instance points at a member of this fixture, so it is withdrawn before the
        // base is taken down.
        BotService::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    // Opens the details over a window of that width, as the catalogue does.
    BotDetailsView* open(QWidget& window, int width, Json bot) {
        window.resize(width, 800);
        window.show();
        // The task is kept in a member because it is awaited only in `close()`, after the view has
        // been rejected.
        opening.emplace(BotDetailsView::show(&window, std::move(bot), {}));
        auto* view = window.findChild<BotDetailsView*>();
        // EXPECT rather than ASSERT, since this function returns a value; callers check for null
        // themselves.
        EXPECT_TRUE(view && waitUntil([view] { return view->isVisible(); }));
        return view;
    }
    // Needs an earlier `open()`: it moves the stored task out and waits for it to end.
    void close(BotDetailsView& view) {
        view.reject();
        awaitTask(std::move(*opening));
    }

    QString publicBot(const char* name) {
        BotDraft draft;
        draft.name = QString::fromLatin1(name);
        draft.isPublic = true;
        const std::optional<Json> created = awaitTask(service.createBot(draft));
        EXPECT_TRUE(created);
        // An empty id means that creation failed, which the line above has already reported.
        return created ? jsonToQString((*created)["id"]) : QString();
    }
    // Counted on the server, so it covers the initial listing as well as typed searches; tests
    // compare against an earlier count.
    int searches() { return server->api().requestCount(QStringLiteral("GET /bots/discover")); }
    // The ids of the cards the catalogue shows.
    static QStringList cardsOf(const BotDiscovery& discovery) {
        // The number 8 cuts off the prefix "bot_row_". The ids are sorted, so the order of the
        // cards plays no part, and an expected list has to be in sorted order too.
        QStringList ids;
        for (const QWidget* card : discovery.findChildren<QWidget*>())
            if (card->objectName().startsWith(u"bot_row_") && card->isVisibleTo(&discovery))
                ids << card->objectName().mid(8);
        ids.sort();
        return ids;
    }

    BotService service{BotService::clientsOf(config)};
    std::optional<QCoro::Task<>> opening;
};

// Below 992 px the details are a sheet across the window's foot, with a grab handle and no close
// button; from 992 px a dialog of at most 440 px with a close button.
TEST_F(BotDetailsTest, ANarrowWindowGetsASheetAndAWideOneADialog) {
    // 991 and 992 lie on either side of the switch; 420 adds the width of a small window.
    const struct {
        int width;
        bool sheet;
    } cases[] = {{991, true}, {992, false}, {420, true}};
    for (const auto& c : cases) {
        // Names the width in a failure message, as the cases share the same checks.
        SCOPED_TRACE(c.width);
        QWidget window;
        BotDetailsView* view = open(window, c.width, Json{{"id", "absent"}, {"name", "Helper"}});
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isSheet(), c.sheet);
        EXPECT_EQ(view->findChild<QWidget*>("bot_details_grab_handle") != nullptr, c.sheet);
        EXPECT_EQ(view->findChild<QWidget*>("bot_details_close") != nullptr, !c.sheet);
        if (c.sheet) {
            EXPECT_EQ(view->width(), c.width);
            // The sheet's lower edge has to meet the window's, which is 800 px high.
            EXPECT_EQ(view->mapToGlobal(QPoint(0, view->height())), window.mapToGlobal(QPoint(0, 800)));
            // At least 80 px of the window stay free above the sheet.
            EXPECT_LE(view->height(), 720);
        } else {
            EXPECT_EQ(view->width(), 440);
        }
        // Closed before the round ends, because the window that holds the view is destroyed there.
        close(*view);
    }
}

// The full record is laid over the catalogue's object: its values win, keys only the catalogue
// had stay, and the server count shows once it arrived.
TEST_F(BotDetailsTest, TheFullRecordIsLaidOverTheCatalogueObject) {
    BotDraft draft;
    draft.name = QStringLiteral("Helper");
    draft.description = QStringLiteral("Sorts the queue");
    draft.isPublic = true;
    const std::optional<Json> created = awaitTask(service.createBot(draft));
    ASSERT_TRUE(created);
    const belmiq::testing::ClosedPort closed;
    // Name and description differ from the record, so it shows which side wins; `listing_rank` is
    // a key that only this object has.
    const Json catalogue = {{"id", (*created)["id"]},
                            {"name", "Helper (listed)"},
                            {"description", "An older text"},
                            {"listing_rank", 3},
                            {"icon_url", (closed.url() + "/icon.png").toStdString()}};
    // Removes the key from the stored record, so the icon address can come from the catalogue
    // object alone.
    server->state().bots[jsonToQString((*created)["id"]).toStdString()].erase("icon_url");

    QWidget window;
    BotDetailsView* view = open(window, 1280, catalogue);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("bot_details_server_count"), nullptr) << "not before the record";
    // The catalogue says "Helper (listed)", so the plain name shows that the record has been
    // merged.
    ASSERT_TRUE(waitUntil([&] { return view->shownBot()["name"] == "Helper"; })) << view->shownBot().dump();
    EXPECT_EQ(view->shownBot()["description"], "Sorts the queue");
    EXPECT_EQ(view->shownBot()["listing_rank"], 3);
    EXPECT_EQ(view->shownBot()["icon_url"], catalogue["icon_url"]);
    EXPECT_TRUE(waitUntil([&] { return view->findChild<QWidget*>("bot_details_server_count") != nullptr; }));
    close(*view);
}

// The search asks once, 300 ms after the last key, for what the field then holds.
TEST_F(BotDetailsTest, TheCatalogueSearchesOnceTheTypingPaused) {
    const QString helper = publicBot("Helper");
    const QString other = publicBot("Other");
    BotDiscovery discovery({});
    discovery.resize(1280, 800);
    discovery.show();
    // The first listing has to be complete before the requests are counted, or it would be
    // mistaken for a search.
    ASSERT_TRUE(waitUntil([&] { return cardsOf(discovery) == QStringList({helper, other}); }));
    const int before = searches();

    auto* search = discovery.findChild<QLineEdit*>("bot_discovery_search");
    for (const char* key : {"h", "e", "l"}) {
        QTest::keyClicks(search, QString::fromLatin1(key));
        // Stops 1 ms short of the delay after each key. The three pauses add up to 897 ms, far
        // beyond 300, so a timer that did not restart with each key would have fired by now.
        clock.advance(BotDiscovery::kDebounceMs - 1);
    }
    // Gives a search sent too early the chance to show up before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(searches(), before) << "no search while typing";
    // The missing millisecond completes the pause after the last key.
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return cardsOf(discovery) == QStringList({helper}); }));
    EXPECT_EQ(searches(), before + 1);
}

// In staff mode each card offers the listing's staff sheet, for its own bot; outside it none does.
TEST_F(BotDetailsTest, TheStaffButtonOpensTheSheetOfItsCardsBot) {
    const QString helper = publicBot("Helper");
    // A second bot, so that a button tied to the wrong card would report another id.
    publicBot("Other");
    BotDiscovery discovery({});
    discovery.resize(1280, 800);
    discovery.show();
    ASSERT_TRUE(waitUntil([&] { return cardsOf(discovery).size() == 2; }));
    // Searches again on each call, because cards and buttons may be replaced when the mode
    // changes. Null covers a missing card as well as a missing button.
    const auto staffButtonOf = [&](const QString& id) {
        auto* card = discovery.findChild<QWidget*>(QStringLiteral("bot_row_") + id);
        return card ? card->findChild<QToolButton*>("staff_bot_listing_button") : nullptr;
    };
    EXPECT_EQ(staffButtonOf(helper), nullptr);

    QStringList opened;
    // Setting an action is what turns staff mode on; an empty one, as below, turns it off again.
    discovery.setStaffAction([&](QString id, QString name) { opened << id << name; });
    ASSERT_TRUE(waitUntil([&] { return staffButtonOf(helper) != nullptr; }));
    staffButtonOf(helper)->click();
    // Comparing the whole list also shows that the action ran just once.
    EXPECT_EQ(opened, QStringList({helper, "Helper"}));

    discovery.setStaffAction({});
    ASSERT_TRUE(waitUntil([&] { return staffButtonOf(helper) == nullptr; }));
}

} // namespace
