#pragma once

#include <QString>

#include <optional>

namespace belmiq {

class HomeState;
class Preferences;

// The last view as the preferences store keeps it.
struct SavedView {
    bool showHome = true;
    bool showFriendsView = false;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> dmId;
};

// Writes the selection after every change of it, so the keys always describe the last settled
// view; a value equal to the stored one is not written again.
class LastViewStore {
public:
    static QString lastChannelKey(const QString& serverId) { return QStringLiteral("lastChannel_") + serverId; }

    LastViewStore(HomeState& state, Preferences& preferences);

    void save();
    // Self-hosted mode has no home view, so its saved flag reads as false.
    SavedView read(bool selfHosted) const;
    std::optional<QString> lastChannelOf(const QString& serverId) const;

private:
    HomeState& _state;
    Preferences& _preferences;
};

} // namespace belmiq
