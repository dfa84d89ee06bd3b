/*
 * Runs direct-message encryption between two enrolled devices against a test server: sealing and
 * opening messages, loading sealed attachments, and locking. The fixture lets Alice mint the
 * conversation key and Bob open it; most tests then seal as Alice and open as Bob. They turn on
 * what each cache may remember: opened messages and files are kept within bounds and a refused
 * file stays refused, while missing keys and failed fetches are tried again. A lock must empty
 * these caches and zero the buffers that were handed out. The last test turns to the cache of
 * wrapped key rows and its limit.
 */
#include "core/cache/link_preview_opt_ins.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/crypto/message_crypto.h"
#include "core/services/storage_service.h"
#include "tests/core/crypto/e2ee_devices.h"

#include <QUuid>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::E2eeDevice;
using belmiq::testing::awaitTask;

namespace {

const QString kDmConversation = QStringLiteral("7a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");

QString newClientMsgId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The failure text of a load, or a note that it gave bytes.
QString loadFailure(AttachmentCache& cache, const AttachmentRef& ref, const QString& url) {
    // Only AttachmentUnavailable becomes text; another exception leaves the helper and fails the
    // test.
    try {
        awaitTask(cache.load(ref, url));
    } catch (const AttachmentUnavailable& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<bytes>");
}

// Alice and Bob, both enrolled, sharing one direct conversation whose key Alice minted and Bob opened.
class DmCryptoTest : public belmiq::testing::E2eeDevicesTest {
protected:
    // Alice goes first because her prepare mints the key; Bob's prepare then opens that same key.
    // Both are enrolled and listed as members by then.
    void SetUp() override {
        E2eeDevicesTest::SetUp();
        alice = device("alice@example.com");
        enrol(*alice);
        bob = device("bob@example.com");
        enrol(*bob);
        server.keys().conversations.insert(kDmConversation, {alice->id(), bob->id()});
        // The tests call use() on a device before awaiting its requests. Sealing and opening
        // messages needs no such switch, so fromAlice also works while Bob is in use.
        alice->use();
        const ConvKeyState minted = awaitTask(alice->convKeys.prepare(kDmConversation, false, false, bob->id()));
        ASSERT_TRUE(std::holds_alternative<ConvKeyReady>(minted));
        key = std::get<ConvKeyReady>(minted);
        bobOpensTheKey();
    }
    void bobOpensTheKey() {
        bob->use();
        ASSERT_TRUE(std::holds_alternative<ConvKeyReady>(
            awaitTask(bob->convKeys.prepare(kDmConversation, false, false, alice->id()))));
    }
    // The row the server keeps of a message Alice sealed.
    DmMessage fromAlice(const QString& id, const QString& text, const std::optional<AttachmentRef>& attachment = {}) {
        DmMessage message;
        message.id = id;
        message.conversationId = kDmConversation;
        message.senderId = alice->id();
        message.clientMsgId = newClientMsgId();
        message.content = QStringLiteral("[encrypted]");
        message.encState = EncState::noKey;
        // The storage key is kept twice, in clear on the row and sealed in the envelope. The two
        // must agree when the message is opened, which is what exposes a row that names another
        // file.
        if (attachment)
            message.attachmentKey = attachment->k;
        // The client message id, conversation and sender go into the seal along with the text, so
        // the row has to show the same values when Bob opens it.
        message.contentEnc = alice->dmCrypto.seal(attachment, *message.clientMsgId, kDmConversation, key.key,
                                                  key.epoch, alice->id(), text);
        return message;
    }

    std::unique_ptr<E2eeDevice> alice;
    std::unique_ptr<E2eeDevice> bob;
    ConvKeyReady key;
};

} // namespace

TEST_F(DmCryptoTest, BobOpensWhatAliceSealedOnceAndAgainAfterAnEdit) {
    const DmMessage sent = fromAlice("m-1", "hello bob");
    const DmMessage opened = bob->dmCrypto.open(sent);
    EXPECT_EQ(opened.content, "hello bob");
    EXPECT_EQ(opened.encState, EncState::ok);
    EXPECT_FALSE(opened.attachment.has_value());

    // Without the key the remembered outcome still shows the message: it is not decrypted again.
    bob->convKeys.invalidate(kDmConversation);
    EXPECT_EQ(bob->dmCrypto.open(sent).content, "hello bob");

    // An edit is new ciphertext under the same id: opened afresh, and without the key it says so.
    DmMessage edited = sent;
    // The client message id stays the same, as this is the same row; only the ciphertext changes.
    // A memory keyed by id alone would show the old text.
    edited.contentEnc = alice->dmCrypto.seal(std::nullopt, *sent.clientMsgId, kDmConversation, key.key, key.epoch,
                                             alice->id(), "hello again");
    const DmMessage locked = bob->dmCrypto.open(edited);
    EXPECT_EQ(locked.encState, EncState::noKey);
    EXPECT_EQ(locked.content, "Encrypted message. No key for it on this device yet.");
    bobOpensTheKey();
    EXPECT_EQ(bob->dmCrypto.open(edited).content, "hello again") << "a missing key is not remembered";

    DmMessage plain;
    plain.id = "m-plain";
    plain.content = "sent in clear";
    // The sent row carries the first ciphertext again after the edit was opened under the same id,
    // so the answer must follow the ciphertext. The plain row has no contentEnc and passes through
    // in its place.
    const QList<DmMessage> all = bob->dmCrypto.openAll({plain, sent});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].content, "sent in clear");
    EXPECT_EQ(all[0].encState, EncState::plaintext);
    EXPECT_EQ(all[1].content, "hello bob");
}

