#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace belmiq::devserver {

// Reactions, hat tips and polls on messages.
struct ReactionState {
    struct EmojiReactions {
        QString emoji;
        QStringList userIds; // in the order they reacted
    };
    struct Tip {
        QString userId;
        std::optional<QString> hatId;
    };

    QHash<QString, QList<EmojiReactions>> reactions; // by message id, emojis in first-use order
    QHash<QString, QList<Tip>> tips;                 // by message id
    // Poll objects without counts and voters (id, message_id, channel_id, author_id, question,
    // multiple, ends_at, created_at, edited_at, options with id, poll_id, text, position, ended).
    Json polls = Json::array();
    QHash<QString, QHash<QString, QStringList>> votes; // poll id -> user id -> option ids
    int nextId = 1;

    // Adds the user's reaction, or takes it back when it is there.
    void toggleReaction(const QString& messageId, const QString& emoji, const QString& userId);
    // The tip of the user changes or goes; true when a tip was added.
    bool toggleTip(const QString& messageId, const QString& userId, const std::optional<QString>& hatId);
    Json reactionsOf(const QString& messageId) const;
    Json tippersOf(const QString& messageId) const;

    Json* poll(const QString& pollId);
    Json* pollOfMessage(const QString& messageId);
    // With option counts and voters.
    Json pollJson(const Json& poll) const;
    QStringList votesOf(const QString& pollId, const QString& userId) const;
    bool hasEnded(const Json& poll) const;

    void forgetMessage(const QString& messageId);
};

} // namespace belmiq::devserver
