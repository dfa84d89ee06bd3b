#pragma once

#include "core/api/api_client_cache.h"
#include "core/api/ws_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;

// The process's endpoints: the core server's REST client and socket, the REST client and
// socket of the selected community server, and cached clients of other communities. Services
// ask for communityApi() anew for every request, so a switch takes effect at once.
class ApiConfig : public QObject {
    Q_OBJECT
public:
    // The last self-hosted server the user chose, or none; asked for at start in self-hosted mode.
    using LastServerLookup = std::function<QCoro::Task<std::optional<QString>>()>;

    static ApiConfig& instance();

    ApiConfig();
    ~ApiConfig() override;

    // Once, at boot: makes the clients from CORE_SERVER_URL and restores the session of the
    // server in use. A failed restore is logged and leaves the app signed out.
    QCoro::Task<> initApiClients();

    // Null before initApiClients.
    std::shared_ptr<ApiClient> coreApi() const { return _coreApi; }
    WsClient* coreWs() const { return _coreWs; }
    WsClient* communityWs() const { return _communityWs; }
    QString communityServerUrl() const { return _communityServerUrl; }
    bool coreServerConfigured() const { return _coreServerConfigured; }
    std::optional<QString> selectedCommunityBaseUrl() const { return _selected; }
    // The selected community server, else the core server's URL in core mode and nothing in
    // self-hosted mode.
    QString currentCommunityBaseUrl() const;
    bool botsEnabled() const;

    // The client of the current community; with no server to address it refuses every request.
    std::shared_ptr<ApiClient> communityApi();
    std::shared_ptr<ApiClient> apiClientFor(const QString& baseUrl);

    // Selects a community server (none: the fallback). A new server gets a new socket, connected
    // (and waited for) when the server is online and not a placeholder of one being created.
    QCoro::Task<> setCurrentCommunityBaseUrl(std::optional<QString> url, bool isServerOnline = true);
    void setCoreDisabled(bool disabled);
    void disposeCommunityApis();
    // A path joined to the current community server; full http(s) URLs stay as they are.
    QString resolveAttachmentUrl(const QString& pathOrUrl) const;

    // Set by the self-hosted server store; by default the preference "rivovur_last_selected".
    void setLastServerLookup(LastServerLookup lookup) { _lastServerLookup = std::move(lookup); }

signals:
    // The community socket was replaced (the old one is disconnected): subscribers move to
    // `socket`; the member overlays of the previous community are already dropped.
    void communityServerSwitched(belmiq::WsClient* socket);

private:
    QString communityFallbackUrl() const;
    void replaceCommunitySocket(const QString& url);

    std::shared_ptr<ApiClient> _coreApi;
    QPointer<WsClient> _coreWs;
    QString _communityServerUrl;
    bool _coreServerConfigured = false;
    std::optional<QString> _selected;
    QString _communitySocketUrl;
    QPointer<WsClient> _communityWs;
    ApiClientCache _communityApis;
    LastServerLookup _lastServerLookup;
};

// The made-up address of a community server that is still being created.
bool isPendingServerPlaceholder(const QString& url);

// ApiConfig::instance().initApiClients().
QCoro::Task<> initApiClients();

} // namespace belmiq