TEST_F(DmCryptoTest, ATamperedOrMovedMessageIsRefusedNotShown) {
    AttachmentRef photo;
    photo.k = "attachment/1-photo.enc";
    photo.m = "image/png";
    photo.fk = QString::fromLatin1(generateFileKey().toBase64());
    const DmMessage genuine = fromAlice("m-2", "meet at noon", photo);

    struct Case {
        const char* name;
        std::function<void(DmMessage&)> change;
        EncState expected;
    };
    // Five changes stay in a conversation whose key Bob holds, so the content is examined and
    // refused, which gives failed. The move to another conversation stops earlier: Bob has no key
    // for that id, so the result is noKey.
    const QList<Case> cases = {
        {"a changed byte", [](DmMessage& m) {
             // The flip is made on the decoded bytes, which are then encoded again, so the base64
             // stays valid and the refusal is about the envelope, not its text encoding.
             QByteArray bytes = QByteArray::fromBase64(m.contentEnc->toLatin1());
             bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x01);
             m.contentEnc = QString::fromLatin1(bytes.toBase64());
         }, EncState::failed},
        {"claimed by another sender", [this](DmMessage& m) { m.senderId = bob->id(); }, EncState::failed},
        {"moved to another row", [](DmMessage& m) { m.clientMsgId = newClientMsgId(); }, EncState::failed},
        {"the row names another file", [](DmMessage& m) { m.attachmentKey = "attachment/2-other.enc"; },
         EncState::failed},
        {"not an envelope", [](DmMessage& m) { m.contentEnc = "bm90IGFuIGVudmVsb3Bl"; }, EncState::failed},
        {"moved to another conversation",
         [](DmMessage& m) { m.conversationId = "8b3c4d5e-6f7a-4b9c-8d1e-2f3a4b5c6d7e"; }, EncState::noKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first opens the genuine message, so a good outcome for this id is remembered
        // when the changed row arrives. From the second round on it also shows that the earlier
        // refusal did no harm to the genuine one.
        ASSERT_EQ(bob->dmCrypto.open(genuine).content, "meet at noon");
        DmMessage changed = genuine; // the id of the opened one: its outcome is not borrowed
        c.change(changed);
        const DmMessage shown = bob->dmCrypto.open(changed);
        EXPECT_EQ(shown.encState, c.expected);
        EXPECT_EQ(shown.content, DmCrypto::placeholderFor(c.expected));
        EXPECT_FALSE(shown.attachment.has_value());
    }
    EXPECT_EQ(DmCrypto::placeholderFor(EncState::failed), "This message could not be decrypted");
}

