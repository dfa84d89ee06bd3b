// A busy channel as the running app meets it: another client posts through the devserver's API,
// reacts after every 4th message and edits after every 6th, and each event comes over the
// community socket through the chat view's services to the painted list. The devserver and that
// client run on a thread of their own, so the interface thread's CPU time is the app's alone.
// BELMIQ_BUSY_SERVER_CPUS moves that thread to cores of its own; the app's path (socket,
// services, paint) is the same either way.
// range(0): the messages the channel holds, all of them in the channel's cache when the view
// opens, as a long session that scrolled far up leaves it (the view opens on its newest window).
// Per event: wall and interface-thread CPU from the request to the list's paint (median, p99,
// max); "cpu_all_in_ms" adds what the interface thread did between events too, at the busy run's
// 20 events a second; "held_messages" is what the view holds at the end and "rss_growth_mb" how
// much the process's resident memory grew during the run (the process also holds the devserver's
// copy of the history, so its whole size says little about the view); "paints" and
// "painted_rows" are the list's paints per event and the rows the last one drew.
// Whether a long run stays flat: "cpu_first_tenth_ms" and "cpu_last_tenth_ms" are the all-in CPU
// per event over the first and the last tenth of the run, "rss_growth_second_half_mb" what the
// resident memory grew in its second half. BELMIQ_BUSY_RUN_ITERATIONS sets the run's length in
// messages (240 by default; 12,000 give the ten-minute busy run's messages, reactions and edits,
// paced here at 20 events a second rather than 20 messages).
// The read state holds the unread counts of 50 other servers, as in a long session.

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/config/env.h"
#include "core/services/bot_service.h"
#include "core/services/channel_service.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/message_list_view.h"
#include "message_mix.h"
#include "percentiles.h"
#include "tools/devserver/dev_server.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr qint64 kEventGapMs = 50; // 20 events a second
constexpr int kEventTimeoutMs = 10000;
constexpr int kDefaultIterations = 240;
const QString kChannel = QStringLiteral("c1");

