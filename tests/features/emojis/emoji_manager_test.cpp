/*
 * Drives the custom emoji screens end to end against an in-process development server: a member's
 * personal emojis, and a community server's emojis with their policy switches. The free helpers
 * find visible dialogs and tiles by object name or emoji name, because prompts open some time
 * after the click that asks for them. Tests act through real widgets, then compare three views of
 * the result: the manager's list, the service's flags and the server's stored JSON, which
 * `stored()` exposes by reference. Work is asynchronous, so a check right after a click sees the
 * optimistic state, while `waitUntil` is needed for anything that depends on a reply. The fixtures
 * install process-wide services and seams and must clear them again in `TearDown`.
 */
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/screens/emoji_settings_screens.h"
#include "features/emojis/services/emoji_picker_live.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "features/emojis/widgets/emoji_manager.h"
#include "features/emojis/widgets/emoji_picker_overlay.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/settings_seams.h"
#include "features/settings/widgets/settings_switch.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/upload_drop_zone.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/member_permissions.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QHttpMultiPart>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace belmiq::testing {
namespace {

// Encodes a solid 8x8 picture as real PNG bytes, for tests that need an image that can be decoded
// or told apart by colour.
QByteArray emojiPng(QColor color = Qt::red) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Searches all widgets of the application, since dialogs are windows of their own and need not sit
// below the widget under test. The visibility check passes over a closed dialog that has not been
// destroyed yet. Returns null when nothing matches at this moment; it does not wait.
template <typename W> W* shownNamed(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<W*>(widget);
            found && found->isVisible() && found->objectName() == name)
            return found;
    return nullptr;
}

// The polling lambda assigns the dialog as it tests for it, so the result of the wait can be
// ignored: after a timeout the pointer is still null.
QDialog* waitForNameDialog() {
    QDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = shownNamed<QDialog>("emoji_name_dialog")) != nullptr; });
    return dialog;
}

// Types `name` into the open name prompt and presses upload; false when no prompt is open.
bool answerName(const QString& name) {
    QDialog* dialog = waitForNameDialog();
    if (!dialog)
        return false;
    // A true result means the button was pressed, not that the name was accepted: a refused name
    // leaves the prompt open with its error.
    dialog->findChild<QLineEdit*>("emoji_name_field")->setText(name);
    dialog->findChild<QPushButton*>("emoji_name_upload")->click();
    return true;
}

bool cancelName() {
    QDialog* dialog = waitForNameDialog();
    if (!dialog)
        return false;
    dialog->findChild<QPushButton*>("emoji_name_cancel")->click();
    return true;
}

// The delete button of a tile only asks; the request goes out after this confirmation. Returns
// false when the question never appears.
bool confirmDelete() {
    QDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = shownNamed<QDialog>("emoji_delete_dialog")) != nullptr; });
    if (!dialog)
        return false;
    dialog->findChild<QPushButton*>("emoji_delete_confirm")->click();
    return true;
}

QStringList namesOf(const QList<CustomEmoji>& emojis) {
    QStringList names;
    for (const CustomEmoji& emoji : emojis)
        names.append(emoji.name);
    return names;
}

// Keeps the order of the server's array, which appends new emojis at the end, whereas the manager
// lists the newest first. Expected lists for the two overloads are therefore reversed. An entry
// without a name reads as an empty string.
QStringList namesOf(const Json& stored) {
    QStringList names;
    for (const Json& emoji : stored)
        names.append(QString::fromStdString(emoji.value("name", "")));
    return names;
}

// Looks at the tiles that exist as widgets, so a test can tell whether the grid followed a change
// of the manager's list. Null means no tile carries exactly this name.
EmojiTile* tileNamed(EmojiManager* manager, const QString& name) {
    for (EmojiTile* tile : manager->findChildren<EmojiTile*>())
        if (tile->emoji().name == name)
            return tile;
    return nullptr;
}