TEST_F(DmCryptoTest, TheOpenedMessagesAreBoundedOldestFirst) {
    QList<DmMessage> sent;
    // The loop includes the limit itself, which makes one message too many: with 500 remembered,
    // m-0 to m-500 are 501 messages.
    for (int i = 0; i <= DmCrypto::kMaxRemembered; ++i)
        sent.append(fromAlice(QStringLiteral("m-%1").arg(i), QStringLiteral("text %1").arg(i)));
    for (const DmMessage& message : sent)
        ASSERT_EQ(bob->dmCrypto.open(message).encState, EncState::ok);
    // With the key gone, memory is the only source left: text means remembered, noKey means pushed
    // out.
    bob->convKeys.invalidate(kDmConversation);
    EXPECT_EQ(bob->dmCrypto.open(sent[0]).encState, EncState::noKey) << "the 501st pushed out the first";
    // The failed reopening of the first message is not remembered, so it did not push out this
    // one.
    EXPECT_EQ(bob->dmCrypto.open(sent[1]).content, "text 1");
    EXPECT_EQ(bob->dmCrypto.open(sent.last()).content, "text 500");
}

TEST_F(DmCryptoTest, BobLoadsAliceSealedAttachmentOnceAndThroughAFreshAddress) {
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4096, 'p');
    const QByteArray fileKey = generateFileKey();
    alice->use();
    // The upload carries a neutral name and type; the real ones travel in ref, which is sealed
    // with the message.
    const CoreUploadResult upload = awaitTask(StorageService(alice->config).uploadCoreImage(
        sealFile(picture, fileKey), "1700000000000.enc", QStringLiteral("application/vnd.belmiq.e2ee"), "attachment"));
    ASSERT_TRUE(upload.key && upload.url) << upload.error.value_or("no error").toStdString();
    AttachmentRef ref;
    ref.k = upload.key;
    ref.url = upload.url;
    ref.n = "photo.png";
    ref.m = "image/png";
    ref.s = picture.size();
    ref.fk = QString::fromLatin1(fileKey.toBase64());
    const DmMessage opened = bob->dmCrypto.open(fromAlice("m-3", QString(), ref));
    ASSERT_EQ(opened.encState, EncState::ok);
    EXPECT_EQ(opened.content, "[Image]");
    ASSERT_TRUE(opened.attachment.has_value());

    bob->use();
    const QString address = *upload.url;
    const QString downloads = "GET " + address;
    // A QCoro task starts running when it is called, so both loads are under way before the first
    // await. The second has to join the first instead of fetching again.
    QCoro::Task<QByteArray> firstViewer = bob->attachments.load(*opened.attachment, address);
    QCoro::Task<QByteArray> secondViewer = bob->attachments.load(*opened.attachment, address);
    EXPECT_EQ(awaitTask(std::move(firstViewer)), picture);
    EXPECT_EQ(awaitTask(std::move(secondViewer)), picture);
    EXPECT_EQ(requests(downloads), 1) << "two viewers, one download";
    EXPECT_EQ(bob->attachments.peek(*opened.attachment, address), picture);

    // The upload's address expired: a fresh one is asked for, once per load that needs it.
    bob->attachments.lock();
    server.account().objects.expire(*upload.key);
    server.account().objects.presignFails = true;
    EXPECT_EQ(loadFailure(bob->attachments, *opened.attachment, address), "AttachmentUnavailable: presign failed");
    server.account().objects.presignFails = false;
    EXPECT_EQ(awaitTask(bob->attachments.load(*opened.attachment, address)), picture) << "a presign failure is not remembered";
    EXPECT_EQ(requests("GET /uploads/presign"), 2);
    // The count adds up as 1 for the two viewers, 1 for the expired address in the failed load,
    // then 1 expired and 1 fresh in the load that succeeds, 4 in all.
    EXPECT_EQ(requests(downloads), 4) << "the expired address twice, the fresh one once";
}

