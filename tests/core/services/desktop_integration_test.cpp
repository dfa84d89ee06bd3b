/*
 * Tests how the program registers itself with the desktop: the handler for belmiq: links, the
 * entry that launches it at login, and the probe for a writable install folder. Each test gets a
 * temporary home, with the XDG folders, the preferences and the reported path of the executable
 * all pointed into it. The services write desktop files there, and the tests read these back as
 * text. Failures are provoked by putting a plain file where a folder is needed, and they are
 * observed through captured debug output. The path of the executable is the link between the
 * parts: moving it decides what is written again and what is left as it was.
 */
#include "core/services/autostart_service.h"
#include "core/services/url_protocol_service.h"
#include "core/services/windows_install.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/xdg_desktop_files.h"
#include "core/utils/preferences.h"
#include "tests/core/api/await_task.h"
#include "tests/support/case_name.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::ScopedEnv;

namespace {

// A missing or unreadable file gives an empty string, so a test that has to tell missing from
// empty must check for existence separately.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, since QFile does not. A failed assertion leaves only this
// helper, and the calling test goes on.
void writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Gives the text after the first Exec= (five characters), or an empty string when the entry has no
// such line.
QString execLineOf(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return {};
}

// A home of its own for every test: the desktop files land in temporary XDG folders.
class DesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::setInstance(&preferences);
        WindowsInstall::setExecutablePathForTesting(installFolder() + QStringLiteral("/belmiq"));
    }
    // Both overrides are process-wide. The preferences object dies with the fixture, so leaving it
    // installed would hand later tests a dangling pointer.
    void TearDown() override {
        WindowsInstall::setExecutablePathForTesting(std::nullopt);
        Preferences::setInstance(nullptr);
    }

    // The space in the folder name is deliberate test data: every Exec line built from it is right
    // only if the path is quoted.
    QString installFolder() const { return home.filePath(QStringLiteral("My Apps/Belmiq")); }
    void moveExecutableTo(const QString& path) { WindowsInstall::setExecutablePathForTesting(path); }

    // Must stay the first member: the ones below build their paths from it, and members are
    // initialised in order of declaration. Being destroyed last, it also outlives the environment
    // settings that point into it.
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8()};
    ScopedEnv data{"XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8()};
    Preferences preferences{home.filePath(QStringLiteral("preferences.json"))};
};

