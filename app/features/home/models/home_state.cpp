#include "features/home/models/home_state.h"

namespace belmiq {

HomeState::HomeState(bool selfHosted, QObject* parent) : QObject(parent) {
    _data.showHome = !selfHosted;
}

void HomeState::update(const std::function<void(HomeStateData&)>& change) {
    const std::optional<QString> before = selectedServerId();
    change(_data);
    emit changed();
    if (selectedServerId() != before)
        emit selectedServerChanged(_data.selectedServer);
}

std::optional<QString> HomeState::selectedServerId() const {
    if (!_data.selectedServer)
        return std::nullopt;
    return _data.selectedServer->id;
}

std::optional<QString> HomeState::selectedChannelId() const {
    if (!_data.selectedChannel)
        return std::nullopt;
    return _data.selectedChannel->id;
}

bool HomeState::isSelected(const QString& serverId) const {
    return _data.selectedServer && _data.selectedServer->id == serverId;
}

const Server* HomeState::serverById(const QString& serverId) const {
    for (const Server& server : _data.servers)
        if (server.id == serverId)
            return &server;
    return nullptr;
}

} // namespace belmiq