TEST_F(DmCryptoTest, ATamperedFileStaysRefusedUntilLockAndLockForgetsEverything) {
    const QByteArray clip(2048, 'v');
    const QByteArray fileKey = generateFileKey();
    AttachmentRef ref;
    ref.k = "attachment/9-clip.enc";
    ref.m = "video/mp4";
    ref.fk = QString::fromLatin1(fileKey.toBase64());
    QByteArray tampered = sealFile(clip, fileKey);
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x20);
    const QString address = server.url().toString() + server.account().objects.put(*ref.k, tampered, "application/vnd.belmiq.e2ee");

    bob->use();
    EXPECT_EQ(loadFailure(bob->attachments, ref, address), "AttachmentUnavailable: decrypt failed");
    // The stored file is now intact, so the next refusal can only come from the remembered
    // failure.
    server.account().objects.put(*ref.k, sealFile(clip, fileKey), "application/vnd.belmiq.e2ee");
    const int downloads = requests("GET /files/" + *ref.k);
    EXPECT_EQ(loadFailure(bob->attachments, ref, address), "AttachmentUnavailable: previously failed");
    EXPECT_EQ(requests("GET /files/" + *ref.k), downloads) << "a refused file is not fetched again";

    // Lock (sign-out, own identity changed, key forgotten) forgets refusals, files, opened
    // messages and link-preview opt-ins alike.
    const DmMessage sent = fromAlice("m-4", "see the clip");
    ASSERT_EQ(bob->dmCrypto.open(sent).encState, EncState::ok);
    LinkPreviewOptIns::instance().add("m-4");
    bob->service.lock();
    EXPECT_FALSE(LinkPreviewOptIns::instance().contains("m-4"));
    const DmMessage afterLock = bob->dmCrypto.open(sent);
    // After a lock the state is unavailable, not noKey: the recovery phrase is needed first, while
    // noKey means that just the conversation key is missing.
    EXPECT_EQ(afterLock.encState, EncState::unavailable) << "the opened text went with the keys";
    EXPECT_EQ(afterLock.content, "Encrypted message. Enter your recovery phrase to read it.");
    // The load works while locked because ref carries its own file key; it also shows that the old
    // refusal is forgotten. It fills the cache for the next lock to empty.
    EXPECT_EQ(awaitTask(bob->attachments.load(ref, address)), clip);
    bob->service.lock();
    EXPECT_FALSE(bob->attachments.peek(ref, address).has_value());
    EXPECT_EQ(bob->attachments.cachedBytes(), 0);

    // A load under way when encryption locks still answers its viewer but keeps nothing.
    QCoro::Task<QByteArray> underWay = bob->attachments.load(ref, address);
    // The load has started but not stored its result. Were it to store it after the lock,
    // decrypted bytes would stay behind in a cache that was already emptied.
    bob->service.lock();
    EXPECT_EQ(awaitTask(std::move(underWay)), clip);
    EXPECT_FALSE(bob->attachments.peek(ref, address).has_value());
    EXPECT_EQ(bob->attachments.cachedBytes(), 0);
}