TEST(EmojiUploadRulesTest, FileNamesKindsNamesAndFailuresMapAsTheServersExpect) {
    struct Derived {
        const char* fileName;
        const char* name;
    };
    // The extension goes, letters become lower case, runs of other characters become one
    // underscore, and underscores at the ends are dropped: "My Cat (1).PNG" gives "my_cat_1". A
    // leading dot starts no extension, so ".png" gives "png". "(1).gif" leaves the single
    // character "1", which is too short, so the fallback "emoji" is used. The last row has 36
    // characters and is cut to 32.
    for (const Derived& c :
         {Derived{"My Cat (1).PNG", "my_cat_1"}, Derived{".png", "png"}, Derived{"(1).gif", "emoji"},
          Derived{"party.cat.gif", "party_cat"}, Derived{"__x__y__.webp", "x_y"}, Derived{"x.png", "emoji"},
          Derived{"Grüße.png", "gr_e"},
          Derived{"abcdefghijklmnopqrstuvwxyz0123456789.png", "abcdefghijklmnopqrstuvwxyz012345"}})
        EXPECT_EQ(deriveEmojiName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.name)) << c.fileName;

    struct Name {
        const char* text;
        bool valid;
    };
    // Valid names have 2 to 32 lower-case letters, digits or underscores; the two long rows have
    // 32 and 33 characters. The row with the trailing newline matters because the end anchor of a
    // regular expression can also match just before a final line break.
    for (const Name& c : {Name{"cat_2", true}, Name{"Cat", false}, Name{"a", false}, Name{"ab", true},
                          Name{"my-cat", false}, Name{"abcdefghijklmnopqrstuvwxyz012345", true},
                          Name{"abcdefghijklmnopqrstuvwxyz0123456", false}, Name{"cat\n", false}})
        EXPECT_EQ(isValidEmojiName(QString::fromUtf8(c.text)), c.valid) << c.text;

    struct Kind {
        const char* extension;
        std::optional<QString> mime;
    };
    // The extension is passed without its dot and compared regardless of case. Anything outside
    // the three accepted kinds, including an empty extension, gives no type at all rather than a
    // default.
    for (const Kind& c : {Kind{"gif", "image/gif"}, Kind{"PNG", "image/png"}, Kind{"WebP", "image/webp"},
                          Kind{"jpg", std::nullopt}, Kind{"svg", std::nullopt}, Kind{"", std::nullopt}})
        EXPECT_EQ(emojiMimeFromExtension(QString::fromUtf8(c.extension)), c.mime) << c.extension;

    const auto failure = [](int status) {
        return std::make_exception_ptr(ApiException(status, QStringLiteral("no")));
    };
    struct Failure {
        std::exception_ptr error;
        const char* upload;
        const char* remove;
    };
    // The same status can mean different things for the two operations: 404 is a general failure
    // for an upload but tells a delete that the emoji has already gone. The last row is not an
    // `ApiException`, so it has no status and must end in the general keys.
    for (const Failure& c : {Failure{failure(400), "emoji_rejected", "emoji_delete_failed"},
                             Failure{failure(403), "emoji_limit_reached", "emoji_delete_failed"},
                             Failure{failure(404), "emoji_upload_failed", "emoji_already_gone"},
                             Failure{failure(409), "emoji_name_taken", "emoji_delete_failed"},
                             Failure{failure(503), "emoji_storage_unavailable", "emoji_delete_failed"},
                             Failure{failure(500), "emoji_upload_failed", "emoji_delete_failed"},
                             Failure{std::make_exception_ptr(std::runtime_error("offline")),
                                     "emoji_upload_failed", "emoji_delete_failed"}}) {
        EXPECT_EQ(emojiUploadErrorKey(c.error), c.upload);
        EXPECT_EQ(emojiDeleteErrorKey(c.error), c.remove);
    }
}

