/*
 * Asks for the current password, a new one and its repetition, and posts the change to the server.
 * submit does the local checks and spawns send, which awaits the answer and then shows an error or
 * a notice, emits finished(true) and takes the page off the navigator. _busy spans the request: it
 * disables the button, blocks the Return key and swaps the button's text. mayPop answers false in
 * every state.
 */
#include "features/rivovur/screens/rivovur_change_password_screen.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/rivovur/widgets/rivovur_form_widgets.h"
#include "shared/widgets/password_visibility_toggle.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kChangePasswordColumnWidth = 420;

// A missing code becomes an empty string, matches none of the cases and falls through to the
// server's own text. If that is empty too, the general error prefix stands alone, so the user
// always gets some message.
QString passwordChangeRefusal(const ApiException& error) {
    const QString code = error.code.value_or(QString());
    if (code == u"INVALID_CREDENTIALS")
        return l10n::tr(QStringLiteral("rivovur_current_password_wrong"));
    if (code == u"PASSWORD_TOO_SHORT")
        return l10n::tr(QStringLiteral("password_too_short"));
    if (code == u"PASSWORD_TOO_LONG")
        return l10n::tr(QStringLiteral("password_too_long"));
    return error.error.isEmpty() ? l10n::tr(QStringLiteral("error_prefix")) : error.error;
}

QLineEdit* passwordField(const QString& objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

// The client is passed as a function and fetched only when a request is sent, so the screen does
// not hold on to one chosen at construction. An empty function is replaced by the community
// client.
RivovurChangePasswordScreen::RivovurChangePasswordScreen(std::function<std::shared_ptr<ApiClient>()> api,
                                                         QWidget* parent)
    : QWidget(parent),
      _api(api ? std::move(api) : [] { return ApiConfig::instance().communityApi(); }),
      _explanation(new QLabel), _current(passwordField(QStringLiteral("rivovur_current_password"))),
      _next(passwordField(QStringLiteral("rivovur_new_password"))),
      _confirm(passwordField(QStringLiteral("confirm_password"))), _toggle(new PasswordVisibilityToggle),
      _button(new QPushButton), _errorLabel(new QLabel) {
    setObjectName(QStringLiteral("rivovur_change_password_screen"));
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("rivovur_change_password_title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    _explanation->setWordWrap(true);
    _explanation->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    _errorLabel->setObjectName(QStringLiteral("rivovur_change_password_error"));
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
    _errorLabel->hide();
    _button->setObjectName(QStringLiteral("rivovur_change_password"));

    auto* column = new QWidget;
    column->setMaximumWidth(kChangePasswordColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addWidget(_explanation);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(_current, 1);
    currentRow->addWidget(_toggle);
    layout->addLayout(currentRow);
    layout->addWidget(_next);
    layout->addWidget(_confirm);
    layout->addWidget(_button);
    layout->addWidget(_errorLabel);
    layout->addStretch();
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    // QHBoxLayout centres a widget whose maximum width is smaller than its cell. A cell 1000
    // pixels wide leaves (1000 - 420) / 2 = 290 on each side, while a narrower window simply
    // shrinks the column.
    centring->addWidget(column);
    auto* scroll = plainScrollArea(centre);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title);
    outer->addWidget(scroll, 1);

    // One toggle drives all three fields, although it sits next to the first.
    connect(_toggle, &QToolButton::toggled, this, [this](bool shown) {
        for (QLineEdit* field : {_current, _next, _confirm})
            field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Return moves on through the fields and submits only from the last one. qOverload<> picks the
    // setFocus without arguments, since the name is overloaded.
    connect(_current, &QLineEdit::returnPressed, _next, qOverload<>(&QWidget::setFocus));
    connect(_next, &QLineEdit::returnPressed, _confirm, qOverload<>(&QWidget::setFocus));
    // A disabled button does not stop the Return key, so _busy is tested here to keep a second
    // request from starting.
    connect(_confirm, &QLineEdit::returnPressed, this, [this] {
        if (!_busy)
            submit();
    });
    connect(_button, &QPushButton::clicked, this, &RivovurChangePasswordScreen::submit);
    l10n::followLanguage(this, [this, title] {
        title->setText(l10n::tr(QStringLiteral("rivovur_change_password")));
        retranslate();
    });
}

QCoro::Task<bool> RivovurChangePasswordScreen::mayPop() {
    co_return false;
}

void RivovurChangePasswordScreen::retranslate() {
    _explanation->setText(l10n::tr(QStringLiteral("rivovur_must_change_password")));
    _current->setPlaceholderText(l10n::tr(QStringLiteral("rivovur_current_password")));
    _next->setPlaceholderText(l10n::tr(QStringLiteral("rivovur_new_password")));
    _confirm->setPlaceholderText(l10n::tr(QStringLiteral("confirm_password")));
    // Also run by setBusy, so a language change during a request keeps the ellipsis instead of
    // bringing the label back.
    _button->setText(_busy ? QStringLiteral("…") : l10n::tr(QStringLiteral("rivovur_change_password")));
}

void RivovurChangePasswordScreen::setBusy(bool busy) {
    _busy = busy;
    _button->setEnabled(!busy);
    retranslate();
}

void RivovurChangePasswordScreen::setError(std::optional<QString> error) {
    _error = std::move(error);
    showRivovurText(_errorLabel, _error);
}

void RivovurChangePasswordScreen::submit() {
    const QString next = _next->text();
    // Both limits are inclusive: 7 is refused, 8 and 256 pass, 257 is refused. QString::size
    // counts UTF-16 code units, so a character outside the basic plane counts as two.
    if (next.size() < 8)
        return setError(l10n::tr(QStringLiteral("password_too_short")));
    if (next.size() > 256)
        return setError(l10n::tr(QStringLiteral("password_too_long")));
    // Compared after the length checks, so a new password that is too short is reported as such
    // even when the repetition differs. These early returns happen before _busy is set.
    if (next != _confirm->text())
        return setError(l10n::tr(QStringLiteral("passwords_no_match")));
    setBusy(true);
    setError(std::nullopt);
    // The texts are read now and passed by value, so typing during the request does not change
    // what is sent.
    spawn(send(_current->text(), next), this, QStringLiteral("changing the password"));
}

QCoro::Task<> RivovurChangePasswordScreen::send(QString current, QString next) {
    QPointer<RivovurChangePasswordScreen> self(this);
    // The local shared_ptr keeps the client alive until the request ends, even if the screen is
    // destroyed while it waits.
    std::shared_ptr<ApiClient> api = _api();
    Json body = {{"current_password", current.toStdString()}, {"new_password", next.toStdString()}};
    const QString path = QStringLiteral("/auth/change-password");
    std::optional<QString> failure;
    try {
        co_await api->post(path, std::move(body));
    } catch (const ApiException& error) {
        failure = passwordChangeRefusal(error);
    } catch (const std::exception& error) {
        failure = l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    // Without the screen there is nowhere to show an outcome, so an error is dropped silently and
    // a success brings no notice.
    if (!self)
        co_return;
    // The fields keep their contents, so the user can correct one and send again.
    if (failure) {
        setError(failure);
        setBusy(false);
        co_return;
    }
    showTransientNotice(l10n::tr(QStringLiteral("rivovur_password_changed")));
    emit finished(true);
    // Directly connected slots run inside the emit and may destroy this screen, so it is checked
    // again before this is used.
    if (!self)
        co_return;
    // A slot may already have navigated away. Popping only while this page is on top keeps another
    // page from being removed in its place.
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

} // namespace belmiq
