/*
 * Turns gift events into notices and opens community wallets, keeping one wallet dialog at a time.
 * An event that parses becomes a gift, whose server id is looked up in the list fetched at that
 * moment. A match gives the notice an action that ends in openServerSparks().
 */
#include "features/sparks/services/sparks_shell.h"

#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"
#include "features/sparks/models/sparks_events.h"
#include "features/sparks/widgets/server_wallet_tab.h"
#include "features/sparks/widgets/sparks_icons.h"

namespace belmiq {

namespace {
constexpr int kGiftNoticeMs = 6000;
} // namespace

SparksShell::SparksShell(QWidget& host, ServerList servers, QObject* parent)
    : QObject(parent ? parent : &host)
    , _host(host)
    , _servers(std::move(servers)) {}

void SparksShell::showGiftEvent(const Json& event) {
    if (const std::optional<SparksGift> gift = SparksGift::fromEvent(event))
        showGift(*gift);
}

void SparksShell::showGift(const SparksGift& gift) {
    TransientNotice notice;
    notice.text = gift.message();
    notice.durationMs = kGiftNoticeMs;
    for (const Server& server : _servers()) {
        if (server.id != gift.serverId)
            continue;
        // With a way to the community, the notice waits for the user.
        notice.actionLabel = l10n::tr(QStringLiteral("sparks_gift_open"));
        // The action holds its own copy of the server, because the list being walked is a
        // temporary that is gone once the loop ends.
        notice.action = [this, server] { openServerSparks(server); };
        notice.durationMs = 0;
        break;
    }
    showTransientNotice(notice, sparksGiftNoticeIcon());
}

void SparksShell::openServerSparks(const Server& server) {
    // One community's wallet at a time: another community's takes its place.
    if (_serverDialog && _serverDialog->property("serverId").toString() == server.id) {
        _serverDialog->raise();
        _serverDialog->activateWindow();
        return;
    }
    if (_serverDialog)
        _serverDialog->close();
    _serverDialog = showServerSparksDialog(&_host, server);
    // The id stored here is what the next call compares, to tell whether the open dialog already
    // shows the wanted community.
    _serverDialog->setProperty("serverId", server.id);
}

} // namespace belmiq