// The personal emojis as the user reaches them: the picker's add button opens the settings
// dialog on its emojis tab.
class PersonalEmojisTest : public SignedInHomeTest {
protected:
    // The order matters: closing the dialog starts its destruction, and the `QPointer` turns null
    // once it is gone. Only then are the seams reset, which also drops a file left over from
    // `nextPick`. The notice host was built on `gate`, so it goes before the base teardown.
    void TearDown() override {
        if (settings)
            settings->close();
        waitUntil([this] { return !settings; }, 2000);
        SettingsSeams::instance() = SettingsSeams{};
        delete notices;
        SignedInHomeTest::TearDown();
    }
    // Indexing creates the member's entry when there is none yet. The reference gives direct
    // access to the server's data, so changes made through it bypass the client.
    Json& stored() { return coreServer().community().emojis.personal[userId.toStdString()]; }
    // Walks the user's route: composer button, picker, add button, settings dialog. Returns null
    // when the picker's add button or the emoji tab does not turn up in time. Call it once per
    // test, after `showHome`, because it creates the notice host that `noticeIs` reads.
    PersonalEmojisScreen* openFromPicker(ChatView* chat) {
        notices = new TransientNoticeHost(gate.get());
        auto* button =
            chat->findChild<MessageInput*>("channel_composer")->findChild<QAbstractButton*>("composer_emoji");
        QTest::mouseClick(button, Qt::LeftButton);
        QPushButton* add = nullptr;
        waitUntil([&] { return (add = shownNamed<QPushButton>("emoji_picker_add")) != nullptr; });
        if (!add)
            return nullptr;
        add->click();
        PersonalEmojisScreen* screen = nullptr;
        // The settings dialog is found by type among all widgets and kept in `settings` for
        // `TearDown`. Waiting for the manager to finish loading keeps later list and counter
        // checks from seeing an empty first state.
        waitUntil([&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<SettingsScreen*>(widget); dialog && dialog->isVisible())
                    settings = dialog;
            screen = settings ? settings->findChild<PersonalEmojisScreen*>() : nullptr;
            return screen && !screen->manager()->isLoading();
        });
        return screen;
    }
    // The next upload button press picks this file.
    void nextPick(QByteArray bytes, QString name) {
        // The bytes and name are captured by value because the picker is called after this
        // function has returned. No MIME type is supplied, so the upload has to derive it from the
        // file name. The choice stays in force until the next call or `TearDown`.
        SettingsSeams::instance().pickFile =
            [bytes, name](QWidget*, QString) -> QCoro::Task<std::optional<ChosenFile>> {
            co_return ChosenFile{bytes, name, std::nullopt};
        };
    }
    // Compares the translated text, so two failures are told apart by their key. A notice already
    // showing would match at once; dismiss it first when the same key may come twice.
    bool noticeIs(const QString& key) const {
        return waitUntil([&] { return notices->isShowing() && notices->text() == l10n::tr(key); });
    }

    QPointer<SettingsScreen> settings;
    TransientNoticeHost* notices = nullptr;
};