// What the views were handed shares its buffers with the caches, so zeroing only the caches'
// own copies would leave the secrets readable in memory after a sign-out.
TEST_F(DmCryptoTest, LockZeroesTheKeysTextsAndFilesItOpenedInEveryCopy) {
    const QByteArray clip(512, 'v');
    const QByteArray fileKey = generateFileKey();
    AttachmentRef ref;
    ref.k = "attachment/10-clip.enc";
    ref.m = "video/mp4";
    ref.fk = QString::fromLatin1(fileKey.toBase64());
    const QString address =
        server.url().toString() +
        server.account().objects.put(*ref.k, sealFile(clip, fileKey), "application/vnd.belmiq.e2ee");

    bob->use();
    // This and the next two locals are const, so reading them never detaches a private copy, which
    // the lock could not reach.
    const QString shownText = bob->dmCrypto.open(fromAlice("m-5", "a secret plan")).content;
    const QByteArray openedKey = bob->convKeys.keyFor(kDmConversation, key.epoch).value();
    const QByteArray shownFile = awaitTask(bob->attachments.load(ref, address));
    ASSERT_EQ(shownText, "a secret plan");
    ASSERT_EQ(openedKey, key.key);
    ASSERT_EQ(shownFile, clip);

    bob->service.lock();
    const auto allZero = [](QByteArrayView bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
    };
    // QString holds UTF-16, two bytes per unit: 13 characters are 26 bytes to check.
    EXPECT_TRUE(
        allZero(QByteArrayView(reinterpret_cast<const char*>(shownText.constData()), shownText.size() * 2)));
    EXPECT_TRUE(allZero(openedKey));
    EXPECT_TRUE(allZero(shownFile));
    EXPECT_EQ(shownFile.size(), clip.size()) << "zeroed in place, not released under the holder";
}

