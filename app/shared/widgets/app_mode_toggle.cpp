/*
 * Draws the mode switch and wraps it in two forms of toggle, plus a bar that shows the compact
 * one. The compact form starts a mode change itself and takes its state from the controller's
 * announcements. The expanded form merely reports the wish to its owner and waits for setRivovur.
 * In both, _isRivovur is the state that refresh copies into the switch, texts and colours.
 */
#include "shared/widgets/app_mode_toggle.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/services/community_ws_pool.h"
#include "core/services/rivovur_service.h"
#include "core/utils/spawn.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Names the mode a click leads to, not the present one.
QString modeToggleTooltip(bool isRivovur) {
    return l10n::tr(isRivovur ? QStringLiteral("app_mode_switch_to_core") : QStringLiteral("app_mode_switch_to_rivovur"));
}

} // namespace

QColor rivovurAmber() {
    // fromRgba reads the alpha from the top byte, so FF makes the colour opaque.
    return QColor::fromRgba(0xFFD97706);
}

ModeSwitch::ModeSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("app_mode_switch"));
}

void ModeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? rivovurAmber() : AppColors::onSurface24());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = track.height() - 4;
    // At the preferred 44 x 24 the track is 42 x 22 and the thumb 18 wide, with its left edge at 3
    // when off and at 23 when on.
    const QRectF thumb(on ? track.right() - diameter - 2 : track.left() + 2, track.top() + 2, diameter, diameter);
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb);
    const qreal inset = diameter * 0.2;
    paintHomeIcon(painter, on ? HomeIcon::serverRack : HomeIcon::cloud, thumb.adjusted(inset, inset, -inset, -inset),
                  on ? rivovurAmber() : AppColors::textTertiary());
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::primary(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

// Leaves _title, _hint and _onChanged empty, so the other methods must test _compact or the
// callback before they use them. The switch is made without a parent; the layout adopts it.
AppModeToggle::AppModeToggle(QWidget* parent)
    : QWidget(parent), _compact(true), _isRivovur(AppModeController::notifiedMode() == AppMode::rivovur),
      _switch(new ModeSwitch) {
    setObjectName(QStringLiteral("app_mode_toggle"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_switch);
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
            [this](AppMode mode) { setRivovur(mode == AppMode::rivovur); });
    // The switch rebuilds the root view, this toggle with it, before it first waits: it belongs to
    // the app-wide controller, and nothing of the toggle is touched once it has begun.
    connect(_switch, &QAbstractButton::clicked, this, [](bool on) {
        // A checkable button flips before it emits clicked, so `on` is already the wanted state.
        QCoro::Task<> switching = setMode(on ? AppMode::rivovur : AppMode::core);
        spawn(std::move(switching), &AppModeController::instance(), QStringLiteral("switching the app mode"));
    });
    l10n::followLanguage(this, [this] { refresh(); });
}

// The whole card is clickable: the switch reports through its clicked signal, the rest of the card
// through mouseReleaseEvent.
AppModeToggle::AppModeToggle(bool isRivovur, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _compact(false), _isRivovur(isRivovur), _onChanged(std::move(onChanged)),
      _switch(new ModeSwitch), _title(new QLabel), _hint(new QLabel) {
    setObjectName(QStringLiteral("app_mode_toggle"));
    setCursor(Qt::PointingHandCursor);
    _title->setObjectName(QStringLiteral("app_mode_title"));
    QFont titleFont = _title->font();
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    _hint->setObjectName(QStringLiteral("app_mode_hint"));
    _hint->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(_title);
    text->addWidget(_hint);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addLayout(text, 1);
    layout->addWidget(_switch, 0, Qt::AlignVCenter);
    connect(_switch, &QAbstractButton::clicked, this, [this] {
        // The click has already flipped the button, so this puts the owner's value back. With the
        // value off, a click shows on, is set back to off and asks the owner for true. setChecked
        // does not emit clicked, hence no loop.
        _switch->setChecked(_isRivovur); // the owner decides; its answer comes back through setRivovur
        if (_onChanged)
            _onChanged(!_isRivovur);
    });
    l10n::followLanguage(this, [this] { refresh(); });
}

// Does not call _onChanged, so the owner can call this from within that callback without a loop.
void AppModeToggle::setRivovur(bool isRivovur) {
    _isRivovur = isRivovur;
    refresh();
}

void AppModeToggle::refresh() {
    _switch->setChecked(_isRivovur);
    setToolTip(modeToggleTooltip(_isRivovur));
    _switch->setToolTip(toolTip());
    _switch->setAccessibleName(toolTip());
    // The labels below exist in the expanded form alone and are null here.
    if (_compact)
        return;
    _title->setText(l10n::tr(_isRivovur ? QStringLiteral("app_mode_rivovur") : QStringLiteral("app_mode_core")));
    // The empty style sheet takes the amber off again when the mode goes back to core.
    _title->setStyleSheet(_isRivovur ? QStringLiteral("color: %1;").arg(rivovurAmber().name()) : QString());
    _hint->setText(l10n::tr(_isRivovur ? QStringLiteral("app_mode_rivovur_hint") : QStringLiteral("app_mode_core_hint")));
    _hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    update();
}

void AppModeToggle::paintEvent(QPaintEvent*) {
    if (_compact)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_isRivovur) {
        QColor wash = rivovurAmber();
        wash.setAlphaF(0.1);
        painter.setBrush(wash);
        painter.setPen(QPen(rivovurAmber(), 1));
    } else {
        painter.setBrush(AppColors::inputFill());
        painter.setPen(QPen(AppColors::divider(), 1));
    }
    painter.drawRoundedRect(box, 12, 12);
}

// Handles clicks on the card beside the switch. The button accepts its own mouse events, so a
// click on it does not arrive here and report twice. A release outside the card cancels the click.
void AppModeToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (!_compact && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onChanged)
        _onChanged(!_isRivovur);
    QWidget::mouseReleaseEvent(event);
}

// Static and with its argument by value, so the coroutine holds nothing of the toggle that started
// it and can outlive it. It compares with the controller's current mode, whereas the toggles
// display the announced one.
QCoro::Task<> AppModeToggle::setMode(AppMode mode) {
    if (mode == AppModeController::current())
        co_return;
    // The root view follows the announced mode and builds the new mode's root from scratch,
    // so every screen of the old mode goes.
    if (mode == AppMode::core) {
        // The pool's connections are dropped before the exit is awaited, so they are not left open
        // while it is under way.
        CommunityWsPool::instance().disconnectAll();
        co_await RivovurService::exitToCore();
    } else {
        co_await RivovurService::enterRivovurMode();
    }
}

AppModeToggleBar::AppModeToggleBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("app_mode_toggle_bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->addWidget(new AppModeToggle, 0, Qt::AlignCenter);
    // Either change can alter the answer of showsRailToggle, so both lead to refresh, and the call
    // below sets the first state.
    connect(&AppModeController::instance(), &AppModeController::hideRailToggleChanged, this, &AppModeToggleBar::refresh);
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this, &AppModeToggleBar::refresh);
    refresh();
}

void AppModeToggleBar::refresh() {
    // A bar built without a parent would appear as a window of its own here, since the constructor
    // already calls this.
    setVisible(AppModeController::showsRailToggle());
}

} // namespace belmiq
