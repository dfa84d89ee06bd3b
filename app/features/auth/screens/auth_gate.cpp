#include "features/auth/screens/auth_gate.h"

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/push/push_service.h"
#include "core/services/pending_join.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/screens/login_screen.h"
#include "features/home/screens/home_screen.h"
#include "features/servers/screens/join_preview_screen.h"

#include <QVBoxLayout>

namespace belmiq {

namespace {

// Why the sign-in shows again when the session ended without the user signing out.
std::optional<QString> sessionEndedNotice() {
    if (!TokenManager::instance().sessionExpired())
        return std::nullopt;
    return l10n::tr(QStringLiteral("session_expired"));
}

} // namespace

AuthGate::AuthGate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("auth_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&TokenManager::instance(), &TokenManager::authStateChanged, this,
            [this](AuthStatus status) { showFor(status == AuthStatus::authenticated); });
    showFor(TokenManager::instance().hasAccessToken());
}

void AuthGate::showFor(bool authenticated) {
    QString key = QStringLiteral("login");
    if (authenticated) {
        const std::optional<QString> slug = PendingJoin::slug();
        key = slug ? QStringLiteral("join:") + *slug
                   : QStringLiteral("home:") + TokenManager::instance().currentUserId().value_or(QString());
    }
    if (key == _shownKey)
        return;
    _shownKey = key;
    // A notice belongs to the page that raised it: none follows a user onto the sign-in page
    // or into another account's home.
    TransientNoticeHost::dismissAll();
    QWidget* next = nullptr;
    if (!authenticated) {
        auto* pages = new Navigator;
        // The user whose session ended signs in again with the address already there.
        pages->push(new LoginScreen(sessionEndedNotice(), TokenManager::instance().expiredSessionEmail()));
        next = pages;
    } else if (const std::optional<QString> slug = PendingJoin::slug()) {
        next = new JoinPreviewScreen(*slug, PendingJoin::inviteCode(), PendingJoin::channelId());
    } else {
        // A different user gets a fresh home screen.
        next = signedInHome();
    }
    if (authenticated)
        afterNextFrame(this, [] {
            spawn(PushService::instance().registerTokenIfLoggedIn(), nullptr, QStringLiteral("registering for push"));
        });
    // The old page may be inside an action that is still running (a sign-in storing its
    // session); it goes once that action returns to the event loop.
    if (_current) {
        _current->hide();
        _current->deleteLater();
    }
    _current = next;
    layout()->addWidget(next);
}

} // namespace belmiq
