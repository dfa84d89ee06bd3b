/*
 * Carries out what a user does to a member of a voice room from the channel column: the entries of
 * the member menu and a member dropped on another channel. showMenu works out the user's rights,
 * fills the menu's inputs and gives it callbacks. Most callbacks start a moderation request that
 * goes through reportFailure, while kicking asks for confirmation first and banning opens a
 * dialog. Volume and watching leave as signals instead.
 */
#include "features/channels/widgets/voice_member_actions.h"

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/services/moderation_service.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/utils/voice_member_rights.h"
#include "features/channels/widgets/channel_list_rows.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_dialog_seams.h"

namespace belmiq {

// The column is the QObject parent and so deletes this object. The controller and the token
// manager are held by reference and have to outlive it.
VoiceMemberActions::VoiceMemberActions(ChannelListController& controller, TokenManager& tokens,
                                       QWidget* column)
    : QObject(column)
    , _controller(controller)
    , _tokens(tokens)
    , _column(column) {}

VoiceModeration VoiceMemberActions::moderationOf(const QString& userId) const {
    return voiceModerationOf(_controller.permissions(), userId, _tokens.currentUserId(),
                             _controller.inputs().server.ownerId);
}

// The rights and the mute flags are read once, when the menu opens. The callbacks hold copies of
// the id and the name, since they may run after the row is gone.
void VoiceMemberActions::showMenu(const ChannelListRow& row) {
    const QString id = row.menuUserId;
    const QString name = row.title;
    const VoiceModeration may = moderationOf(id);
    // The ban dialog belongs to the server screens; without it there is no ban to offer.
    const bool banDialog = static_cast<bool>(PeopleDialogSeams::instance().ban);
    VoiceMemberMenuInputs menu;
    menu.memberName = name;
    menu.memberVolume = row.memberVolume;
    menu.canDisconnect = may.disconnect;
    menu.canMute = may.serverMute;
    menu.canDeafen = may.serverDeafen;
    menu.canKick = may.kick;
    menu.canBan = may.ban && banDialog;
    menu.isServerMuted = row.memberServerMuted;
    menu.isServerDeafened = row.memberServerDeafened;
    menu.onServerMute = [this, id](bool muted) {
        moderate(ModerationService::instance().voiceServerMute(id, muted));
    };
    menu.onServerDeafen = [this, id](bool deafened) {
        moderate(ModerationService::instance().voiceServerDeafen(id, deafened));
    };
    menu.onDisconnect = [this, id] { moderate(ModerationService::instance().voiceDisconnect(id)); };
    menu.onKick = [this, id, name] {
        spawn(confirmKick(id, name), _column, QStringLiteral("kicking a voice member"));
    };
    menu.onBan = [this, id, name] {
        spawn(ban(id, name), _column, QStringLiteral("banning a voice member"));
    };
    // Volume and watching are for the people of the room the user is in.
    const QString identity = row.memberIdentity;
    // Callbacks that are not set here stay empty in the menu's inputs. The user's own row gets
    // neither of them, even while sharing, and another member's row gets onWatch only while that
    // member shares.
    if (!identity.isEmpty() && !row.memberIsSelf) {
        menu.onVolumeChanged = [this, id, identity](double volume) {
            emit volumeChanged(id, volume, identity);
        };
        if (row.memberSharing)
            menu.onWatch = [this, identity] { emit shareWatched(identity); };
    }
    // A menu still open from an earlier row is closed first, so two are not shown side by side.
    if (_menu)
        _menu->close();
    _menu = VoiceMemberMenu::open(_column, std::move(menu));
}

void VoiceMemberActions::dropMember(const VoiceMemberDrag& member, const Channel& toChannel) {
    QCoro::Task<bool> moving = ModerationService::instance().voiceMove(member.userId, toChannel.id);
    spawn(reportFailure(std::move(moving), QStringLiteral("voice_move_failed")), _column,
          QStringLiteral("moving a voice member"));
}

void VoiceMemberActions::moderate(QCoro::Task<bool> action) {
    spawn(reportFailure(std::move(action), QStringLiteral("action_failed")), _column,
          QStringLiteral("moderating a voice member"));
}

// Waits for the request and shows a notice only if it returned false and the column is still
// shown; a success is silent here. The key is taken by value because it is read after the wait,
// when the caller's string may be gone.
QCoro::Task<> VoiceMemberActions::reportFailure(QCoro::Task<bool> action, QString failureKey) {
    StillShown shown(_column);
    const bool done = co_await std::move(action);
    if (shown && !done)
        showTransientNotice(l10n::tr(failureKey));
}

QCoro::Task<> VoiceMemberActions::confirmKick(QString userId, QString name) {
    StillShown shown(_column);
    QCoro::Task<bool> asking = ConfirmDialog::ask(
        _column, {QStringLiteral("kick"), l10n::tr(QStringLiteral("kick")),
                  l10n::tr(QStringLiteral("kick_confirm")) + u' ' + name + u'?',
                  l10n::tr(QStringLiteral("cancel")), l10n::tr(QStringLiteral("kick")), true});
    const bool confirmed = co_await std::move(asking);
    // Nothing is sent if the user declines or the column went away while the question was open.
    if (!shown || !confirmed)
        co_return;
    QCoro::Task<> kicking =
        reportFailure(ModerationService::instance().kickMember(userId), QStringLiteral("action_failed"));
    co_await std::move(kicking);
}

// May run only when the ban seam is set, since calling an empty std::function throws; showMenu
// offers the entry on that condition. The seam takes the name before the user id, the reverse of
// the order here. Both are text, so a swap would still compile.
QCoro::Task<> VoiceMemberActions::ban(QString userId, QString name) {
    // The dialog reports its own outcome.
    QCoro::Task<bool> banning =
        PeopleDialogSeams::instance().ban(_column, std::move(name), std::move(userId));
    co_await std::move(banning);
}

} // namespace belmiq
