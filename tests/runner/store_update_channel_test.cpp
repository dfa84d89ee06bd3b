#include "runner/store_update_channel.h"
#include "tests/runner/channel_call.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::callChannel;
using runner::StorePackageUpdate;

namespace {

enum class Outcome { Succeeds, Fails, CannotStart };

// What the fake store offers and how its operations end.
struct StoreScript {
    bool packaged = true;
    bool sessionOpens = true;
    std::optional<QList<StorePackageUpdate>> updates = QList<StorePackageUpdate>{{"2.1.0.0", false}};
    std::optional<bool> silent = false;
    Outcome silentDownload = Outcome::Succeeds;
    Outcome silentInstall = Outcome::Succeeds;
    Outcome interactive = Outcome::Succeeds;
    bool holdDownload = false; // the test finishes the silent download itself
};

struct StoreLog {
    int sessions = 0;
    QStringList operations;
    runner::StoreSession::ProgressHandler progress;
    runner::StoreSession::DoneHandler finishDownload;
};

class FakeStoreSession final : public runner::StoreSession {
public:
    FakeStoreSession(const StoreScript& script, StoreLog& log)
        : _script(script)
        , _log(log) {}

    void listUpdates(UpdatesHandler onUpdates) override { onUpdates(_script.updates); }
    std::optional<bool> canSilentlyDownload() override { return _script.silent; }
    void downloadSilently(ProgressHandler onProgress, DoneHandler onDone) override {
        _log.operations << "download";
        if (_script.holdDownload) {
            _log.progress = std::move(onProgress);
            _log.finishDownload = std::move(onDone);
            return;
        }
        onDone(_script.silentDownload == Outcome::Succeeds);
    }
    void installSilently(DoneHandler onDone) override {
        _log.operations << "silent install";
        onDone(_script.silentInstall == Outcome::Succeeds);
    }
    bool requestInteractiveInstall(DoneHandler onDone) override {
        _log.operations << "interactive install";
        if (_script.interactive == Outcome::CannotStart)
            return false;
        onDone(_script.interactive == Outcome::Succeeds);
        return true;
    }

private:
    const StoreScript& _script;
    StoreLog& _log;
};

class FakePackageStore final : public runner::PackageStore {
public:
    FakePackageStore(const StoreScript& script, StoreLog& log)
        : _script(script)
        , _log(log) {}

    bool isStorePackage() const override { return _script.packaged; }
    std::shared_ptr<runner::StoreSession> openSession() override {
        ++_log.sessions;
        return _script.sessionOpens ? std::make_shared<FakeStoreSession>(_script, _log) : nullptr;
    }

private:
    const StoreScript& _script;
    StoreLog& _log;
};

class StoreUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    runner::UpdateAttemptFile attempts() const {
        return runner::UpdateAttemptFile(QDir(folder.path()).filePath(QStringLiteral("update_settings.json")));
    }

    engine::MethodReply call(const char* method) {
        return callChannel(runner::StoreUpdateChannel::kName, QString::fromLatin1(method));
    }

    QVariantMap progress() { return call("getUpdateProgress").value.toMap(); }

    QTemporaryDir folder;
    StoreScript script;
    StoreLog log;
    runner::StoreUpdateChannel channel{std::make_unique<FakePackageStore>(script, log), attempts()};
};

QVariantMap updateMap(bool available, int count, bool mandatory) {
    return {{"available", available}, {"count", count}, {"mandatory", mandatory}};
}

TEST_F(StoreUpdateTest, AnUnpackagedInstallHasNoUpdatesAndNeverAsksTheStore) {
    script.packaged = false;
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(false, 0, false));
    EXPECT_EQ(call("downloadUpdate").value, QVariant(false));
    EXPECT_EQ(call("installUpdate").value, QVariant(false));
    EXPECT_EQ(progress(), (QVariantMap{{"phase", 0}, {"progress", 0.0}, {"bytesDownloaded", qint64(0)},
                                       {"totalBytes", qint64(0)}}));
    EXPECT_EQ(log.sessions, 0);
    EXPECT_EQ(call("somethingElse").kind, engine::MethodReply::Kind::NotImplemented);
}

TEST_F(StoreUpdateTest, TheSystemStoreHereAnswersAsAnUnpackagedInstall) {
    runner::StoreUpdateChannel system(runner::PackageStore::createSystem(), attempts());
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(false, 0, false));
    EXPECT_EQ(call("installUpdate").value, QVariant(false));
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("update_settings.json"))));
}

