/*
 * Writes the current selection and home flags to the preferences and reads them back as a
 * SavedView. save() and read() spell the same keys separately, so a renamed key must change in
 * both. The last channel is also kept under a key per server, which lets it survive a switch to
 * another server.
 */
#include "features/home/services/last_view_store.h"

#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/prefs_put.h"
#include "features/home/models/home_state.h"

namespace belmiq {

LastViewStore::LastViewStore(HomeState& state, Preferences& preferences) : _state(state), _preferences(preferences) {}

void LastViewStore::save() {
    const HomeStateData& data = _state.data();
    const auto idOf = [](const auto& selected) {
        return selected ? std::optional<QString>(selected->id) : std::nullopt;
    };
    // The chain stops at the first failed write, leaving later keys with their older values. The
    // middle condition counts as success when no server or channel is selected, so a server's
    // remembered channel is not overwritten by an empty one.
    const bool written =
        PrefsPut::putBool(_preferences, QStringLiteral("showHome"), data.showHome) &&
        PrefsPut::putBool(_preferences, QStringLiteral("showFriendsView"), data.showFriendsView) &&
        PrefsPut::putString(_preferences, QStringLiteral("selectedServerId"), idOf(data.selectedServer)) &&
        PrefsPut::putString(_preferences, QStringLiteral("selectedChannelId"), idOf(data.selectedChannel)) &&
        (!data.selectedServer || !data.selectedChannel ||
         PrefsPut::putString(_preferences, lastChannelKey(data.selectedServer->id), data.selectedChannel->id)) &&
        PrefsPut::putString(_preferences, QStringLiteral("selectedDMId"), idOf(data.selectedDm));
    if (!written)
        debugPrint(QStringLiteral("Error saving app state: the preferences file could not be written"));
}

SavedView LastViewStore::read(bool selfHosted) const {
    SavedView saved;
    // Self-hosted mode forces this to false whatever is stored; otherwise a missing value means
    // true.
    saved.showHome = !selfHosted && _preferences.getBool(QStringLiteral("showHome")).value_or(true);
    saved.showFriendsView = _preferences.getBool(QStringLiteral("showFriendsView")).value_or(false);
    saved.serverId = _preferences.getString(QStringLiteral("selectedServerId"));
    saved.channelId = _preferences.getString(QStringLiteral("selectedChannelId"));
    saved.dmId = _preferences.getString(QStringLiteral("selectedDMId"));
    return saved;
}

std::optional<QString> LastViewStore::lastChannelOf(const QString& serverId) const {
    return _preferences.getString(lastChannelKey(serverId));
}

} // namespace belmiq
