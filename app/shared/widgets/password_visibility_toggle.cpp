/*
 * Keeps the eye button's icon, tooltip and accessible name in step with its checked state, and
 * places the button inside a password field. The checked state is the only state kept, and the
 * field's echo mode is not touched here.
 */
#include "shared/widgets/password_visibility_toggle.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace belmiq {

PasswordVisibilityToggle::PasswordVisibilityToggle(QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("password_visibility_toggle"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    connect(this, &QToolButton::toggled, this, &PasswordVisibilityToggle::retranslate);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void PasswordVisibilityToggle::embedIn(QLineEdit* field) {
    constexpr int kEndGap = 4;
    setParent(field);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(0, 0, kEndGap, 0);
    layout->addStretch();
    layout->addWidget(this);
    // The text margin reserves the button's hinted width plus the gap, so a 24-pixel hint keeps 28
    // pixels free. The side is chosen once, from the field's direction at this call.
    const int room = sizeHint().width() + kEndGap;
    if (field->isRightToLeft())
        field->setTextMargins(room, 0, 0, 0);
    else
        field->setTextMargins(0, 0, room, 0);
}

void PasswordVisibilityToggle::retranslate() {
    setIcon(homeIcon(isChecked() ? HomeIcon::eyeOff : HomeIcon::eye, AppColors::textSecondary(), 18));
    setToolTip(l10n::tr(isChecked() ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
    setAccessibleName(toolTip());
}

} // namespace belmiq
