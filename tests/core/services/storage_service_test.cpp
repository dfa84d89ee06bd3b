/*
 * Uploads files through StorageService and checks which server received them, under which purpose,
 * and how failures come back. Development servers play the core, the community and the self-hosted
 * side, and record each stored upload for the tests to compare with the returned result. Endpoints
 * have to be initialised and a session has to exist before an upload, and the app mode has to be
 * chosen before the endpoints are. Failures are expected as an error text in the result, not as an
 * exception.
 */
#include "core/l10n/translations.h"
#include "core/models/outgoing_attachment.h"
#include "core/services/storage_service.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class StorageServiceTest : public belmiq::testing::EndpointsTest {
protected:
    // A helper rather than part of SetUp, because the self-hosted test must change the mode and
    // the selected server before initEndpoints runs.
    void signedInCore() {
        initEndpoints();
        signIn();
    }
    // Uploads recorded by the core side, in order of arrival. It reads through server, so it
    // cannot be used once a test has reset that pointer.
    const Json& stored() { return server->account().uploads.stored; }

    StorageService storage{config};
    const QByteArray png{"\x89PNG\r\n", 6};
};

} // namespace

TEST_F(StorageServiceTest, CoreImagesCarryTheirPurposeAndAMissingUrlIsAFailure) {
    signedInCore();
    // The key is built from the purpose, a running number and the file name: the first upload as
    // avatar gives avatar/1-me.png.
    const CoreUploadResult avatar = awaitTask(storage.uploadCoreImage(png, "me.png", QString("image/png"), "avatar"));
    EXPECT_EQ(avatar.error, std::nullopt);
    EXPECT_EQ(avatar.url, QString("/files/avatar/1-me.png"));
    EXPECT_EQ(avatar.key, QString("avatar/1-me.png"));
    EXPECT_EQ(stored()[0]["purpose"], "avatar");
    EXPECT_EQ(stored()[0]["content_type"], "image/png");

    // The server still stores the file but answers without a URL. That counts as an error, yet the
    // key is kept in the result, numbered 2 because it is the second upload.
    server->account().uploads.omitUrl = true;
    const CoreUploadResult keyOnly = awaitTask(storage.uploadCoreImage(png, "a.png", std::nullopt, "attachment"));
    EXPECT_EQ(keyOnly.error, QString("No URL returned"));
    EXPECT_EQ(keyOnly.key, QString("attachment/2-a.png"));
    EXPECT_EQ(keyOnly.url, std::nullopt);
}

TEST_F(StorageServiceTest, AvatarRefusalsAreTranslatedAndOtherTextsKept) {
    signedInCore();
    // The two avatar codes are looked up as translations, and any other text such as "too big"
    // passes through unchanged. Each row goes through both the community image and the member
    // avatar upload.
    const struct {
        const char* refusal;
        QString expected;
    } cases[] = {
        {"avatar_flashing", l10n::tr("avatar_flashing")},
        {"avatar_animated_not_gif", l10n::tr("avatar_animated_not_gif")},
        {"too big", QStringLiteral("too big")},
    };
    for (const auto& row : cases) {
        server->account().uploads.refusal = QString::fromLatin1(row.refusal);
        EXPECT_EQ(awaitTask(storage.uploadCommunityImage(png, "i.png", std::nullopt, "icon")).error, row.expected)
            << row.refusal;
        EXPECT_EQ(awaitTask(storage.uploadMemberAvatar(png, "i.png", std::nullopt)).error, row.expected) << row.refusal;
    }
    // Guards the table above: if tr merely returned its key, the rows would match without any
    // translation taking place.
    EXPECT_NE(l10n::tr("avatar_flashing"), "avatar_flashing");
    EXPECT_EQ(StorageService::avatarUploadError(std::nullopt), std::nullopt);
}

TEST_F(StorageServiceTest, ChannelAttachmentsGoToTheCommunityServer) {
    signedInCore();
    // The channel has to exist on the community server before the upload; the last part of the
    // test uses a channel id that does not.
    server->community().channels.channels.push_back(
        {{"id", "c-1"}, {"name", "c-1"}, {"type", "text"}, {"visibility", "public"}, {"position", 0}, {"topic", ""}});
    const CommunityUploadResult file =
        awaitTask(storage.uploadChannelAttachment(QByteArray("notes"), "c-1", "notes.txt", QString("text/plain")));
    EXPECT_EQ(file.error, std::nullopt);
    EXPECT_EQ(file.url, QString("/attachments/1-notes.txt"));
    EXPECT_EQ(server->api().requestCount("POST /uploads"), 1);
    // Files are kept under their stored name, the running number plus the original name, which is
    // also the end of the returned URL.
    const auto stored = server->community().attachments.files.value("1-notes.txt");
    EXPECT_EQ(stored.bytes, "notes");
    EXPECT_EQ(stored.contentType, "text/plain");
    EXPECT_EQ(stored.channelId, "c-1");

    const CommunityUploadResult elsewhere =
        awaitTask(storage.uploadChannelAttachment(QByteArray("notes"), "nowhere", "notes.txt", QString("text/plain")));
    EXPECT_EQ(elsewhere.url, std::nullopt) << "a channel the user cannot see takes no files";
}

TEST_F(StorageServiceTest, TheProfilePictureGoesToTheCoreOrToTheSelfHostedServer) {
    // A second server stands for the self-hosted one, so an upload that went to the wrong place
    // would show up in the other server's list.
    devserver::DevServer home;
    ASSERT_TRUE(home.listen());
    // The mode and the last selected server are set before initEndpoints, so that the endpoints
    // are set up for the self-hosted server.
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", home.url().toString());
    initEndpoints();
    // The tokens come from home because the upload goes there; a session of the core server would
    // belong to other accounts.
    const Json pair = home.auth().signIn("ada@example.com");
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));

    EXPECT_TRUE(awaitTask(storage.uploadProfileImage(png, "me.png", QString("image/png"))).url.has_value());
    // The size is asserted before index 0 is read. The purpose is member_avatar here, while the
    // core receives the same picture as avatar.
    ASSERT_EQ(home.account().uploads.stored.size(), 1u);
    EXPECT_EQ(home.account().uploads.stored[0]["purpose"], "member_avatar");
    EXPECT_EQ(stored().size(), 0u);
}

TEST_F(StorageServiceTest, ANetworkFailureIsTheExceptionsTextForm) {
    signedInCore();
    EXPECT_TRUE(awaitTask(storage.uploadProfileImage(png, "me.png", std::nullopt)).url.has_value());
    EXPECT_EQ(stored()[0]["purpose"], "avatar");
    // The first upload proved that the path works, so the failure that follows comes from the
    // closed server alone.
    server.reset(); // nothing listens any more
    const CommunityUploadResult failed = awaitTask(storage.uploadProfileImage(png, "me.png", std::nullopt));
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_TRUE(failed.error->startsWith("NetworkException(")) << failed.error->toStdString();
}

// Both forms of attachment give one message key: the unsealed form returns its own key, the sealed
// form the one held in its reference.
TEST(OutgoingAttachmentTest, TheMessageKeyIsThePlainKeyOrTheSealedReferencesKey) {
    AttachmentRef ref;
    ref.k = QStringLiteral("sealed-key");
    EXPECT_EQ(attachmentKeyOf(UnsealedAttachment{QStringLiteral("plain-key")}), "plain-key");
    EXPECT_EQ(attachmentKeyOf(SealedAttachment{ref}), "sealed-key");
}