TEST_F(PersonalEmojisTest, ThePickersAddButtonOpensTheTabWhereEmojisAreUploadedNamedAndDeleted) {
    // Seeded before the home screen is built, so the first listing already contains it.
    stored() =
        Json::array({{{"id", "abcd1234abcd"}, {"name", "party_cat"}, {"url", "/files/emojis/abcd1234abcd"}}});
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    PersonalEmojisScreen* screen = openFromPicker(chat);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(settings->selectedTab(), SettingsTab::emojis);
    EmojiManager* manager = screen->manager();
    const auto counter = [](int count) {
        return l10n::tr("emoji_personal_subtitle").replace("{count}", QString::number(count));
    };
    EXPECT_EQ(manager->counterText(), counter(1)) << "no limit: the bare number";
    EXPECT_TRUE(manager->uploadButton()->isVisible());
    EXPECT_TRUE(manager->uploadButton()->isEnabled());

    // The prompt starts from the file's name and refuses names the servers would refuse.
    nextPick(emojiPng(), "My Cat (1).PNG");
    manager->uploadButton()->click();
    QDialog* prompt = waitForNameDialog();
    ASSERT_NE(prompt, nullptr);
    auto* field = prompt->findChild<QLineEdit*>("emoji_name_field");
    EXPECT_EQ(field->text(), "my_cat_1");
    // Each refused name leaves the same prompt open, which is why the loop can keep using `prompt`
    // and `field`, and why `answerName` below finds that prompt again.
    for (const char* refused : {"Cat", "a"}) {
        field->setText(refused);
        prompt->findChild<QPushButton*>("emoji_name_upload")->click();
        EXPECT_TRUE(prompt->isVisible()) << refused;
        EXPECT_EQ(prompt->findChild<QLabel*>("emoji_name_error")->text(), l10n::tr("emoji_name_invalid"));
    }
    EXPECT_EQ(stored().size(), 1u) << "nothing sent for a refused name";
    // The spaces around the name are trimmed before it is checked and sent: the server ends up
    // with "cat_2".
    ASSERT_TRUE(answerName(" cat_2 "));
    ASSERT_TRUE(waitUntil([&] { return !manager->isUploading() && manager->emojis().size() == 2; }));
    EXPECT_EQ(namesOf(manager->emojis()), QStringList({"cat_2", "party_cat"})) << "newest first";
    EXPECT_EQ(namesOf(stored()), QStringList({"party_cat", "cat_2"}));
    // The pick carried no MIME type, so this value comes from the upper-case "PNG" extension.
    EXPECT_EQ(stored()[1].value("mime_type", ""), "image/png");
    EXPECT_EQ(manager->counterText(), counter(2));

    // Refused before anything is asked or sent.
    struct Refused {
        QByteArray bytes;
        const char* fileName;
        const char* key;
    };
    // 600 KiB is 614400 bytes, above the limit of 524288. The other two rows hold genuine PNG
    // bytes, which shows that the kind is judged by the file name and that a name without an
    // extension is refused.
    for (const Refused& c : {Refused{QByteArray(600 * 1024, 'x'), "big.png", "emoji_too_large"},
                             Refused{emojiPng(), "photo.jpg", "emoji_invalid_type"},
                             Refused{emojiPng(), "picture", "emoji_invalid_type"}}) {
        // Two rows expect the same key, so a notice left from the row before would satisfy
        // `noticeIs` without a new refusal.
        notices->dismiss();
        nextPick(c.bytes, c.fileName);
        manager->uploadButton()->click();
        EXPECT_TRUE(noticeIs(c.key)) << c.fileName;
        EXPECT_EQ(shownNamed<QDialog>("emoji_name_dialog"), nullptr) << c.fileName;
    }
    // Exactly 512 KiB is still taken.
    nextPick(QByteArray(kMaxEmojiBytes, 'x'), "edge.webp");
    manager->uploadButton()->click();
    ASSERT_TRUE(answerName("edge"));
    ASSERT_TRUE(waitUntil([&] { return manager->emojis().size() == 3; }));
    EXPECT_EQ(stored().size(), 3u);

    // A hovered tile offers its delete button; the delete asks first.
    EmojiTile* tile = tileNamed(manager, "cat_2");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->toolTip(), ":cat_2:");
    EXPECT_FALSE(tile->deleteButton()->isVisible());
    // The enter event is sent straight to the tile, which makes the hover independent of where the
    // real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->deleteButton()->isVisible());
    tile->deleteButton()->click();
    ASSERT_TRUE(confirmDelete());
    ASSERT_TRUE(waitUntil([&] { return manager->emojis().size() == 2; }));
    EXPECT_EQ(namesOf(stored()), QStringList({"party_cat", "edge"}));

    // Deleted elsewhere meanwhile: the tile stays and the notice says it is gone.
    stored().erase(0);
    notices->dismiss();
    // No hover is needed here: `click()` works on a hidden button as long as it is enabled.
    tileNamed(manager, "party_cat")->deleteButton()->click();
    ASSERT_TRUE(confirmDelete());
    EXPECT_TRUE(noticeIs("emoji_already_gone"));
    EXPECT_NE(tileNamed(manager, "party_cat"), nullptr);
    EXPECT_EQ(manager->emojis().size(), 2);
}