struct ExecCase {
    const char* name;
    QString program;
    QString exec;
};

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecQuoting, KeepsThePathOneArgument) {
    const ExecCase& c = GetParam();
    // Two layers of escaping add up here. Quoting turns a dollar into \$, and the string value
    // then doubles the backslash, giving \\$. A single backslash becomes two and then four. A
    // percent sign is doubled instead, because a single one starts a field code such as %u.
    EXPECT_EQ(xdg::execLine(c.program, {QStringLiteral("--autostart")}), c.exec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecQuoting,
    ::testing::Values(ExecCase{"a plain path", "/opt/belmiq/belmiq", R"("/opt/belmiq/belmiq" "--autostart")"},
                      ExecCase{"spaces", "/home/a b/My Apps/belmiq", R"("/home/a b/My Apps/belmiq" "--autostart")"},
                      ExecCase{"a double quote", R"(/opt/a"b/belmiq)", R"("/opt/a\\"b/belmiq" "--autostart")"},
                      ExecCase{"a dollar and a backtick", "/opt/$x`y/belmiq", R"("/opt/\\$x\\`y/belmiq" "--autostart")"},
                      // Quoting escapes it once, the string value once more.
                      ExecCase{"a backslash", R"(/opt/a\b/belmiq)", R"("/opt/a\\\\b/belmiq" "--autostart")"},
                      ExecCase{"a percent sign", "/opt/100%/belmiq", R"("/opt/100%%/belmiq" "--autostart")"}),
    belmiq::testing::NamedCase());

TEST_F(DesktopIntegrationTest, RegistersTheUrlHandlerOnceAndAgainOnlyAfterTheExecutableMoved) {
    DebugPrintCapture log;
    awaitTask(UrlProtocolService::ensureRegistered());
    const QString entry = readText(UrlProtocolImpl::handlerEntryPath());
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/belmiq;\n")));
    // The %u stays outside the quotes and is not doubled: it is the field code that the desktop
    // replaces with the opened link. QString::arg leaves it alone, as only a percent sign followed
    // by a digit is a place marker.
    EXPECT_EQ(execLineOf(entry), QStringLiteral("\"%1/belmiq\" %u").arg(installFolder()));
    EXPECT_TRUE(readText(UrlProtocolImpl::mimeAppsPath())
                    .contains(QStringLiteral("x-scheme-handler/belmiq=belmiq-url-handler.desktop\n")));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("UrlProtocolService: registered belmiq:// -> %1/belmiq")
                                           .arg(installFolder())});

    // An unchanged modification time together with an empty log shows that the second call wrote
    // nothing, rather than writing the same text again.
    const QDateTime written = QFileInfo(UrlProtocolImpl::handlerEntryPath()).lastModified();
    log.clear();
    awaitTask(UrlProtocolService::ensureRegistered());
    EXPECT_EQ(QFileInfo(UrlProtocolImpl::handlerEntryPath()).lastModified(), written);
    EXPECT_EQ(log.lines(), QStringList());

    // Only the reported path changes and no program is put there, so the rewrite depends on the
    // path alone.
    moveExecutableTo(home.filePath(QStringLiteral("elsewhere/belmiq")));
    awaitTask(UrlProtocolService::ensureRegistered());
    EXPECT_EQ(execLineOf(readText(UrlProtocolImpl::handlerEntryPath())),
              QStringLiteral("\"%1\" %u").arg(home.filePath(QStringLiteral("elsewhere/belmiq"))));
    EXPECT_TRUE(log.contains(QStringLiteral("registered belmiq:// -> ") + home.filePath("elsewhere/belmiq")));
}

TEST_F(DesktopIntegrationTest, TakesOverTheSchemeAndKeepsTheOtherDefaults) {
    // The scheme already belongs to another client here. Its line is replaced where it stands, and
    // the other section, the order of the lines and the https default have to come back unchanged.
    writeText(UrlProtocolImpl::mimeAppsPath(), QStringLiteral("[Added Associations]\n"
                                                              "text/plain=editor.desktop;\n"
                                                              "\n"
                                                              "[Default Applications]\n"
                                                              "x-scheme-handler/belmiq=old-client.desktop\n"
                                                              "x-scheme-handler/https=browser.desktop\n"));
    awaitTask(UrlProtocolService::ensureRegistered());
    EXPECT_EQ(readText(UrlProtocolImpl::mimeAppsPath()), QStringLiteral("[Added Associations]\n"
                                                                        "text/plain=editor.desktop;\n"
                                                                        "\n"
                                                                        "[Default Applications]\n"
                                                                        "x-scheme-handler/belmiq=belmiq-url-handler.desktop\n"
                                                                        "x-scheme-handler/https=browser.desktop\n"));
}

TEST_F(DesktopIntegrationTest, AStorePackageRegistersNothingAndCannotBeWrittenTo) {
    // The package folder is written in capitals on purpose: it must be recognised whatever its
    // case, and with Windows separators on whichever system the tests run.
    moveExecutableTo(QStringLiteral("C:\\Program Files\\WINDOWSAPPS\\Belmiq_2.0\\belmiq.exe"));
    DebugPrintCapture log;
    awaitTask(UrlProtocolService::ensureRegistered());
    EXPECT_FALSE(QFile::exists(UrlProtocolImpl::handlerEntryPath()));
    EXPECT_FALSE(QFile::exists(UrlProtocolImpl::mimeAppsPath()));
    EXPECT_EQ(log.lines(), QStringList());
    EXPECT_FALSE(WindowsInstall::canWriteToInstallDirectory());
}

TEST_F(DesktopIntegrationTest, AFailedRegistrationIsLogged) {
    // The file takes the name of the folder that the handler entry needs. The error has to end up
    // in the log, because an exception out of the awaited task would fail the test.
    writeText(home.filePath(QStringLiteral("data/applications")), QStringLiteral("a file, not a folder"));
    DebugPrintCapture log;
    awaitTask(UrlProtocolService::ensureRegistered());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("UrlProtocolService: could not register belmiq://: ")));
}

TEST_F(DesktopIntegrationTest, TheWriteProbeLeavesNoFileBehind) {
    // The fixture only names this folder, so it has to be created before it can count as writable.
    QDir().mkpath(installFolder());
    EXPECT_TRUE(WindowsInstall::canWriteToInstallDirectory());
    // Hidden entries are listed too, otherwise a leftover probe file with a leading dot would go
    // unnoticed.
    EXPECT_EQ(QDir(installFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    moveExecutableTo(home.filePath(QStringLiteral("no such folder/belmiq")));
    EXPECT_FALSE(WindowsInstall::canWriteToInstallDirectory());
    // The probe must not create the folder it asks about.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("no such folder"))));
}

TEST_F(DesktopIntegrationTest, LaunchAtLoginFollowsTheUsersChoice) {
    // Nobody has chosen yet: the default is off, and init must not write an entry on its own.
    EXPECT_FALSE(AutostartService::isEnabled());
    awaitTask(AutostartService::init());
    EXPECT_FALSE(QFile::exists(AutostartService::entryPath()));

    AutostartService::setEnabled(true);
    EXPECT_TRUE(AutostartService::isEnabled());
    EXPECT_EQ(QFileInfo(AutostartService::entryPath()).absolutePath(), home.filePath(QStringLiteral("config/autostart")));
    const QString entry = readText(AutostartService::entryPath());
    EXPECT_EQ(execLineOf(entry), QStringLiteral("\"%1/belmiq\" \"--autostart\"").arg(installFolder()));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));

    // The entry keeps the path of the moment it was saved, until it is saved again.
    moveExecutableTo(home.filePath(QStringLiteral("moved/belmiq")));
    awaitTask(AutostartService::init());
    EXPECT_EQ(readText(AutostartService::entryPath()), entry);
    AutostartService::setEnabled(true);
    EXPECT_EQ(execLineOf(readText(AutostartService::entryPath())),
              QStringLiteral("\"%1\" \"--autostart\"").arg(home.filePath(QStringLiteral("moved/belmiq"))));

    AutostartService::setEnabled(false);
    EXPECT_FALSE(AutostartService::isEnabled());
    EXPECT_FALSE(QFile::exists(AutostartService::entryPath()));
}

TEST_F(DesktopIntegrationTest, TheChoiceIsStoredEvenWhenTheEntryCannotBeWritten) {
    writeText(home.filePath(QStringLiteral("config/autostart")), QStringLiteral("a file, not a folder"));
    DebugPrintCapture log;
    // The stored preference decides, not the file: no entry can be written here, and isEnabled
    // still has to report the choice.
    AutostartService::setEnabled(true);
    EXPECT_TRUE(AutostartService::isEnabled());
    EXPECT_EQ(preferences.getBool(QStringLiteral("autostart_enabled")), true);
    EXPECT_TRUE(log.contains(QStringLiteral("AutostartService: could not enable launch at login: ")));
}

TEST(AutostartArguments, OnlyTheWholeArgumentCounts) {
    // This is the same flag that the saved login entry passes, so the two have to change together.
    // A longer argument that merely begins with it is not accepted.
    EXPECT_TRUE(AutostartService::launchedFromAutostart({"belmiq", "--autostart"}));
    EXPECT_FALSE(AutostartService::launchedFromAutostart({"belmiq", "--autostart=1"}));
    EXPECT_FALSE(AutostartService::launchedFromAutostart({"belmiq"}));
}

} // namespace
