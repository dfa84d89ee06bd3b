#pragma once

#include "core/models/channel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ChannelService;
class HomeState;
class LastViewStore;

// What the centre's operations need to know of the session.
struct CentreSession {
    bool selfHosted = false;
    std::function<bool()> isGuest = [] { return false; };
    std::function<bool()> botsEnabled = [] { return false; };
    std::optional<QString> userId;
};

// The small operations the centre's views call back into: thread navigation, the side-panel
// toggles, the voice/chat switch, the discover tabs, opening discovery and finding friends.
// Each state change is one HomeState::update.
class CentreActions : public QObject {
    Q_OBJECT
public:
    CentreActions(HomeState& state, ChannelService& channels, LastViewStore& lastView, CentreSession session,
                  QObject* parent = nullptr);

    bool selfHosted() const { return _session.selfHosted; }
    bool canManageThread(const Channel& thread) const;

    // Fetches the thread and selects it; nothing changes when it cannot be fetched.
    QCoro::Task<> navigateToThreadById(QString threadId);
    // Selects the thread's parent channel. A failed fetch clears the channel selection, so the
    // centre falls back to the no-channel pane rather than keep a thread the user left.
    QCoro::Task<> navigateToParentChannel(Channel thread);

    // Opening one side panel closes the others it would stack with.
    void togglePinnedPanel();
    void toggleThreadsPanel();
    // Opening loads the server's channels, categories and threads for the search panel first.
    QCoro::Task<> toggleSearch();

    // Whether the voice channel shows its text chat instead of the call.
    void showVoiceChat(const QString& channelId, bool show);

    bool hasPeopleTab() const;
    QStringList discoverTabKeys() const;
    QStringList discoverTabs() const; // translated labels
    int discoverTab() const;          // the selected index, within the tabs
    QString appBarTitle() const;
    void selectDiscoverTab(int index);

    // The discover page on its first tab, leaving any server and conversation.
    void openDiscovery();
    // The people directory, or the friends view where there is none (self-hosted, guest).
    void openFindFriends();

private:
    HomeState& _state;
    ChannelService& _channels;
    LastViewStore& _lastView;
    CentreSession _session;
};

} // namespace belmiq
