#include "shared/widgets/password_visibility_toggle.h"

#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"

namespace belmiq {

PasswordVisibilityToggle::PasswordVisibilityToggle(QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("password_visibility_toggle"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    connect(this, &QToolButton::toggled, this, &PasswordVisibilityToggle::retranslate);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void PasswordVisibilityToggle::retranslate() {
    setText(isChecked() ? QStringLiteral("🙈") : QStringLiteral("👁"));
    setToolTip(l10n::tr(isChecked() ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
    setAccessibleName(toolTip());
}

} // namespace belmiq
