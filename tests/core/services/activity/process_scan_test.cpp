#include "core/services/activity/activity_service.h"
#include "core/services/activity/game_allowlist.h"
#include "core/services/activity/game_candidates.h"
#include "core/services/activity/game_library.h"
#include "core/services/activity/game_names.h"
#include "core/services/activity/process_scan_provider.h"
#include "core/services/presence_service.h"
#include "runner/activity_channel.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

TEST(GameNames, ProcessKeysLoseCaseBlanksAndOneSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"game.exe", "game"}, {"GAME.EXE ", "game"},      {"game", "game"},     {"game.x86_64", "game"},
        {"game.x86", "game"}, {"setup.exe.bin", "setup.exe"}, {"Tool.app", "tool"}, {"  ", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(normalizeProcessName(name), key) << name;
}

TEST(GameNames, CleanNamesGuessesAndReportableKeys) {
    EXPECT_EQ(sanitizeGameName("  Star   \t Fighter  "), "Star Fighter");
    const QString seventy = QString(63, 'a') + QStringLiteral(" bcdef");
    EXPECT_EQ(sanitizeGameName(seventy), QString(63, 'a')) << "cut to 64, then the trailing space goes";
    EXPECT_EQ(guessGameName("my_cool--game.v2.exe"), "My Cool Game V2");
    EXPECT_EQ(guessGameName("___"), "");
    for (const auto& [key, reportable] : {std::pair{"star fighter", true}, {"o'neil-2.0_x", true}, {"game!", false},
                                         {"Game", false}, {"", false}})
        EXPECT_EQ(gameProcessIsReportable(key), reportable) << key;
}

