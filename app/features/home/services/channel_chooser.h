#pragma once

#include "core/models/channel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class HomeState;
class LastViewStore;
struct HomeServices;

// Chooses the channel a freshly opened server shows: the linked one, the last one shown there,
// the first text channel, the first channel. Only a channel that came from a link joins voice.
class ChannelChooser : public QObject {
    Q_OBJECT
public:
    ChannelChooser(HomeState& state, HomeServices& services, LastViewStore& lastView, QObject* parent = nullptr);

    QCoro::Task<> applyChannelForCurrentServer(bool joinLinkedVoice = true);
    // Consumes the linked channel id whether or not `channels` holds it.
    std::optional<Channel> takeLinkedChannel(const QList<Channel>& channels);
    // Joins a voice channel after the next turn of the event loop, unless voice is busy.
    void joinIfVoice(const std::optional<Channel>& channel);

    // The first channel whose id is among `preferredIds` (in their order), else the first text
    // channel, else the first channel.
    static std::optional<Channel> choose(const QList<Channel>& channels,
                                         const QList<std::optional<QString>>& preferredIds);

private:
    HomeState& _state;
    HomeServices& _services;
    LastViewStore& _lastView;
};

} // namespace belmiq