// A community server's emoji screen, against a community of its own.
class ServerEmojisTest : public CommunityTest {
protected:
    // The screens reach the services through these global instances, so they must be set before a
    // screen is created. Both point at members of the fixture.
    void SetUp() override {
        CommunityTest::SetUp();
        CustomEmojiService::setInstance(&emojis);
        ServerService::setInstance(&servers);
        window.resize(720, 640);
    }
    // The screen goes first, while the services it uses are still installed. The condition that is
    // never true just lets events run for 50 ms, so that work still under way can finish before
    // the instances are cleared.
    void TearDown() override {
        screen.reset();
        waitUntil([] { return false; }, 50);
        CustomEmojiService::setInstance(nullptr);
        ServerService::setInstance(nullptr);
        CommunityTest::TearDown();
    }
    // Replaces any earlier screen and waits for both the server's metadata and the emoji list. The
    // fixture keeps ownership: the returned pointer dies with the next `open` or `screen.reset()`.
    ServerEmojisScreen* open(bool canEditPolicy) {
        screen = std::make_unique<ServerEmojisScreen>(canEditPolicy, config.communityWs());
        screen->resize(720, 640);
        screen->show();
        waitUntil([&] { return screen->metaLoaded() && !screen->manager()->isLoading(); });
        return screen.get();
    }
    Json& stored() { return state().emojis.serverEmojis; }
    // Writes straight into the server's store, without upload or event, so it has to run before
    // `open`. For `i` = 0 the id is "e0aaaaaaaa" and the name "seed_0".
    void seed(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string id = QStringLiteral("e%1aaaaaaaa").arg(i).toStdString();
            stored().push_back(
                {{"id", id}, {"name", "seed_" + std::to_string(i)}, {"url", "/files/emojis/" + id}});
        }
    }
    static QList<DroppedFile> pngs(const QStringList& names) {
        QList<DroppedFile> files;
        for (const QString& name : names)
            files.append(DroppedFile{emojiPng(), name, QStringLiteral("image/png")});
        return files;
    }

    CustomEmojiService emojis{CustomEmojiService::clientsOf(config)};
    ServerService servers{ServerService::clientsOf(config)};
    QWidget window;
    std::unique_ptr<ServerEmojisScreen> screen;
};

TEST_F(ServerEmojisTest, ARefusedPolicyWriteRollsBackAndTheSwitchesWaitForTheServersPolicy) {
    grant(devserver::grant::manageEmojiPolicy);
    state().membership.settings["allow_personal_emojis"] = false;
    // Built directly because `open` would wait for loading. No event has run between construction
    // and the next check, so the server's policy cannot have arrived yet and the row must still be
    // disabled.
    screen = std::make_unique<ServerEmojisScreen>(true, config.communityWs());
    EXPECT_FALSE(screen->personalRow()->rowEnabled()) << "no defaults to click over the server's values";
    ASSERT_TRUE(waitUntil([&] { return screen->policyLoaded(); }));
    EXPECT_TRUE(screen->personalRow()->rowEnabled());
    EXPECT_FALSE(screen->personalRow()->toggle()->isChecked());

    // The right went meanwhile: the server refuses the write.
    grant(0);
    // The switch changes before the request is answered, so the next line checks it without
    // waiting. The refusal then has to undo three things: the screen's value, the toggle and the
    // service's flag.
    screen->personalRow()->toggle()->click();
    EXPECT_TRUE(screen->allowPersonal()) << "shown at once";
    ASSERT_TRUE(waitUntil([&] { return !screen->allowPersonal(); }));
    EXPECT_FALSE(screen->personalRow()->toggle()->isChecked());
    EXPECT_FALSE(emojis.allowPersonalEmojis);
    EXPECT_EQ(state().membership.settings["allow_personal_emojis"], false);
}

TEST_F(ServerEmojisTest, ThePolicyBlockAndTheUploadButtonFollowTheMembersRights) {
    using namespace devserver::grant;
    struct Case {
        const char* who;
        qint64 bits;
        bool editsPolicy;
        bool manages;
    };
    // The two rights are independent: managing emojis does not open the policy, and managing the
    // server opens the policy but not uploads. Of these rows, only the administrator has both.
    for (const Case& c :
         {Case{"plain member", 0, false, false}, Case{"emoji manager", manageEmojis, false, true},
          Case{"emoji policy", manageEmojiPolicy, true, false},
          Case{"server manager", manageServer, true, false},
          Case{"administrator", administrator, true, true}}) {
        SCOPED_TRACE(c.who);
        grant(c.bits);
        // The two settings start with opposite values, so a screen that mixed them up would fail
        // the checks below.
        state().membership.settings["allow_personal_emojis"] = true;
        state().membership.settings["allow_external_emojis"] = false;
        EXPECT_EQ(canEditEmojiPolicy(false, c.bits), c.editsPolicy);
        ServerEmojisScreen* shown = open(canEditEmojiPolicy(false, c.bits));
        ASSERT_TRUE(shown->metaLoaded());
        // Without the policy right the rows are not created at all, so the pointer is null rather
        // than a disabled row. The `continue` below keeps such cases away from the switches.
        EXPECT_EQ(shown->personalRow() != nullptr, c.editsPolicy);
        EXPECT_EQ(shown->manager()->canManage(), c.manages) << "the server's own verdict once loaded";
        EXPECT_EQ(shown->manager()->uploadButton()->isVisible(), c.manages);
        EXPECT_EQ(shown->manager()->counterText(),
                  l10n::tr("emoji_server_subtitle").replace("{count}", "0/50"));
        if (!c.editsPolicy)
            continue;
        ASSERT_TRUE(waitUntil([&] { return !shown->externalRow()->toggle()->isChecked(); }))
            << "read from the server";
        EXPECT_TRUE(shown->personalRow()->toggle()->isChecked());

        // A switch shows its new value at once, sets the service's flag and the server's setting.
        shown->personalRow()->toggle()->click();
        EXPECT_FALSE(shown->allowPersonal());
        EXPECT_FALSE(emojis.allowPersonalEmojis);
        EXPECT_TRUE(waitUntil([&] { return state().membership.settings["allow_personal_emojis"] == false; }));
        shown->externalRow()->toggle()->click();
        EXPECT_TRUE(emojis.allowExternalEmojis);
        EXPECT_TRUE(waitUntil([&] { return state().membership.settings["allow_external_emojis"] == true; }));
        // The service outlives each case, so its flags are put back to true for the next one,
        // after the screen that could still touch them is gone.
        screen.reset();
        emojis.allowPersonalEmojis = emojis.allowExternalEmojis = true;
    }
}

