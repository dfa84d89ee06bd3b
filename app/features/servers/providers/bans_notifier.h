#pragma once

#include "core/models/server.h"
#include "core/utils/provider.h"

#include <QList>
#include <QObject>

namespace belmiq {

class ModerationService;

// The bans of the selected community, loaded on first use, and the unban that keeps the list in
// step with the server.
class BansNotifier : public QObject {
    Q_OBJECT
public:
    explicit BansNotifier(ModerationService& moderation, QObject* parent = nullptr);

    Provider<QList<Ban>>& list() { return _bans; }
    // Loads again; the shown list stays until the new one arrives.
    void reload() { _bans.refresh(); }
    // Lifts the user's ban; the list reloads only when the server lifted it.
    QCoro::Task<bool> unban(QString userId);

private:
    ModerationService& _moderation;
    Provider<QList<Ban>> _bans;
};

} // namespace belmiq