int busyRunIterations() {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("BELMIQ_BUSY_RUN_ITERATIONS", &ok);
    return ok && asked > 0 ? asked : kDefaultIterations;
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// The cores BELMIQ_BUSY_SERVER_CPUS lists ("9-10", "9,11"), for the server thread: in use the
// server is another machine, and on the app's cores it takes most of their time, and their
// caches, from the interface thread. Unset, the server shares the process's cores.
std::optional<cpu_set_t> serverCores() {
    const QByteArray listed = qgetenv("BELMIQ_BUSY_SERVER_CPUS");
    if (listed.isEmpty())
        return std::nullopt;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (const QByteArray& part : listed.split(',')) {
        const QList<QByteArray> ends = part.split('-');
        const int first = ends.first().toInt();
        const int last = ends.last().toInt();
        for (int core = first; core <= last && core < CPU_SETSIZE; ++core)
            CPU_SET(core, &cores);
    }
    return cores;
}

// The core and community servers and the other client, on a thread of their own.
class ServerThread {
public:
    ServerThread() {
        _context.moveToThread(&_thread);
        _thread.start();
        run([this] {
            // The threads the servers start later inherit these cores.
            if (const std::optional<cpu_set_t> cores = serverCores())
                pthread_setaffinity_np(pthread_self(), sizeof(*cores), &*cores);
            core = std::make_unique<devserver::DevServer>();
            community = std::make_unique<devserver::DevServer>(
                devserver::DevServerOptions{.sharedPathsAsCommunity = true});
            core->listen();
            community->listen();
            community->acceptTokensOf(*core);
            community->community().channels.channels.push_back({{"id", kChannel},
                                                                {"name", kChannel},
                                                                {"type", "text"},
                                                                {"visibility", "public"},
                                                                {"position", 5}});
            const Json peer = core->auth().signIn(QStringLiteral("grace@example.com"));
            _peerToken = jsonToQString(peer["access_token"]).toUtf8();
            peerId = jsonToQString(peer["user"]["id"]);
            _network = std::make_unique<QNetworkAccessManager>();
        });
    }
    ~ServerThread() {
        run([this] {
            _network.reset();
            community.reset();
            core.reset();
        });
        _thread.quit();
        _thread.wait();
    }

    void run(const std::function<void()>& work) {
        QMetaObject::invokeMethod(&_context, work, Qt::BlockingQueuedConnection);
    }
    // The other client's request; its answer is read on the server thread.
    void send(const QByteArray& method, const QString& path, const Json& body) {
        QMetaObject::invokeMethod(&_context, [this, method, path, body] {
            QNetworkRequest request(community->url().resolved(QUrl(path)));
            request.setRawHeader("Authorization", "Bearer " + _peerToken);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QNetworkReply* reply =
                _network->sendCustomRequest(request, method, QByteArray::fromStdString(body.dump()));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

    std::unique_ptr<devserver::DevServer> core;
    std::unique_ptr<devserver::DevServer> community;
    QString peerId;

private:
    QThread _thread;
    QObject _context;
    QByteArray _peerToken;
    std::unique_ptr<QNetworkAccessManager> _network;
};

// The app's side: a signed-in user with the community socket up and the channel's view open.
class BusyChannelApp {
public:
    explicit BusyChannelApp(int historySize) {
        Preferences::setInstance(&_preferences);
        SecureStorage::setInstance(&_secure);
        TokenManager::setInstance(&_tokens);
        QString coreUrl;
        QString communityUrl;
        Json pair;
        _servers.run([&] {
            coreUrl = _servers.core->url().toString();
            communityUrl = _servers.community->url().toString();
            pair = _servers.core->auth().signIn(QStringLiteral("ada@example.com"));
        });
        _tokens.init(coreUrl);
        Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl + "\n");
        QCoro::waitFor(_config.initApiClients());
        QCoro::waitFor(
            _tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        QCoro::waitFor(_config.setCurrentCommunityBaseUrl(communityUrl));
        waitUntilSocketsAre(1);
        seedHistory(historySize);
        seedOtherServersUnread();

        ChatViewParams params;
        params.channel = {{"id", kChannel}, {"name", kChannel}, {"type", "text"}};
        params.serverId = QStringLiteral("s1");
        view = std::make_unique<ChatView>(std::move(params), services());
        view->resize(1000, 900);
        view->show();
        view->list().installEventFilter(&_paints);
        waitForRefresh();
        settle(500);
    }
    ~BusyChannelApp() {
        view.reset();
        settle(50);
        ChannelMessagesCache::instance().reset();
        CacheManager::instance().clearAll();
        TokenManager::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        Preferences::setInstance(nullptr);
        Env::instance().clear();
    }

    // Posts, then waits until `arrived` holds and the list has painted since.
    void timeEvent(Percentiles& times, const QByteArray& method, const QString& path, const Json& body,
                   const std::function<bool()>& arrived) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        const QMetaObject::Connection watch = QObject::connect(view.get(), &ChatView::rebuilt, &loop, [&] {
            if (!_paints.armed && arrived())
                _paints.armed = [&loop] {
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
                };
        });
        times.start();
        _servers.send(method, path, body);
        timeout.start(kEventTimeoutMs);
        loop.exec();
        times.stop();
        QObject::disconnect(watch);
        if (!timeout.isActive())
            ++timeouts;
        _paints.armed = {};
        paintedRows += view->list().lastPaintedRows();
    }

    // Lets the interface thread run without spinning, as it does between events.
    static void settle(qint64 ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    ServerThread& servers() { return _servers; }
    std::unique_ptr<ChatView> view;
    int timeouts = 0;
    int paintedRows = 0; // over the events' last paints
    int paints() const { return _paints.paints; }

private:
    // Calls `armed` once the list painted after it was set.
    struct PaintWatch : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint)
                return QObject::eventFilter(watched, event);
            ++paints;
            if (armed)
                std::exchange(armed, {})();
            return QObject::eventFilter(watched, event);
        }
        std::function<void()> armed;
        int paints = 0;
    };

    void waitUntilSocketsAre(int count) {
        for (int i = 0; i < 200; ++i) {
            int authenticated = 0;
            _servers.run([&] { authenticated = _servers.community->events().authenticatedCount(); });
            if (authenticated == count)
                return;
            settle(10);
        }
    }

    // The view opens on the cache and then refreshes with the channel's newest page, which tells
    // that older messages are there: that comes before the run, not in it.
    void waitForRefresh() {
        for (int i = 0; i < 3000 && !view->hasMore(); ++i)
            settle(10);
    }

    // The channel's history on the server and, as a long session leaves it, in the view's cache.
    void seedHistory(int count) {
        MessageMix mix(20240314);
        const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-qint64(count) * 2);
        Json stored = Json::array();
        QList<ChatMessage> loaded;
        loaded.reserve(count);
        for (int i = 0; i < count; ++i) {
            const Json message = {{"id", QStringLiteral("h%1").arg(i)},
                                  {"channel_id", kChannel},
                                  {"author_id", i % 3 ? _servers.peerId : QStringLiteral("u-bob")},
                                  {"content", mix.message(mix.channelKindOf(i))},
                                  {"created_at", first.addSecs(qint64(i) * 2).toString(Qt::ISODateWithMs)},
                                  {"is_pinned", false}};
            loaded.append(ChatMessage::fromJson(message));
            stored.push_back(message);
        }
        _servers.run([&] {
            devserver::MessageState& messages = _servers.community->community().messages;
            for (Json& message : stored)
                messages.messages.push_back({messages.nextSeq++, std::move(message)});
        });
        ChannelMessagesCache::instance().of(kChannel).set(std::move(loaded));
    }

    // The unread counts of the user's other servers, as the unread refresh leaves them with 50.
    void seedOtherServersUnread() {
        constexpr int kServers = 50;
        constexpr int kChannelsEach = 20;
        for (int server = 0; server < kServers; ++server)
            for (int channel = 0; channel < kChannelsEach; ++channel)
                _readState.incrementUnreadForServer(QStringLiteral("server-%1").arg(server),
                                                    QStringLiteral("c%1").arg(channel));
    }

    ChatViewServices services() {
        return {.messages = &_messages,
                .channels = &_channels,
                .readState = &_readState,
                .profiles = &_profiles,
                .servers = &_serverService,
                .roles = &_roles,
                .endpoints = &_config,
                .playNewMessageSound = [] {}};
    }
    ServerService::Clients serverClients() {
        ServerService::Clients made = ServerService::clientsOf(_config);
        made.profiles = &_profiles;
        made.bots = &_bots;
        return made;
    }

    QTemporaryDir _dir;
    Preferences _preferences{_dir.filePath(QStringLiteral("preferences.json"))};
    MemorySecureStorage _secure;
    TokenManager _tokens;
    ServerThread _servers;
    ApiConfig _config;
    MessageService _messages{_config};
    ChannelService _channels{_config};
    ReadStateService _readState{_config};
    ProfileService _profiles{_config};
    BotService _bots{BotService::clientsOf(_config)};
    ServerService _serverService{serverClients()};
    RoleService _roles{_config};
    PaintWatch _paints;
};

