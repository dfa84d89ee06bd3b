/*
 * Checks the threshold and role rules for spark levels, the dialog that edits them and the ladder
 * that shows them. The dialog tests run against two local servers: the core server stores the
 * levels, while a second one, reached through the community's own address, counts the role syncs,
 * so a sync sent to the wrong server shows in the counters. The dialog lives inside a spawned
 * coroutine, and its outcome arrives only when that coroutine resumes after the dialog has closed.
 * A test therefore waits for the outcome before it reads what was saved or opens the next dialog.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/utils/spawn.h"
#include "features/sparks/widgets/sparks_levels_editor.h"
#include "shared/utils/sparks_levels.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The default arguments make an ordinary role: no permissions, not the default role, and a colour
// that parses. A test passes only what should set the role apart.
Role roleOf(const char* id, qint64 position, qint64 permissions = 0, bool isDefault = false,
            const char* color = "#3366ff") {
    Role role;
    role.id = id;
    role.name = QStringLiteral("role ") + id;
    role.position = position;
    role.permissions = permissions;
    role.isDefault = isDefault;
    role.color = color;
    return role;
}

// Each row holds the eight thresholds in level order. The first row passes with 25 and 5000 at the
// ends, so the minimums are inclusive, and 4999 for the last level fails by one. In the row with
// 10 and 5 the second level is also below the first, yet only the first level is reported.
TEST(SparksLevelsRulesTest, TheFirstFailingLevelNamesTheProblem) {
    l10n::setCurrentLanguage("en");
    const struct {
        QList<qint64> values;
        std::optional<QString> problem;
    } cases[] = {
        {{25, 50, 125, 250, 500, 1250, 2500, 5000}, std::nullopt},
        {{50, 100, 250, 500, 1000, 2500, 5000, 10000}, std::nullopt},
        {{0, 100, 250, 500, 1000, 2500, 5000, 10000}, "Spark needs at least 25 Sparks"},
        {{60, 60, 250, 500, 1000, 2500, 5000, 10000}, "Flame must take more Sparks than the level before it"},
        {{10, 5, 250, 500, 1000, 2500, 5000, 10000}, "Spark needs at least 25 Sparks"},
        {{50, 100, 250, 500, 1000, 2500, 5000, 4999}, "Phoenix needs at least 5000 Sparks"},
    };
    // The first threshold is printed on failure to tell which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(sparksLevelsProblem(c.values), c.problem) << c.values.first();
}

// "everyone" drops out as the default role and "admin" because it carries permission bits; the
// rest are ordered by position 5, 3, 1. A colour counts only as a hash sign and six hex digits, so
// "#abc" falls back too, although QColor itself can parse that short form.
TEST(SparksLevelsRulesTest, OnlyOrdinaryRolesAreRewardsHighestFirstAndOddColoursFallBack) {
    const QList<Role> grantable =
        grantableLevelRoles({roleOf("low", 1), roleOf("everyone", 0, 0, true), roleOf("admin", 9, 64),
                             roleOf("high", 5), roleOf("mid", 3)});
    QStringList ids;
    for (const Role& role : grantable)
        ids << role.id;
    EXPECT_EQ(ids, (QStringList{"high", "mid", "low"}));
    EXPECT_EQ(sparksRoleColor(roleOf("a", 0, 0, false, "#3366ff")), QColor(0x33, 0x66, 0xff));
    for (const char* odd : {"#abc", "", "#zzzzzz", "12345"})
        EXPECT_EQ(sparksRoleColor(roleOf("a", 0, 0, false, odd)), AppColors::primaryLight()) << odd;
}

class SparksLevelsEditorTest : public belmiq::testing::ProcessCoreTest {
protected:
    // The owner must be signed in before the community is registered, because the record holds the
    // owner's id. The second server accepts the core server's tokens, so one sign-in covers both,
    // and its address is read only once it listens. The counter gives each test its own account
    // and community id.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        l10n::setCurrentLanguage("en");
        const QString owner = signIn(QStringLiteral("levels%1@example.com").arg(++accounts));
        edited.acceptTokensOf(coreServer());
        ASSERT_TRUE(edited.listen());
        community.id = QStringLiteral("guild-%1").arg(accounts);
        community.name = "Guild";
        community.apiUrl = edited.url().toString();
        coreServer().state().servers.push_back({{"id", community.id.toStdString()},
                                                {"name", "Guild"},
                                                {"owner_id", owner.toStdString()}});
    }

    // Opens the editor and gives its dialog; `result` is set once it closes.
    QDialog* open(QList<SparksLevelConfig> levels, QList<Role> roles) {
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would stay in the temporary lambda object,
        // which is gone by the time the coroutine resumes.
        spawn(
            [](SparksLevelsEditorTest* test, QList<SparksLevelConfig> levels,
               QList<Role> roles) -> QCoro::Task<> {
                const bool saved =
                    co_await showSparksLevelsEditor(&test->host, levels, roles, test->community);
                test->result = saved;
            }(this, std::move(levels), std::move(roles)),
            &host, "editing levels");
        // The pointer stays null if the dialog does not appear in time, so callers assert on it
        // before use.
        QDialog* dialog = nullptr;
        waitUntil([&] { return (dialog = host.findChild<QDialog*>("sparks_levels_editor")) != nullptr; });
        return dialog;
    }
    // Levels count from 1 in the object names, whereas the lists of defaults and saved levels are
    // indexed from 0.
    static QLineEdit* field(QDialog* dialog, int n) {
        return dialog->findChild<QLineEdit*>(QStringLiteral("sparks_level_threshold_%1").arg(n));
    }
    static QComboBox* menu(QDialog* dialog, int n) {
        return dialog->findChild<QComboBox*>(QStringLiteral("sparks_level_role_%1").arg(n));
    }

    static inline int accounts = 0;
    devserver::DevServer edited;
    Server community;
    QWidget host;
    // Empty while the dialog is open, then true after a save and false after a rejection.
    std::optional<bool> result;
};

TEST_F(SparksLevelsEditorTest, SavingStoresTheLevelsAndSyncsTheEditedCommunity) {
    // Every threshold is twice its default, so level 1 shows 100 and a later reset has something
    // to change.
    QList<SparksLevelConfig> stored;
    for (int n = 1; n <= 8; ++n)
        stored.append(
            {n, defaultSparksLevels()[n - 1].threshold * 2, n == 1 ? QStringLiteral("gone") : QString()});
    stored[1].roleId = "high";
    QDialog* dialog = open(stored, {roleOf("high", 5), roleOf("admin", 9, 64)});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(field(dialog, 1)->text(), "100");
    EXPECT_EQ(menu(dialog, 1)->currentData().toString(), ""); // a role that is gone: no role
    EXPECT_EQ(menu(dialog, 2)->currentData().toString(), "high");
    EXPECT_EQ(menu(dialog, 2)->count(), 2); // no role and the one grantable role

    // Text that is no number gets the same message as a threshold below the minimum. The check
    // runs within the click, so the error is there without a wait and no request has been sent.
    field(dialog, 1)->setText("abc");
    dialog->findChild<QPushButton*>("sparks_levels_save")->click();
    QLabel* error = dialog->findChild<QLabel*>("sparks_levels_error");
    EXPECT_EQ(error->text(), "Spark needs at least 25 Sparks");
    EXPECT_EQ(coreServer().sparks().requestCount("PUT /billing/sparks/servers/" + community.id + "/levels"),
              0);

    dialog->findChild<QPushButton*>("sparks_levels_reset")->click();
    EXPECT_EQ(field(dialog, 8)->text(), "10000");
    EXPECT_TRUE(error->isHidden());
    EXPECT_EQ(menu(dialog, 2)->currentData().toString(), "high"); // the defaults keep the roles

    // The core server's count is noted before the save and compared afterwards, so earlier syncs
    // there do not matter.
    const int syncsOfTheSelected = coreServer().sparks().levelRoleSyncs;
    dialog->findChild<QPushButton*>("sparks_levels_save")->click();
    // The stored levels and both sync counts can be read only after this wait, since the save runs
    // asynchronously.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // Index 7 is level 8. A level without a role is stored with no role_id key at all, which is
    // also what becomes of the vanished role of level 1.
    const Json saved = coreServer().sparks().wallets[community.id.toStdString()]["levels"];
    ASSERT_EQ(saved.size(), 8u);
    EXPECT_EQ(saved[7]["threshold"], 10000);
    EXPECT_EQ(saved[1]["role_id"], "high");
    EXPECT_FALSE(saved[0].contains("role_id"));
    EXPECT_EQ(edited.sparks().levelRoleSyncs, 1);
    EXPECT_EQ(coreServer().sparks().levelRoleSyncs, syncsOfTheSelected);
}

// Two levels instead of eight are not merged with the defaults: 70 and 140 are dropped as well,
// and all eight fields show default thresholds.
TEST_F(SparksLevelsEditorTest, AFailedSaveSaysWhyAndAShortConfigurationOpensWithTheDefaults) {
    QDialog* dialog = open({{1, 70, {}}, {2, 140, {}}}, {});
    ASSERT_TRUE(dialog);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(field(dialog, n)->text(), QString::number(defaultSparksLevels()[n - 1].threshold));
    // The failing reply has to be queued before the click that triggers the request.
    coreServer().sparks().scriptNext("PUT /billing/sparks/servers/" + community.id + "/levels",
                                     {500, {{"error", "storage is down"}}});
    QPushButton* save = dialog->findChild<QPushButton*>("sparks_levels_save");
    save->click();
    QLabel* error = dialog->findChild<QLabel*>("sparks_levels_error");
    ASSERT_TRUE(waitUntil([&] { return !error->isHidden(); }));
    EXPECT_EQ(error->text(), "Could not save the levels: storage is down");
    // After a failure the dialog stays open with the save button usable, so the user can try
    // again; no role sync follows a save that failed.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(edited.sparks().levelRoleSyncs, 0);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

// Under 400 px of room a level folds: the threshold field ends the badge's line and the role
// menu takes the whole line below; a window wide enough keeps each level on one line.
TEST_F(SparksLevelsEditorTest, OnANarrowWindowTheRoleMenusGoUnderTheThresholds) {
    const QString shots = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // Four rounds: both brightnesses, each at a folding and at a wide window width.
    for (const bool light : {false, true})
        for (const int windowWidth : {360, 900}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            host.resize(windowWidth, 760);
            host.show();
            QDialog* dialog = open({}, {roleOf("high", 5), roleOf("a rather long role name", 3)});
            ASSERT_TRUE(dialog);
            // A row that folds asks the column for its new height.
            waitUntil([&] { return menu(dialog, 8)->geometry().bottom() < menu(dialog, 8)->parentWidget()->height(); },
                      500);
            // The dialog leaves at least 32 px of the window's width free: at most 328 px at 360,
            // and 868 px at 900.
            EXPECT_LE(dialog->width(), windowWidth - 32);
            const bool narrow = windowWidth < 400;
            for (int n = 1; n <= 8; ++n) {
                // QRect::right() and bottom() give the last pixel inside the rectangle, so an item
                // that reaches the row's right edge has right() equal to the width minus one.
                const QRect threshold = field(dialog, n)->geometry();
                const QRect role = menu(dialog, n)->geometry();
                const QWidget* row = field(dialog, n)->parentWidget();
                ASSERT_EQ(menu(dialog, n)->parentWidget(), row);
                EXPECT_LE(role.bottom(), row->height()) << n;
                if (narrow) {
                    EXPECT_GE(role.top(), threshold.bottom()) << n;
                    EXPECT_EQ(role.width(), row->width()) << n;
                    EXPECT_EQ(threshold.right(), row->width() - 1) << n;
                } else {
                    EXPECT_GT(role.left(), threshold.right()) << n;
                    EXPECT_LT(std::abs(role.center().y() - threshold.center().y()), 2) << n;
                    EXPECT_EQ(role.right(), row->width() - 1) << n;
                }
            }
            if (!shots.isEmpty())
                dialog->grab().save(QStringLiteral("%1/sparks_levels_%2_%3.png")
                                        .arg(shots)
                                        .arg(windowWidth)
                                        .arg(light ? "light" : "dark"));
            dialog->reject();
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            // Without this the next round's wait would be satisfied at once by the old outcome.
            result.reset();
        }
    // Palette and theme are shared by the whole process, so the dark blue one is set for the tests
    // that follow.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

// Only level 3 names a role, hence one chip. The second ladder has a single level and falls back
// to the defaults, showing 50 instead of 5; it gets no callback and so has no edit button.
TEST(SparksLevelLadderTest, TheLadderShowsTheCommunitysThresholdsAndRewardRoles) {
    QList<SparksLevelConfig> levels;
    for (int n = 1; n <= 8; ++n)
        levels.append({n, n * 1000, n == 3 ? QStringLiteral("r3") : QString()});
    bool edited = false;
    SparksLevelLadder ladder(levels, {{"r3", roleOf("r3", 1)}}, [&] { edited = true; });
    EXPECT_EQ(ladder.findChild<QLabel*>("sparks_ladder_threshold_8")->text(), "8000");
    EXPECT_EQ(ladder.findChildren<QWidget*>("sparks_role_chip").size(), 1);
    ladder.findChild<QPushButton*>("sparks_levels_edit")->click();
    EXPECT_TRUE(edited);
    SparksLevelLadder defaults({{1, 5, {}}}, {});
    EXPECT_EQ(defaults.findChild<QLabel*>("sparks_ladder_threshold_1")->text(), "50");
    EXPECT_FALSE(defaults.findChild<QPushButton*>("sparks_levels_edit"));
}

} // namespace
