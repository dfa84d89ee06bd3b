/*
 * Checks the gate that holds back an encrypted video or song until it is tapped, the picture
 * widget that decrypts without a tap, and the size text both tests and gate use. The fixture seals
 * bytes under a new key, stores them on the test server and returns a reference with that key. A
 * widget takes the reference and the address and loads through the device's attachment cache,
 * which outlives the widget. Loading is asynchronous, so tests wait for a stage, for bytes or for
 * a failure.
 */
#include "core/crypto/message_crypto.h"
#include "core/l10n/translations.h"
#include "shared/widgets/encrypted_media_gate.h"
#include "tests/core/crypto/e2ee_devices.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

TEST(EncryptedMediaSubtitleTest, TheSizeFollowsTheTapText) {
    const QString tap = l10n::tr("e2ee_media_tap_to_play");
    // Units step by 1024: 1536 bytes are 1.5 KB, and 2048000 / 1048576 = 1.95 is rounded to 2.0
    // MB. GB is the largest unit, so 3 x 1024 GB reads 3072.0 GB. A size of 0 adds nothing to the
    // tap text.
    const QList<std::pair<qint64, QString>> cases = {
        {0, tap},
        {512, tap + " \u00B7 512 B"},
        {1536, tap + " \u00B7 1.5 KB"},
        {2048000, tap + " \u00B7 2.0 MB"},
        {5ll * 1024 * 1024 * 1024, tap + " \u00B7 5.0 GB"},
        {3ll * 1024 * 1024 * 1024 * 1024, tap + " \u00B7 3072.0 GB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(encryptedMediaSubtitle(size), text) << size;
}

class EncryptedMediaGateTest : public belmiq::testing::E2eeDevicesTest {
protected:
    void SetUp() override {
        E2eeDevicesTest::SetUp();
        me = device("ada@example.com");
    }
    // A sealed file on the server and its reference.
    AttachmentRef stored(const QString& key, const QByteArray& plain, const QString& mime,
                         bool tamper = false) {
        // Each call makes its own key, so two stored files never share one, even with equal
        // contents.
        const QByteArray fileKey = generateFileKey();
        QByteArray sealed = sealFile(plain, fileKey);
        // Flips a single bit in the middle and leaves length and key alone: the download succeeds
        // and the decryption refuses the file.
        if (tamper)
            sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x10);
        AttachmentRef ref;
        ref.k = key;
        ref.m = mime;
        // The size is that of the plain bytes, not of the sealed ones, and it is what the gate's
        // subtitle shows.
        ref.s = plain.size();
        ref.fk = QString::fromLatin1(fileKey.toBase64());
        addresses[key] = server.url().toString() +
                         server.account().objects.put(key, sealed, "application/vnd.belmiq.e2ee");
        return ref;
    }

    std::unique_ptr<belmiq::testing::E2eeDevice> me;
    QHash<QString, QString> addresses;
};

TEST_F(EncryptedMediaGateTest, ATapDecryptsIntoAPrivateFileThatGoesWithTheGate) {
    const QByteArray clip(4096, 'c');
    const AttachmentRef ref = stored("attachment/1-clip.enc", clip, "video/mp4");
    QString shownPath;
    auto gate = std::make_unique<EncryptedMediaGate>(
        ref, addresses["attachment/1-clip.enc"],
        [&](const MediaSource& source, QWidget* parent) {
            // The path is copied out because the test still needs it after the gate and its source
            // are gone.
            shownPath = source.path;
            return new QLabel(QStringLiteral("player"), parent);
        },
        360, me->attachments);
    gate->resize(360, 60);
    gate->show();
    EXPECT_EQ(gate->title(), l10n::tr("e2ee_media_video"));
    EXPECT_EQ(gate->subtitle(), encryptedMediaSubtitle(4096));

    QTest::mouseClick(gate.get(), Qt::LeftButton);
    // No event runs between the click and this check, so the gate must change its stage within the
    // click itself.
    EXPECT_EQ(gate->stage(), EncryptedMediaGate::Stage::loading);
    EXPECT_EQ(gate->subtitle(), l10n::tr("e2ee_file_decrypting"));
    gate->load(); // a tap while it decrypts does nothing
    ASSERT_TRUE(waitUntil([&] { return gate->stage() == EncryptedMediaGate::Stage::ready; }));
    ASSERT_TRUE(gate->source());
    EXPECT_EQ(shownPath, gate->source()->path);
    QFile file(shownPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), clip);
    EXPECT_EQ(QFileInfo(shownPath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Without the execute bit on the folder, other users cannot reach the files in it, whatever
    // the modes of those files.
    EXPECT_EQ(QFileInfo(QFileInfo(shownPath).path()).permissions() &
                  (QFileDevice::ExeGroup | QFileDevice::ExeOther),
              0);
    // The reference has no name and its key ends in .enc, so the suffix comes from the type
    // video/mp4.
    EXPECT_TRUE(shownPath.endsWith(".mp4"));

    gate.reset();
    EXPECT_FALSE(QFile::exists(shownPath)) << "the decrypted file goes with its view";
}

TEST_F(EncryptedMediaGateTest, AFailureShowsTheLockAndATapTriesAgain) {
    const AttachmentRef ref = stored("attachment/2-song.enc", QByteArray(100, 's'), "audio/mpeg", true);
    AttachmentRef named = ref;
    // A name in the reference becomes the title; without one, as in the test above, the title is a
    // general word for the kind of media.
    named.n = "song.mp3";
    EncryptedMediaGate gate(named, addresses["attachment/2-song.enc"], {}, 360, me->attachments);
    EXPECT_TRUE(gate.isAudio());
    EXPECT_EQ(gate.title(), "song.mp3");
    gate.load();
    ASSERT_TRUE(waitUntil([&] { return gate.stage() == EncryptedMediaGate::Stage::failed; }));
    EXPECT_EQ(gate.subtitle(), l10n::tr("e2ee_file_failed"));
    // Counted after the first failure, so that a second download would show as a difference.
    const int fetches = server.api().requestCount("GET /files/attachment/2-song.enc");
    gate.load();
    // A failed card may be tapped again; the cache remembers the refusal, so it fails at once.
    EXPECT_EQ(gate.stage(), EncryptedMediaGate::Stage::failed);
    EXPECT_EQ(server.api().requestCount("GET /files/attachment/2-song.enc"), fetches);
}

TEST_F(EncryptedMediaGateTest, AGateClosedWhileItDecryptsLeavesNoFileBehind) {
    const AttachmentRef ref = stored("attachment/3-clip.enc", QByteArray(2048, 'v'), "video/mp4");
    const QString folder = MediaSourceFolder::instance().path();
    const auto filesNow = [&] { return QDir(folder).entryList(QDir::Files).size(); };
    // The folder is shared by the process and may hold files already, so the test compares counts
    // instead of expecting it to be empty.
    const qsizetype before = filesNow();
    auto gate = std::make_unique<EncryptedMediaGate>(ref, addresses["attachment/3-clip.enc"], nullptr, 360,
                                                     me->attachments);
    gate->load();
    // The gate goes before the event loop has run again, while its load is still under way.
    gate.reset();
    // The load finishes after its gate went.
    ASSERT_TRUE(
        waitUntil([&] { return me->attachments.peek(ref, addresses["attachment/3-clip.enc"]).has_value(); }));
    // Bytes in the cache do not mean that waiting callbacks have run. This turn lets them, so a
    // file written late would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(filesNow(), before);
}

TEST_F(EncryptedMediaGateTest, ADecryptedPictureKeepsItsBytesUntilItsKeysChange) {
    const QByteArray first(64, 'a');
    const AttachmentRef ref = stored("attachment/4-a.enc", first, "image/png");
    int built = 0;
    DecryptedAttachment picture(
        ref, addresses["attachment/4-a.enc"],
        [&](const QByteArray&, QWidget* parent) {
            ++built;
            return new QLabel(parent);
        },
        360, std::nullopt, me->attachments);
    ASSERT_TRUE(waitUntil([&] { return picture.bytes().has_value(); }));
    EXPECT_EQ(*picture.bytes(), first);
    AttachmentRef renamed = ref;
    renamed.n = "renamed.png";
    picture.setReference(renamed, addresses["attachment/4-a.enc"]);
    // Checked without a wait: a reference that started a new decryption would leave the bytes
    // empty here, as the one with another key does below.
    EXPECT_EQ(picture.bytes(), first) << "only the name changed";
    EXPECT_EQ(built, 1);

    const QByteArray second(64, 'b');
    const AttachmentRef other = stored("attachment/4-b.enc", second, "image/png");
    picture.setReference(other, addresses["attachment/4-b.enc"]);
    // The old bytes go at once, so the former picture is not given out for the new reference while
    // that one loads.
    EXPECT_FALSE(picture.bytes()) << "new keys decrypt again";
    ASSERT_TRUE(waitUntil([&] { return picture.bytes().has_value(); }));
    EXPECT_EQ(*picture.bytes(), second);
    // The builder runs once for each decrypted content: first for the original file, then for the
    // other one, and not for the rename.
    EXPECT_EQ(built, 2);

    const AttachmentRef broken = stored("attachment/5-b.enc", second, "image/png", true);
    DecryptedAttachment locked(broken, addresses["attachment/5-b.enc"], {}, 360, std::nullopt,
                               me->attachments);
    ASSERT_TRUE(waitUntil([&] { return locked.failed(); }));
}

} // namespace
