/*
 * Puts text into a composer field and checks which drafts a DraftStore then holds, on a manual
 * clock that steps exactly through the wait before a save. A ComposerDraft ties one field to one
 * DraftKey: attach() brings field and store together, later changes are saved after a pause, and a
 * busy callback holds saving back while a message is edited. The store keeps drafts by account and
 * follows the session, so a sign-out empties it and a change of account does not. Channel drafts
 * are written to the preferences; conversation drafts last only as long as the store.
 */
#include "core/services/composer_draft.h"
#include "core/utils/plain_text_field.h"
#include "tests/core/api/transport_fixture.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

using namespace belmiq;

namespace {

// Replaces the whole text and puts the cursor at its end, so typing "hello" after "hel" is one
// change of the full text and not two more letters.
void typeInto(QPlainTextEdit& field, const QString& text) {
    setPlainTextOf(field, text, int(text.size()));
}

// Drafts of the signed-in devserver account, on the fixture's manual clock and preferences.
class ComposerDraftTest : public belmiq::testing::TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        // The preferences come from the base SetUp(), so the store is made after it. It follows
        // the session before signIn(), so that it hears the sign-in as well.
        store = std::make_unique<DraftStore>(*preferences);
        store->followSession(*tokens);
        signIn();
    }
    // The caller owns the draft, and the composer and whatever `busy` refers to must outlive it.
    std::unique_ptr<ComposerDraft> open(QPlainTextEdit& composer, const DraftKey& key = kChannel,
                                        ComposerDraft::Busy busy = &ComposerDraft::never) {
        auto draft = std::make_unique<ComposerDraft>(composer, key, *store, std::move(busy));
        draft->attach();
        return draft;
    }
    std::optional<QString> stored(const DraftKey& key = kChannel) const { return store->load(key); }

    // Static because a default argument cannot use a non-static member.
    static inline const DraftKey kChannel = DraftKey::channel("s-1", "c-1");
    const DraftKey channel = kChannel;
    std::unique_ptr<DraftStore> store;
    QPlainTextEdit composer;
};

} // namespace

TEST_F(ComposerDraftTest, TypingIsSavedAfterAPauseAndClearingDropsTheDraftAtOnce) {
    auto draft = open(composer);
    typeInto(composer, "hel");
    clock.advance(300);
    typeInto(composer, "hello");
    // The second change came at 300 ms and started the 400 ms wait again, so the save is due at
    // 700. This step stops at 699, and the single millisecond after it triggers the save.
    clock.advance(399);
    EXPECT_EQ(stored(), std::nullopt) << "typing again restarted the wait";
    clock.advance(1);
    EXPECT_EQ(stored(), QString("hello"));
    EXPECT_EQ(preferences->getString("draft@" + tokens->currentUserId().value() + ":ch:s-1:c-1"), QString("hello"));

    typeInto(composer, "   ");
    EXPECT_EQ(stored(), std::nullopt) << "blanks remove the draft without waiting";
    // Checks that no save left over from the earlier typing puts the draft back later.
    clock.advance(1000);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ComposerDraftTest, OpeningFillsAnEmptyComposerAndKeepsTextTypedBefore) {
    store->save(channel, "saved text");
    auto draft = open(composer);
    EXPECT_EQ(plainTextOf(composer), "saved text");
    // 10 is the length of "saved text": the cursor goes to the end, ready for more typing.
    EXPECT_EQ(composer.textCursor().position(), 10);
    draft.reset();

    QPlainTextEdit typed;
    typeInto(typed, "typed first");
    // The clock does not move here, so the text typed before is saved by opening itself and not
    // after the pause.
    auto other = open(typed);
    EXPECT_EQ(plainTextOf(typed), "typed first");
    EXPECT_EQ(stored(), QString("typed first")) << "the composer's text replaces the stored draft";
}

TEST_F(ComposerDraftTest, AnEditIsNotSavedAndCancellingItBringsTheDraftBack) {
    bool editing = false;
    auto draft = open(composer, channel, [&] { return editing; });
    typeInto(composer, "my draft");
    // Without the flush the save would still be waiting when the edit begins, and a save that
    // falls due during an edit is dropped.
    draft->flush(); // before the message to edit goes into the composer
    EXPECT_EQ(stored(), QString("my draft"));
    editing = true;
    typeInto(composer, "edited message");
    clock.advance(1000);
    EXPECT_EQ(stored(), QString("my draft"));

    // Cleared while `editing` is still true. With the flag already off, the empty field would
    // count as the user deleting the text, and the draft would be removed at once with nothing
    // left to restore.
    composer.clear();
    editing = false;
    draft->restore();
    EXPECT_EQ(plainTextOf(composer), "my draft");
}

