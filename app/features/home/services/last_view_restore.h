#pragma once

#include "core/models/server.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ChannelChooser;
class CommunityConnection;
class HomeState;
class LastViewStore;
struct HomeServices;

// Reopens the view the user left: the saved server and its channel, else the saved
// conversation, else the saved home flags. Runs once per home screen, on the first server load.
class LastViewRestore : public QObject {
    Q_OBJECT
public:
    LastViewRestore(HomeState& state, HomeServices& services, LastViewStore& lastView, CommunityConnection& connection,
                    ChannelChooser& chooser, QObject* parent = nullptr);

    // With a saved server the first frame shows its skeleton: the restore goes on once the
    // server list is in. When the list the last launch loaded holds the server, the skeleton
    // shows that list on the rail and the server's name over its column.
    void showSavedServerSkeleton(const QList<Server>& lastLoadedServers);
    QCoro::Task<> restoreAppState();
    // Opens the conversation at once with only its id; the fetched record replaces it while
    // that conversation is still the one selected.
    void openDmById(const QString& conversationId);

    static bool fetchedDmStillWanted(const QString& requestedId, const std::optional<QString>& selectedId) {
        return selectedId && *selectedId == requestedId;
    }

private:
    QCoro::Task<> restore();
    QCoro::Task<> fetchDm(QString conversationId);

    HomeState& _state;
    HomeServices& _services;
    LastViewStore& _lastView;
    CommunityConnection& _connection;
    ChannelChooser& _chooser;
};

} // namespace belmiq
