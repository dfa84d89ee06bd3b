/*
 * Drives DmView from the composer to the server and back: sending, retrying, cooldown, switching
 * conversations, drafts, search and messages that cannot be opened. A table test first pins how a
 * send outcome becomes an effect; the others open views for Alice and Bob over one test server and
 * compare messages() with what the server keeps. Some tests write rows straight into the server's
 * store before a view opens, because the view reads them with its page. The devices share one
 * session, so use() has to name the acting user before calls made on that user's behalf. Time
 * moves only where a test advances the clock, which the cooldown and the search delay depend on.
 */
#include "core/services/recent_destinations.h"
#include "core/utils/clock.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/services/dm_send_effect.h"
#include "features/direct_messages/utils/dm_echo.h"
#include "features/direct_messages/widgets/dm_message_actions.h"
#include "features/direct_messages/widgets/dm_search_panel.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "tests/features/direct_messages/dm_view_fixture.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;
using belmiq::testing::DmViewTest;

// The table covers the order in which fields decide. With blocked set, a changed peer gives
// peerChanged and its absence keyBlocked, whatever the error says. With blocked unset, the two
// block codes are told apart from other errors, which are retryable, while e2eeRequired without an
// error is a plain failure.
TEST(DmSendEffectTest, EachOutcomeHasItsEffectAndOnlyTransportFailuresOfferRetry) {
    using K = DmSendEffect::Kind;
    // Fills only the fields that decide the effect. `stored` adds a message with a fixed id, which
    // the table expects back as the detail.
    const auto outcome = [](bool blocked, std::optional<QString> peer, std::optional<QString> error,
                            bool required, bool stored) {
        SendOutcome o;
        o.blocked = blocked;
        o.changedPeerId = std::move(peer);
        o.error = std::move(error);
        o.e2eeRequired = required;
        if (stored) {
            DmMessage m;
            m.id = QStringLiteral("dmm-1");
            o.message = m;
        }
        return o;
    };
    struct Case {
        SendOutcome outcome;
        K kind;
        // The expected detail, also printed when the kind is wrong. What it holds depends on the
        // kind: a block code, the peer's id, an error text or the stored message's id, and ""
        // where there is nothing to tell.
        const char* detail;
    };
    const Case cases[] = {
        {outcome(false, {}, QStringLiteral("BLOCKED_BY_THEM"), false, false), K::blockCode,
         "BLOCKED_BY_THEM"},
        {outcome(false, {}, QStringLiteral("BLOCKED_BY_YOU"), false, false), K::blockCode, "BLOCKED_BY_YOU"},
        {outcome(true, QStringLiteral("u-bob"), QStringLiteral("peer identity changed"), false, false),
         K::peerChanged, "u-bob"},
        {outcome(true, {}, QStringLiteral("seal failed: x"), false, false), K::keyBlocked, "seal failed: x"},
        {outcome(true, {}, {}, false, false), K::keyBlocked, ""},
        {outcome(false, {}, {}, false, true), K::stored, "dmm-1"},
        {outcome(false, {}, {}, true, false), K::failed, ""},
        {outcome(false, {}, QStringLiteral("network: refused"), false, false), K::retryable,
         "network: refused"},
        {outcome(false, {}, QStringLiteral("http 500: down"), false, false), K::retryable, "http 500: down"},
    };
    for (const Case& c : cases) {
        const DmSendEffect effect = dmSendEffectOf(c.outcome);
        // Compared as int so that a failure prints readable values; gtest has no printer for the
        // enum class.
        EXPECT_EQ(int(effect.kind), int(c.kind)) << c.detail;
        EXPECT_EQ(effect.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(effect.offersRetry(), c.kind == K::retryable);
    }
}

TEST_F(DmViewTest, SentMessagesShowAtOnceAndTheServersCopyTakesTheirPlace) {
    aliceView = openView(alice, bob);
    bobView = openView(bob, alice);
    type(alice, *aliceView, "  hello bob  ");
    // Checked before the event loop gets a chance to deliver the server's answer, so this is the
    // local echo: a temporary id, pending, and already trimmed of the outer spaces.
    ASSERT_EQ(aliceView->messages().size(), 1);
    EXPECT_TRUE(isTempMessage(aliceView->messages()[0]));
    EXPECT_TRUE(aliceView->messages()[0].isPending);
    EXPECT_EQ(aliceView->messages()[0].content, "hello bob");
    ASSERT_TRUE(settles(*aliceView));
    ASSERT_EQ(aliceView->messages().size(), 1) << "the echo and the send answer made one message";
    EXPECT_FALSE(isTempMessage(aliceView->messages()[0]));
    EXPECT_EQ(aliceView->messages()[0].content, "hello bob");

    ASSERT_TRUE(waitUntil([&] { return bobView->messages().size() == 1; }));
    EXPECT_EQ(bobView->messages()[0].content, "hello bob");
    EXPECT_EQ(shownTexts(*bobView), QStringList{"hello bob"});

    // The command is rewritten on sending: the word is trimmed and wrapped, so "/spoiler   secret
    // " arrives as "||secret||".
    type(bob, *bobView, "/spoiler   secret  ");
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().size() == 2; }));
    EXPECT_EQ(aliceView->messages()[1].content, "||secret||");
    // Alice reads the word in her view, yet the stored copy must not contain it: the rewritten
    // text is sealed like any other.
    EXPECT_FALSE(storedCopy().contains("secret"));
}

