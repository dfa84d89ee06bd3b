/*
 * Takes an e-mail address, asks the core server for a reset link and then swaps the form for a
 * confirmation text. Enter and the button both lead to submit(), which checks the input and starts
 * the sendResetLink() coroutine. The outcome is kept in the busy flag, the sent flag and the error
 * text, and refresh() derives what shows from these three, so it has to run after they change.
 */
#include "features/auth/screens/forgot_password_screen.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/widgets/auth_form_parts.h"
#include "shared/widgets/busy_ring.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace belmiq {

namespace {

constexpr int kForgotPasswordColumnWidth = 400;

} // namespace

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent), _email(authField(QStringLiteral("forgot_password_email"), false)),
      _send(primaryButton(QStringLiteral("send_reset_link"))), _sendRing(busyRingIn(_send)), _error(new QLabel),
      _sentText(new QLabel) {
    setObjectName(QStringLiteral("forgot_password_screen"));
    auto* subtitle = new QLabel;
    QLabel* caption = fieldCaption(QStringLiteral("forgot_password_email_caption"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _error->setObjectName(QStringLiteral("forgot_password_error"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
    _sentText->setObjectName(QStringLiteral("reset_link_sent"));
    _sentText->setAlignment(Qt::AlignCenter);
    _sentText->setWordWrap(true);
    _sentText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::success().name()));
    QPushButton* back = textButton(QStringLiteral("back_to_login"));

    // Caption and input are hidden together through this one block once the link was sent.
    _field = fieldBlock(caption, _email);

    const AuthPage page = buildAuthPage(this, QStringLiteral("forgot_password"), subtitle, kForgotPasswordColumnWidth);
    for (QWidget* part : std::initializer_list<QWidget*>{_sentText, _field, _send, _error})
        page.card->addWidget(part);
    page.card->addWidget(back, 0, Qt::AlignCenter);

    connect(_email, &QLineEdit::returnPressed, this, &ForgotPasswordScreen::submit);
    connect(_send, &QPushButton::clicked, this, &ForgotPasswordScreen::submit);
    connect(back, &QPushButton::clicked, this, [this] {
        // pop() takes the top page off, so a click that comes while another page is on top must
        // not pop that one.
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });
    l10n::followLanguage(this, [this, subtitle, caption, back] {
        subtitle->setText(l10n::tr(QStringLiteral("forgot_password")));
        caption->setText(l10n::tr(QStringLiteral("email")));
        _sentText->setText(l10n::tr(QStringLiteral("reset_link_sent")));
        back->setText(l10n::tr(QStringLiteral("back_to_login")));
        refresh();
    });
    captureAuthEvent(QStringLiteral("password_reset_requested_viewed"));
}

void ForgotPasswordScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAuthBackdrop(painter, rect());
}

// A sent link hides the form and also an error. While busy the button stays in place but is
// disabled and loses its label, which leaves room for the ring inside it.
void ForgotPasswordScreen::refresh() {
    _sentText->setVisible(_sent);
    _field->setVisible(!_sent);
    _send->setVisible(!_sent);
    _send->setEnabled(!_busy);
    _send->setText(_busy ? QString() : l10n::tr(QStringLiteral("send_reset_link")));
    _sendRing->setVisible(_busy);
    _error->setVisible(!_sent && _errorText.has_value());
    _error->setText(_errorText.value_or(QString()));
}

void ForgotPasswordScreen::submit() {
    // Enter in the field does not go through the disabled button, so the guard against a second
    // request has to stand here.
    if (_busy || _sent)
        return;
    const QString email = _email->text().trimmed();
    if (email.isEmpty()) {
        captureAuthEvent(QStringLiteral("password_reset_request_failed"), {{"reason", "email_missing"}});
        _errorText = l10n::tr(QStringLiteral("enter_email"));
        refresh();
        return;
    }
    spawn(sendResetLink(email), this, QStringLiteral("requesting a password reset"));
}

// The address is taken by value: the coroutine keeps its own copy while it waits for the answer.
QCoro::Task<> ForgotPasswordScreen::sendResetLink(QString email) {
    QPointer<ForgotPasswordScreen> self(this);
    _busy = true;
    _errorText.reset();
    _sent = false;
    refresh();
    captureAuthEvent(QStringLiteral("password_reset_requested"));
    // Kept in a local until the wait is over, because the screen may be gone by then and its
    // members with it.
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        Json body = {{"email", email.toStdString()}};
        co_await api->post(QStringLiteral("/auth/password-reset"), std::move(body));
        captureAuthEvent(QStringLiteral("password_reset_request_success"));
    } catch (const ApiException& error) {
        captureAuthEvent(QStringLiteral("password_reset_request_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        // Status 429 means too many requests, which gets its own text. The string is stored
        // already translated, so a later language change does not reword it.
        failure = l10n::tr(error.status == 429 ? QStringLiteral("password_reset_rate_limited")
                                               : QStringLiteral("password_reset_failed"));
    } catch (...) {
        captureAuthEvent(QStringLiteral("password_reset_request_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        failure = l10n::tr(QStringLiteral("password_reset_failed"));
    }
    if (!self)
        co_return;
    _busy = false;
    // No failure means sent: the two results exclude each other, and only a failure leaves the
    // form up for another try.
    _sent = !failure;
    _errorText = failure;
    refresh();
}

} // namespace belmiq