TEST_F(ServerEmojisTest, TheServerRefusesPolicyChangesWithoutTheRightAndImagesItDoesNotTake) {
    PeerUser& peer = addPeer("peer@example.com");
    struct Case {
        qint64 bits;
        Json body;
        int status;
    };
    using namespace devserver::grant;
    // The emoji policy right covers the emoji switches alone. In the third row one permitted and
    // one forbidden key together give 403, so a permitted key does not carry the other through.
    for (const Case& c :
         {Case{0, {{"allow_personal_emojis", false}}, 403},
          Case{manageEmojiPolicy, {{"allow_personal_emojis", false}}, 200},
          Case{manageEmojiPolicy, {{"allow_personal_emojis", false}, {"server_name", "x"}}, 403},
          Case{manageServer, {{"server_name", "x"}}, 200}}) {
        peer.becomeMember(c.bits);
        EXPECT_EQ(peer.request("PATCH", "/settings", c.body).first, c.status) << c.body.dump();
    }

    // Past the client's own checks, the server still refuses what it cannot store.
    grant(manageEmojis);
    // Calls the service directly, which skips the manager's size and extension checks. The first
    // upload is one byte over the limit, the second declares an image type that is not accepted.
    for (const EmojiUpload& refused :
         {EmojiUpload{"big", QByteArray(kMaxEmojiBytes + 1, 'x'), "big.png", "image/png"},
          EmojiUpload{"photo", emojiPng(), "photo.jpg", "image/jpeg"}}) {
        // Awaiting the task rethrows the server's answer as an `ApiException`; reaching the line
        // after it means the upload went through.
        try {
            awaitTask(emojis.uploadServer(refused));
            ADD_FAILURE() << refused.name.toStdString() << " was taken";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.status, 400) << refused.name.toStdString();
        }
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(ServerEmojisTest, DropsUploadOneAfterAnotherUntilTheLimit) {
    grant(devserver::grant::manageEmojis);
    // The limit and the seeded emoji must be in place before `open`, which loads both. One of
    // three places is taken, leaving room for exactly two uploads.
    state().emojis.limit = 3;
    seed(1);
    EmojiManager* manager = open(false)->manager();
    EXPECT_EQ(manager->limit(), 3);

    // One prompt per file, in order; cancelling the second skips only it.
    spawn(manager->drop(pngs({"one.png", "two.png", "three.png"})), manager, "drop");
    ASSERT_TRUE(answerName("one"));
    // Waiting for the stored upload before cancelling makes sure that the next prompt belongs to
    // "two.png" and not still to "one.png".
    ASSERT_TRUE(waitUntil([&] { return stored().size() == 2; }));
    ASSERT_TRUE(cancelName());
    ASSERT_TRUE(answerName("three"));
    ASSERT_TRUE(waitUntil([&] { return stored().size() == 3 && manager->emojis().size() == 3; }));
    EXPECT_EQ(namesOf(stored()), QStringList({"seed_0", "one", "three"}));
    // The manager's own upload and the server's event for it leave one tile.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(namesOf(manager->emojis()), QStringList({"three", "one", "seed_0"}));

    // Full: the counter shows it, the button is off and a drop uploads nothing.
    EXPECT_EQ(manager->counterText(), l10n::tr("emoji_server_subtitle").replace("{count}", "3/3"));
    EXPECT_FALSE(manager->uploadButton()->isEnabled());
    spawn(manager->drop(pngs({"four.png"})), manager, "drop");
    // Success here is the timeout: no prompt may appear within 300 ms.
    EXPECT_FALSE(waitUntil([] { return shownNamed<QDialog>("emoji_name_dialog") != nullptr; }, 300));
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(ServerEmojisTest, AnotherMembersUploadsAndDeletesReachTheOpenManagerAndPicker) {
    grant(devserver::grant::manageEmojis);
    ServerEmojisScreen* shown = open(false);
    EmojiManager* manager = shown->manager();
    // An open picker whose current-server section follows the same socket.
    EmojiPickerState picker(false, false);
    // The section starts empty, so any name found in it later must have come through the socket.
    picker.addSections({EmojiPickerState::currentServerSection({}, QStringLiteral("Demo"))});
    followServerEmojiEvents(&picker, config.communityWs());

    // A second session acts as the other member, with its own token and rights. The upload is
    // posted by hand rather than through the fixture's service, so the open manager can learn of
    // it only from the server.
    const Json session = server->auth().signIn("admin@example.com");
    const std::string peerToken = session["access_token"];
    PeerUser peer(community, QString::fromStdString(peerToken), jsonToQString(session["user"]["id"]));
    peer.becomeMember(devserver::grant::manageEmojis);
    QNetworkAccessManager network;
    QNetworkRequest upload(community.url().resolved(QUrl("/emojis")));
    upload.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(peerToken));
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart name;
    name.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"name\"");
    name.setBody("wave");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"file\"; filename=\"wave.gif\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/gif");
    file.setBody("GIF89a");
    form->append(name);
    form->append(file);
    QNetworkReply* sent = network.post(upload, form);
    // The multipart body has to live until the request has been sent. Making the reply its parent
    // ensures that, and `deleteLater` on the reply then frees both.
    form->setParent(sent);
    ASSERT_TRUE(waitUntil([&] { return sent->isFinished(); }));
    ASSERT_EQ(sent->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201)
        << sent->readAll().toStdString();
    sent->deleteLater();
    // Nothing was seeded, so the first stored entry is the upload just made. The id is kept
    // because the entry is gone after the delete.
    const QString id = QString::fromStdString(stored()[0].value("id", ""));

    // Read again on each poll, since the section's emojis change as events arrive. A picker
    // without a current-server section gives an empty list.
    const auto pickerNames = [&] {
        for (const EmojiPickerSection& section : picker.sections())
            if (section.kind == EmojiSectionKind::currentServer)
                return namesOf(section.customEmojis);
        return QStringList();
    };
    ASSERT_TRUE(
        waitUntil([&] { return manager->emojis().size() == 1 && pickerNames() == QStringList{"wave"}; }));
    ASSERT_NE(tileNamed(manager, "wave"), nullptr);
    // The uploaded body is just a GIF signature without frames, so the flag cannot come from
    // counting them.
    EXPECT_TRUE(manager->emojis()[0].animated);
    EXPECT_TRUE(emojis.fromCache(id)) << "the composer's shortcodes can offer it";

    ASSERT_EQ(peer.request("DELETE", "/emojis/" + id).first, 200);
    ASSERT_TRUE(waitUntil([&] { return manager->emojis().isEmpty() && pickerNames().isEmpty(); }));
    EXPECT_EQ(tileNamed(manager, "wave"), nullptr);
}

