/*
 * Shows a framed warning with an accept button and ties it to the shared ClearTextPolicy, which
 * holds the decision. The constructor hides the frame if the policy already allows credentials for
 * the address. Accepting tells the policy, hides the frame and then signals the form.
 */
#include "features/rivovur/widgets/rivovur_plain_http_warning.h"

#include "core/api/clear_text_policy.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

RivovurPlainHttpWarning::RivovurPlainHttpWarning(QString serverUrl, QWidget* parent)
    : QFrame(parent), _serverUrl(std::move(serverUrl)), _text(new QLabel), _accept(new QPushButton) {
    setObjectName(QStringLiteral("rivovur_plain_http_warning"));
    // The selector names this object, so the border does not spread to the label and button
    // inside. It must match the object name set above.
    setStyleSheet(QStringLiteral("#rivovur_plain_http_warning { border: 1px solid %1; border-radius: 8px; }")
                      .arg(AppColors::warnFill().name(QColor::HexArgb)));
    _text->setObjectName(QStringLiteral("rivovur_plain_http_warning_text"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _accept->setObjectName(QStringLiteral("accept"));
    _accept->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(_text);
    column->addWidget(_accept, 0, Qt::AlignRight);
    // The policy hears of the acceptance before the signal goes out, so a slot that sends at once
    // does so after the confirmation.
    connect(_accept, &QPushButton::clicked, this, [this] {
        ClearTextPolicy::instance().confirmPlainAddress(QUrl(_serverUrl));
        hide();
        emit accepted();
    });
    l10n::followLanguage(this, [this] { retranslate(); });
    // An explicit hide() before the first show keeps the frame hidden when its parent is shown.
    if (isSettled())
        hide();
}

// Asked of the policy each time and not remembered here, so the answer does not depend on whether
// the frame is visible.
bool RivovurPlainHttpWarning::isSettled() const {
    return ClearTextPolicy::instance().allowsCredentials(QUrl(_serverUrl));
}

void RivovurPlainHttpWarning::retranslate() {
    _text->setText(l10n::trArgs(QStringLiteral("rivovur_plain_http_warning"),
                                {{QStringLiteral("host"), QUrl(_serverUrl).host()}}));
    _accept->setText(l10n::tr(QStringLiteral("accept")));
}

} // namespace belmiq