TEST_F(StoreUpdateTest, CheckReportsCountAndWhetherAnyUpdateIsMandatory) {
    script.updates = QList<StorePackageUpdate>{{"2.1.0.0", false}, {"1.0.3.0", true}};
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(true, 2, true));
    script.updates = QList<StorePackageUpdate>{};
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(false, 0, false));
    script.updates = std::nullopt;
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(false, 0, false));
    script.sessionOpens = false;
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(false, 0, false));
    EXPECT_EQ(progress().value("phase"), QVariant(0));
}

struct InstallCase {
    const char* name;
    std::optional<bool> silent;
    Outcome silentInstall;
    Outcome interactive;
    bool reply;
    int phase;
    QStringList operations;
};

void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreInstallTable : public StoreUpdateTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(StoreInstallTable, OnlyAnInstallThatWentThroughIsRecordedAndSucceeds) {
    const InstallCase& c = GetParam();
    script.silent = c.silent;
    script.silentInstall = c.silentInstall;
    script.interactive = c.interactive;
    EXPECT_EQ(call("installUpdate").value, QVariant(c.reply));
    EXPECT_EQ(progress().value("phase"), QVariant(c.phase));
    EXPECT_EQ(log.operations, c.operations);
    const runner::UpdateAttemptRecord expected =
        c.reply ? runner::UpdateAttemptRecord{"2.1.0.0", 1} : runner::UpdateAttemptRecord{};
    EXPECT_EQ(attempts().read(), expected);
    // What went through is not offered again; what failed still is.
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(!c.reply, c.reply ? 0 : 1, false));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, StoreInstallTable,
    ::testing::Values(
        InstallCase{"InteractiveSucceeds", false, Outcome::Succeeds, Outcome::Succeeds, true, 3,
                    {"interactive install"}},
        InstallCase{"InteractiveCompletedButNotSucceeded", false, Outcome::Succeeds, Outcome::Fails, false, 4,
                    {"interactive install"}},
        InstallCase{"InteractiveCannotStart", false, Outcome::Succeeds, Outcome::CannotStart, false, 4,
                    {"interactive install"}},
        InstallCase{"SilentSucceeds", true, Outcome::Succeeds, Outcome::Fails, true, 3, {"silent install"}},
        InstallCase{"SilentFailsThenInteractiveSucceeds", true, Outcome::Fails, Outcome::Succeeds, true, 3,
                    {"silent install", "interactive install"}},
        InstallCase{"SilentFailsThenInteractiveFails", true, Outcome::Fails, Outcome::Fails, false, 4,
                    {"silent install", "interactive install"}},
        InstallCase{"StoreCannotSayWhetherSilent", std::nullopt, Outcome::Succeeds, Outcome::Succeeds, false, 4,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreUpdateTest, RepeatedInstallsOfOneSetCountUpAndANewSetStartsAgain) {
    EXPECT_EQ(call("installUpdate").value, QVariant(true));
    EXPECT_EQ(call("installUpdate").value, QVariant(true));
    EXPECT_EQ(attempts().read(), (runner::UpdateAttemptRecord{"2.1.0.0", 2}));
    EXPECT_EQ(call("downloadUpdate").value, QVariant(false));

    script.updates = QList<StorePackageUpdate>{{"2.2.0.0", false}};
    EXPECT_EQ(call("checkForUpdates").value.toMap(), updateMap(true, 1, false));
    EXPECT_EQ(call("installUpdate").value, QVariant(true));
    EXPECT_EQ(attempts().read(), (runner::UpdateAttemptRecord{"2.2.0.0", 1}));
}

TEST_F(StoreUpdateTest, ADownloadLeftToTheInstallIsReadyAtOnceWithBytesUntouched) {
    script.silent = false;
    EXPECT_EQ(call("downloadUpdate").value, QVariant(true));
    EXPECT_EQ(progress(), (QVariantMap{{"phase", 2}, {"progress", 1.0}, {"bytesDownloaded", qint64(0)},
                                       {"totalBytes", qint64(0)}}));
    EXPECT_TRUE(log.operations.isEmpty());
}

TEST_F(StoreUpdateTest, ASilentDownloadShowsItsProgressAndEndsReadyOrFailed) {
    script.silent = true;
    script.holdDownload = true;
    std::optional<engine::MethodReply> reply;
    engine::MethodChannel(runner::StoreUpdateChannel::kName)
        .invokeMethod(QStringLiteral("downloadUpdate"), {}, nullptr,
                      [&](const engine::MethodReply& answer) { reply = answer; });
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return bool(log.finishDownload); }));
    EXPECT_EQ(progress().value("phase"), QVariant(1));
    log.progress(0.25, 250, 1000);
    EXPECT_EQ(progress(), (QVariantMap{{"phase", 1}, {"progress", 0.25}, {"bytesDownloaded", qint64(250)},
                                       {"totalBytes", qint64(1000)}}));
    log.progress(0.5, 500, 1000);
    EXPECT_EQ(progress().value("bytesDownloaded"), QVariant(qint64(500)));
    EXPECT_FALSE(reply.has_value());
    log.finishDownload(true);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value, QVariant(true));
    EXPECT_EQ(progress().value("phase"), QVariant(2));
    EXPECT_EQ(progress().value("progress"), QVariant(1.0));

    script.holdDownload = false;
    script.silentDownload = Outcome::Fails;
    EXPECT_EQ(call("downloadUpdate").value, QVariant(false));
    EXPECT_EQ(progress().value("phase"), QVariant(4));
    // A download records nothing.
    EXPECT_EQ(attempts().read(), runner::UpdateAttemptRecord{});
}