TEST(GameNames, AdditionsAreRefusedInOrder) {
    using R = GameAddRefusal;
    const struct {
        bool added;
        const char* name;
        const char* process;
        std::optional<R> refusal;
    } cases[] = {
        {true, "", "", R::emptyProcess},        {true, "", "game!", R::unreportableProcess},
        {true, "  ", "game", R::emptyName},     {true, "Game", "game", R::alreadyAdded},
        {false, "Game", "game", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkGameAddition(c.added, c.name, c.process), c.refusal) << c.process << "/" << c.name;
}

// A test's own preferences, library and allowlist.
class GameTablesTest : public belmiq::testing::TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        GameLibrary::setInstance(&library);
        GameAllowlist::setInstance(&allowlist);
    }
    void TearDown() override {
        GameAllowlist::setInstance(nullptr);
        GameLibrary::setInstance(nullptr);
        TransportTest::TearDown();
    }
    QString writeAllowlist(const QByteArray& text) {
        const QString path = dir.filePath("allowlist.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    GameLibrary library;
    GameAllowlist allowlist{writeAllowlist(R"({"games":{"Chess":{"name":"Chess Master","icon":"https://x/c.png"},)"
                                           R"("go":{"icon":""}},"art":{"chess master":"https://x/art.png"}})")};
};

TEST_F(GameTablesTest, TheAllowlistKeysGamesByLowerCaseAndArtWinsOverIcons) {
    allowlist.load();
    EXPECT_EQ(allowlist.gameFor("chess"), (KnownGame{"https://x/c.png", "Chess Master"}));
    EXPECT_EQ(allowlist.gameFor("go"), (KnownGame{"", "go"})) << "the key as written names it";
    EXPECT_EQ(allowlist.artFor(" CHESS MASTER"), "https://x/art.png");
    EXPECT_EQ(allowlist.artFor("go"), std::nullopt);

    for (const QByteArray& broken : {QByteArray(R"({"games":{"a":{"name":3}}})"), QByteArray(R"({"games":{"a":[]}})"),
                                    QByteArray(R"({"art":{"a":1}})"), QByteArray("{")}) {
        GameAllowlist list(writeAllowlist(broken));
        DebugPrintCapture output;
        list.load();
        EXPECT_TRUE(list.games().isEmpty()) << broken.toStdString();
        EXPECT_TRUE(output.contains("GameAllowlist: failed to load: ")) << broken.toStdString();
    }
}

TEST_F(GameTablesTest, TheLibraryAddsHidesAndRemovesAndSavesEachChange) {
    EXPECT_EQ(library.add("Star Fighter.EXE", "  Star   Fighter "), std::nullopt);
    EXPECT_EQ(library.add("star fighter", "Again"), GameAddRefusal::alreadyAdded);
    EXPECT_EQ(library.add("bang!.exe", "Bang"), GameAddRefusal::unreportableProcess);
    library.setShared("Star Fighter", false);
    library.setShared("Chess Master", false);
    EXPECT_TRUE(library.isHidden("star fighter"));
    EXPECT_EQ(library.revision(), 3);
    EXPECT_EQ(parseJson(preferences->getString("game_library_v1")->toUtf8()),
              Json::parse(R"({"added":{"star fighter":"Star Fighter"},"hidden":["chess master","star fighter"]})"));

    library.remove("STAR FIGHTER.exe");
    EXPECT_FALSE(library.isHidden("Star Fighter")) << "its hidden mark goes with it";
    EXPECT_EQ(library.nameFor("star fighter"), std::nullopt);

    // Adding a hidden game unhides it; a new process reads the saved tables.
    library.add("chess", "Chess Master");
    GameLibrary reread;
    reread.load();
    EXPECT_EQ(reread.nameFor("chess"), "Chess Master");
    EXPECT_FALSE(reread.isHidden("chess master"));
}

TEST_F(GameTablesTest, ABrokenLibraryPreferenceGivesAnEmptyLibrary) {
    preferences->setString("game_library_v1", R"({"added":{"chess":7}})");
    DebugPrintCapture output;
    library.load();
    EXPECT_TRUE(library.added().isEmpty());
    EXPECT_TRUE(output.contains("GameLibrary: failed to load: "));
    preferences->setString("game_library_v1", R"({"added":[1],"hidden":{"x":1}})");
    GameLibrary ignored;
    ignored.load();
    EXPECT_TRUE(ignored.added().isEmpty());
}

TEST(GameCandidates, ListsWindowsOncePerProcessWithTheBestNameNewOnesFirst) {
    const QHash<QString, QString> library{{"mycraft", "My Craft"}};
    const QHash<QString, QString> allowlist{{"chess", "Chess Master"}};
    const QList<WindowedProcess> windows{
        {"explorer.exe", "Desktop"}, {"belmiq", "Belmiq"},         {"star_fighter.exe", ""},
        {"star_fighter.exe", "Star Fighter HD"},                   {"chess.exe", "Chess window"},
        {"mycraft", "Launcher"},     {"notes", "notes.txt"},       {"notes", "other.txt"},
        {"crafter.bin", "Tools"},
    };
    const auto names = [](const QList<GameCandidate>& candidates) {
        QStringList shown;
        for (const GameCandidate& candidate : candidates)
            shown << candidate.process + "=" + candidate.name + (candidate.known ? "*" : "");
        return shown;
    };
    EXPECT_EQ(names(buildGameCandidates(library, allowlist, "", windows)),
              (QStringList{"notes=notes.txt", "star_fighter=Star Fighter HD", "crafter=Tools", "chess=Chess Master*",
                           "mycraft=My Craft*"}));
    EXPECT_EQ(names(buildGameCandidates(library, allowlist, " CRAFT ", windows)),
              (QStringList{"crafter=Tools", "mycraft=My Craft*"})) << "by name or by process key";
}

// The scan over a scripted process list, with the fixture's tables.
class ProcessScanTest : public GameTablesTest {
protected:
    QCoro::Task<MaybeActivity> scan(QStringList running) {
        ProcessScanProvider provider([running]() -> QCoro::Task<QStringList> { co_return running; }, 45'000,
                                     [this](const QString& game) { played << game; });
        auto polling = provider.pollOnce();
        co_return co_await polling;
    }
    QStringList played;
};

TEST_F(ProcessScanTest, TheFirstSharedGameIsReportedAndEveryGameUpToItGainsPlaytimeOnce) {
    library.add("starfighter", "Star Fighter");
    library.setShared("Chess Master", false);
    const MaybeActivity found =
        awaitTask(scan({"bash", "CHESS.EXE", "chess", "starfighter.x86_64", "go", "starfighter"}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->gameKey, "process:starfighter");
    EXPECT_EQ(found->activityName, "Star Fighter");
    EXPECT_EQ(played, (QStringList{"Chess Master", "Star Fighter"}))
        << "a hidden game still counts, two processes of it once, nothing after the reported game";

    played.clear();
    EXPECT_EQ(awaitTask(scan({"chess", "bash"})), std::nullopt) << "a hidden game is never reported";
    EXPECT_EQ(played, QStringList{"Chess Master"});
    library.add("chess", "Chess Master");
    EXPECT_EQ(awaitTask(scan({"chess"}))->gameKey, "process:chess") << "adding it again unhides it";
}

// A window list without windows but for those the test names.
class ListedWindows final : public runner::WindowList {
public:
    std::map<quint64, quint32> processes;
    std::vector<runner::ListedWindow> windows() const override { return {}; }
    std::optional<quint32> processOfWindow(quint64 id) const override {
        const auto found = processes.find(id);
        return found == processes.end() ? std::nullopt : std::optional(found->second);
    }
};

// The real runner channel over the system's processes, with a sleeping child named like a game
// of the shipped allowlist, and the core server of the fixture.
class RunningGameTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        GameLibrary::setInstance(&library);
        auto windowList = std::make_unique<ListedWindows>();
        windows = windowList.get();
        channel = std::make_unique<runner::ActivityChannel>(runner::ProcessList::createSystem(), std::move(windowList),
                                                            quint32(QCoreApplication::applicationPid()));
        const QString sleep = QStandardPaths::findExecutable("sleep");
        ASSERT_FALSE(sleep.isEmpty());
        const QString game = QDir(dir.path()).filePath("factorio");
        ASSERT_TRUE(QFile::copy(sleep, game));
        QFile::setPermissions(game, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        child.start(game, {"60"});
        ASSERT_TRUE(child.waitForStarted(5000));
    }
    void TearDown() override {
        awaitTask(service.stop());
        child.kill();
        child.waitForFinished(5000);
        channel.reset();
        GameLibrary::setInstance(nullptr);
        EndpointsTest::TearDown();
    }

    GameLibrary library;
    ListedWindows* windows = nullptr;
    std::unique_ptr<runner::ActivityChannel> channel;
    QProcess child;
    PresenceService presence{config};
    ActivityService service{presence};
    QTemporaryDir localAppData;
    belmiq::testing::ScopedEnv appData{"LOCALAPPDATA", localAppData.path().toUtf8()};
};

TEST_F(RunningGameTest, AChildNamedLikeAnAllowlistedGameIsPublishedAndClearedOnStop) {
    EXPECT_TRUE(awaitTask(ActivityService::runningProcessNames()).contains("factorio"));
    initEndpoints();
    signIn();
    awaitTask(service.start());
    ASSERT_TRUE(service.isRunning());
    clock.advance(0); // the first scan is due at once
    const Json& updates = server->account().presenceUpdates;
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 1 && config.coreApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(updates[0]["game_key"], "process:factorio");
    EXPECT_EQ(updates[0]["activity_name"], "Factorio");
    EXPECT_EQ(ActivityService::recentPlaytime(), (QList<GamePlaytime>{{"Factorio", 1}}));

    // While it is live a status carries the mark.
    awaitTask(presence.updateUserStatus("away"));
    EXPECT_EQ(updates[1]["activity_live"], true);

    // A second start replaces the first: its game is cleared before the new detection reports.
    awaitTask(service.start());
    clock.advance(0);
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 4 && config.coreApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(updates[2]["game_key"], "");
    EXPECT_EQ(updates[3]["game_key"], "process:factorio");

    awaitTask(service.stop());
    EXPECT_FALSE(service.isRunning());
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[4]["game_key"], "");
    awaitTask(presence.updateUserStatus("busy"));
    EXPECT_FALSE(updates[5].contains("activity_live")) << "the probe goes with the detection";
}

TEST_F(RunningGameTest, NothingStartsWithSharingOffOrInSelfHostedMode) {
    ActivityService::setEnabled(false);
    EXPECT_FALSE(ActivityService::isEnabled());
    awaitTask(service.start());
    EXPECT_FALSE(service.isRunning());
    ActivityService::setEnabled(true);
    AppModeController::enterRivovur();
    awaitTask(service.start());
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(ActivityService::recentPlaytime().isEmpty()) << "no scan, no playtime";
}

TEST_F(RunningGameTest, WindowsMapToGamesAndTheWindowedListFallsBackToProcessNames) {
    windows->processes = {{77, quint32(child.processId())}, {78, quint32(QCoreApplication::applicationPid())}};
    EXPECT_EQ(awaitTask(ActivityService::gamesAmongWindows({"77", "78", "79"})),
              (QMap<QString, QString>{{"77", "Factorio"}}));
    EXPECT_TRUE(awaitTask(ActivityService::gamesAmongWindows({})).isEmpty());

    const QList<WindowedProcess> windowed = awaitTask(ActivityService::windowedProcesses());
    EXPECT_TRUE(windowed.contains(WindowedProcess{"factorio", ""})) << "no window: the running names, untitled";

    channel.reset(); // no runner: every list is empty
    EXPECT_TRUE(awaitTask(ActivityService::runningProcessNames()).isEmpty());
    EXPECT_TRUE(awaitTask(ActivityService::windowedProcesses()).isEmpty());
    EXPECT_TRUE(awaitTask(ActivityService::gamesAmongWindows({"77"})).isEmpty());
}

} // namespace
