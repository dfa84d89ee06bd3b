/*
 * Leads a share from the inbox through the destination sheet to an opened channel or conversation.
 * maybeHandle() lets one share through at a time, handle() asks and prepares the draft, and
 * openDestination() changes the selection. _handling and _arrivedMeanwhile tie them to the inbox's
 * signal: a share arriving during the sheet is noted and taken afterwards. The draft stays
 * readable until the frame after the opening.
 */
#include "features/home/services/share_intake.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/services/dm_service.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_services.h"
#include "features/home/services/last_view_store.h"
#include "features/home/widgets/dialogs/share_destination_sheet.h"

#include <QPointer>
#include <QWidget>

namespace belmiq {

ShareIntake::ShareIntake(QWidget& host, HomeState& state, HomeServices& services,
                         CommunityConnection& connection, LastViewStore& lastView, PendingShareInbox& inbox,
                         QObject* parent)
    : QObject(parent)
    , _host(host)
    , _state(state)
    , _services(services)
    , _connection(connection)
    , _lastView(lastView)
    , _inbox(inbox) {}

void ShareIntake::start() {
    connect(&_inbox, &PendingShareInbox::changed, this, [this] {
        // A change during handling only records whether the inbox holds something, so one that
        // empties it records false.
        if (_handling) {
            // Kept for after the sheet that is open now.
            _arrivedMeanwhile = _inbox.current().has_value();
            return;
        }
        spawn(maybeHandle(), this, QStringLiteral("taking a share"));
    });
    // Goes through the same guard as the signal, so if a share is already being handled this call
    // ends at once.
    afterNextFrame(&_host, [this] { spawn(maybeHandle(), this, QStringLiteral("taking a share")); });
}

QCoro::Task<> ShareIntake::maybeHandle() {
    if (_handling || !_inbox.current() || _inbox.current()->isEmpty())
        co_return;
    // The home can close while its sheet is up; the sheet's end then resumes this after the
    // intake is gone.
    QPointer<ShareIntake> self(this);
    // Set with no wait between the check and here, so two calls cannot both pass.
    _handling = true;
    // The failure is held back until _handling is reset. Otherwise the flag would stay set and
    // later shares would be noted but not asked about.
    std::exception_ptr failure;
    try {
        co_await handle();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _handling = false;
    if (failure)
        std::rethrow_exception(failure);
    // Reads and clears the note in one step, then runs the whole course again for the share that
    // came in meanwhile.
    if (self && std::exchange(_arrivedMeanwhile, false))
        co_await maybeHandle();
}

QCoro::Task<> ShareIntake::handle() {
    QPointer<ShareIntake> self(this);
    _arrivedMeanwhile = false;
    // Needs a share in the inbox, which maybeHandle() has checked. It is copied because the inbox
    // may take another while the sheet is open.
    const PendingShare share = *_inbox.current();
    const bool signedIn = _services.tokens.currentUserId().has_value();
    const std::optional<ShareDestination> chosen = co_await showShareDestinationSheet(
        &_host, share, _state.data().servers, _services.tokens.currentUserId(),
        !AppModeController::isRivovur() && signedIn);
    if (!self)
        co_return;
    // Used up whatever was chosen; one that arrived while the sheet was open is kept.
    if (!_arrivedMeanwhile)
        _inbox.clear();
    if (!chosen)
        co_return;
    ShareDestination destination = *chosen;
    if (destination.notesToSelf && !destination.conversation) {
        // A fresh account has no notes-to-self conversation yet: the service makes it.
        QCoro::Task<std::optional<Conversation>> making = _services.dms.getOrCreateSelfConversation();
        std::optional<Conversation> notes = co_await std::move(making);
        if (!self)
            co_return;
        // Without a conversation there is nowhere to go, so the notice is shown and no draft is
        // set.
        if (!notes) {
            _services.notice(QStringLiteral("share_self_failed"));
            co_return;
        }
        destination.conversation = std::move(notes);
    }
    // Set before the state changes, so a view built in answer to them already finds it through
    // draft().
    _draft = share;
    // Counting up changes the state even when the chosen destination is the one already open.
    _state.update([](HomeStateData& data) { ++data.shareSerial; });
    co_await openDestination(std::move(destination));
}

QCoro::Task<> ShareIntake::openDestination(ShareDestination destination) {
    QPointer<ShareIntake> self(this);
    if (destination.server && destination.channel) {
        // The opening is awaited first, so the frame after which the draft is dropped comes after
        // it and not during it.
        co_await _connection.openServer(*destination.server, true, destination.channel);
        if (self)
            scheduleDraftClear();
        co_return;
    }
    if (!destination.conversation)
        co_return;
    // One update moves from any view to the conversation. The partner and the unread count
    // belonged to the previous one, so they are reset with it.
    _state.update([&](HomeStateData& data) {
        data.showHome = true;
        data.showDiscover = false;
        data.showFriendsView = false;
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm = destination.conversation;
        data.dmPartner.reset();
        data.dmUnreadCount = 0;
    });
    _lastView.save();
    scheduleDraftClear();
}

void ShareIntake::scheduleDraftClear() {
    // Dropped a frame later and not at once, because the composer that takes the draft is yet to
    // be built.
    afterNextFrame(&_host, [this] { _draft.reset(); });
}

} // namespace belmiq