TEST(UpdateVersions, SortedByCodeUnitsAndJoinedWithSemicolons) {
    EXPECT_EQ(runner::describeUpdateVersions({{"2.1.0.0", false}}), QStringLiteral("2.1.0.0"));
    EXPECT_EQ(runner::describeUpdateVersions({{"1.9.0.0", false}, {"1.10.0.0", true}}),
              QStringLiteral("1.10.0.0;1.9.0.0"));
    EXPECT_EQ(runner::describeUpdateVersions({{"9.0.0.0", false}, {"10.0.0.0", false}, {"9.0.0.0", false}}),
              QStringLiteral("10.0.0.0;9.0.0.0;9.0.0.0"));
    EXPECT_EQ(runner::describeUpdateVersions({}), QString());
}

TEST(UpdateAttemptRecord, CountsAndMatchesExactly) {
    const runner::UpdateAttemptRecord record{"2.1.0.0", 2};
    EXPECT_EQ(runner::nextAttemptCount(record, "2.1.0.0"), 3);
    EXPECT_EQ(runner::nextAttemptCount(record, "2.2.0.0"), 1);
    EXPECT_EQ(runner::nextAttemptCount({}, ""), 1);
    EXPECT_TRUE(runner::alreadyAttempted(record, "2.1.0.0"));
    EXPECT_FALSE(runner::alreadyAttempted(record, "2.1.0.0;3.0.0.0"));
    EXPECT_FALSE(runner::alreadyAttempted({"2.1.0.0", 0}, "2.1.0.0"));
}

struct StoredRecordCase {
    const char* name;
    QByteArray fileText;
    runner::UpdateAttemptRecord expected;
};

void PrintTo(const StoredRecordCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredRecordTable : public ::testing::TestWithParam<StoredRecordCase> {};

TEST_P(StoredRecordTable, ReadsOnlyValuesOfTheirOwnType) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("update_settings.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().fileText);
    file.close();
    EXPECT_EQ(runner::UpdateAttemptFile(path).read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredRecordTable,
    ::testing::Values(
        StoredRecordCase{"BothValues", R"({"LastUpdateAttemptVersion":"2.1.0.0","LastUpdateAttemptCount":3})",
                         {"2.1.0.0", 3}},
        StoredRecordCase{"OnlyTheVersion", R"({"LastUpdateAttemptVersion":"2.1.0.0"})", {"2.1.0.0", 0}},
        StoredRecordCase{"CountAsText", R"({"LastUpdateAttemptVersion":"2.1.0.0","LastUpdateAttemptCount":"3"})",
                         {}},
        StoredRecordCase{"CountAsFraction",
                         R"({"LastUpdateAttemptVersion":"2.1.0.0","LastUpdateAttemptCount":3.0})", {}},
        StoredRecordCase{"CountBeyond32Bits",
                         R"({"LastUpdateAttemptVersion":"2.1.0.0","LastUpdateAttemptCount":4294967296})", {}},
        StoredRecordCase{"VersionAsNumber", R"({"LastUpdateAttemptVersion":2,"LastUpdateAttemptCount":1})", {}},
        StoredRecordCase{"NullVersion", R"({"LastUpdateAttemptVersion":null,"LastUpdateAttemptCount":1})", {}},
        StoredRecordCase{"BrokenFile", R"({"LastUpdateAttemptVersion":)", {}},
        StoredRecordCase{"NotAnObject", R"(["2.1.0.0",1])", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateAttemptFile, WritesWhatItReadsAndAMissingFileIsTheEmptyRecord) {
    QTemporaryDir folder;
    const runner::UpdateAttemptFile file(QDir(folder.path()).filePath(QStringLiteral("sub/update_settings.json")));
    EXPECT_EQ(file.read(), runner::UpdateAttemptRecord{});
    file.write({"1.10.0.0;1.9.0.0", 4});
    EXPECT_EQ(file.read(), (runner::UpdateAttemptRecord{"1.10.0.0;1.9.0.0", 4}));
}

} // namespace