TEST_F(DmViewTest, BlocksFailForGoodAndTransportFailuresOfferARetryWithTheSameClientId) {
    aliceView = openView(alice, bob);
    // Exactly one send fails, so the first try breaks and the retry below goes through without
    // further setup.
    server.account().dm.sendFailures = 1;
    type(alice, *aliceView, "first try");
    // value(0) gives a default message while the list is still empty, so polling early cannot
    // index past the end.
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().value(0).isFailed; }));
    const DmMessage failed = aliceView->messages()[0];
    EXPECT_TRUE(aliceView->offersRetry(failed.id));

    alice.device->use();
    // The failed row is reused: the list still has one message afterwards, and its clientMsgId is
    // unchanged, which lets a retry be recognised as the same message.
    aliceView->retry(failed.id);
    ASSERT_TRUE(settles(*aliceView));
    ASSERT_EQ(aliceView->messages().size(), 1);
    EXPECT_FALSE(aliceView->messages()[0].isFailed);
    EXPECT_EQ(aliceView->messages()[0].clientMsgId, failed.clientMsgId) << "a retry is the same message";

    // The row's user_id is the one who blocks. Bob blocks Alice here, so her send comes back as
    // BLOCKED_BY_THEM; with the ids swapped it would be her own block.
    server.account().friends.rows.push_back(
        {{"id", "f1"}, {"user_id", bob.id()}, {"friend_id", alice.id()}, {"status", "blocked"}});
    type(alice, *aliceView, "blocked one");
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().value(1).isFailed; }));
    EXPECT_FALSE(aliceView->offersRetry(aliceView->messages()[1].id));
    EXPECT_EQ(aliceView->blockCode(), "BLOCKED_BY_THEM");
    // isVisibleTo() asks whether the composer would show if the view did, so the check also means
    // something for a view that is not on screen.
    EXPECT_FALSE(aliceView->composer()->isVisibleTo(aliceView.get()));
    ASSERT_NE(aliceView->composerStandIn(), nullptr);
    EXPECT_EQ(aliceView->composerStandIn()->objectName(), "dm_blocked_composer");
}

TEST_F(DmViewTest, AStoredSendPutsTheConversationFirstAmongTheShareDestinations) {
    aliceView = openView(alice, bob);
    type(alice, *aliceView, "first on the share sheet");
    ASSERT_TRUE(settles(*aliceView));
    const QString expected = RecentDestination::conversation(conversation, {}).key();
    // Polled, because the destination may be recorded after the send has settled. use() is
    // repeated each round so that the list is loaded for Alice, and the empty list is ruled out
    // before first() is called.
    EXPECT_TRUE(waitUntil([&] {
        alice.device->use();
        const QList<RecentDestination> recent = awaitTask(RecentDestinations::instance().load());
        return !recent.isEmpty() && recent.first().key() == expected;
    }));
}

TEST_F(DmViewTest, ThePartnersRowsCarryThePictureOfTheirProfile) {
    // Set before Bob's message and before the view opens, so the picture is already in his profile
    // when the view asks for it.
    server.state().profiles[bob.id().toStdString()]["avatar_url"] = "https://img.example/bob.png";
    ASSERT_TRUE(send(bob, "hello from bob").ok());
    aliceView = openView(alice, bob);
    EXPECT_TRUE(waitUntil([&] {
        for (const ChatListRow& row : aliceView->list()->rows())
            if (row.message.authorId == bob.id() &&
                row.message.authorAvatarUrl() == u"https://img.example/bob.png")
                return true;
        return false;
    })) << "the row's profile names the sender only";
}