TEST_F(ServerEmojisTest, ADeletedEmojiStillReadsAsItsName) {
    grant(devserver::grant::manageEmojis);
    // Makes the record's address whole by resolving it against the community's base address; an
    // address that is already absolute would stay unchanged.
    const auto absolute = [&](const CustomEmoji& emoji) {
        return emoji.copyWith({.url = community.url().resolved(QUrl(emoji.url)).toString()});
    };
    const CustomEmoji kept =
        absolute(awaitTask(emojis.uploadServer({"kept", emojiPng(Qt::blue), "kept.png", "image/png"})));
    const CustomEmoji party =
        absolute(awaitTask(emojis.uploadServer({"party", emojiPng(Qt::red), "party.png", "image/png"})));
    awaitTask(emojis.deleteServer(party.id));

    // Another client still holds both records from its listing and draws them in a message: the
    // one still there as its picture, the deleted one as its shortcode, not an empty box.
    CustomEmojiService other{CustomEmojiService::clientsOf(config)};
    // `other` gets the records without asking the server, so it does not know that "party" was
    // deleted. The inline emojis receive only an id and a name, hence the swap of the global
    // instance before they are created.
    other.primeCache({kept, party});
    CustomEmojiService::setInstance(&other);
    auto picture = std::make_unique<CustomEmojiInline>(kept.id, kept.name, std::nullopt, false, 22);
    auto named = std::make_unique<CustomEmojiInline>(party.id, party.name, std::nullopt, false, 22);
    // Drawing starts the images' loads.
    const auto inkOf = [](CustomEmojiInline& emoji) {
        QImage drawn(200, 40, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        emoji.paint(painter, QRectF(QPointF(0, 0), emoji.size()));
        painter.end();
        int inked = 0;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                inked += qAlpha(drawn.pixel(x, y)) > 0;
        return inked;
    };
    // These counts are ignored; the calls are needed because the first paint starts the loading.
    inkOf(*picture);
    inkOf(*named);
    // A width above 22 shows that the failed load has switched the emoji from its square box to
    // text.
    ASSERT_TRUE(waitUntil([&] { return named->size().width() > 22; })) << "the shortcode's width";
    EXPECT_GT(inkOf(*named), 20) << "the name is drawn";
    // The box has 484 pixels, so more than 242 inked ones mean a filled picture. It is painted
    // anew on each poll until the load has finished.
    EXPECT_TRUE(waitUntil([&] { return inkOf(*picture) > 22 * 22 / 2; })) << "the kept one's picture";
    EXPECT_EQ(picture->size(), QSizeF(22, 22));
    CustomEmojiService::setInstance(&emojis);
}

TEST_F(ServerEmojisTest, PicturesOfTheManagerInBothThemes) {
    // This test produces pictures for a person to look at, so it runs only when the variable names
    // a folder.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    grant(devserver::grant::administrator);
    const QColor colours[] = {Qt::red,     Qt::darkGreen, Qt::blue, QColor(255, 170, 0),
                              Qt::magenta, Qt::cyan,      Qt::gray};
    const char* names[] = {"party_cat", "thumbs", "wave", "fire", "heart", "a_very_long_emoji_name_here",
                           "ok"};
    for (int i = 0; i < 7; ++i)
        awaitTask(
            emojis.uploadServer({names[i], emojiPng(colours[i]), QString(names[i]) + ".png", "image/png"}));
    // This fixture's image loader knows no base address: give the records whole ones.
    for (Json& emoji : stored())
        emoji["url"] =
            community.url().resolved(QUrl(QString::fromStdString(emoji["url"]))).toString().toStdString();
    // Uploaded after the loop above, so its address stays as the server gave it.
    awaitTask(emojis.uploadServer({"dance", QByteArray("GIF89a"), "dance.gif", "image/gif"}));
    // The palette is global to the process and has to be restored at the end, or later tests would
    // run with the last theme.
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        ServerEmojisScreen* shown = open(true);
        // `grab()` paints this widget alone, so it needs a filled background of its own in the
        // theme's colour.
        QPalette page = shown->palette();
        page.setColor(QPalette::Window, AppColors::background());
        shown->setPalette(page);
        shown->setAutoFillBackground(true);
        shown->resize(720, 560);
        // Lets the images load before the picture is taken. The hover sent afterwards makes the
        // delete button of "wave" part of it.
        QTest::qWait(400);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(tileNamed(shown->manager(), "wave"), &enter);
        QTest::qWait(100);
        EXPECT_TRUE(
            shown->grab().save(folder + (light ? "/emoji_manager_light.png" : "/emoji_manager_dark.png")));
        // Destroyed before the next palette is applied, so the next picture comes from a screen
        // built entirely under its own theme.
        screen.reset();
    }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
} // namespace belmiq::testing
