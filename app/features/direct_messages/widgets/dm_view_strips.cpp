// The direct-message view's header, banners, notices and the composers that stand in for the
// real one when sending is not possible.
#include "core/crypto/e2ee_service.h"
#include "core/l10n/translations.h"
#include "core/models/user_status.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/utils/spawn.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/direct_messages/widgets/dm_header.h"
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/e2ee_dialog_seams.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Marks a block made by this user. userBlock() returns it when the friend store reports the
// partner as blocked, and refreshBanner() compares against it to choose the wording; a block code
// with another value is shown as the partner's block.
const QString kBlockedByYou = QStringLiteral("BLOCKED_BY_YOU");

} // namespace

// An injected service wins over the shared instance; keyStore() follows the same rule, so the code
// here should go through these two and not call instance() itself.
E2eeService& DmView::e2ee() const {
    return _params.e2ee ? *_params.e2ee : E2eeService::instance();
}

ConversationKeyStore& DmView::keyStore() const {
    return _params.keyStore ? *_params.keyStore : ConversationKeyStore::instance();
}

// Creates the five strips and wires their buttons. Only the two banners are put into the column
// here; the other three are merely made children of the view. refreshBanner() writes to all of
// them, so this has to run before it.
void DmView::buildStrips(QVBoxLayout* column) {
    _lockedBanner = new DmStrip(QStringLiteral("dm_locked_banner"), this);
    _keyChangedBanner = new DmStrip(QStringLiteral("dm_keychange_banner"), this);
    _cooldown = new DmStrip(QStringLiteral("dm_cooldown"), this);
    _notEncrypted = new DmStrip(QStringLiteral("dm_not_encrypted"), this);
    _standIn = new DmStrip(QStringLiteral("dm_composer_stand_in"), this);
    column->addWidget(_lockedBanner);
    column->addWidget(_keyChangedBanner);
    connect(_lockedBanner, &DmStrip::actionTriggered, this,
            [this] { spawn(promptForPhrase(), this, QStringLiteral("unlocking the conversation")); });
    // The peer id is read at click time, because an accepted key clears it; with no id left there
    // is nothing to verify and the click does nothing.
    connect(_keyChangedBanner, &DmStrip::actionTriggered, this, [this] {
        if (_state.unacceptedKeyOf)
            spawn(verifyPeerKey(*_state.unacceptedKeyOf), this, QStringLiteral("verifying a new key"));
    });
    // One strip serves several situations, so its button has no fixed meaning. The slot is worked
    // out again on each click from the same inputs refreshBanner() uses, which makes the action
    // follow the present state and not the one the label was drawn for.
    connect(_standIn, &DmStrip::actionTriggered, this, [this] {
        switch (dmComposerSlotFor(userBlock(), _state.keyState)) {
        case DmComposerSlot::userBlocked:
            spawn(unblockPartner(), this, QStringLiteral("unblocking the partner"));
            break;
        case DmComposerSlot::keyChanged:
            if (_state.unacceptedKeyOf)
                spawn(verifyPeerKey(*_state.unacceptedKeyOf), this, QStringLiteral("verifying a new key"));
            break;
        case DmComposerSlot::keyBlocked:
            if (_e2eeStatus == E2eeStatus::needsRestore) {
                spawn(promptForPhrase(), this, QStringLiteral("unlocking the conversation"));
            } else {
                // Without a phrase to restore, this button means retry: the conversation's keys
                // are invalidated first and only then loaded again, the same order
                // promptForPhrase() and verifyPeerKey() keep.
                keyStore().invalidate(conversationId());
                spawn(reload(), this, QStringLiteral("loading a conversation"));
            }
            break;
        case DmComposerSlot::composer:
        case DmComposerSlot::noPeer:
            break;
        }
    });
}

// isVisibleTo(this) asks whether the strip would show if the view did, so the answer also holds
// while the view itself is hidden.
DmStrip* DmView::composerStandIn() const {
    return _standIn->isVisibleTo(this) ? _standIn : nullptr;
}

// Tells who blocked whom, or nothing when there is no block. A code already kept in the state
// comes before the friend store, and groups and the notes to self skip the store because they have
// no single partner to look up.
std::optional<QString> DmView::userBlock() const {
    if (_state.blockCode)
        return _state.blockCode;
    if (_params.conversation.isGroup || _params.conversation.isSelf)
        return std::nullopt;
    const std::optional<QString> partner = partnerId();
    if (partner && FriendStore::instance().stateOf(*partner) == FriendState::blocked)
        return kBlockedByYou;
    return std::nullopt;
}

