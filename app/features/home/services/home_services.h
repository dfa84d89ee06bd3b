#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

class ApiConfig;
class ChannelService;
class CommunityWsPool;
class DMService;
class HomeVoice;
class Preferences;
class RivovurServerStore;
class ServerService;
class TokenManager;
struct RivovurBookmark;

// The services the home shell's controllers talk through; process() gives the app's own.
struct HomeServices {
    ApiConfig& endpoints;
    ServerService& servers;
    ChannelService& channels;
    CommunityWsPool& pool;
    TokenManager& tokens;
    Preferences& preferences;
    RivovurServerStore& rivovurServers;
    DMService& dms;
    HomeVoice& voice;
    // The app-wide transient notice, given a translation key.
    std::function<void(const QString& key)> notice;
    // Asks the user to sign in again to a self-hosted server whose session is gone; true once
    // signed in. The home screen asks with its sign-in dialog unless this is given.
    std::function<QCoro::Task<bool>(RivovurBookmark bookmark)> rivovurSignIn;

    static HomeServices process();
};

} // namespace belmiq
