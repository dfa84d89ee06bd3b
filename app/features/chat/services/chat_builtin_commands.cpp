// The chat view's built-in commands that post something other than the typed text: a hat tip
// and a poll.

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/models/member.h"
#include "core/services/message_service.h"
#include "core/services/poll_service.h"
#include "core/services/server_service.h"
#include "core/utils/spawn.h"
#include "features/chat/services/chat_member_loader.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/utils/mention_cache.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/hats/hat_tip_text.h"

#include <QPointer>

namespace belmiq {

// Finds the first member, in list order, whose mention name starts with the typed text, ignoring
// case. "@ Ana " becomes "ana" and matches "Anabel". A member without a mention name is compared
// as "User", so "us" can match one.
std::optional<QString> ChatSendPipeline::tipTargetIn(const QList<Member>& members, const QString& typed) {
    QString query = typed.trimmed();
    if (query.startsWith(QLatin1Char('@')))
        query.remove(0, 1);
    query = query.toLower().trimmed();
    // An empty query must stop here: every name starts with an empty string, so the first member
    // would be picked.
    if (query.isEmpty())
        return std::nullopt;
    for (const Member& member : members)
        if (mentionNameOf(member, {}).value_or(QStringLiteral("User")).toLower().startsWith(query))
            return member.userId;
    return std::nullopt;
}

// Resolves the typed name to a member and leaves the posting to sendTipHatTo. When nobody matches,
// the tip is still posted, just without a target.
QCoro::Task<> ChatSendPipeline::sendTipHat(QString typedTarget) {
    QPointer<ChatSendPipeline> self(this);
    QCoro::Task<QList<Member>> loading =
        _view._services.servers->loadMembers(_view._params.serverId, ChatMemberLoader::kMembersMaxAge);
    const QList<Member> members = co_await loading;
    if (!self)
        co_return;
    QCoro::Task<> posting = sendTipHatTo(tipTargetIn(members, typedTarget), std::nullopt);
    co_await posting;
}

// Builds the marker text and sends it as an ordinary message. It needs the member list for the
// sender's worn hat as well as for the target's name, so it loads the list even when the caller
// has just done so; a list within kMembersMaxAge is reused.
QCoro::Task<> ChatSendPipeline::sendTipHatTo(std::optional<QString> targetUserId,
                                             std::optional<QString> targetName) {
    QPointer<ChatSendPipeline> self(this);
    QCoro::Task<QList<Member>> loading =
        _view._services.servers->loadMembers(_view._params.serverId, ChatMemberLoader::kMembersMaxAge);
    const QList<Member> members = co_await loading;
    if (!self)
        co_return;
    const QString me = TokenManager::instance().currentUserId().value_or(QString());
    // Nobody tips a hat to themselves.
    if (targetUserId && *targetUserId == me)
        targetUserId.reset();
    HatTipMarker marker;
    marker.targetUserId = targetUserId;
    // The caller's name is only a fallback, which the loop below replaces when the member list
    // gives one. It is left out once the target has been reset, so the marker never holds a name
    // without an id.
    if (targetUserId)
        marker.targetName = targetName;
    // One pass serves both lookups, the sender's hat and the target's name, so it must not stop at
    // the first hit.
    for (const Member& member : members) {
        if (member.userId == me)
            marker.hatId = member.wornHat();
        if (targetUserId && member.userId == *targetUserId)
            if (std::optional<QString> name = mentionNameOf(member, chatKnownName))
                marker.targetName = std::move(name);
    }
    // The tip shows when the server's copy arrives; a failed post is not reported.
    QCoro::Task<bool> posting = _view._services.messages->sendMessage(_view._channelId, marker.encode());
    co_await posting;
}

// Reads "question | option | option". "Lunch? | Pizza | | Sushi" drops the blank piece and gives
// the question "Lunch?" with two options. "Lunch? | Pizza" has only two pieces, so the poll dialog
// opens instead, as it does when there is no bar at all.
void ChatSendPipeline::startPoll(const QString& rest) {
    QStringList pieces;
    if (rest.contains(QLatin1Char('|')))
        for (const QString& piece : rest.split(QLatin1Char('|'))) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                pieces << trimmed;
        }
    if (pieces.size() < 3) {
        if (_view._actions)
            _view._actions->createPoll();
        return;
    }
    // At least three pieces are left here, so taking the question off still leaves two or more
    // options.
    const QString question = pieces.takeFirst();
    spawn(postPollFromCommand(question, pieces), this, QStringLiteral("posting a poll"));
}

// The poll shows at once as a pending "[Poll]" row, which the server's copy replaces; a
// refused poll stays as a failed row without a retry, since it never joined the send queue.
QCoro::Task<> ChatSendPipeline::postPollFromCommand(QString question, QStringList options) {
    QPointer<ChatSendPipeline> self(this);
    if (!TokenManager::instance().currentUserId())
        co_return;
    const ChatMessage optimistic =
        optimisticMessage(QStringLiteral("[Poll]"), std::nullopt, std::nullopt, false);
    const QString tempId = optimistic.id;
    // The temporary id goes into _optimistic along with the row. ChatLiveEvents searches the rows
    // listed there when a message arrives, which is how the socket's copy finds this one and
    // replaces it instead of adding a second.
    _madeIds.insert(tempId);
    _view._messages.append(optimistic);
    _view._optimistic.append(tempId);
    _view.refreshRows();
    _view._list->scrollToBottom();

    PollService polls(*_view._services.endpoints);
    QCoro::Task<std::optional<Json>> posting = polls.createPoll(_view._channelId, false, options, question);
    const std::optional<Json> posted = co_await posting;
    if (!self)
        co_return;
    // The index is looked up only after the await, because messages may have been added, replaced
    // or removed meanwhile. It is negative once the temporary id is gone.
    const qsizetype index = _view.messageIndexOf(tempId);
    if (!posted) {
        if (index >= 0) {
            ChatMessage& failed = _view._messages[index];
            failed = failed.copyWith({.isFailed = true, .isPending = false});
            _view.refreshRows({index});
        }
        _view.showComposerNotice(l10n::tr(QStringLiteral("failed_send")), true);
        co_return;
    }
    // The server's copy may have come over the socket first and taken the row already.
    const auto message = posted->find("message");
    if (index < 0 || message == posted->end() || !message->is_object())
        co_return;
    Json copy = *message;
    // The profile data of the pending row is carried over, so the author looks the same when the
    // server's copy takes its place.
    copy["profiles"] = optimistic.profiles ? *optimistic.profiles : Json();
    try {
        // fromJson throws before the assignment happens, so a reply that cannot be read leaves the
        // pending row untouched.
        _view._messages[index] = ChatMessage::fromJson(copy);
    } catch (const std::exception&) {
        co_return;
    }
    _view.refreshRows({index});
}

} // namespace belmiq