TEST_F(DmCryptoTest, FetchFailuresNameWhatFailed) {
    bob->use();
    struct Case {
        const char* name;
        AttachmentRef ref;
        QString url;
        QString expected;
    };
    AttachmentRef unknownStored;
    unknownStored.k = "attachment/404-gone.enc";
    unknownStored.fk = QString::fromLatin1(generateFileKey().toBase64());
    AttachmentRef unstored = unknownStored;
    // Without a storage key no fresh address can be asked for, so the fetch error is final. With
    // one, the load goes on to presign and reports that step.
    unstored.k.reset();
    const QList<Case> cases = {
        {"no storage key to refresh", unstored, server.url().toString() + "/files/nowhere",
         "AttachmentUnavailable: fetch failed"},
        {"a local file is never read", unstored, "file:///etc/passwd", "AttachmentUnavailable: fetch failed"},
        {"the server does not know the key", unknownStored, server.url().toString() + "/files/nowhere",
         "AttachmentUnavailable: presign failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadFailure(bob->attachments, c.ref, c.url), c.expected);
    }
    EXPECT_EQ(loadFailure(bob->attachments, unstored, "file:///etc/passwd"), "AttachmentUnavailable: fetch failed")
        << "fetch failures are retried, not remembered";
}

TEST_F(DmCryptoTest, TheFileCacheIsBoundedByEntryAndTotal) {
    bob->use();
    const QByteArray fileKey = generateFileKey();
    // The size is that of the plaintext, which is also what cachedBytes counts, so the sums below
    // need no allowance for the envelope.
    const auto stored = [&](const QString& key, qint64 size) {
        AttachmentRef ref;
        ref.k = key;
        ref.fk = QString::fromLatin1(fileKey.toBase64());
        const QString url = server.account().objects.put(key, sealFile(QByteArray(size, 'x'), fileKey), "x");
        return std::pair{ref, server.url().toString() + url};
    };
    constexpr qint64 MiB = 1024 * 1024;
    const auto [large, largeUrl] = stored("large.enc", 40 * MiB);
    EXPECT_EQ(awaitTask(bob->attachments.load(large, largeUrl)).size(), 40 * MiB);
    EXPECT_FALSE(bob->attachments.peek(large, largeUrl).has_value()) << "over 32 MiB is decrypted each time";

    const auto [first, firstUrl] = stored("first.enc", 22 * MiB);
    const auto [second, secondUrl] = stored("second.enc", 22 * MiB);
    const auto [third, thirdUrl] = stored("third.enc", 22 * MiB);
    // 22 + 22 = 44 MiB fits, a third file would make 66 and does not, so the first is dropped and
    // 44 remain. Each is under the 32 MiB limit for one entry.
    awaitTask(bob->attachments.load(first, firstUrl));
    awaitTask(bob->attachments.load(second, secondUrl));
    awaitTask(bob->attachments.load(third, thirdUrl));
    EXPECT_FALSE(bob->attachments.peek(first, firstUrl).has_value()) << "the oldest made room";
    EXPECT_TRUE(bob->attachments.peek(second, secondUrl).has_value());
    EXPECT_TRUE(bob->attachments.peek(third, thirdUrl).has_value());
    EXPECT_EQ(bob->attachments.cachedBytes(), 44 * MiB);

    // A file without a file key is not sealed: handed over as fetched and not kept.
    AttachmentRef plain;
    plain.k = "plain.png";
    const QString plainUrl = server.url().toString() + server.account().objects.put("plain.png", "plain bytes", "image/png");
    EXPECT_EQ(awaitTask(bob->attachments.load(plain, plainUrl)), "plain bytes");
    EXPECT_FALSE(bob->attachments.peek(plain, plainUrl).has_value());
}

// A server that lists thousands of encrypted conversations, each with the most key rows a read
// keeps, must not fill the general preferences past what they read back (losing every setting),
// nor the key rows' own file: that keeps the rows of the conversations read last.
TEST_F(DmCryptoTest, AServerOfThousandsOfConversationsCannotOverfillTheKeyRowCache) {
    constexpr int kConversations = 530;
    constexpr int kRowsEach = 64;
    // The rows reuse the wrapped key minted in SetUp. 530 conversations of 64 rows make 33,920
    // rows.
    const devserver::KeyDirectoryState::KeyRow minted = server.keys().rows.value(kDmConversation).first();
    const auto conversationId = [](int i) { return QStringLiteral("hostile-%1").arg(i); };
    for (int i = 0; i < kConversations; ++i) {
        server.keys().conversations.insert(conversationId(i), {alice->id(), bob->id()});
        for (int epoch = 1; epoch <= kRowsEach; ++epoch)
            server.keys().rows[conversationId(i)].append({epoch, alice->id(), minted.recipientKeyId,
                                                          minted.wrappedKey, alice->id(), minted.createdAt});
    }
    // An item under this key in the general file has to be gone from there after the reads. Its
    // content is an empty list, as only its place matters.
    const QString legacyKey = e2eeUserItemKey(QStringLiteral("e2ee_ckeys"), alice->id(), conversationId(0));
    alice->preferences.setString(legacyKey, QStringLiteral("[]"));
    alice->preferences.setBool(QStringLiteral("a_setting"), true);
    alice->use();
    ConvKeyOptions readOnly;
    // Alice must only read here: minting would add rows of her own to the ones the server lists.
    readOnly.mayMint = false;
    for (int i = 0; i < kConversations; ++i)
        awaitTask(alice->convKeys.prepare(conversationId(i), true, false, bob->id(), readOnly));

    ASSERT_TRUE(alice->preferences.flush());
    const QStringList general = alice->preferences.keys();
    EXPECT_FALSE(std::any_of(general.cbegin(), general.cend(), [](const QString& key) {
        return key.startsWith(QStringLiteral("e2ee_ckeys"));
    })) << "an older version's rows move out of the general file";
    EXPECT_EQ(Preferences(alice->preferences.filePath()).getBool(QStringLiteral("a_setting")), true);
    // Fewer entries than the 530 read means that some were pushed out; the two checks after it pin
    // the order, last read kept and first read dropped.
    EXPECT_LT(alice->keyRowFile.keys().size(), kConversations);
    EXPECT_EQ(alice->convKeys.cachedRows(alice->id(), conversationId(kConversations - 1)).size(), kRowsEach);
    EXPECT_TRUE(alice->convKeys.cachedRows(alice->id(), conversationId(0)).isEmpty()) << "read longest ago";
    ASSERT_TRUE(alice->keyRowFile.flush());
    // A new Preferences on the same path reads the file from disk. Equal keys mean that what was
    // written is also within what a read accepts.
    EXPECT_EQ(Preferences(alice->keyRowFile.filePath()).keys(), alice->keyRowFile.keys())
        << "it reads back whole";
}
