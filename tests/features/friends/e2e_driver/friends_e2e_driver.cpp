// One client of the two-client friends test: the app's own services and friends view, signed in
// with a token pair that the test hands over on stdin, driven by commands on stdin and reporting
// what the view shows on stdout, one JSON object per line.
//
// Commands: "signin <access token> <refresh token>", "add <username>" (types the name into the
// add-friend form and presses Send invite), "accept" (the first incoming request's Accept
// button), "quit". Output: {"ready": <user id>} once signed in with the core socket up, then
// {"friends": [...], "incoming": [...], "outgoing": [...], "badge": n, "notice": text} after
// every change the view shows, and {"error": ...} for a command that could not run.

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/env.h"
#include "core/services/friend_store.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/friends/widgets/friend_rows.h"
#include "features/friends/widgets/friends_view.h"
#include "shared/widgets/row_list_view.h"
#include "tests/support/driver_main.h"
#include "tests/support/driver_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace belmiq;

namespace {

using belmiq::testing::emitDriverLine;

Json namesOf(const QList<Friend>& rows) {
    Json names = Json::array();
    for (const Friend& row : rows)
        names.push_back(friend_rows::nameOf(row));
    return names;
}

class FriendsDriver : public QObject {
public:
    explicit FriendsDriver(QString coreUrl)
        : _coreUrl(std::move(coreUrl)) {
        new belmiq::testing::DriverCommands([this](const QString& line) { run(line); }, this);
    }

private:
    QCoro::Task<> signIn(QString access, QString refresh) {
        Env::instance().loadFromText(QStringLiteral("CORE_SERVER_URL=") + _coreUrl + QStringLiteral("\n"));
        co_await initApiClients();
        co_await TokenManager::instance().setTokens(access, refresh);
        const std::optional<QString> userId = TokenManager::instance().currentUserId();
        QPointer<WsClient> core = ApiConfig::instance().coreWs();
        if (!userId || !core) {
            emitDriverLine({{"error", "sign-in failed"}});
            QCoreApplication::exit(1);
            co_return;
        }
        if (core->state() != WsConnectionState::connected)
            co_await core->connect();
        _window = std::make_unique<QWidget>();
        _window->resize(900, 640);
        _notices = new TransientNoticeHost(_window.get());
        _view = new FriendsView(FriendsTab::pending, nullptr, _window.get());
        _view->resize(_window->size());
        _window->show();
        connect(&FriendStore::instance(), &FriendStore::changed, this, [this] { report(); });
        // The notice bar changes without a store change: look at it on every event-loop turn.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { report(); });
        poll->start(50);
        emitDriverLine({{"ready", *userId}});
        report();
    }

    void run(const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == u"signin" && words.size() == 3)
            spawn(signIn(words[1], words[2]), this, QStringLiteral("sign-in"));
        else if (verb == u"add" && _view && words.size() == 2)
            add(words[1]);
        else if (verb == u"accept" && _view)
            acceptFirst();
        else if (verb == u"quit")
            quit();
        else
            emitDriverLine({{"error", "cannot run: " + line.toStdString()}});
    }

    void add(const QString& name) {
        _view->selectTab(FriendsTab::add);
        _view->usernameField()->setText(name);
        QTest::mouseClick(_view->findChild<QAbstractButton*>(QStringLiteral("friends_send_invite")),
                          Qt::LeftButton);
    }

    void acceptFirst() {
        _view->selectTab(FriendsTab::pending);
        const QList<Friend>& incoming = FriendStore::instance().incoming();
        RowListView* list = _view->list(FriendsTab::pending);
        const QRect spot = incoming.isEmpty() ? QRect() : list->hotspotRect("in_" + incoming[0].id, "accept");
        if (spot.isEmpty()) {
            emitDriverLine({{"error", "no incoming request to accept"}});
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot.center());
    }

    void report() {
        if (!_view || _view->isLoading())
            return;
        const FriendStore& store = FriendStore::instance();
        const Json state = {{"friends", namesOf(store.friends())},
                            {"incoming", namesOf(store.incoming())},
                            {"outgoing", namesOf(store.outgoing())},
                            {"badge", _view->pendingBadge()},
                            {"notice", _notices->isShowing() ? _notices->text() : QString()}};
        if (state == _lastReported)
            return;
        _lastReported = state;
        emitDriverLine(state);
    }

    void quit() {
        _window.reset();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }

    QString _coreUrl;
    std::unique_ptr<QWidget> _window;
    QPointer<FriendsView> _view;
    TransientNoticeHost* _notices = nullptr;
    Json _lastReported;
};

} // namespace

int main(int argc, char** argv) {
    return belmiq::testing::runDriverProcess(argc, argv, "friends_e2e_driver", [](const QString& server) {
        FriendsDriver driver(server);
        return QApplication::exec();
    });
}
