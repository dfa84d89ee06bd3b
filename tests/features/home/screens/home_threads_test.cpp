/*
 * Checks the threads panel inside the signed-in home, and the text that tells how long ago a
 * thread was active. The panel tests put thread records on the test server, show the home, open
 * the panel from the chat header and read it back through outline(), a flat list in which group
 * headings start with "#". Clicks and menu actions are then followed to the chat they open or to
 * the server's record they change. The age text needs no window: a table of cases is run against a
 * fixed point in time.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/channels/widgets/threads_panel.h"
#include "features/chat/widgets/chat_view.h"
#include "features/home/widgets/home_frame.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/case_name.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The threads of the demo community "s1" as the home screen's threads panel lists them.
class HomeThreadsTest : public belmiq::testing::SignedInHomeTest {
protected:
    // Builds a channel record that counts as a thread of c1 through parent_channel_id. `pinned` is
    // a Json and not a bool so that null can ask for a record without the flag.
    static Json thread(const char* id, const char* name, Json pinned, bool archived, const char* creator = "u-ada") {
        Json record = {{"id", id},          {"server_id", "s1"},      {"name", name},         {"type", "text"},
                       {"visibility", "public"}, {"position", 0},     {"category_id", nullptr}, {"topic", ""},
                       {"parent_channel_id", "c1"}, {"thread_creator_id", creator}, {"is_archived", archived}};
        // The key is left out for null, not stored as null, because a missing flag is the case to
        // be tested.
        if (!pinned.is_null())
            record["is_pinned"] = pinned;
        return record;
    }
    ThreadsPanel* openThreadsPanel() {
        // The chat header's button: the app bar holds it only in a narrow window.
        auto* button = gate->findChild<QAbstractButton*>("chat_threads_button");
        EXPECT_TRUE(button && waitUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        ThreadsPanel* panel = nullptr;
        // Waiting for the loading to end as well means a caller can read outline() at once,
        // without meeting a half-filled list.
        waitUntil([&] {
            panel = gate->findChild<ThreadsPanel*>();
            return panel && panel->isVisible() && !panel->isLoading();
        });
        return panel;
    }
    // One thread for each way of being sorted. t3 is both pinned and archived, and shows that
    // being archived decides: it belongs to the closed ones.
    void seedThreads() {
        Json& channels = coreServer().community().channels.channels;
        channels.push_back(thread("t1", "plans", true, false));
        channels.push_back(thread("t2", "old news", false, false));
        channels.push_back(thread("t3", "done deal", true, true));
        channels.push_back(thread("t4", "no flag", nullptr, false)); // a missing pin flag reads as pinned
    }
    // Returns a copy, so each poll has to call it again to see a change. The id must exist, as the
    // result of find() is dereferenced unchecked.
    static Json stored(const char* id) { return *coreServer().community().channels.find(id); }
};

TEST_F(HomeThreadsTest, ThePanelListsPinnedOpenAndClosedThreadsAndFiltersThem) {
    seedThreads();
    ASSERT_TRUE(showHome());
    ThreadsPanel* panel = openThreadsPanel();
    ASSERT_TRUE(panel);
    // The two are "plans", pinned by its flag, and "no flag", pinned for want of one.
    const QString pinned2 = QStringLiteral("#") + l10n::trArgs("joined_threads", {{"count", "2"}});
    const QString older = QStringLiteral("#") + l10n::tr("older_threads");
    const QString closed = QStringLiteral("#") + l10n::tr("closed_threads");
    EXPECT_EQ(panel->outline(), (QStringList{pinned2, "plans", "no flag", older, "old news", closed, "done deal"}));

    auto* search = panel->findChild<QLineEdit*>("threads_panel_search");
    // The filter ignores case: "NO" is found in "no flag" but not in "plans", "old news" or "done
    // deal". Groups left without a thread lose their heading too.
    search->setText(QStringLiteral("NO"));
    EXPECT_EQ(panel->outline(), (QStringList{QStringLiteral("#") + l10n::trArgs("joined_threads", {{"count", "1"}}),
                                             "no flag"}))
        << "the count follows the filter";
    search->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(panel->outline().isEmpty());
    EXPECT_TRUE(panel->findChild<QLabel*>("threads_panel_empty"));
    // The filter is taken off again because the steps below need the card of t2, which "zzz" had
    // hidden.
    search->clear();

    EXPECT_EQ(panel->window()->findChild<HomeFrame*>()->sidePanel()->width(), HomeFrame::kListPanelWidth)
        << "the panel gets the width it is laid out for";
    // The shell's panel frame stays on the panel: a card's texts stand on the card's own colour.
    QWidget* card = panel->card("t2");
    const QLabel* name = card->findChild<QLabel*>();
    ASSERT_TRUE(name);
    // The label's geometry is used to pick a pixel below, so it must first have its place inside
    // the card.
    ASSERT_TRUE(waitUntil([&] { return card->rect().contains(name->geometry()); })) << "laid out";
    // The label's bottom left corner is sampled to get the colour behind the text and not a stroke
    // of a letter.
    EXPECT_EQ(card->grab().toImage().pixelColor(name->geometry().bottomLeft()), AppColors::cardBackground());

    QTest::mouseClick(panel->card("t2"), Qt::LeftButton);
    EXPECT_TRUE(chatOf("t2")) << "a click opens the thread";

    QTest::mouseClick(panel->findChild<QToolButton*>("threads_panel_close"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !gate->findChild<ThreadsPanel*>(); }));
}

TEST_F(HomeThreadsTest, OnlyCreatorsAndManagersGetTheThreadMenu) {
    seedThreads();
    // The thread starts out with the default creator u-ada and is handed to the signed-in user
    // below, before the panel opens and loads its list.
    coreServer().community().channels.channels.push_back(thread("t5", "mine", false, false));
    ASSERT_TRUE(showHome());
    // The reference points into the channel array, so it is taken after the last push_back(),
    // which may move the elements.
    Json& mine = *coreServer().community().channels.find("t5");
    mine["thread_creator_id"] = userId.toStdString();
    ThreadsPanel* panel = openThreadsPanel();
    ASSERT_TRUE(panel);
    // Sends the context menu event itself to the card. sendEvent() returns after the card has
    // handled it, so the menu can be asked for right away; null means that none was opened.
    const auto rightClick = [&](const char* id) {
        QWidget* card = panel->card(id);
        QContextMenuEvent event(QContextMenuEvent::Mouse, card->rect().center(), card->mapToGlobal(card->rect().center()));
        QCoreApplication::sendEvent(card, &event);
        return panel->openMenu();
    };
    // The refused case goes first, while no menu from another card can be open.
    EXPECT_FALSE(rightClick("t2")) << "not the user's thread, no right to manage";
    QMenu* menu = rightClick("t5");
    ASSERT_TRUE(menu);
    QAction* pin = menu->findChild<QAction*>("pin");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->text(), l10n::tr("pin_thread"));
    menu->findChild<QAction*>("close")->trigger();
    // The record on the server is awaited first and the panel's list after it, as the new order
    // can only come from a reload. "mine" ends up last because the closed group is the last one.
    EXPECT_TRUE(waitUntil([&] { return stored("t5")["is_archived"] == true; }));
    EXPECT_TRUE(waitUntil([&] { return panel->outline().endsWith("mine"); })) << "reloaded: now under the closed ones";
}

// The home screen with the threads panel open, for looking at it: set BELMIQ_SHOTS_DIR.
TEST_F(HomeThreadsTest, PicturesOfThePanelInTheShell) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    seedThreads();
    ASSERT_TRUE(showHome());
    ThreadsPanel* panel = openThreadsPanel();
    ASSERT_TRUE(panel);
    for (const int width : {1280, 1000}) {
        gate->resize(width, 800);
        waitUntil([] { return false; }, 300); // the layout and the fades settle
        EXPECT_TRUE(gate->grab().save(QStringLiteral("%1/home_threads_%2.png").arg(folder).arg(width)));
    }
}

// One row of the age table. A given `lastActivity` is used as it stands; without one the time is
// worked out from `secondsAgo`, where a negative number lies in the future. An empty `shown` means
// that no text is expected.
struct AgeCase {
    std::string name;
    std::optional<QString> lastActivity;
    qint64 secondsAgo;
    std::optional<QString> shown;
};

class ThreadAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(ThreadAgeTest, TheAgeLineCountsWholePeriods) {
    // A fixed present keeps the results the same whenever the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    const AgeCase& c = GetParam();
    // For 90 minutes this subtracts 5400 seconds from 12:00 and passes on 10:30 of the same day as
    // ISO text.
    const std::optional<QString> at =
        c.lastActivity ? c.lastActivity : std::optional<QString>(now.addSecs(-c.secondsAgo).toString(Qt::ISODateWithMs));
    EXPECT_EQ(threadAgeText(at, now), c.shown);
}

// Each time sits just short of the next step to show that periods are cut and not rounded: 59
// seconds are 0 minutes, 90 minutes 1 hour, 30 days 23 hours 30 days. A time 300 seconds ahead
// counts as 0 minutes, not as a negative age.
INSTANTIATE_TEST_SUITE_P(
    Table, ThreadAgeTest,
    ::testing::Values(AgeCase{"59 seconds", std::nullopt, 59, "0m ago"},
                      AgeCase{"90 minutes", std::nullopt, 90 * 60, "1h ago"},
                      AgeCase{"30 days 23 hours", std::nullopt, (30 * 24 + 23) * 3600, "30d ago"},
                      AgeCase{"65 days", std::nullopt, 65 * 24 * 3600,
                              l10n::tr("last_activity") + ": >2 " + l10n::tr("months")},
                      AgeCase{"ahead of this clock", std::nullopt, -300, "0m ago"},
                      AgeCase{"unparsable", QStringLiteral("yesterday"), 0, std::nullopt}),
    belmiq::testing::NamedCase());

} // namespace
