/*
 * Checks how a message is turned into a share that can be sent on: its text, plus its attachment
 * fetched again as bytes. A small HTTP server on loopback supplies the plain files, and encrypted
 * ones come through a decrypt callback given by the test. Whatever goes wrong with the attachment,
 * the share is still built, with the attachment left out and any real text kept.
 */
#include "core/utils/platform/server_origins.h"
#include "core/utils/text/forward_share.h"
#include "tests/support/closed_port.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace belmiq;

namespace {

// Serves files on loopback the way a community server's upload folder does.
class ForwardShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.route("/files/<arg>", [](const QString& name) {
            if (name == u"pic.png")
                return QHttpServerResponse("image/png", QByteArray("PNGDATA"));
            if (name == u"clip.MP4")
                return QHttpServerResponse("video/mp4", QByteArray("MOVIE"));
            if (name == u"empty.txt")
                return QHttpServerResponse("text/plain", QByteArray());
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The address is
        // known only after listening, which is why the origin is registered last.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        ASSERT_GT(port_, 0);
        server_origins::add(base());
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // Waits for the coroutine while the event loop keeps running. The server lives in this same
    // thread, so a plain blocking wait would keep it from ever answering.
    ForwardShare forward(ForwardSource message) {
        const QString root = base();
        // Only relative paths get the server's root in front. Addresses starting with http or
        // file: pass through unchanged, so the local file case reaches the builder as it was
        // written.
        return QCoro::waitFor(buildForwardShare(std::move(message), [root](const QString& path) {
            return path.startsWith(u"http") || path.startsWith(u"file:") ? path : root + path;
        }));
    }

    QHttpServer server_;
    quint16 port_ = 0;
};

TEST_F(ForwardShareTest, DownloadsThePlainAttachmentAndDropsItsPlaceholder) {
    const ForwardShare share =
        forward({QStringLiteral("[Image]"), QStringLiteral("/files/pic.png"), std::nullopt});
    // "[Image]" only stands in for the attachment and is not carried over as text.
    EXPECT_EQ(share.text, QString());
    ASSERT_EQ(share.attachments.size(), 1);
    const ForwardedAttachment& file = share.attachments[0];
    EXPECT_EQ(file.bytes, QByteArray("PNGDATA"));
    EXPECT_EQ(file.fileName, QStringLiteral("pic.png"));
    EXPECT_EQ(file.mimeType, QStringLiteral("image/png"));
    EXPECT_FALSE(file.isVideo || file.isAudio || file.isOtherFile);
}

// The extension is in upper case, so this also shows that the kind is recognised whatever the
// case.
TEST_F(ForwardShareTest, FlagsFollowTheStoredUrl) {
    const ForwardShare share =
        forward({QStringLiteral("watch"), QStringLiteral("/files/clip.MP4"), std::nullopt});
    EXPECT_EQ(share.text, QStringLiteral("watch"));
    ASSERT_EQ(share.attachments.size(), 1);
    EXPECT_TRUE(share.attachments[0].isVideo);
    EXPECT_FALSE(share.attachments[0].isOtherFile);
}

// A 404 reply and a successful reply with no bytes are treated alike. The placeholder goes as
// well, so nothing is left to share.
TEST_F(ForwardShareTest, FailedOrEmptyDownloadsLeaveTheAttachmentOut) {
    for (const char* path : {"/files/missing.png", "/files/empty.txt"}) {
        const ForwardShare share =
            forward({QStringLiteral("[Image]"), QString::fromLatin1(path), std::nullopt});
        EXPECT_TRUE(share.isEmpty()) << path;
    }
    // Must stay alive until the request has been made, as its address is used for the download.
    // Real text such as "hi" survives the failed connection.
    const belmiq::testing::ClosedPort closed;
    const ForwardShare unreachable = forward({QStringLiteral("hi"), closed.url() + "/x.png", std::nullopt});
    EXPECT_EQ(unreachable.text, QStringLiteral("hi"));
    EXPECT_TRUE(unreachable.attachments.isEmpty());
}

TEST_F(ForwardShareTest, NeverReadsLocalFiles) {
    const ForwardShare share =
        forward({QStringLiteral("[File]"), QStringLiteral("file:///etc/hostname"), std::nullopt});
    // An empty share means that neither bytes from the disk nor the placeholder text came through.
    EXPECT_TRUE(share.isEmpty());
}

TEST_F(ForwardShareTest, WithoutAttachmentOnlyTheText) {
    const ForwardShare share = forward({QStringLiteral("just text"), QString(), std::nullopt});
    EXPECT_EQ(share.text, QStringLiteral("just text"));
    EXPECT_TRUE(share.attachments.isEmpty());
}

TEST_F(ForwardShareTest, SealedAttachmentIsDecryptedWithTheResolvedUrl) {
    QString requested;
    SealedForwardAttachment sealed{QString(), QStringLiteral("audio/ogg"),
                            [&requested](const QString& url) -> QCoro::Task<QByteArray> {
                                // Records the address handed to the callback, which must already
                                // be the full one. Capturing by reference is fine because
                                // forward() returns only once the coroutine has finished.
                                requested = url;
                                co_return QByteArray("VOICE");
                            }};
    const ForwardShare share = forward({QStringLiteral("[Audio]"), QStringLiteral("/files/a.enc"), sealed});
    EXPECT_EQ(requested, base() + QStringLiteral("/files/a.enc"));
    ASSERT_EQ(share.attachments.size(), 1);
    EXPECT_EQ(share.attachments[0].bytes, QByteArray("VOICE"));
    // The sealed attachment has an empty file name, so a general one is used and not "a.enc" from
    // the URL.
    EXPECT_EQ(share.attachments[0].fileName, QStringLiteral("attachment"));
    EXPECT_EQ(share.attachments[0].mimeType, QStringLiteral("audio/ogg"));
    EXPECT_TRUE(share.attachments[0].isAudio);
}

TEST_F(ForwardShareTest, FailedDecryptionKeepsTheText) {
    SealedForwardAttachment sealed{QStringLiteral("doc.pdf"), QStringLiteral("application/pdf"),
                            [](const QString&) -> QCoro::Task<QByteArray> {
                                throw std::runtime_error("decrypt failed");
                                // Never reached, but a co_return in the body is what makes the
                                // lambda a coroutine. The exception is therefore stored in the
                                // task and appears when it is awaited, not at the call.
                                co_return QByteArray();
                            }};
    const ForwardShare share =
        forward({QStringLiteral("see this"), QStringLiteral("/files/doc.enc"), sealed});
    EXPECT_EQ(share.text, QStringLiteral("see this"));
    EXPECT_TRUE(share.attachments.isEmpty());
}

} // namespace
