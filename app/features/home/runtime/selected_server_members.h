#pragma once

#include "core/models/member.h"
#include "core/utils/provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

class HomeState;
struct HomeServices;
struct RuntimeServices;

// What the shell derives from the selected server's members: the user's permission bits and
// mention names there, the avatars of voice rows, and the names of bots in voice.
class SelectedServerMembers : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kBotPrefix = "bot:";

    SelectedServerMembers(HomeState& state, HomeServices& services, RuntimeServices& runtime,
                          QObject* parent = nullptr);

    // Listens to the members provider of the selected server while its channels are on show
    // (a reachable server the user was not removed from); call it whenever the state changed.
    void followSelectedServer();
    void unfollow();

    // Each time the selected server's member list became available.
    void onServerMembersLoaded(const QList<Member>& members);
    QCoro::Task<> loadVoiceBotDisplayNames();
    // One name asked for at a time per identity; failures may be asked again later.
    QCoro::Task<> fetchVoiceBotName(QString identity);

private:
    void takeFollowedMembers();

    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    QSet<QString> _botNamesInFlight;
    QPointer<Provider<QList<Member>>> _followed;
    QString _botNamesServerId;
};

} // namespace belmiq
