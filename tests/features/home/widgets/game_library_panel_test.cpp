/*
 * Runs the game library panel over real preferences and a real library, both kept to the test.
 * Playtime is written into the preferences before the panel opens; the panel loads it together
 * with the library's entries and shows one row per game. Clicks on a row act on the library and
 * are reported by the changed signal, after waiting for the effect.
 */
#include "core/services/activity/game_allowlist.h"
#include "core/services/activity/game_library.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/home/widgets/dialogs/game_library_panel.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The panel over a test's own preferences, library and (empty) allowlist.
class GameLibraryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The panel is given none of these objects and finds them through their global instances,
        // so they have to be set before a panel is built.
        Preferences::setInstance(&preferences);
        GameLibrary::setInstance(&library);
        GameAllowlist::setInstance(&allowlist);
    }
    void TearDown() override {
        // Cleared before the members are destroyed, so no global pointer is left to an object that
        // is gone.
        GameAllowlist::setInstance(nullptr);
        GameLibrary::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }
    void playtime(const QString& game, int minutes) {
        const QString seen = Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs);
        // The whole map is kept in stored and written again each time, so a second call adds a
        // game instead of replacing the first.
        stored[game.toStdString()] = {{"min", minutes}, {"seen", seen}};
        preferences.setString(QStringLiteral("game_playtime_minutes"), QString::fromStdString(stored.dump()));
    }
    static QWidget* rowOf(GameLibraryPanel& panel, const QString& key) {
        return panel.findChild<QWidget*>(QStringLiteral("game_row_") + key);
    }

    // Declared first, because the paths below come from it, and destroyed last, after the objects
    // that use its files.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    GameLibrary library;
    GameAllowlist allowlist{dir.filePath("no_allowlist.json")};
    Json stored = Json::object();
};

} // namespace

TEST_F(GameLibraryPanelTest, SharingAndRemovingFollowTheLibrary) {
    library.load();
    // A result that tests false means the game was added; its process shows up in the first row
    // below.
    ASSERT_FALSE(library.add(QStringLiteral("caves"), QStringLiteral("Caves")));
    playtime(QStringLiteral("caves"), 30);
    playtime(QStringLiteral("Moss"), 12);
    GameLibraryPanel panel;
    panel.show();
    QSignalSpy changed(&panel, &GameLibraryPanel::changed);
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading(); }));
    ASSERT_EQ(panel.rows().size(), 2);
    EXPECT_EQ(panel.rows()[0], (GameRow{"Caves", QStringLiteral("caves"), 30}));

    // The row is named in lower case although the playtime was stored for "Moss".
    QWidget* moss = rowOf(panel, "moss");
    ASSERT_TRUE(moss);
    QCheckBox* share = moss->findChild<QCheckBox*>("game_row_share");
    ASSERT_TRUE(share->isChecked());
    share->click();
    EXPECT_TRUE(waitUntil([&] { return library.isHidden("Moss"); })) << "switched off: not shared";
    EXPECT_EQ(changed.count(), 1);

    QWidget* caves = rowOf(panel, "caves");
    ASSERT_TRUE(caves);
    EXPECT_TRUE(caves->findChild<QLabel*>("game_row_added"));
    EXPECT_TRUE(caves->findChild<QAbstractButton*>("game_row_remove")->isEnabled());
    caves->findChild<QAbstractButton*>("game_row_remove")->click();
    // Removing the entry takes away its process and its title: "Caves" falls back to "caves", the
    // name its playtime is stored under.
    ASSERT_TRUE(waitUntil([&] { return !panel.rows().isEmpty() && !panel.rows()[0].process; }));
    EXPECT_EQ(panel.rows()[0], (GameRow{"caves", std::nullopt, 30})) << "its playtime keeps it on the list";
    // The row's widget may be rebuilt a little after rows() changes, so it is looked up afresh on
    // each try and may be missing in between.
    EXPECT_TRUE(waitUntil([&] {
        return rowOf(panel, "caves") && !rowOf(panel, "caves")->findChild<QLabel*>("game_row_added");
    }));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GameLibraryPanelTest, AnEmptyLibrarySaysSo) {
    // Neither playtime nor a library entry exists here, so loading ends with no rows and the
    // notice takes their place.
    GameLibraryPanel panel;
    ASSERT_TRUE(waitUntil([&] { return !panel.isLoading(); }));
    EXPECT_TRUE(panel.findChild<QLabel*>("game_library_empty"));
}
