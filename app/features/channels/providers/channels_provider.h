#pragma once

#include "core/models/channel.h"
#include "core/utils/provider.h"

#include <QList>

namespace belmiq {

class ChannelService;

// A server's channels for views that watch providers. The key only picks the entry: the list
// is that of the community selected when the entry is first read, and it is kept for the run.
class ChannelsProvider {
public:
    static ProviderFamily<QList<Channel>>& instance();
    // A family over `service`, for tests.
    static std::unique_ptr<ProviderFamily<QList<Channel>>> over(ChannelService& service);
};

} // namespace belmiq
