/*
 * Opens DmView widgets for the users of the pair fixture, with a manual clock and a drafts file in
 * a temporary directory that the views share. openView builds the parameters through paramsFor and
 * returns once the view reports itself loaded, so a test starts with its messages in place.
 * Opening a view or typing leaves that user's session current for whatever follows.
 */
#pragma once

#include "core/services/draft_store.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "tests/features/direct_messages/dm_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace belmiq::testing {

// Alice's conversation view with Bob, on a manual clock.
class DmViewTest : public belmiq::testing::DmPairTest {
protected:
    // The views hold raw pointers to the users' services, so they go before the base fixture is
    // torn down. The cache is process-wide and would carry messages into the next test.
    void TearDown() override {
        aliceView.reset();
        bobView.reset();
        DmMessagesCache::instance().clearAll();
        DmPairTest::TearDown();
    }
    // `ring` hears the new-message sound (silent when not given).
    DmViewParams paramsFor(belmiq::testing::DmUser& user, belmiq::testing::DmUser& other, qint64 unread = 0,
                           std::function<void()> ring = {}) {
        user.device->use();
        const std::optional<Conversation> loaded = awaitTask(user.dms->getConversation(conversation));
        EXPECT_TRUE(loaded.has_value());
        DmViewParams params;
        params.conversation = loaded.value_or(Conversation{});
        params.partner = Json{{"id", other.id().toStdString()}, {"username", "partner"}};
        params.service = user.dms.get();
        params.profiles = user.profiles.get();
        params.clock = &clock;
        params.myId = user.id();
        params.unreadCount = unread;
        params.playNewMessageSound = ring ? std::move(ring) : std::function<void()>([] {});
        params.drafts = &drafts;
        params.e2ee = &user.device->service;
        params.keyStore = &user.device->convKeys;
        return params;
    }
    std::unique_ptr<DmView> openView(belmiq::testing::DmUser& user, belmiq::testing::DmUser& other,
                                     qint64 unread = 0, std::function<void()> ring = {}) {
        auto view = std::make_unique<DmView>(paramsFor(user, other, unread, std::move(ring)));
        view->resize(700, 600);
        // The spy counts only signals emitted after it is attached, so loading has to finish
        // later, from the event loop.
        QSignalSpy loadedSpy(view.get(), &DmView::loaded);
        EXPECT_TRUE(waitUntil([&] { return loadedSpy.count() > 0; }));
        return view;
    }
    // The devices share the process's session: the typing user's goes first.
    void type(belmiq::testing::DmUser& user, DmView& view, const QString& text) {
        user.device->use();
        view.send(ComposerSendRequest{text, std::nullopt, false});
    }
    // True at once for an empty list, so call it after something was sent.
    bool settles(DmView& view) {
        return waitUntil([&] {
            return std::none_of(view.messages().begin(), view.messages().end(),
                                [](const DmMessage& m) { return m.isPending; });
        });
    }
    QStringList shownTexts(DmView& view) {
        QStringList texts;
        for (const ChatListRow& row : view.list()->rows())
            texts.prepend(row.message.content);
        return texts;
    }

    // Members are built in this order: the store needs the file, and the file needs the
    // directory's path.
    ManualClock clock;
    QTemporaryDir draftsDir;
    Preferences draftsFile{draftsDir.filePath("drafts.json")};
    DraftStore drafts{draftsFile};
    std::unique_ptr<DmView> aliceView;
    std::unique_ptr<DmView> bobView;
};

} // namespace belmiq::testing