// The limit is ten sends in a sliding window of ten seconds. The sends happen at 0, 500, ... 4500
// ms, and the loop leaves the clock at 5000 ms.
TEST_F(DmViewTest, TheEleventhSendInTenSecondsWaitsOutACooldown) {
    aliceView = openView(alice, bob);
    alice.device->use();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(aliceView->send({QStringLiteral("m%1").arg(i), std::nullopt, false}),
                  ComposerSendVerdict::sent);
        clock.advance(500);
    }
    // `kept` means the text was refused and nothing was sent, so this try must not show up in the
    // server's count at the end.
    EXPECT_EQ(aliceView->send({QStringLiteral("too many"), std::nullopt, false}), ComposerSendVerdict::kept);
    EXPECT_EQ(aliceView->cooldownSeconds(), 5) << "10 minus the whole seconds since the oldest of the ten";
    clock.advance(4000);
    // The clock stands at 9000 ms, so 10 - 9 leaves one second.
    EXPECT_EQ(aliceView->cooldownSeconds(), 1);
    clock.advance(1000);
    EXPECT_EQ(aliceView->cooldownSeconds(), 0);
    clock.advance(1); // the first send leaves the window only once it is more than 10 s old
    EXPECT_EQ(aliceView->send({QStringLiteral("now fine"), std::nullopt, false}), ComposerSendVerdict::sent);
    ASSERT_TRUE(settles(*aliceView));
    // Ten from the loop and "now fine" make eleven; "too many" never left the composer.
    EXPECT_EQ(server.account().dm.messages.value(conversation).size(), 11);
}

// Leaves three things behind in the old conversation, a failed message, its retry offer and
// half-typed text, and then checks that the same view shows none of them in the new one.
TEST_F(DmViewTest, SwitchingConversationCarriesNothingOver) {
    aliceView = openView(alice, bob);
    server.account().dm.sendFailures = 1;
    type(alice, *aliceView, "will fail");
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().value(0).isFailed; }));
    const QString failedId = aliceView->messages()[0].id;
    aliceView->composer()->field()->setText(QStringLiteral("half typed"));

    alice.device->use();
    const std::optional<Conversation> notes = awaitTask(alice.dms->getOrCreateSelfConversation());
    ASSERT_TRUE(notes.has_value());
    // Attached before the switch, so the load awaited below is that of the new conversation and
    // not the first one.
    QSignalSpy loaded(aliceView.get(), &DmView::loaded);
    aliceView->switchConversation(*notes);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    EXPECT_TRUE(aliceView->messages().isEmpty()) << "the old conversation's failed message came along";
    EXPECT_FALSE(aliceView->offersRetry(failedId));
    EXPECT_TRUE(aliceView->composer()->field()->text().isEmpty());
    EXPECT_FALSE(aliceView->blockCode().has_value());

    // The old conversation's list waits in the cache for its next view.
    EXPECT_EQ(DmMessagesCache::instance().get(conversation).value_or(QList<DmMessage>{}).size(), 1);
}

// Puts a damaged copy beside an intact message, so the test shows both that the damage is reported
// and that it does not spoil its neighbour.
TEST_F(DmViewTest, AMessageThatCannotBeOpenedSaysSoInsteadOfShowingNothing) {
    ASSERT_TRUE(send(alice, "readable").ok());
    QList<Json>& stored = server.account().dm.messages[conversation];
    Json broken = stored.first();
    // A new id keeps the copy from being taken for the message it was made from.
    broken["id"] = "broken-1";
    std::string sealed = broken["content_enc"];
    // Changes one character in the middle: 'A' becomes 'B' and anything else becomes 'A'. The text
    // therefore always differs while its length stays the same, and opening it has to fail.
    sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
    broken["content_enc"] = sealed;
    stored.append(broken);

    bobView = openView(bob, alice);
    ASSERT_EQ(bobView->messages().size(), 2);
    EXPECT_EQ(bobView->messages()[0].content, "readable");
    EXPECT_EQ(bobView->messages()[1].encState, EncState::failed);
    const QStringList shown = shownTexts(*bobView);
    ASSERT_EQ(shown.size(), 2);
    // The row must show exactly the text that dmShownContent() gives for the failed message; the
    // next check makes sure that this text is not empty, since two empty strings would match as
    // well.
    EXPECT_EQ(shown[1], dmShownContent(bobView->messages()[1]));
    EXPECT_FALSE(shown[1].isEmpty());
}

