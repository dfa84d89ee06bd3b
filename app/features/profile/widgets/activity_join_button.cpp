/*
 * A push button that starts a game join and shows its progress on itself. A click spawns join(),
 * which marks the button busy, awaits JoinLauncher and turns the outcome into a notice, or into
 * nothing when the game was launched. setBusy() is the single place where the flag, the enabled
 * state, the spinner and the icon change together.
 */
#include "features/profile/widgets/activity_join_button.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/activity/join_launcher.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/people_icons.h"

#include <QHBoxLayout>

namespace belmiq {

ActivityJoinButton::ActivityJoinButton(QString joinId, QWidget* parent)
    : QPushButton(l10n::tr(QStringLiteral("activity_join")), parent)
    , _joinId(std::move(joinId)) {
    setObjectName(QStringLiteral("activity_join"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
    setIcon(paintedIcon(16, [](QPainter& painter, const QRectF& box) {
        paintPeopleIcon(painter, PeopleIcon::gamepad, box, AppColors::primary());
    }));
    setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 10px;"
                       " font-weight: 600; } QPushButton:hover { background: %2; border-radius: 6px; }"
                       " QPushButton:disabled { color: %3; }")
            .arg(AppColors::primary().name(QColor::HexArgb), AppColors::hover().name(QColor::HexArgb),
                 AppColors::onSurface38().name(QColor::HexArgb)));
    // The layout holds just the spinner; text and icon are painted by the button.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    _spinner = new BusyRing(14);
    _spinner->hide();
    layout->addWidget(_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
    connect(this, &QPushButton::clicked, this,
            [this] { spawn(join(), this, QStringLiteral("joining a game")); });
}

void ActivityJoinButton::setBusy(bool busy) {
    _busy = busy;
    setEnabled(!busy);
    _spinner->setVisible(busy);
    // An icon size of zero hides the icon while the spinner turns; the label keeps its text.
    setIconSize(busy ? QSize(0, 0) : QSize(16, 16));
}

QCoro::Task<> ActivityJoinButton::join() {
    // join() is public, so a disabled button alone would not stop a second call during the wait.
    if (_busy)
        co_return;
    // Taken before the wait: the profile may be rebuilt or closed meanwhile, and then the button's
    // members must not be touched.
    StillShown shown(this);
    setBusy(true);
    QCoro::Task<JoinOutcome> joining = JoinLauncher::instance().join(_joinId);
    const JoinOutcome outcome = co_await std::move(joining);
    if (!shown)
        co_return;
    setBusy(false);
    switch (outcome) {
    case JoinOutcome::launched:
        break;
    case JoinOutcome::denied:
        showTransientNotice(l10n::tr(QStringLiteral("activity_join_denied")));
        break;
    case JoinOutcome::gone:
        showTransientNotice(l10n::tr(QStringLiteral("activity_join_unavailable")));
        break;
    case JoinOutcome::cannotOpen:
        showTransientNotice(l10n::tr(QStringLiteral("activity_join_no_client")));
        break;
    }
}

} // namespace belmiq
