/*
 * Follows an update from the manifest to the started installer, using a local update site whose
 * answers each test can spoil. A check compares the offered version with the application version
 * set by the fixture; a download is measured against the length and digest in the manifest and
 * ends up in a private work folder. Running the installer is tested with a script that records its
 * arguments. The last test does check and download against the development server over TLS.
 * Application version and executable path are process-wide, so they have to be reset after use.
 */
#include "core/services/direct_update_service.h"
#include "core/services/windows_install.h"
#include "core/utils/debug_print.h"
#include "tests/core/services/update_site_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::UpdateSite;

namespace {

class DirectUpdateTest : public ::testing::Test {
protected:
    // The suffix after the plus sign must not affect the comparison: 1.2.4 counts as newer than
    // this, and 1.2.3 as the same version.
    void SetUp() override { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3+45")); }
    void TearDown() override {
        QCoreApplication::setApplicationVersion(QString());
        WindowsInstall::setExecutablePathForTesting(std::nullopt);
    }

    QString workFolder() const { return work.filePath(QStringLiteral("update")); }
    // Hidden files are included, so that a leftover partial download cannot escape the checks for
    // an empty folder.
    QStringList workFiles() const { return QDir(workFolder()).entryList(QDir::Files | QDir::Hidden); }

    // The callback writes into the fixture, which is fine because awaitTask returns only when the
    // download is over. The fractions add up over several calls within one test.
    std::optional<QString> download(const UpdateManifest& manifest) {
        return awaitTask(service.download(manifest, [this](double fraction) { progress << fraction; }));
    }

    // The order matters: the service is built from the address of the site and a path inside the
    // temporary folder, so both have to be declared before it.
    UpdateSite site;
    QTemporaryDir work;
    DirectUpdateService service{site.manifestUrl(), workFolder()};
    QList<double> progress;
};

TEST_F(DirectUpdateTest, FindsANewerVersionDespiteTheBuildSuffixOfTheRunningOne) {
    site.offer(QStringLiteral("1.2.4"), QByteArray(300, 'x'));
    const std::optional<UpdateManifest> manifest = awaitTask(service.check());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(*manifest, site.manifestFor(QStringLiteral("1.2.4"), QByteArray(300, 'x')));
}

TEST_F(DirectUpdateTest, FindsNothingForTheSameVersionAnErrorOrABrokenManifest) {
    site.offer(QStringLiteral("1.2.3"), QByteArray(300, 'x'));
    EXPECT_EQ(awaitTask(service.check()), std::nullopt);

    // A version that is clearly newer, so the following refusals can only come from the status,
    // the link or the broken text.
    site.offer(QStringLiteral("2.0"), QByteArray(300, 'x'));
    site.manifestStatus = QHttpServerResponder::StatusCode::NotFound;
    EXPECT_EQ(awaitTask(service.check()), std::nullopt);

    site.manifestStatus = QHttpServerResponder::StatusCode::Ok;
    // Only the scheme of the link changes; a plain http download is enough to reject the whole
    // manifest.
    site.manifestBody.replace("https://", "http://");
    EXPECT_EQ(awaitTask(service.check()), std::nullopt);

    site.manifestBody = "{\"version\":\"2.0\",\xff}";
    EXPECT_EQ(awaitTask(service.check()), std::nullopt);
    // Each of the four checks did ask the site, so none of the empty results comes from an earlier
    // answer.
    EXPECT_EQ(site.manifestRequests, 4);
}

TEST_F(DirectUpdateTest, DownloadsAndVerifiesTheInstaller) {
    const QByteArray installer(200000, 'i');
    site.offer(QStringLiteral("1.3.0"), installer);
    const std::optional<QString> file = download(site.manifestFor(QStringLiteral("1.3.0"), installer));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, QDir(workFolder()).filePath(QStringLiteral("Belmiq-1.3.0-windows-x64-setup.exe")));
    QFile saved(*file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), installer);
    // The installer is the only file left, so no temporary copy remains beside it.
    EXPECT_EQ(workFiles(), QStringList{QFileInfo(*file).fileName()});
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // The reported fractions may repeat but never go back, and the last one is exactly 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The work folder holds what is about to run: nobody else may enter it.
    EXPECT_EQ(QFileInfo(workFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                         QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

struct RefusedDownloadCase {
    const char* name;
    QByteArray served;                 // what the site sends
    QByteArray announced;              // what the manifest describes
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
};

class RefusedDownload : public DirectUpdateTest, public ::testing::WithParamInterface<RefusedDownloadCase> {};

TEST_P(RefusedDownload, LeavesNothingBehind) {
    const RefusedDownloadCase& c = GetParam();
    // The site sends one content while the manifest passed to the download describes another. The
    // manifest that the site itself offers is not fetched in this test.
    site.offer(QStringLiteral("1.3.0"), c.served);
    site.installerStatus = c.status;
    UpdateManifest manifest = site.manifestFor(QStringLiteral("1.3.0"), c.announced);
    EXPECT_EQ(download(manifest), std::nullopt);
    // One request shows that the refusal came after asking the site, and that a bad answer is not
    // tried again.
    EXPECT_EQ(site.installerRequests, 1);
    EXPECT_EQ(workFiles(), QStringList());
    // Matters for the oversized case: 5001 bytes of an announced 5000 would otherwise report
    // 1.0002.
    for (double fraction : progress)
        EXPECT_LE(fraction, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDownload,
    ::testing::Values(
        // The digest would match the shorter file: only the length bound can refuse it.
        RefusedDownloadCase{"one byte more than announced", QByteArray(5000, 'a') + 'b', QByteArray(5000, 'a')},
        RefusedDownloadCase{"fewer bytes than announced", QByteArray(4999, 'a'), QByteArray(5000, 'a')},
        RefusedDownloadCase{"a different file of the same length", QByteArray(5000, 'b'), QByteArray(5000, 'a')},
        RefusedDownloadCase{"an error status", QByteArray(5000, 'a'), QByteArray(5000, 'a'),
                            QHttpServerResponder::StatusCode::NotFound}),
    belmiq::testing::NamedCase());

TEST_F(DirectUpdateTest, AnInstallerAlreadyInPlaceIsUsedWithoutARequest) {
    const QByteArray installer(1000, 'k');
    // Nothing is offered on the site, so success is only possible with the file that is put in
    // place below.
    const UpdateManifest manifest = site.manifestFor(QStringLiteral("1.3.0"), installer);
    // Asking for the work directory also creates it, which the test relies on when it opens a file
    // there right away.
    const QString target = DirectUpdateService::installerFileFor(*service.workDirectory(), manifest);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(installer);
    file.close();

    EXPECT_EQ(download(manifest), target);
    // A file that is already there still reports completion once, so a progress display reaches
    // its end.
    EXPECT_EQ(progress, QList<double>{1.0});
    EXPECT_EQ(site.installerRequests, 0);
}

TEST_F(DirectUpdateTest, AStaleInstallerOfTheSameNameIsReplaced) {
    const QByteArray installer(1000, 'k');
    const UpdateManifest manifest = site.manifestFor(QStringLiteral("1.3.0"), installer);
    const QString target = DirectUpdateService::installerFileFor(*service.workDirectory(), manifest);
    QFile stale(target);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Same name and same length as the real installer, so only the digest can reveal that the
    // content is wrong.
    stale.write(QByteArray(1000, 'z'));
    stale.close();
    site.offer(QStringLiteral("1.3.0"), installer);

    ASSERT_EQ(download(manifest), target);
    // The object is opened again by its path, so it reads the replacement and not what was written
    // through it before.
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), installer);
}

TEST_F(DirectUpdateTest, StartsTheInstallerSilentlyToWaitForThisProcess) {
    const QString installer = belmiq::testing::writeRecordingInstaller(work.path(), work.filePath("setup.sh"));
    ASSERT_TRUE(service.runInstaller(installer));
    QFile arguments(work.filePath("arguments"));
    // The installer runs as a process of its own, so its output has to be waited for. The size is
    // checked as well, because the file can exist before anything is written to it.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return arguments.exists() && arguments.size() > 0; }));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                           QStringLiteral("/WAITPID=%1").arg(QCoreApplication::applicationPid()), "/RELAUNCH=1"}));
}

TEST_F(DirectUpdateTest, RefusesToStartAMissingInstallerOrOneInsideAStorePackage) {
    EXPECT_FALSE(service.runInstaller(work.filePath("missing.exe")));
    const QString installer = belmiq::testing::writeRecordingInstaller(work.path(), work.filePath("setup.sh"));
    // The same kind of script starts without trouble in the test above. Here the location of the
    // running program alone makes the service decline.
    WindowsInstall::setExecutablePathForTesting(QStringLiteral("C:\\Program Files\\WindowsApps\\Belmiq_1.0\\belmiq.exe"));
    EXPECT_FALSE(service.runInstaller(installer));

    // The store path is cleared first, otherwise the refusal would come from it and the start
    // would never be attempted. Without the right to execute, the start itself fails, and that has
    // to be logged.
    WindowsInstall::setExecutablePathForTesting(std::nullopt);
    QFile::setPermissions(installer, QFileDevice::ReadOwner);
    DebugPrintCapture log;
    EXPECT_FALSE(service.runInstaller(installer));
    EXPECT_TRUE(log.contains("DirectUpdateService: could not start the installer: "));
}

TEST_F(DirectUpdateTest, CleanUpEmptiesTheWorkFolder) {
    const QDir folder(*service.workDirectory());
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(folder.filePath("old.exe.part")).open(QIODevice::WriteOnly);
    folder.mkpath(QStringLiteral("nested/deeper"));
    QFile(folder.filePath("nested/deeper/file")).open(QIODevice::WriteOnly);
    awaitTask(service.cleanUp());
    // The folder itself stays, only its content goes, including nested folders.
    EXPECT_TRUE(folder.exists());
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(DevServerDownloads, OfferAnUpdateThatTheServiceAcceptsAndFetches) {
    devserver::DevServerOptions options;
    options.tls = true;
    devserver::DevServer server(options);
    ASSERT_TRUE(server.listen());
    // Has to live until the end of the test, because both the check and the download connect to
    // this server.
    const belmiq::testing::PinnedLoopbackCertificate pin(server.port(), *server.certificate());
    server.updates().version = QStringLiteral("9.0.1");
    QCoreApplication::setApplicationVersion(QStringLiteral("9.0.0"));
    QTemporaryDir work;
    QUrl manifestUrl = server.url();
    manifestUrl.setPath(QString::fromLatin1(DirectUpdateService::kManifestPath));
    DirectUpdateService service(manifestUrl, work.filePath(QStringLiteral("update")));

    const std::optional<UpdateManifest> manifest = awaitTask(service.check());
    // Reset before the assertion, which would leave the test early. There is no fixture here to
    // clean up, and the download below does not need the version.
    QCoreApplication::setApplicationVersion(QString());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, "9.0.1");
    // An empty callback is allowed: the download then runs without reporting progress.
    const std::optional<QString> file = awaitTask(service.download(*manifest, {}));
    ASSERT_TRUE(file);
    QFile installer(*file);
    ASSERT_TRUE(installer.open(QIODevice::ReadOnly));
    EXPECT_EQ(installer.readAll(), server.updates().installer);
    EXPECT_EQ(server.updates().installerRequests, 1);
}

} // namespace
