/*
 * Checks how a file for a direct message is classified and then uploaded, plain or sealed. The
 * first test runs a table through classifyDmUpload and needs no server. The others run DmUploader
 * against the fixture's server, where the conversation bound in uploaderFor supplies the key
 * state, so identical bytes can take either path. Results are read both from what the uploader
 * returns and from the records the server stored.
 */
#include "core/services/storage_service.h"
#include "core/utils/text/file_format.h"
#include "features/direct_messages/services/dm_upload.h"
#include "tests/features/direct_messages/dm_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

TEST(DmUploadClassTest, NameTypeBytesAndVideoMarkClassifyAFile) {
    using K = DmUploadClass::Kind;
    // The literal is split after \x18 because the f of ftyp is itself a hex digit and would be
    // read into the escape. The length has to be given as well: 4 + 8 + 4 = 16 bytes, where a
    // constructor without it would stop at the leading zero byte and yield an empty array.
    const QByteArray mp4Bytes = QByteArray("\0\0\0\x18"
                                           "ftypmp42\0\0\0\0",
                                           16);
    struct Case {
        const char* name;
        std::optional<QString> mime;
        QByteArray bytes;
        bool video;
        K kind;
        const char* ext; // an image's type waits for its bytes
    };
    // The rows pit the sources against each other. "voice" has no extension, so its kind comes
    // from the MIME type and its ext falls back to jpg. "clip.weird" is recognised by its bytes,
    // and "screen.png" becomes video with ext mp4 through the mark alone.
    const Case cases[] = {
        {"song.MP3", std::nullopt, {}, false, K::audio, "mp3"},
        {"voice", QStringLiteral("audio/ogg"), {}, false, K::audio, "jpg"},
        {"notes.md", std::nullopt, {}, false, K::file, "md"},
        {"data.bin", QStringLiteral("application/json"), {}, false, K::file, "bin"},
        {"clip.mov", std::nullopt, {}, false, K::video, "mov"},
        {"clip.weird", std::nullopt, mp4Bytes, false, K::video, "mp4"},
        {"screen.png", std::nullopt, {}, true, K::video, "mp4"},
        // Audio and documents are never video, whatever the mark says.
        {"talk.wav", std::nullopt, {}, true, K::audio, "wav"},
        {"photo", std::nullopt, {}, false, K::image, "jpg"},
        {"photo.PNG", std::nullopt, {}, false, K::image, "png"},
    };
    for (const Case& c : cases) {
        const DmUploadClass got = classifyDmUpload(QString::fromLatin1(c.name), c.mime, c.bytes, c.video);
        EXPECT_EQ(int(got.kind), int(c.kind)) << c.name;
        EXPECT_EQ(got.ext, QString::fromLatin1(c.ext)) << c.name;
        // A MIME type passed in is kept, otherwise it follows from the resulting extension:
        // song.MP3 expects the type for mp3.
        if (c.kind != K::image)
            EXPECT_EQ(got.mime.value_or(QString()), c.mime.value_or(mimeTypeFromExt(got.ext))) << c.name;
        else
            EXPECT_FALSE(got.mime.has_value()) << c.name;
    }
}

namespace {

class DmUploadTest : public belmiq::testing::DmPairTest {
protected:
    // The key state is looked up when the callback runs, not when the uploader is built. The
    // callback holds the user by reference, so the uploader must not outlive that user; the ids
    // are copied. The time source is constant.
    DmUploader uploaderFor(belmiq::testing::DmUser& user, StorageService& storage,
                           const QString& conversationId, const QString& partner) {
        return DmUploader(
            storage,
            [&user, conversationId, partner]() {
                return user.dms->keyStateOf(conversationId, false, false, false, partner);
            },
            [] { return true; }, [] { return qint64(1700000000000); });
    }
};

} // namespace