// Every iteration is one new message, followed after every 4th by a reaction to it and after
// every 6th by an edit of it.
void BM_BusyChannelLiveEvent(benchmark::State& state) {
    BusyChannelApp app(int(state.range(0)));
    const ChatView& view = *app.view;
    Percentiles times;
    int events = 0;
    int posted = 0;
    const double cpuAtStart = threadCpuMs();
    const double rssAtStart = residentMb();
    const auto newest = [&view] {
        return view.messages().isEmpty() ? ChatMessage() : view.messages().last();
    };
    const auto paced = [&](qint64 startedAt) {
        const qint64 left = kEventGapMs - (QDateTime::currentMSecsSinceEpoch() - startedAt);
        BusyChannelApp::settle(std::max<qint64>(left, 1));
        ++events;
    };
    // Interface-thread CPU and events counted at a point of the run.
    struct Mark {
        double cpuMs = 0;
        int events = 0;
    };
    const auto markNow = [&] { return Mark{threadCpuMs(), events}; };
    const auto cpuPerEventSince = [&](const Mark& from, const Mark& to) {
        return (to.cpuMs - from.cpuMs) / std::max(to.events - from.events, 1);
    };
    const int tenth = std::max(1, int(state.max_iterations / 10));
    const Mark atStart = markNow();
    Mark afterFirstTenth;
    Mark beforeLastTenth;
    double rssAtHalf = rssAtStart;
    for (auto _ : state) {
        if (posted == tenth)
            afterFirstTenth = markNow();
        if (posted == state.max_iterations - tenth)
            beforeLastTenth = markNow();
        if (posted == state.max_iterations / 2)
            rssAtHalf = residentMb();
        const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
        const QString text = QStringLiteral("busy message %1").arg(++posted);
        app.timeEvent(times, "POST", "/channels/" + kChannel + "/messages", {{"content", text}},
                      [&] { return newest().content == text; });
        paced(startedAt);
        const QString id = newest().id;
        if (posted % 4 == 0) {
            const qint64 reactedAt = QDateTime::currentMSecsSinceEpoch();
            app.timeEvent(times, "PUT", "/messages/" + id + "/reactions", {{"emoji", "👍"}},
                          [&] { return view.reactions().contains(id); });
            paced(reactedAt);
        }
        if (posted % 6 == 0) {
            const qint64 editedAt = QDateTime::currentMSecsSinceEpoch();
            const QString edited = text + QStringLiteral(" (edited)");
            app.timeEvent(times, "PATCH", "/messages/" + id, {{"content", edited}},
                          [&] { return newest().content == edited; });
            paced(editedAt);
        }
    }
    times.report(state);
    state.counters["cpu_all_in_ms"] = (threadCpuMs() - cpuAtStart) / std::max(events, 1);
    state.counters["held_messages"] = double(view.messages().size());
    state.counters["rss_growth_mb"] = residentMb() - rssAtStart;
    state.counters["rss_growth_second_half_mb"] = residentMb() - rssAtHalf;
    state.counters["cpu_first_tenth_ms"] = cpuPerEventSince(atStart, afterFirstTenth);
    state.counters["cpu_last_tenth_ms"] = cpuPerEventSince(beforeLastTenth, markNow());
    state.counters["timeouts"] = app.timeouts;
    state.counters["paints"] = double(app.paints()) / std::max(events, 1);
    state.counters["painted_rows"] = double(app.paintedRows) / std::max(events, 1);
}

} // namespace

BENCHMARK(BM_BusyChannelLiveEvent)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(busyRunIterations())
    ->Unit(benchmark::kMillisecond);
