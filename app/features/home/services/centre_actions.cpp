/*
 * Turns user actions in the centre of the home screen into changes of the shared home state.
 * Synchronous actions write through `_state.update` at once, while the coroutines first await the
 * channel service and write only if the `StillShown` guard still holds. The discover tabs are
 * derived on demand from the session, so the tab index, labels and app bar title all rest on the
 * same list of keys.
 */
#include "features/home/services/centre_actions.h"

#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/last_view_store.h"
#include "features/home/utils/centre_view.h"

namespace belmiq {

CentreActions::CentreActions(HomeState& state, ChannelService& channels, LastViewStore& lastView,
                             CentreSession session, QObject* parent)
    : QObject(parent), _state(state), _channels(channels), _lastView(lastView), _session(std::move(session)) {}

// The `belmiq::` qualifier is needed because this member hides the free function of the same name,
// which takes the permissions and user id as well.
bool CentreActions::canManageThread(const Channel& thread) const {
    return belmiq::canManageThread(_state.data().myPermissions, _session.userId, thread);
}

QCoro::Task<> CentreActions::navigateToThreadById(QString threadId) {
    StillShown shown(this);
    const std::optional<Channel> thread = co_await _channels.getChannel(threadId);
    // A failed lookup leaves the current selection as it was.
    if (!shown || !thread)
        co_return;
    _state.update([&](HomeStateData& data) {
        data.selectedChannel = *thread;
        // The stored name may belong to the previous selection's parent, so it must not outlive
        // the switch.
        data.parentChannelName.reset();
    });
}

QCoro::Task<> CentreActions::navigateToParentChannel(Channel thread) {
    if (!thread.parentChannelId)
        co_return;
    StillShown shown(this);
    const std::optional<Channel> parent = co_await _channels.getChannel(*thread.parentChannelId);
    if (!shown)
        co_return;
    _state.update([&](HomeStateData& data) { data.selectedChannel = parent; });
}

void CentreActions::togglePinnedPanel() {
    _state.update([](HomeStateData& data) {
        data.showPinnedPanel = !data.showPinnedPanel;
        // Only opening closes the other two panels; closing this one leaves their flags alone.
        if (data.showPinnedPanel)
            data.showSearch = data.showThreadsPanel = false;
    });
}

void CentreActions::toggleThreadsPanel() {
    _state.update([](HomeStateData& data) {
        data.showThreadsPanel = !data.showThreadsPanel;
        if (data.showThreadsPanel)
            data.showSearch = data.showPinnedPanel = false;
    });
}

// Closing takes effect at once, but opening waits for three loads in turn, so `showSearch` stays
// false until the channels, categories and threads can be stored together in one update.
QCoro::Task<> CentreActions::toggleSearch() {
    if (_state.data().showSearch) {
        _state.update([](HomeStateData& data) {
            data.showSearch = false;
            data.searchChannels.clear();
            data.searchCategories.clear();
        });
        co_return;
    }
    if (!_state.data().selectedServer)
        co_return;
    StillShown shown(this);
    QList<Channel> channels = co_await _channels.loadChannels();
    // Checked after each await, since the guard can lapse during any of the loads.
    if (!shown)
        co_return;
    const QList<Category> categories = co_await _channels.loadCategories();
    if (!shown)
        co_return;
    const QList<Channel> threads = co_await _channels.loadAllThreads();
    if (!shown)
        co_return;
    channels += threads;
    _state.update([&](HomeStateData& data) {
        data.showSearch = true;
        data.showThreadsPanel = false; // the pinned panel stays set and shows again on close
        data.searchChannels = channels;
        data.searchCategories = categories;
    });
}

void CentreActions::showVoiceChat(const QString& channelId, bool show) {
    _state.update([&](HomeStateData& data) {
        if (show)
            data.voiceChatShown.insert(channelId);
        else
            data.voiceChatShown.remove(channelId);
    });
}

bool CentreActions::hasPeopleTab() const {
    return !_session.selfHosted && !_session.isGuest();
}

QStringList CentreActions::discoverTabKeys() const {
    return belmiq::discoverTabKeys(_session.selfHosted, _session.isGuest(), _session.botsEnabled());
}

QStringList CentreActions::discoverTabs() const {
    QStringList labels;
    for (const QString& key : discoverTabKeys())
        labels << l10n::tr(key);
    return labels;
}

int CentreActions::discoverTab() const {
    // The stored index is clamped on reading because `selectDiscoverTab` keeps whatever it is
    // given and the number of tabs depends on the session.
    return clampedDiscoverTab(_state.data().discoverTabIndex, int(discoverTabKeys().size()));
}

QString CentreActions::appBarTitle() const {
    const QStringList tabs = discoverTabs();
    // `value` gives an empty string instead of failing when the index has no label.
    return belmiq::appBarTitle(_state.data(), tabs.value(discoverTab()));
}

void CentreActions::selectDiscoverTab(int index) {
    _state.update([index](HomeStateData& data) { data.discoverTabIndex = index; });
}

void CentreActions::openDiscovery() {
    _state.update([](HomeStateData& data) {
        data.showDiscover = data.showHome = true;
        data.showFriendsView = false;
        data.discoverTabIndex = 0;
        data.selectedServer.reset();
        data.selectedDm.reset();
    });
}

void CentreActions::openFindFriends() {
    // The position is looked up because the tab list varies: with the key third in the list this
    // gives 2, and without it -1, which leads to the friends view instead.
    const int peopleTab = int(discoverTabKeys().indexOf(QStringLiteral("discover_people")));
    _state.update([peopleTab](HomeStateData& data) {
        data.selectedDm.reset();
        if (peopleTab < 0) {
            data.showFriendsView = true;
            return;
        }
        data.showHome = data.showDiscover = true;
        data.showFriendsView = false;
        data.discoverTabIndex = peopleTab;
    });
    // Saved after the update, so that the store runs with the new view already in the state.
    _lastView.save();
}

} // namespace belmiq