TEST_F(DmViewTest, ASealedMessageThatArrivesWhileThePageLoadsOpensWithTheKeyThePageBrings) {
    ASSERT_TRUE(send(alice, "meet at the north gate").ok());
    // It reaches the server while Bob's view asks for the page, so the page misses it, and the
    // socket brings it before his device has fetched the conversation's key.
    const Json late = server.account().dm.messages[conversation].takeLast();
    // Built directly instead of through openView(), which comes back only after the load; here the
    // frame has to be pushed while the page is still on its way.
    bobView = std::make_unique<DmView>(paramsFor(bob, alice));
    QSignalSpy loaded(bobView.get(), &DmView::loaded);
    server.events().pushToUser(bob.id(), {{"type", "new_message"}, {"message", late}});
    // The page and the socket's frame come over two connections, in either order.
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0 && bobView->messages().size() == 1; }))
        << bobView->messages().size();
    // The frame may come before the key, so a message that could not be opened at first has to be
    // tried again once the page has brought it.
    EXPECT_EQ(bobView->messages()[0].encState, EncState::ok);
    EXPECT_EQ(bobView->messages()[0].content, "meet at the north gate");
}

TEST_F(DmViewTest, AKeyWrittenForTheOpenConversationOpensTheMessagesSealedUnderIt) {
    ASSERT_TRUE(send(alice, "meet at the north gate").ok());
    bob.device->use();
    // As at the app's start: the service follows the key events of the core socket.
    awaitTask(bob.device->service.bootstrap());
    // Opened after the bootstrap, so the service already follows key events when the view holds
    // its first key.
    bobView = openView(bob, alice);
    ASSERT_EQ(bobView->messages().size(), 1);
    ASSERT_EQ(bobView->messages()[0].encState, EncState::ok);

    // Word of a key written for the conversation comes after Bob's device read its rows: the
    // device lets go of the key it held, and Alice's next message is sealed under the key. (The
    // devices share the process's session: Bob's side is done before Alice's goes on.)
    QSignalSpy reloaded(bobView.get(), &DmView::loaded);
    server.events().pushToUser(
        bob.id(),
        {{"type", "e2ee_key_added"}, {"conversation_id", conversation.toStdString()}, {"key_epoch", 1}});
    ASSERT_TRUE(waitUntil([&] { return reloaded.count() > 0; }));
    ASSERT_TRUE(send(alice, "bring the map").ok());
    // Waits for the content and not just for a second row, because the row may appear before the
    // key has been fetched again.
    EXPECT_TRUE(waitUntil([&] {
        return bobView->messages().size() == 2 && bobView->messages()[1].encState == EncState::ok &&
               bobView->messages()[1].content == "bring the map";
    })) << bobView->messages().last().content.toStdString();
}

