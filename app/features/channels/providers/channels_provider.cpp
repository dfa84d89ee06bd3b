/*
 * Builds provider families whose loader ignores the key and calls loadChannels(): one for the
 * process, made on first use, and others over a given service, which must outlive its family
 * because the loader keeps a reference.
 */
#include "features/channels/providers/channels_provider.h"

#include "core/services/channel_service.h"

namespace belmiq {

std::unique_ptr<ProviderFamily<QList<Channel>>> ChannelsProvider::over(ChannelService& service) {
    return std::make_unique<ProviderFamily<QList<Channel>>>(
        QStringLiteral("loading channels"),
        [&service](const QString&) -> QCoro::Task<QList<Channel>> { return service.loadChannels(); });
}

ProviderFamily<QList<Channel>>& ChannelsProvider::instance() {
    static ProviderFamily<QList<Channel>> family(
        QStringLiteral("loading channels"),
        [](const QString&) -> QCoro::Task<QList<Channel>> { return ChannelService::instance().loadChannels(); });
    return family;
}

} // namespace belmiq
