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
#include "shared/widgets/plain_scroll_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kForgotPasswordColumnWidth = 400;

} // namespace

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent), _email(new QLineEdit), _send(new QPushButton), _error(new QLabel), _sentText(new QLabel) {
    setObjectName(QStringLiteral("forgot_password_screen"));
    auto* name = new QLabel(QStringLiteral("Belmiq"));
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = name->font();
    nameFont.setPixelSize(30);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    auto* subtitle = new QLabel;
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    _email->setObjectName(QStringLiteral("forgot_password_email"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _email->setMinimumHeight(40);
    _send->setObjectName(QStringLiteral("send_reset_link"));
    _send->setMinimumHeight(42);
    _send->setCursor(Qt::PointingHandCursor);
    _error->setObjectName(QStringLiteral("forgot_password_error"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
    _sentText->setObjectName(QStringLiteral("reset_link_sent"));
    _sentText->setAlignment(Qt::AlignCenter);
    _sentText->setWordWrap(true);
    _sentText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::success().name()));
    auto* back = new QPushButton;
    back->setObjectName(QStringLiteral("back_to_login"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);

    auto* column = new QWidget;
    column->setMaximumWidth(kForgotPasswordColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 48, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(name);
    layout->addWidget(subtitle);
    layout->addSpacing(12);
    layout->addWidget(_sentText);
    layout->addWidget(_email);
    layout->addWidget(_send);
    layout->addWidget(_error);
    layout->addWidget(back, 0, Qt::AlignCenter);
    layout->addStretch();
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->addWidget(column);
    auto* scroll = plainScrollArea(centre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(_email, &QLineEdit::returnPressed, this, &ForgotPasswordScreen::submit);
    connect(_send, &QPushButton::clicked, this, &ForgotPasswordScreen::submit);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });
    l10n::followLanguage(this, [this, subtitle, back] {
        subtitle->setText(l10n::tr(QStringLiteral("forgot_password")));
        _email->setPlaceholderText(l10n::tr(QStringLiteral("email")));
        _sentText->setText(l10n::tr(QStringLiteral("reset_link_sent")));
        back->setText(l10n::tr(QStringLiteral("back_to_login")));
        refresh();
    });
    captureAuthEvent(QStringLiteral("password_reset_requested_viewed"));
}

void ForgotPasswordScreen::refresh() {
    _sentText->setVisible(_sent);
    _email->setVisible(!_sent);
    _send->setVisible(!_sent);
    _send->setEnabled(!_busy);
    _send->setText(_busy ? QStringLiteral("…") : l10n::tr(QStringLiteral("send_reset_link")));
    _error->setVisible(!_sent && _errorText.has_value());
    _error->setText(_errorText.value_or(QString()));
}

void ForgotPasswordScreen::submit() {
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

QCoro::Task<> ForgotPasswordScreen::sendResetLink(QString email) {
    QPointer<ForgotPasswordScreen> self(this);
    _busy = true;
    _errorText.reset();
    _sent = false;
    refresh();
    captureAuthEvent(QStringLiteral("password_reset_requested"));
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        Json body = {{"email", email.toStdString()}};
        co_await api->post(QStringLiteral("/auth/password-reset"), std::move(body));
        captureAuthEvent(QStringLiteral("password_reset_request_success"));
    } catch (const ApiException& error) {
        captureAuthEvent(QStringLiteral("password_reset_request_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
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
    _sent = !failure;
    _errorText = failure;
    refresh();
}

} // namespace belmiq