// The last term tests that a safety number dialog has been installed; without one the header must
// not offer verification.
bool DmView::canVerifyPeer() const {
    return e2ee().status() == E2eeStatus::ready && !_params.conversation.isGroup && knownEncrypted() &&
           partnerId().has_value() && bool(PeopleDialogSeams::instance().safetyNumber);
}

// A changed key stays in force until the user accepted the new key in the key change dialog.
void DmView::noteKeyState(const std::optional<ConvKeyState>& keyState) {
    // Remembers whose key changed. Because the second step rebuilds the state from that id, a
    // later report cannot lift the warning: after a change for peer "u7", an empty keyState still
    // leaves _state.keyState as changed for "u7". Only clearing unacceptedKeyOf, as
    // verifyPeerKey() does, lets other states through again.
    if (keyState)
        if (const auto* changed = std::get_if<ConvKeyPeerChanged>(&*keyState))
            _state.unacceptedKeyOf = changed->peerId;
    _state.keyState = _state.unacceptedKeyOf ? ConvKeyState(ConvKeyPeerChanged{*_state.unacceptedKeyOf}) : keyState;
}

QCoro::Task<> DmView::promptForPhrase() {
    if (!E2eeDialogSeams::instance().restore)
        co_return;
    // The dialog can stay open for long, so the view may be gone or may have moved to another
    // generation by the time it answers. Both are noted before the wait and compared after it, and
    // no member may be touched before that check.
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    QCoro::Task<std::optional<bool>> restoring = E2eeDialogSeams::instance().restore(this);
    const std::optional<bool> restored = co_await std::move(restoring);
    // A dialog that ends without an answer counts as a refusal, so keys are invalidated and
    // reloaded only after an explicit true.
    if (!self || generation != _generation || !restored.value_or(false))
        co_return;
    keyStore().invalidate(conversationId());
    QCoro::Task<> loading = reload();
    co_await std::move(loading);
}

// The id is taken by value, so the coroutine owns its copy. Callers pass the content of
// _state.unacceptedKeyOf, which is reset further down and may change during the wait.
QCoro::Task<> DmView::verifyPeerKey(QString peerId) {
    if (!E2eeDialogSeams::instance().keyChange)
        co_return;
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    // The display name is preferred, then the username; if both are empty or there is no partner
    // object, the dialog gets no name at all.
    std::optional<QString> name;
    if (_params.partner.is_object()) {
        const QString display = dmRowText(_params.partner, "display_name");
        const QString user = dmRowText(_params.partner, "username");
        if (!display.isEmpty() || !user.isEmpty())
            name = display.isEmpty() ? user : display;
    }
    QCoro::Task<std::optional<bool>> asking = E2eeDialogSeams::instance().keyChange(this, name, peerId);
    const std::optional<bool> accepted = co_await std::move(asking);
    if (!self || generation != _generation || !accepted.value_or(false))
        co_return;
    // Both fields go before the reload: with unacceptedKeyOf still set, noteKeyState() would bring
    // the warning straight back. Refreshing before the wait removes the key banner at once instead
    // of after the load.
    _state.unacceptedKeyOf.reset();
    _state.keyState.reset();
    keyStore().invalidate(conversationId());
    refreshBanner();
    QCoro::Task<> loading = reload();
    co_await std::move(loading);
}

QCoro::Task<> DmView::unblockPartner() {
    const std::optional<QString> partner = partnerId();
    if (!partner)
        co_return;
    const QPointer<DmView> self(this);
    const qint64 generation = _generation;
    QCoro::Task<bool> unblocking = FriendStore::instance().unblock(*partner);
    const bool done = co_await std::move(unblocking);
    if (!self || generation != _generation || !done)
        co_return;
    // The code is dropped only after a successful unblock. userBlock() then falls through to the
    // friend store, so the composer returns only if the store no longer reports a block either.
    _state.blockCode.reset();
    refreshBanner();
}