TEST_F(DmUploadTest, ALargeFileGoesUpPlainWithoutAKeyAndIsRefusedOnceItWouldBeSealed) {
    // 30 MiB lies between the two limits named in the errors below, 25 for sealed files and 50 for
    // plain ones, so the same bytes pass one uploader and are refused by the other.
    const QByteArray thirtyMiB(30 * 1024 * 1024, 'x');
    StorageService aliceStorage(alice.device->config);

    // Carol never enrolled: her conversation with Alice has no key, so files go up plain.
    server.state().profiles[carol.id().toStdString()] = {{"username", "carol"}};
    alice.device->use();
    const std::optional<Conversation> withCarol = awaitTask(alice.dms->getOrCreateConversation(carol.id()));
    ASSERT_TRUE(withCarol.has_value());
    DmUploader plain = uploaderFor(alice, aliceStorage, withCarol->id, carol.id());
    const DmUploadResult big = awaitTask(plain.run(thirtyMiB, "big.txt", std::nullopt, false));
    ASSERT_TRUE(big.url.has_value()) << big.error.value_or("").toStdString();
    EXPECT_EQ(big.encState, PendingEncState::plaintextNoKey);
    EXPECT_EQ(big.plainSize, thirtyMiB.size());
    EXPECT_EQ(server.account().uploads.stored.back()["content_type"], "text/plain");

    DmUploader sealed = uploaderFor(alice, aliceStorage, conversation, bob.id());
    const DmUploadResult refused = awaitTask(sealed.run(thirtyMiB, "big.txt", std::nullopt, false));
    EXPECT_FALSE(refused.url.has_value());
    EXPECT_TRUE(refused.error.value_or("").contains("25")) << refused.error.value_or("").toStdString();

    const QByteArray small = "a short secret";
    const DmUploadResult ok = awaitTask(sealed.run(small, "note.txt", std::nullopt, false));
    ASSERT_TRUE(ok.url.has_value());
    EXPECT_EQ(ok.encState, PendingEncState::sealed);
    ASSERT_TRUE(ok.fileKey.has_value());
    EXPECT_EQ(ok.fileKey->size(), 32);
    EXPECT_EQ(ok.contentType, "text/plain") << "the plain type travels in the reference";
    // The server gets only a generic type and a name ending in .enc, while the result above still
    // reports text/plain.
    const Json& record = server.account().uploads.stored.back();
    EXPECT_EQ(record["content_type"], "application/vnd.belmiq.e2ee");
    EXPECT_TRUE(QString::fromStdString(record["file_name"]).endsWith(".enc"));

    // Over 50 MiB nothing goes up at all.
    const int before = int(server.account().uploads.stored.size());
    // 52428801 is 50 * 1024 * 1024 + 1, one byte over. The unchanged count afterwards shows the
    // refusal left no stored record.
    EXPECT_TRUE(awaitTask(plain.run(QByteArray(52428801, 'y'), "huge.txt", std::nullopt, false))
                    .error.value_or("")
                    .contains("50"));
    EXPECT_EQ(int(server.account().uploads.stored.size()), before);
}

TEST_F(DmUploadTest, APlainUploadIsSentAgainSealedOnceTheConversationHasAKey) {
    StorageService aliceStorage(alice.device->config);
    alice.device->use();
    DmUploader uploader = uploaderFor(alice, aliceStorage, conversation, bob.id());
    // Staged as if an earlier upload had gone out plain: it has a key and a URL, but its bytes are
    // still at hand to be sealed.
    PendingAttachment staged(QByteArray("plain before the key"), "early.txt", "text/plain");
    staged.uploadedKey = QStringLiteral("attachment/old");
    staged.uploadedUrl = QStringLiteral("/files/attachment/old");
    staged.encState = PendingEncState::plaintextNoKey;
    // resolve changes the staged attachment in place, so its state and uploaded key are checked
    // afterwards along with the returned resolution.
    const DmAttachmentResolution resolved = awaitTask(uploader.resolve(staged, false));
    ASSERT_FALSE(resolved.blocked.has_value()) << resolved.blocked.value_or("").toStdString();
    ASSERT_TRUE(resolved.attachment && std::holds_alternative<SealedAttachment>(*resolved.attachment));
    EXPECT_EQ(staged.encState, PendingEncState::sealed);
    EXPECT_NE(staged.uploadedKey, "attachment/old");

    // A GIF by address staged as sealed, in a conversation without a key, is refused.
    server.state().profiles[carol.id().toStdString()] = {{"username", "carol"}};
    const std::optional<Conversation> withCarol = awaitTask(alice.dms->getOrCreateConversation(carol.id()));
    DmUploader noKey = uploaderFor(alice, aliceStorage, withCarol->id, carol.id());
    PendingAttachment::Options gifOptions;
    gifOptions.remoteUrl = QStringLiteral("https://media.example/cat.gif");
    gifOptions.encState = PendingEncState::sealed;
    PendingAttachment gif(QByteArray(), "gif.gif", "image/gif", gifOptions);
    EXPECT_EQ(awaitTask(noKey.resolve(gif, false)).blocked, "sealed attachment, no conversation key");
}
