#include "shared/widgets/update_banner.h"

#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

UpdateBanner::UpdateBanner(QWidget* parent, UpdateController* controller)
    : QWidget(parent)
    , _controller(controller ? controller : &UpdateController::instance())
    , _label(new QLabel(this))
    , _fallback(new QPushButton(this))
    , _install(new QPushButton(QStringLiteral("Restart & update"), this))
    , _dismiss(new QPushButton(QStringLiteral("\u2715"), this))
    , _progress(new QProgressBar(this)) {
    setObjectName(QStringLiteral("update_banner"));
    setMaximumHeight(72);
    _label->setObjectName(QStringLiteral("update_banner_label"));
    _fallback->setObjectName(QStringLiteral("update_banner_fallback"));
    _fallback->setCursor(Qt::PointingHandCursor);
    _install->setObjectName(QStringLiteral("update_banner_install"));
    _install->setCursor(Qt::PointingHandCursor);
    _dismiss->setObjectName(QStringLiteral("update_banner_dismiss"));
    _dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    _dismiss->setToolTip(QStringLiteral("Dismiss"));
    _dismiss->setFlat(true);
    _dismiss->setCursor(Qt::PointingHandCursor);
    _progress->setObjectName(QStringLiteral("update_banner_progress"));
    _progress->setFixedHeight(2);
    _progress->setTextVisible(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(_label, 1);
    row->addWidget(_fallback);
    row->addWidget(_install);
    row->addWidget(_dismiss);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(_progress);

    connect(_fallback, &QPushButton::clicked, this,
            [this] { openAppLink(fallbackUrl(_controller->state().channel)); });
    connect(_install, &QPushButton::clicked, this,
            [this] { spawn(_controller->install(), _controller, QStringLiteral("update install")); });
    connect(_dismiss, &QPushButton::clicked, this, [this] { _controller->dismiss(); });
    connect(_controller, &UpdateController::stateChanged, this, &UpdateBanner::refresh);
    refresh(_controller->state());
}

QString UpdateBanner::labelFor(const UpdateUiState& state) {
    switch (state.status) {
    case UpdateStatus::downloading: {
        if (state.progress <= 0.0)
            return QStringLiteral("Downloading update…");
        const long percent = std::lround(std::clamp(state.progress * 100.0, 0.0, 100.0));
        return QStringLiteral("Downloading update… %1%").arg(percent);
    }
    case UpdateStatus::ready:
        return QStringLiteral("A Belmiq update is ready to install.");
    case UpdateStatus::installing:
        return QStringLiteral("Installing update…");
    case UpdateStatus::stalled:
        return QStringLiteral("The update is taking longer than usual.");
    case UpdateStatus::available:
        return QStringLiteral("A new version of Belmiq is available.");
    case UpdateStatus::idle:
        break;
    }
    return {};
}

QUrl UpdateBanner::fallbackUrl(UpdateChannel channel) {
    if (channel == UpdateChannel::store)
        return QUrl(QStringLiteral("ms-windows-store://downloadsandupdates"));
    return QUrl(appBaseUrl() + QStringLiteral("/download"));
}

void UpdateBanner::refresh(const UpdateUiState& state) {
    setVisible(state.showBanner());
    _label->setText(labelFor(state));
    // What the app cannot install itself, or is slow to, the user can still fetch.
    _fallback->setText(state.channel == UpdateChannel::store ? QStringLiteral("Open Microsoft Store")
                                                             : QStringLiteral("Download it"));
    _fallback->setVisible(state.status == UpdateStatus::stalled || state.status == UpdateStatus::available);
    _install->setVisible(state.status == UpdateStatus::ready || state.status == UpdateStatus::stalled);
    _dismiss->setVisible(!state.mandatory && state.status != UpdateStatus::installing);
    _progress->setVisible(state.status == UpdateStatus::downloading);
    // Without a known fraction the bar runs without an end.
    _progress->setRange(0, state.progress > 0.0 ? 1000 : 0);
    _progress->setValue(int(std::lround(std::clamp(state.progress, 0.0, 1.0) * 1000)));
}

} // namespace belmiq
