#include "shared/widgets/password_visibility_toggle.h"

#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"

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
    const int room = sizeHint().width() + kEndGap;
    if (field->isRightToLeft())
        field->setTextMargins(room, 0, 0, 0);
    else
        field->setTextMargins(0, 0, room, 0);
}

void PasswordVisibilityToggle::retranslate() {
    setText(isChecked() ? QStringLiteral("🙈") : QStringLiteral("👁"));
    setToolTip(l10n::tr(isChecked() ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
    setAccessibleName(toolTip());
}

} // namespace belmiq
