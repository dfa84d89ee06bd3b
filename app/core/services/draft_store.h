#pragma once

#include "core/api/followed_session.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace belmiq {

class Preferences;
class TokenManager;

// Which draft: channel drafts persist in the preferences, direct-message drafts live in
// memory until the process ends or the user signs out.
struct DraftKey {
    QString id;
    bool persistent = false;

    static DraftKey channel(const QString& serverId, const QString& channelId);
    static DraftKey conversation(const QString& conversationId);
};

// The unsent composer texts of every account on this machine, each under
// "draft@" + account id + ":" + the draft key's id.
class DraftStore : public QObject {
    Q_OBJECT
public:
    // Over the preferences and session installed at each use, emptied whenever that session signs
    // out.
    static DraftStore& instance();
    // The account id comes from TokenManager::instance() unless replaced.
    explicit DraftStore(Preferences& preferences, QObject* parent = nullptr);

    std::optional<QString> load(const DraftKey& key) const;
    // A blank text removes the draft; any other is kept untrimmed.
    void save(const DraftKey& key, const QString& text);
    // Every account's drafts.
    void clearAll();
    // Clears all drafts when `session` signs out; a session that expired keeps them. Following
    // another session instead forgets the direct-message drafts written under the one before.
    void followSession(TokenManager& session);
    void setAccountId(std::function<QString()> accountId) { _accountId = std::move(accountId); }

private:
    // Over Preferences::instance() as it stands at each use.
    explicit DraftStore(QObject* parent = nullptr);

    QString keyFor(const DraftKey& key) const;
    Preferences& preferences() const;

    Preferences* _preferences; // none: the installed one
    QHash<QString, QString> _memory;
    std::function<QString()> _accountId;
    FollowedSession _session;
};

} // namespace belmiq