TEST_F(ComposerDraftTest, ASaveDueWhenAnEditBeganIsDropped) {
    bool editing = false;
    auto draft = open(composer, channel, [&] { return editing; });
    typeInto(composer, "half typed");
    // The flag changes after the wait has begun, so the callback must be asked again when the save
    // falls due, not only when the text changes.
    editing = true;
    clock.advance(400);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ComposerDraftTest, DisposingWritesAPendingSave) {
    auto draft = open(composer);
    typeInto(composer, "leaving now");
    // dispose() writes what is waiting and then stops watching the field: the text typed after it
    // is not saved, even when the wait has passed.
    draft->dispose();
    EXPECT_EQ(stored(), QString("leaving now"));
    typeInto(composer, "not watched");
    clock.advance(1000);
    EXPECT_EQ(stored(), QString("leaving now"));
}

TEST_F(ComposerDraftTest, DraftsBelongToTheirAccountAndSignOutRemovesThemAll) {
    const DraftKey conversation = DraftKey::conversation("d-1");
    store->save(channel, "ada's channel");
    store->save(conversation, "ada's message");
    // A change of account without a sign-out: Ada's drafts are hidden from Bea but kept.
    signIn("bea@example.com");
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(stored(conversation), std::nullopt);
    store->save(channel, "bea's channel");

    // A second store on the same preferences stands for a restart. It is given the account id but
    // does not follow the session, so it hears no sign-out.
    DraftStore restarted(*preferences);
    restarted.setAccountId([&] { return tokens->currentUserId().value_or(QString()); });
    EXPECT_EQ(restarted.load(channel), QString("bea's channel")) << "a channel draft survives a restart";
    signIn("ada@example.com");
    EXPECT_EQ(restarted.load(conversation), std::nullopt) << "a conversation draft does not";
    // The first store still has the conversation draft in memory, so the miss above is due to the
    // new store and not to the change of account.
    EXPECT_EQ(stored(conversation), QString("ada's message"));

    // Ada signs out, yet Bea's channel draft must go too.
    QCoro::waitFor(tokens->clearTokens());
    signIn("ada@example.com");
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(stored(conversation), std::nullopt);
    signIn("bea@example.com");
    EXPECT_EQ(stored(), std::nullopt) << "every account's drafts went";
}

TEST_F(ComposerDraftTest, ASessionTheServerEndedKeepsItsDraftsForTheSameAccount) {
    const DraftKey conversation = DraftKey::conversation("d-1");
    store->save(channel, "half a thought");
    store->save(conversation, "a reply");
    // With the refresh refused, the session ends without clearTokens(). The store must tell this
    // from a sign-out, or an expired session would cost the user their unfinished text.
    server->auth().refreshControls().refuse = true;
    EXPECT_EQ(QCoro::waitFor(tokens->refreshAccessToken()), std::nullopt);
    ASSERT_FALSE(tokens->hasAccessToken());
    ASSERT_TRUE(tokens->sessionExpired());

    server->auth().refreshControls().refuse = false;
    signIn("bea@example.com");
    EXPECT_EQ(stored(), std::nullopt) << "another account sees none of them";
    signIn("ada@example.com");
    EXPECT_EQ(stored(), QString("half a thought"));
    EXPECT_EQ(stored(conversation), QString("a reply"));
}

// The process's store, made once, reads the preferences and hears the session installed at each
// use: a later session neither sees the drafts of the one it replaced nor is wiped by its sign-out.
TEST_F(ComposerDraftTest, TheProcessStoreUsesThePreferencesAndSessionInstalledNow) {
    const DraftKey conversation = DraftKey::conversation("d-1");
    DraftStore::instance().save(channel, "first");
    DraftStore::instance().save(conversation, "first reply");
    const QString channelKey = "draft@" + tokens->currentUserId().value() + ":ch:s-1:c-1";
    EXPECT_EQ(preferences->getString(channelKey), QString("first"));

    Preferences laterPreferences(dir.filePath("later.json"));
    TokenManager laterSession;
    laterSession.init(baseUrl());
    Preferences::setInstance(&laterPreferences);
    TokenManager::setInstance(&laterSession);
    const Json pair = server->auth().signIn("ada@example.com");
    // The same account signs in to the new session, so the drafts missing below cannot be put down
    // to another user.
    QCoro::waitFor(laterSession.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    EXPECT_EQ(DraftStore::instance().load(channel), std::nullopt) << "read from the preferences installed now";
    EXPECT_EQ(DraftStore::instance().load(conversation), std::nullopt) << "the replaced session's messages went";
    DraftStore::instance().save(channel, "second");
    EXPECT_EQ(preferences->getString(channelKey), QString("first")) << "nothing wrote to the replaced preferences";

    // The fixture's own store hears this sign-out and empties the replaced preferences.
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_EQ(DraftStore::instance().load(channel), QString("second")) << "the replaced session is no longer heard";
    QCoro::waitFor(laterSession.clearTokens());
    EXPECT_EQ(DraftStore::instance().load(channel), std::nullopt) << "the installed one is";

    // The later preferences and session are locals of this test. The fixture's own are installed
    // again before those go out of scope, so that the process-wide pointers do not outlast what
    // they point to.
    Preferences::setInstance(preferences.get());
    TokenManager::setInstance(tokens.get());
}
