/*
 * Offers a button that asks for the confirmation mail again and shows how that went. A click
 * starts send(), which moves the control through three flags (sending, failed, sent), and
 * refresh() derives from them what is visible and enabled. After a failure the button stays for
 * another try; after a success only the confirmation remains. The request may outlast the control,
 * so send() works on copies while it waits.
 */
#include "features/auth/widgets/resend_confirmation.h"

#include "core/analytics/analytics.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/email_verification.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

ResendConfirmation::ResendConfirmation(QString email, QString source, RequestResend request, QWidget* parent)
    : QWidget(parent), _email(std::move(email)), _source(std::move(source)),
      _request(request ? std::move(request) : RequestResend(requestConfirmationResend)), _button(new QPushButton),
      _failure(new QLabel), _done(new QLabel) {
    setObjectName(QStringLiteral("resend_confirmation"));
    _button->setObjectName(QStringLiteral("resend_confirmation_button"));
    _button->setCursor(Qt::PointingHandCursor);
    _failure->setObjectName(QStringLiteral("resend_confirmation_failed"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
    _done->setObjectName(QStringLiteral("confirmation_resent"));
    _done->setAlignment(Qt::AlignCenter);
    _done->setWordWrap(true);
    _done->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::success().name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
    layout->addWidget(_failure);
    layout->addWidget(_done);
    connect(_button, &QPushButton::clicked, this,
            [this] { spawn(send(), this, QStringLiteral("resending the confirmation mail")); });
    l10n::followLanguage(this, [this] {
        _button->setText(l10n::tr(QStringLiteral("resend_confirmation")));
        _failure->setText(l10n::tr(QStringLiteral("join_something_wrong")));
        _done->setText(l10n::tr(QStringLiteral("confirmation_resent")));
    });
    // Needed once at the start, as it hides the two result labels until there is a result.
    refresh();
}

// Call this after changing any of the flags. Sent wins over failed, so the error and the
// confirmation are never shown together.
void ResendConfirmation::refresh() {
    _button->setVisible(!_sent);
    _button->setEnabled(!_sending);
    _failure->setVisible(!_sent && _failed);
    _done->setVisible(_sent);
}

QCoro::Task<> ResendConfirmation::send() {
    // A blank address sends nothing, and a second call during a running request ends here, so
    // there is one request at a time.
    if (_email.trimmed().isEmpty() || _sending)
        co_return;
    // Members may be gone once the request suspends. The guard notices that, and the copies below
    // serve the request and both analytics events without touching the object.
    QPointer<ResendConfirmation> self(this);
    const QString source = _source;
    const QString email = _email;
    const RequestResend request = _request; // the frame keeps it should the control go meanwhile
    _sending = true;
    _failed = false;
    refresh();
    bool failed = false;
    try {
        co_await request(email);
        captureAuthEvent(QStringLiteral("email_confirmation_resent"), {{"source", source.toStdString()}});
    } catch (...) {
        captureAuthEvent(QStringLiteral("email_confirmation_resend_failed"),
                         {{"source", source.toStdString()},
                          {"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        failed = true;
    }
    // The events above are recorded even when the control is gone; from here on members are
    // written, which needs it alive.
    if (!self)
        co_return;
    _sending = false;
    _failed = failed;
    _sent = !failed;
    refresh();
}

} // namespace belmiq
