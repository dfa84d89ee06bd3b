#include "features/sparks/services/sparks_shell.h"

#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"
#include "features/sparks/models/sparks_events.h"
#include "features/sparks/widgets/my_sparks_tab.h"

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
        notice.action = [this, server] { openServerSparks(server); };
        notice.durationMs = 0;
        break;
    }
    showTransientNotice(notice);
}

void SparksShell::openServerSparks(const Server&) {
    openMySparks();
}

void SparksShell::openMySparks() {
    if (_dialog) {
        _dialog->raise();
        _dialog->activateWindow();
        return;
    }
    _dialog = showMySparksDialog(&_host);
}

} // namespace belmiq