// Redraws the header, the strips and the composer slot from the current state. It keeps no state
// of its own, so it can be called after any change, and a change to the fields it reads stays
// unseen until it is called.
void DmView::refreshBanner() {
    DmHeaderInputs header;
    header.name = partnerName();
    header.isSelf = _params.conversation.isSelf;
    if (_params.partner.is_object()) {
        const QString avatar = dmRowText(_params.partner, "avatar_url");
        if (!avatar.isEmpty())
            header.avatarUrl = avatar;
        header.hatId = resolveHatFromProfile(_params.partner);
        if (const std::optional<ActiveItem> playing = getActiveActivity(_params.partner))
            header.activity = playing->name;
    }
    header.status = getActualUserStatus(_params.partner);
    header.partnerId = partnerId().value_or(QString());
    header.canCall = _callsEnabled && !_params.conversation.isSelf;
    header.callActive = _callActive;
    header.hasCallPanel = _hasCallPanel;
    header.canVerify = canVerifyPeer();
    _header->setInputs(header);

    const bool locked = _e2eeStatus == E2eeStatus::needsRestore && knownEncrypted();
    // The text is set even when the strip is about to be hidden. The action text is empty when no
    // restore dialog is installed, since promptForPhrase() would return without doing anything.
    _lockedBanner->present(E2eeIcon::lock, DmStripTone::warning, l10n::tr(QStringLiteral("e2ee_locked_banner")),
                           E2eeDialogSeams::instance().restore ? l10n::tr(QStringLiteral("e2ee_restore_open")) : QString());
    _lockedBanner->setVisible(locked);
    const DmComposerSlot slot = dmComposerSlotFor(userBlock(), _state.keyState);
    const bool keyChanged = _state.keyState && std::holds_alternative<ConvKeyPeerChanged>(*_state.keyState);
    const QString verify =
        E2eeDialogSeams::instance().keyChange ? l10n::tr(QStringLiteral("e2ee_keychange_verify")) : QString();
    _keyChangedBanner->present(E2eeIcon::shieldQuestion, DmStripTone::warning,
                               l10n::tr(QStringLiteral("e2ee_keychange_banner")), verify);
    _keyChangedBanner->setVisible(keyChanged);

    // The remaining seconds are a snapshot: with 12 left the text ends in "12s" and stays so until
    // the next refresh. At zero the strip is hidden.
    _cooldown->present(E2eeIcon::timer, DmStripTone::warning,
                       l10n::tr(QStringLiteral("slow_down")) + u' ' +
                           QString::number(_rateLimit->secondsLeft()) + u's');
    _cooldown->setVisible(_rateLimit->secondsLeft() > 0);
    _notEncrypted->present(E2eeIcon::lockOpen, DmStripTone::warning,
                           l10n::tr(QStringLiteral("e2ee_send_not_encrypted")));
    _notEncrypted->setVisible(_state.keyState && std::holds_alternative<ConvKeyPeerNotReady>(*_state.keyState));

    switch (slot) {
    case DmComposerSlot::userBlocked: {
        // Reading through the optional relies on dmComposerSlotFor() giving userBlocked only when
        // userBlock() has a value. The unblock button needs a block by this user and a known
        // partner, which is also what unblockPartner() needs.
        const bool byYou = *userBlock() == kBlockedByYou;
        // The same widget is reused for each case, and its object name changes with the case it
        // currently shows.
        _standIn->setObjectName(QStringLiteral("dm_blocked_composer"));
        _standIn->present(E2eeIcon::block, DmStripTone::neutral,
                          l10n::tr(byYou ? QStringLiteral("dm_blocked_by_you") : QStringLiteral("dm_blocked_by_them")),
                          byYou && partnerId() ? l10n::tr(QStringLiteral("unblock")) : QString());
        break;
    }
    case DmComposerSlot::keyChanged:
        _standIn->setObjectName(QStringLiteral("dm_keychange_composer"));
        _standIn->present(E2eeIcon::shieldQuestion, DmStripTone::warning,
                          l10n::tr(QStringLiteral("e2ee_send_keychange")), verify);
        break;
    case DmComposerSlot::keyBlocked: {
        // This condition must match the one in the click handler: the label offers the phrase
        // exactly when the click opens the phrase dialog, and a retry otherwise.
        const bool needsPhrase = _e2eeStatus == E2eeStatus::needsRestore;
        _standIn->setObjectName(QStringLiteral("dm_key_blocked_composer"));
        _standIn->present(
            E2eeIcon::lock, DmStripTone::error,
            l10n::tr(needsPhrase ? QStringLiteral("e2ee_send_locked") : QStringLiteral("e2ee_send_blocked")),
            needsPhrase ? (E2eeDialogSeams::instance().restore ? l10n::tr(QStringLiteral("e2ee_restore_open")) : QString())
                        : l10n::tr(QStringLiteral("e2ee_retry")));
        break;
    }
    case DmComposerSlot::noPeer:
        _standIn->setObjectName(QStringLiteral("dm_no_peer_composer"));
        _standIn->present(E2eeIcon::personOff, DmStripTone::neutral, l10n::tr(QStringLiteral("dm_no_peer")));
        break;
    case DmComposerSlot::composer:
        break;
    }
    _standIn->setVisible(slot != DmComposerSlot::composer);
    _composer->setVisible(slot == DmComposerSlot::composer);
}

} // namespace belmiq
