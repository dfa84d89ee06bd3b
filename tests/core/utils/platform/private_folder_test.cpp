/*
 * Creates real files, links and folders below a throwaway directory and checks who may enter them
 * and what a purge deletes. The first fixture covers the choice of a private root, including the
 * fallback when its usual name is taken by something unsuitable. The second covers the media files
 * written inside such roots and the sweep over roots left by earlier launches. Permissions are
 * read through POSIX calls, so the expected modes are exact. The last test uses the free
 * functions, which pick their folder themselves.
 */
#include "core/utils/platform/media_source_folder.h"
#include "core/utils/platform/private_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace belmiq;

namespace {

// lstat reports on a link itself and not its target, so a link cannot pass for a private folder.
// The mask drops the file type bits. If the path is missing, the zeroed struct gives mode 0, which
// matches none of the expected modes.
mode_t modeOf(const QString& path) {
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class PrivateFolderTest : public ::testing::Test {
protected:
    // Computes the preferred name without creating anything; for user id 1000 it ends in
    // belmiq-media-1000.
    QString namedRoot() const { return QDir(base.path()).filePath(QStringLiteral("belmiq-media-%1").arg(getuid())); }
    QTemporaryDir base;
};

TEST_F(PrivateFolderTest, TheRootIsCreatedForThisUserOnly) {
    const auto root = privateTemporaryRootIn(base.path());
    ASSERT_TRUE(root);
    EXPECT_EQ(*root, namedRoot());
    EXPECT_EQ(modeOf(*root), 0700u);
}

TEST_F(PrivateFolderTest, TheSingleInstanceNameIsLeftAlone) {
    // Differs from the media root's name just by the missing "media-". A plain file occupies it
    // here, and choosing a root must neither replace it nor be diverted by it.
    const QString instanceName = QDir(base.path()).filePath(QStringLiteral("belmiq-%1").arg(getuid()));
    QFile socket(instanceName);
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    EXPECT_EQ(privateTemporaryRootIn(base.path()), namedRoot());
    EXPECT_EQ(privateTemporaryRootIn(base.path()), namedRoot()); // the next launch finds the same folder
    EXPECT_TRUE(QFileInfo(instanceName).isFile());
}

TEST_F(PrivateFolderTest, AnOpenFolderOfOurOwnIsClosed) {
    ASSERT_TRUE(QDir().mkpath(namedRoot()));
    // Set explicitly because the mode mkpath leaves depends on the umask. The folder belongs to
    // this user, so it is tightened in place and no other name is chosen.
    chmod(QFile::encodeName(namedRoot()).constData(), 0777);
    EXPECT_EQ(privateTemporaryRootIn(base.path()), namedRoot());
    EXPECT_EQ(modeOf(namedRoot()), 0700u);
}

TEST_F(PrivateFolderTest, ALinkOrSomeoneElsesFolderIsNotUsed) {
    QTemporaryDir elsewhere;
    // The target belongs to the same user, yet the link is still not accepted: ownership of what
    // lies behind it is not enough. The result must be another folder under the same base, also
    // with mode 0700.
    ASSERT_TRUE(QFile::link(elsewhere.path(), namedRoot()));
    const auto root = privateTemporaryRootIn(base.path());
    ASSERT_TRUE(root);
    EXPECT_NE(*root, namedRoot());
    EXPECT_TRUE(root->startsWith(base.path()));
    EXPECT_EQ(modeOf(*root), 0700u);

    if (getuid() == 0) { // only root can hand a folder to another user
        // Removes the link itself and leaves its target, which frees the name for a real folder.
        QFile::remove(namedRoot());
        ASSERT_TRUE(QDir().mkpath(namedRoot()));
        ASSERT_EQ(chown(QFile::encodeName(namedRoot()).constData(), 4242, 4242), 0);
        const auto other = privateTemporaryRootIn(base.path());
        ASSERT_TRUE(other);
        EXPECT_NE(*other, namedRoot());
    }
}

class MediaSourceFolderTest : public ::testing::Test {
protected:
    QTemporaryDir base;
    // Declared after base because its initialiser reads base.path(), and members are built in
    // declaration order. Constructing it creates nothing on disk; a later test relies on that to
    // put a link at the same path.
    MediaSourceFolder folder{QDir(base.path()).filePath("belmiq_e2ee_media")};
};

TEST_F(MediaSourceFolderTest, FilesAreRandomlyNamedAndPrivate) {
    const MediaSource first = folder.create("audio bytes", QStringLiteral("mp3"));
    const MediaSource second = folder.create("no extension", std::nullopt);
    EXPECT_TRUE(first.isTemporaryFile);
    EXPECT_EQ(modeOf(folder.path()), 0700u);
    EXPECT_EQ(modeOf(first.path), 0600u);
    // The name is 32 hex digits, that is 16 bytes, with the extension appended after a dot.
    // Without an extension there is no dot either.
    EXPECT_TRUE(QFileInfo(first.path).fileName().contains(QRegularExpression("^[0-9a-f]{32}\\.mp3$")));
    EXPECT_TRUE(QFileInfo(second.path).fileName().contains(QRegularExpression("^[0-9a-f]{32}$")));
    QFile file(first.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "audio bytes");

    MediaSourceFolder::dispose(first);
    EXPECT_FALSE(QFile::exists(first.path));
    MediaSourceFolder::dispose(first); // already gone: nothing happens
}

TEST_F(MediaSourceFolderTest, PurgeRemovesEverythingItCan) {
    const MediaSource loose = folder.create("one", QStringLiteral("mp4"));
    // A subfolder with a file inside means that deleting the top-level files alone would not pass.
    ASSERT_TRUE(QDir(folder.path()).mkpath("nested/deeper"));
    QFile nested(QDir(folder.path()).filePath("nested/deeper/file"));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.close();

    folder.purge();
    // Hidden has to be asked for by name, or a leftover dot file would go unnoticed.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFile::exists(loose.path));
}

TEST_F(MediaSourceFolderTest, PurgeFindsWhatEarlierLaunchesLeft) {
    // A named root and a unique one, as an earlier launch that could not take the name made it.
    const auto named = privateTemporaryRootIn(base.path());
    ASSERT_TRUE(named);
    const QString unique = QDir(base.path()).filePath("belmiq-media-Ab12Cd");
    ASSERT_TRUE(makePrivateFolder(unique));
    // The folder object is a temporary that dies at the end of the statement while its file stays,
    // just as after a launch that has ended.
    const MediaSource left = MediaSourceFolder(QDir(*named).filePath("belmiq_e2ee_media")).create("a", std::nullopt);
    const MediaSource leftInUnique =
        MediaSourceFolder(QDir(unique).filePath("belmiq_e2ee_media")).create("b", std::nullopt);
    const QString olderBuilds = QDir(base.path()).filePath("belmiq-Xy34Zw"); // the name older builds chose
    ASSERT_TRUE(makePrivateFolder(olderBuilds));
    const MediaSource leftByOlderBuild =
        MediaSourceFolder(QDir(olderBuilds).filePath("belmiq_e2ee_media")).create("e", std::nullopt);
    // Not ours to empty: another folder and a link that only looks like a root.
    QTemporaryDir elsewhere;
    // Lies outside the base and is reachable from it just through the link made below. That link
    // has the prefix of a real root, so a sweep that followed links would delete this file.
    const MediaSource foreign =
        MediaSourceFolder(QDir(elsewhere.path()).filePath("belmiq_e2ee_media")).create("c", std::nullopt);
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(base.path()).filePath("belmiq-media-link")));
    // Has the right inner folder name under a parent that is not a root. The missing parent is
    // created along the way.
    const MediaSource unrelated =
        MediaSourceFolder(QDir(base.path()).filePath("other/belmiq_e2ee_media")).create("d", std::nullopt);

