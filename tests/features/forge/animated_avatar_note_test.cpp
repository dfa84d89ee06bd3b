/*
 * Checks when the note about a moving avatar appears, using small GIFs from a web server on
 * loopback. A note is given a URL, decides from the name whether a download is worthwhile, and
 * looks at the picture only then. The server counts requests, so the tests can tell a remembered
 * answer from a new download. Answers are kept for the whole process, which is why the fixture
 * clears them around each test.
 */
#include "features/forge/widgets/animated_avatar_note.h"
#include "tests/support/wait.h"

#include <QHash>
#include <QHttpServer>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// A 1 x 1 GIF of `frames` frames.
QByteArray gifOf(int frames) {
    // One fixed head, the same block once per frame and one closing byte: gifOf(1) is a still
    // picture, and from gifOf(2) on it moves.
    QByteArray gif = QByteArray::fromHex("474946383961010001008000000000"
                                         "00ffffff");
    for (int i = 0; i < frames; ++i)
        gif += QByteArray::fromHex("21f90400"
                                   "0a0000"
                                   "00"
                                   "2c000000000100010000"
                                   "02024401"
                                   "00");
    return gif + QByteArray::fromHex("3b");
}

// Pictures on loopback, with a count of the downloads of each path.
class PictureServer {
public:
    PictureServer() {
        _http.route("/<arg>", [this](const QUrl& path, const QHttpServerRequest&) {
            const QString name = path.path();
            // Counted before the lookup, so a request that ends in 404 counts too; the test of the
            // failed download relies on that.
            ++downloads[name];
            const auto found = pictures.constFind(name);
            if (found == pictures.constEnd())
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("image/gif", *found);
        });
        // No port is named, so the system picks a free one, and url() has to build its addresses
        // from it.
        _port = _http.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(path);
    }

    QHash<QString, QByteArray> pictures;
    QHash<QString, int> downloads;

private:
    // Declared after the two tables, so it is destroyed before them and its handler cannot run on
    // tables that are gone.
    QHttpServer _http;
    quint16 _port = 0;
};

class AnimatedAvatarNoteTest : public ::testing::Test {
protected:
    void SetUp() override { forgetAvatarMotion(); }
    void TearDown() override { forgetAvatarMotion(); }

    // The note for `url`, once its check has ended.
    std::unique_ptr<AnimatedAvatarNote> noteFor(const std::optional<QString>& url) {
        auto note = std::make_unique<AnimatedAvatarNote>(url);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return !note->checking(); }));
        return note;
    }

    PictureServer server;
};

TEST_F(AnimatedAvatarNoteTest, AMovingGifShowsTheNoteAndIsDownloadedOnce) {
    server.pictures["dance.GIF"] = gifOf(2);
    EXPECT_TRUE(noteFor(server.url("dance.GIF"))->shown());
    EXPECT_TRUE(noteFor(server.url("dance.GIF"))->shown());
    // The second note took its answer from memory; the capital extension counts as a GIF as well.
    EXPECT_EQ(server.downloads["dance.GIF"], 1);
    server.pictures["still.gif"] = gifOf(1);
    EXPECT_FALSE(noteFor(server.url("still.gif"))->shown());
}

TEST_F(AnimatedAvatarNoteTest, OnlyGifAndWebpPicturesAreFetchedAndTheCappedFormNever) {
    server.pictures["me.anim.gif"] = gifOf(2);
    server.pictures["me.png"] = gifOf(2); // whatever it holds: the name says it does not move
    for (const char* path : {"me.anim.gif", "me.png"}) {
        EXPECT_FALSE(noteFor(server.url(path))->shown()) << path;
        // Reading a path that was never requested gives 0, the default of the hash.
        EXPECT_EQ(server.downloads[path], 0) << path;
    }
    EXPECT_FALSE(noteFor(std::nullopt)->shown());
    EXPECT_FALSE(noteFor(QString())->shown());
}

TEST_F(AnimatedAvatarNoteTest, AFailedDownloadIsTriedAgainLater) {
    EXPECT_FALSE(noteFor(server.url("late.gif"))->shown());
    EXPECT_EQ(server.downloads["late.gif"], 1);
    // The handler looks the picture up on each request, so adding it now is enough for the second
    // try. A failure is not remembered as "does not move".
    server.pictures["late.gif"] = gifOf(3);
    EXPECT_TRUE(noteFor(server.url("late.gif"))->shown());
    EXPECT_EQ(server.downloads["late.gif"], 2);
}

TEST_F(AnimatedAvatarNoteTest, TheNoteHidesWhenTheAvatarBecomesAStillPicture) {
    server.pictures["dance.gif"] = gifOf(2);
    std::unique_ptr<AnimatedAvatarNote> note = noteFor(server.url("dance.gif"));
    ASSERT_TRUE(note->shown());
    // This picture is not on the server and need not be, since the name alone settles the answer.
    note->setAvatarUrl(server.url("plain.png"));
    ASSERT_TRUE(waitUntil([&] { return !note->checking(); }));
    EXPECT_FALSE(note->shown());
    EXPECT_TRUE(note->isHidden());
}

} // namespace
