/*
 * Turns what a row draws into hash numbers, so that a change shows as a different number. The body
 * hash chains the fields, each result seeding the next, and the full stamp folds in the reactions'
 * JSON text on top. Stamps are a snapshot: a field changed after stampLayout leaves them as they
 * were until it runs again.
 */
#include "features/chat/models/chat_list_row.h"

#include <QHash>

namespace belmiq {

namespace {

size_t withReactions(size_t bodyStamp, const Json& reactions) {
    // Without reactions the full stamp equals the body stamp.
    return reactions.empty() ? bodyStamp : qHashMulti(bodyStamp, QByteArray::fromStdString(reactions.dump()));
}

} // namespace

size_t ChatListRow::layoutStamp() const {
    return withReactions(bodyLayoutStamp(), reactions);
}

void ChatListRow::stampLayout() {
    // The body is hashed once here and serves both stamps.
    bodyStamp = bodyLayoutStamp();
    stamp = withReactions(bodyStamp, reactions);
}

size_t ChatListRow::bodyLayoutStamp() const {
    size_t seed = qHashMulti(0, int(kind), message.content, message.editedAt.value_or(QString()),
                             message.deletedAt.value_or(QString()), message.attachmentUrl.value_or(QString()),
                             authorName, timeLabel, showHeader, startsNewBlock, hiddenInGroup);
    // has_value() is hashed beside the text, so a separator with empty text differs from none,
    // though value_or gives the same string for both.
    seed = qHashMulti(seed, dateSeparator.value_or(QString()), unreadSeparator.value_or(QString()),
                      dateSeparator.has_value(), unreadSeparator.has_value(), groupedAttachments.size(),
                      message.isPending, message.isFailed, isOwn, embedHeight, extrasHeight,
                      message.sealedAttachment.has_value());
    if (roleColor)
        seed = qHashMulti(seed, roleColor->rgba());
    if (roleIcon)
        seed = qHashMulti(seed, roleIcon->url, roleIcon->roleName);
    if (contentWidthLimit)
        seed = qHashMulti(seed, *contentWidthLimit);
    if (welcomeName)
        seed = qHashMulti(seed, *welcomeName);
    // The 1 here and the 2 below mark which optional was set, so the same name as welcomeName or
    // as tipTargetName feeds different input.
    if (tipTargetName)
        seed = qHashMulti(seed, 1, *tipTargetName);
    if (welcomeTips) {
        seed = qHashMulti(seed, 2, welcomeTips->tippedByMe, welcomeTips->myHatId.value_or(QString()),
                          welcomeTips->myName, welcomeTips->myAvatarUrl.value_or(QString()));
        for (const WelcomeTipper& tipper : welcomeTips->tippers)
            seed = qHashMulti(seed, tipper.userId, tipper.hatId.value_or(QString()), tipper.name,
                              tipper.avatarUrl.value_or(QString()));
    }
    if (replyTo)
        seed = qHashMulti(seed, replyTo->id, replyTo->content, replyAuthorName);
    // The author's avatar: a new picture, hat or weapon draws the row again.
    if (message.profiles && message.profiles->is_object())
        for (const char* key : {"avatar_url", "worn_hat_id", "worn_weapon_id"})
            seed = qHashMulti(seed, QByteArray::fromStdString(message.profiles->value(key, Json()).dump()));
    return seed;
}

} // namespace belmiq