    purgeMediaSourcesIn(base.path());
    EXPECT_FALSE(QFile::exists(left.path));
    EXPECT_FALSE(QFile::exists(leftInUnique.path));
    EXPECT_FALSE(QFile::exists(leftByOlderBuild.path));
    EXPECT_TRUE(QFile::exists(foreign.path));
    EXPECT_TRUE(QFile::exists(unrelated.path));
}

// The sweep after the first frame runs while the app may already be writing its own media.
TEST_F(MediaSourceFolderTest, ASweepLeavesTheFolderItIsToldToKeep) {
    const auto named = privateTemporaryRootIn(base.path());
    ASSERT_TRUE(named);
    const QString unique = QDir(base.path()).filePath("belmiq-media-Ef56Gh");
    ASSERT_TRUE(makePrivateFolder(unique));
    // Sits in the named root while the leftover sits in a unique one, so the sweep must spare one
    // folder and still go on to the others.
    MediaSourceFolder own(QDir(*named).filePath("belmiq_e2ee_media"));
    const MediaSource showing = own.create("shown", std::nullopt);
    const MediaSource left =
        MediaSourceFolder(QDir(unique).filePath("belmiq_e2ee_media")).create("a", std::nullopt);

    purgeMediaSourcesIn(base.path(), own.path());
    EXPECT_TRUE(QFile::exists(showing.path));
    EXPECT_FALSE(QFile::exists(left.path));
}

TEST_F(MediaSourceFolderTest, PurgeOfAMissingFolderDoesNothing) {
    MediaSourceFolder missing(QDir(base.path()).filePath("never-made"));
    // Purging must not create the folder as a side effect.
    missing.purge();
    EXPECT_FALSE(QFileInfo::exists(missing.path()));
}

TEST_F(MediaSourceFolderTest, AFolderThatCannotBeMadePrivateRefusesToWrite) {
    QTemporaryDir elsewhere;
    // The link stands where the media folder should be. create() has to throw before it writes,
    // and the empty target shows that nothing went through the link.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.path()));
    EXPECT_THROW(folder.create("secret", QStringLiteral("mp3")), MediaSourceError);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace

namespace {

TEST(CreateMediaSource, TheExtensionFollowsTheMimeType) {
    // Parameters after the semicolon do not take part in the match. A type with no known extension
    // gives a bare name instead of a guessed ending.
    const MediaSource mp3 = createMediaSource("id3", "audio/mpeg; codecs=mp3");
    const MediaSource unknown = createMediaSource("???", "application/x-unlisted");
    EXPECT_TRUE(mp3.path.endsWith(".mp3"));
    EXPECT_FALSE(QFileInfo(unknown.path).fileName().contains('.'));
    EXPECT_TRUE(mp3.path.contains("/belmiq_e2ee_media/"));
    // These files are not below a temporary directory of the test, so they have to be disposed of
    // by hand.
    disposeMediaSource(mp3);
    disposeMediaSource(unknown);
    EXPECT_FALSE(QFile::exists(mp3.path));
}

} // namespace
