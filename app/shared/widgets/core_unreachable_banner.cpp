/*
 * Draws a rounded orange warning with a title, a message and two text buttons, and keeps its texts
 * in step with the latest health state and the language. setState() stores the state and calls
 * retranslate(), which a language change calls too, so both go through one path. Clicks run the
 * callbacks given to the constructor.
 */
#include "shared/widgets/core_unreachable_banner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "shared/widgets/app_mode_toggle.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QColor bannerOrange() {
    // The value reads as AARRGGBB: alpha 255, red 255, green 152, blue 0.
    return QColor::fromRgba(0xFFFF9800);
}

// The button comes without text, icon or parent: retranslate() sets the text, the constructor the
// icon, and the layout it is added to gives it its parent. `colour` loses any alpha through
// name(), while the disabled colour keeps its own through HexArgb.
QPushButton* compactTextButton(const QString& objectName, const QColor& colour) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 2px 6px; border: none; background: transparent; }"
                                         "QPushButton:hover { text-decoration: underline; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(colour.name(), AppColors::onSurface38().name(QColor::HexArgb)));
    return button;
}

} // namespace

// The host alone decides the text. Reachability is not looked at, so the message stays the same
// while a retry is being checked.
QString coreUnreachableMessage(const CoreHealthState& state) {
    return l10n::tr(state.host.isEmpty() ? QStringLiteral("core_unconfigured") : QStringLiteral("core_unreachable_short"));
}

CoreUnreachableBanner::CoreUnreachableBanner(std::function<void()> onRetry, std::function<void()> onUseRivovur,
                                             QWidget* parent)
    : QWidget(parent), _title(new QLabel), _message(new QLabel),
      _retry(compactTextButton(QStringLiteral("core_unreachable_retry"), AppColors::onSurface())),
      _useRivovur(compactTextButton(QStringLiteral("core_unreachable_use_rivovur"), rivovurAmber())) {
    setObjectName(QStringLiteral("core_unreachable_banner"));
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(bannerOrange().name()));
    _message->setObjectName(QStringLiteral("core_unreachable_message"));
    _message->setWordWrap(true);
    auto* glyph = new QLabel;
    glyph->setPixmap(homeIcon(HomeIcon::cloudOff, bannerOrange(), 20).pixmap(20, 20));
    _retry->setIcon(homeIcon(HomeIcon::refresh, AppColors::onSurface(), 16));
    _useRivovur->setIcon(homeIcon(HomeIcon::serverRack, rivovurAmber(), 16));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(_title);
    text->addWidget(_message);
    auto* top = new QHBoxLayout;
    top->addWidget(glyph, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(_retry);
    actions->addWidget(_useRivovur);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->addLayout(top);
    layout->addLayout(actions);
    // The callback moves into the connection and lives as long as it does. Calling an empty
    // std::function throws, so a banner built without a callback has a button that does nothing.
    connect(_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    connect(_useRivovur, &QPushButton::clicked, this, [onUseRivovur = std::move(onUseRivovur)] {
        if (onUseRivovur)
            onUseRivovur();
    });
    l10n::followLanguage(this, [this] { retranslate(); });
}

void CoreUnreachableBanner::setState(const CoreHealthState& state) {
    _state = state;
    retranslate();
}

void CoreUnreachableBanner::retranslate() {
    _title->setText(l10n::tr(QStringLiteral("core_unreachable")));
    _message->setText(coreUnreachableMessage(_state));
    _retry->setText(l10n::tr(QStringLiteral("retry")));
    // Retry stays disabled while a check runs, so clicks cannot start a second one; it comes back
    // with the next setState() that carries another reachability.
    _retry->setEnabled(_state.reachability != CoreReachability::checking);
    _useRivovur->setText(l10n::tr(QStringLiteral("core_unreachable_use_rivovur")));
}

void CoreUnreachableBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = bannerOrange();
    fill.setAlphaF(0.1);
    QColor border = bannerOrange();
    border.setAlphaF(0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget. At 200 x 80 the path runs from 0.5 to 199.5 and the stroke covers 0 to 200; without
    // the inset its outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace belmiq
