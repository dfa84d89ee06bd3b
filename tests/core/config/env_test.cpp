#include "core/config/app_mode_controller.h"
#include "core/config/caps.h"
#include "core/config/dotenv.h"
#include "core/config/env.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace belmiq;

namespace {

struct DotenvCase {
    const char* name;
    const char* text;
    const char* key;
    const char* expected; // nullptr: the key is absent
};

void PrintTo(const DotenvCase& c, std::ostream* os) {
    *os << c.name;
}

class DotenvTest : public ::testing::TestWithParam<DotenvCase> {};

TEST_P(DotenvTest, ReadsTheValue) {
    const auto& c = GetParam();
    const auto values = parseDotenv(QString::fromUtf8(c.text));
    if (!c.expected) {
        EXPECT_FALSE(values.contains(c.key)) << "holds \"" << values.value(c.key).toStdString() << '"';
        return;
    }
    ASSERT_TRUE(values.contains(c.key));
    EXPECT_EQ(values.value(c.key), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DotenvTest,
    ::testing::Values(DotenvCase{"plain", "A=1\nB=two", "B", "two"},
                      DotenvCase{"comment_line", "# A=1\nA=2", "A", "2"},
                      DotenvCase{"trailing_comment", "A=value # note", "A", "value"},
                      DotenvCase{"hash_inside_value", "A=a#b", "A", "a#b"},
                      DotenvCase{"export_prefix", "export A=x", "A", "x"},
                      DotenvCase{"single_quotes_literal", "B=1\nA='$B # kept'", "A", "$B # kept"},
                      DotenvCase{"double_quotes_expand", "B=1\nA=\"x ${B} y\"", "A", "x 1 y"},
                      DotenvCase{"reference_to_earlier", "HOST=h\nURL=https://$HOST/api", "URL", "https://h/api"},
                      DotenvCase{"later_key_not_known_yet", "URL=$HOST\nHOST=h", "URL", ""},
                      DotenvCase{"escaped_dollar", "A=\\$B", "A", "$B"},
                      DotenvCase{"crlf_lines", "A=1\r\nB=2\r\n", "A", "1"},
                      DotenvCase{"empty_value", "A=\nB=1", "A", ""},
                      DotenvCase{"no_equals_ignored", "garbage\nA=1", "garbage", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class EnvTest : public ::testing::Test {
protected:
    void TearDown() override {
        Env::instance().clear();
        AppModeController::exitToCore();
    }
};

TEST_F(EnvTest, ValuesAreTrimmedAndEmptyUntilLoaded) {
    EXPECT_EQ(env("CORE_SERVER_URL"), "");
    Env::instance().loadFromText("CORE_SERVER_URL=\"  https://core.example  \"");
    EXPECT_EQ(env("CORE_SERVER_URL"), "https://core.example");
    EXPECT_FALSE(Env::instance().load("/nonexistent/.env"));
    EXPECT_EQ(env("CORE_SERVER_URL"), "");
}

TEST_F(EnvTest, TheProcessEnvironmentOverridesTheFileKeyByKey) {
    QTemporaryDir dir;
    QFile file(dir.filePath(".env"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CORE_SERVER_URL=http://127.0.0.1:8787\nAPP_URL=http://127.0.0.1:8787\nE2EE_ENABLED=true\n");
    file.close();
    belmiq::testing::ScopedEnv core("CORE_SERVER_URL", QByteArray("http://127.0.0.1:4242"));
    belmiq::testing::ScopedEnv app("APP_URL", std::nullopt);
    belmiq::testing::ScopedEnv encryption("E2EE_ENABLED", std::nullopt);
    ASSERT_TRUE(Env::instance().load(file.fileName()));
    EXPECT_EQ(env("CORE_SERVER_URL"), "http://127.0.0.1:4242");
    EXPECT_EQ(env("E2EE_ENABLED"), "true");
    EXPECT_EQ(env("APP_URL"), "http://127.0.0.1:8787");
}

// A test process and a run by hand must send nothing off the machine: each address the shipped
// file has a key for is pointed, through the process environment, at the one loopback server
// the core server is on (the sealed environment's refusing port here).
TEST_F(EnvTest, EveryAddressOfTheShippedFileIsPointedAtTheLoopbackServer) {
    const QStringList notAddresses = {"POSTHOG_API_KEY", "E2EE_ENABLED", "GOOGLE_CLIENT_ID",
                                      "GOOGLE_DESKTOP_CLIENT_ID", "GOOGLE_DESKTOP_CLIENT_SECRET"};
    QFile shipped(Env::assetFilePath());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly | QIODevice::Text)) << shipped.fileName().toStdString();
    const QStringList keys = parseDotenv(QString::fromUtf8(shipped.readAll())).keys();
    ASSERT_TRUE(Env::instance().load(shipped.fileName()));
    const QUrl core(env("CORE_SERVER_URL"));
    ASSERT_EQ(core.host(), "127.0.0.1");
    for (const QString& key : keys) {
        if (notAddresses.contains(key))
            continue;
        const QUrl address(env(key));
        EXPECT_EQ(address.host(), "127.0.0.1") << key.toStdString() << "=" << env(key).toStdString();
        EXPECT_EQ(address.port(), core.port()) << key.toStdString();
    }
}

TEST_F(EnvTest, EncryptionFollowsTheFileAndTheMode) {
    Env::instance().loadFromText("E2EE_ENABLED=TRUE");
    EXPECT_TRUE(Caps::e2ee());
    AppModeController::enterRivovur();
    EXPECT_FALSE(Caps::e2ee());
    AppModeController::exitToCore();
    Env::instance().loadFromText("E2EE_ENABLED=yes");
    EXPECT_FALSE(Caps::e2ee());
}

} // namespace
