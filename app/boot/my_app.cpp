/*
 * Builds the root view and picks the screen it opens with. MyApp places the page stack in the
 * e-mail banner host, that host in a column below the update banner, and the column in the Sparks
 * host. The gate is the first page; it builds its screen through buildViewOrError, so a screen
 * that throws is replaced by an error box, and it builds anew when the app mode changes.
 */
#include "boot/my_app.h"

#include "boot/visible_error_widget.h"
#include "core/config/app_mode_controller.h"
#include "core/services/pending_join.h"
#include "core/utils/navigator.h"
#include "core/utils/transient_notice.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/services/email_verification.h"
#include "features/auth/widgets/verify_email_banner.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "features/rivovur/widgets/rivovur_connect_panel.h"
#include "features/servers/screens/join_preview_screen.h"
#include "features/sparks/widgets/sparks_strike_host.h"
#include "shared/widgets/update_banner.h"

#include <QVBoxLayout>

namespace belmiq {

AuthOrEmailFlowGate::AuthOrEmailFlowGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("auth_or_email_flow_gate"));
    // refresh adds its view to this layout, so the layout has to exist before the first call
    // below.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
            &AuthOrEmailFlowGate::refresh);
    refresh();
}

void AuthOrEmailFlowGate::refresh() {
    // Deleting the old view also takes it out of the layout; on the first call the pointer is null
    // and nothing happens.
    delete _current;
    _current = buildViewOrError([]() -> QWidget* {
        // Self-hosted mode wins over a waiting join, and the sign-in gate is the fallback.
        if (AppModeController::isRivovur())
            return new RivovurGate;
        if (const auto slug = PendingJoin::slug())
            return new JoinPreviewScreen(*slug, PendingJoin::inviteCode(), PendingJoin::channelId());
        return new AuthGate;
    });
    layout()->addWidget(_current);
}

MyApp::MyApp(QWidget* parent)
    : QWidget(parent)
    , _pages(new Navigator)
    , _gate(new AuthOrEmailFlowGate) {
    setObjectName(QStringLiteral("my_app"));
    setWindowTitle(QStringLiteral("Belmiq"));
    // The login screen offers the self-hosted way in inline; built only when it is chosen.
    LoginScreen::setConnectPanelFactory([] { return new RivovurConnectPanel; });
    // Deep links and the way out of self-hosted mode restart this stack.
    _pages->makeRoot();
    _pages->push(_gate);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new UpdateBanner);
    // Stretch 1 gives the pages the height that the update banner leaves.
    columnLayout->addWidget(new VerifyEmailBannerHost(EmailVerification::instance(), _pages), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SparksStrikeHost(column));
    // The app-wide notice bar, over everything the window shows.
    new TransientNoticeHost(this);
}

} // namespace belmiq