// The rows are m0 to m59, one minute apart. The view loads the newest 50, m10 to m59, so the match
// in m57 is already there while the one in m3 lies on an older page.
TEST_F(DmViewTest, SearchFindsLoadedAndOlderMessagesAndJumpsToTheChosenOne) {
    QList<Json>& stored = server.account().dm.messages[conversation];
    for (int i = 0; i < 60; ++i)
        stored.append(
            Json{{"id", "m" + std::to_string(i)},
                 {"conversation_id", conversation.toStdString()},
                 {"sender_id", bob.id().toStdString()},
                 {"content", i == 3    ? "the picnic plan"
                             : i == 57 ? "Picnic again?"
                                       : "chatter"},
                 {"created_at",
                  QStringLiteral("2026-01-01T00:%1:00.000Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
    aliceView = openView(alice, bob);
    ASSERT_EQ(aliceView->messages().size(), 50);
    aliceView->openSearch();
    DmSearchPanel* panel = aliceView->searchPanel();
    ASSERT_TRUE(panel);
    // The capitals differ from both "picnic" and "Picnic", so two results also show that case is
    // ignored.
    panel->setQuery(QStringLiteral("PICNIC"));
    EXPECT_TRUE(panel->results().isEmpty()) << "the search waits for the typing to pause";
    clock.advance(DmSearchPanel::kDebounceMs);
    // Both conditions are needed: the loaded match can be listed while the scan of older pages
    // still runs.
    ASSERT_TRUE(waitUntil([&] { return !panel->scanning() && panel->results().size() == 2; }));
    EXPECT_EQ(panel->results()[0].id, "m57") << "newest first";
    EXPECT_EQ(panel->results()[1].id, "m3") << "found in an older page the panel fetched itself";
    if (const QString shots = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        EXPECT_TRUE(aliceView->grab().save(shots + QStringLiteral("/dm_search_results.png")));
    }
    // The matching is done on the client over fetched pages; the server's search route must not be
    // called at all.
    EXPECT_EQ(server.api().requestCount("GET /dm/conversations/" + conversation + "/search"), 0);
}

TEST_F(DmViewTest, TheUnsentTextOfEachConversationWaitsForItsNextView) {
    aliceView = openView(alice, bob);
    aliceView->composer()->field()->setText(QStringLiteral("half typed"));
    // Destroying the view is what stores the draft here; nothing else saves it explicitly before
    // the next view opens.
    aliceView.reset();
    aliceView = openView(alice, bob);
    EXPECT_EQ(aliceView->composer()->field()->text(), "half typed");

    alice.device->use();
    const std::optional<Conversation> notes = awaitTask(alice.dms->getOrCreateSelfConversation());
    ASSERT_TRUE(notes.has_value());
    aliceView->switchConversation(*notes);
    // Read straight after the switch without waiting for a load, so the composer's text has to be
    // exchanged at once.
    EXPECT_TRUE(aliceView->composer()->field()->text().isEmpty()) << "each conversation has its own";
    EXPECT_EQ(drafts.load(DraftKey::conversation(conversation)).value_or(QString()), "half typed") << "kept over the switch";
}

// While a message is being edited the field holds that message's text. Saving the field as it
// stands would turn "already sent" into the draft and lose "typed before".
TEST_F(DmViewTest, AnEditInTheComposerLeavesTheTextTypedBeforeItAsTheDraft) {
    aliceView = openView(alice, bob);
    type(alice, *aliceView, "already sent");
    ASSERT_TRUE(settles(*aliceView));
    aliceView->composer()->field()->setText(QStringLiteral("typed before"));
    aliceView->actions().startEditingInComposer(aliceView->messages().last().id);
    ASSERT_EQ(aliceView->composer()->field()->text(), "already sent");
    // The view goes away in the middle of the edit, with neither a save nor a cancel before it.
    aliceView.reset();
    aliceView = openView(alice, bob);
    EXPECT_EQ(aliceView->composer()->field()->text(), "typed before");
}

// The three messages lie one and three days apart, so a list that separates days would have
// something to mark between them.
TEST_F(DmViewTest, TheConversationRunsWithoutDateLines) {
    QList<Json>& stored = server.account().dm.messages[conversation];
    for (const char* day : {"2026-01-01", "2026-01-02", "2026-01-05"})
        stored.append(Json{{"id", std::string("d") + day},
                           {"conversation_id", conversation.toStdString()},
                           {"sender_id", bob.id().toStdString()},
                           {"content", day},
                           {"created_at", std::string(day) + "T12:00:00.000Z"}});
    aliceView = openView(alice, bob);
    ASSERT_EQ(aliceView->messages().size(), 3);
    for (const ChatListRow& row : aliceView->list()->rows())
        EXPECT_FALSE(row.dateSeparator.has_value()) << row.key.toStdString();
}

// Pictures of a sealed link behind its preview gate, dark and light, 900 and 1280 px wide: set
// BELMIQ_SHOTS_DIR. Nothing is opened: the preview would ask the site.
TEST_F(DmViewTest, PicturesOfASealedLinkBehindItsGate) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    ASSERT_TRUE(send(alice, "the harbour tour https://www.youtube.com/watch?v=dQw4w9WgXcQ").ok());
    // A second message puts a row below the link, so the picture shows how the gate sits between
    // rows.
    ASSERT_TRUE(send(alice, "and the plan after it").ok());
    for (const int width : {900, 1280})
        belmiq::testing::saveInBothThemes(QStringLiteral("dm_sealed_link_%1").arg(width), [&]() -> QWidget* {
            // Sending was done as Alice, so the session has to go to Bob before his view is
            // opened.
            bob.device->use();
            bobView = openView(bob, alice);
            bobView->resize(width, 560);
            bobView->show();
            // The notice can appear after the load, and a picture taken earlier would lack it.
            // isVisible() holds only because the view was shown just before.
            EXPECT_TRUE(waitUntil([&] {
                auto* notice = bobView->findChild<QWidget*>(QStringLiteral("link_preview_notice"));
                return notice && notice->isVisible();
            }));
            return bobView.get();
        });
}
