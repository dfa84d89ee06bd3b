/*
 * Builds the registration form for one self-hosted server, checks it locally and sends it. The
 * server info decides the shape of the form: the invite field and the claim section exist only
 * when the server asks for or offers them, so their pointers stay null otherwise and are tested
 * before use. submit() runs validate() first and then spawns the base's authenticate() around
 * RivovurService::registerAccount; refused() shows what the server objected to. Local and server
 * errors share the same field keys, which link _fieldErrors to the labels in _errorLabels.
 */
#include "features/rivovur/screens/server_register_screen.h"

#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/rivovur_service.h"
#include "core/utils/spawn.h"
#include "features/rivovur/widgets/rivovur_form_widgets.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/password_visibility_toggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Both ends are allowed: names of 3 and 32 pass, 2 and 33 fail; passwords of 8 and 256 pass, 7 and
// 257 fail. Lengths are QString sizes, so a character outside the basic plane, such as an emoji,
// counts as two.
constexpr int kRegisterUsernameMin = 3;
constexpr int kRegisterUsernameMax = 32;
constexpr int kRegisterPasswordMin = 8;
constexpr int kRegisterPasswordMax = 256;

// The table holds translation keys, not texts, so that the static map does not freeze the language
// of its first use. USERNAME_TAKEN gives the text of "username_taken"; an unlisted or absent code
// yields an empty key and falls back to the server's text, then to a general one.
QString registerRefusalText(const ApiException& error) {
    static const QMap<QString, QString> keyByCode{
        {QStringLiteral("USERNAME_TAKEN"), QStringLiteral("username_taken")},
        {QStringLiteral("PASSWORD_TOO_SHORT"), QStringLiteral("password_too_short")},
        {QStringLiteral("PASSWORD_TOO_LONG"), QStringLiteral("password_too_long")},
        {QStringLiteral("REGISTRATION_CLOSED"), QStringLiteral("rivovur_registration_closed")},
        {QStringLiteral("INVITE_REQUIRED"), QStringLiteral("rivovur_invite_required")},
    };
    const QString key = keyByCode.value(error.code.value_or(QString()));
    if (!key.isEmpty())
        return l10n::tr(key);
    return error.error.isEmpty() ? l10n::tr(QStringLiteral("error_prefix")) : error.error;
}

} // namespace

ServerRegisterScreen::ServerRegisterScreen(RivovurServerInfo info, QString inviteCode,
                                           RivovurSessionCompletion onComplete, QWidget* parent)
    : RivovurAccountScreen(std::move(info), std::move(inviteCode), std::move(onComplete),
                           QStringLiteral("create_account"), QStringLiteral("rivovur_have_account"), parent),
      _fields(new QWidget), _username(rivovurPlainField(QStringLiteral("username"))), _password(new QLineEdit),
      _confirm(new QLineEdit) {
    setObjectName(QStringLiteral("server_register_screen"));
    setTitle(l10n::tr(QStringLiteral("create_account")));
    // The layout must exist before the first addField() call, which fetches it from _fields.
    auto* column = new QVBoxLayout(_fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    addField(_username, QStringLiteral("username"), QStringLiteral("username"));
    _password->setObjectName(QStringLiteral("password"));
    _confirm->setObjectName(QStringLiteral("confirm_password"));
    auto* toggle = new PasswordVisibilityToggle;
    for (QLineEdit* secret : {_password, _confirm})
        secret->setEchoMode(QLineEdit::Password);
    // The eye sits beside the first password field and governs both.
    addField(_password, QStringLiteral("password"), QStringLiteral("password"), toggle);
    addField(_confirm, QStringLiteral("confirm_password"), QStringLiteral("confirm"));
    // Tracks the bottom field of the Enter chain: the invite field when there is one, else the
    // confirmation. Enter submits there and moves the focus on elsewhere. The claim field is not
    // part of the chain.
    QLineEdit* last = _confirm;
    if (this->info().needsInvite()) {
        _invite = addField(rivovurPlainField(QStringLiteral("rivovur_invite_code")), QStringLiteral("rivovur_invite_code"),
                           QStringLiteral("invite_code"));
        _invite->setText(this->inviteCode());
        last = _invite;
    }
    // The section is built by hand, not with addField(), because its field, hint and error label
    // must hide together.
    if (this->info().claimAvailable) {
        _claimToggle = rivovurTextButton(QStringLiteral("rivovur_owner_claim"));
        column->addWidget(_claimToggle, 0, Qt::AlignLeft);
        _claimSection = new QWidget;
        auto* section = new QVBoxLayout(_claimSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(4);
        _claim = rivovurPlainField(QStringLiteral("rivovur_claim_token"));
        _claim->setPlaceholderText(l10n::tr(QStringLiteral("rivovur_claim_token")));
        section->addWidget(_claim);
        QLabel* hint = rivovurNoteLabel(QStringLiteral("rivovur_claim_hint"));
        hint->setText(l10n::tr(QStringLiteral("rivovur_claim_hint")));
        section->addWidget(hint);
        QLabel* claimError = rivovurErrorLabel(QStringLiteral("claim_token_error"));
        claimError->setAlignment(Qt::AlignLeft);
        section->addWidget(claimError);
        // Registered under the same key scheme as the other fields, so
        // setFieldError("claim_token", ...) finds this label.
        _errorLabels.insert(QStringLiteral("claim_token"), claimError);
        column->addWidget(_claimSection);
        connect(_claimToggle, &QPushButton::clicked, this, [this] { setClaimOpen(!_claimOpen); });
        // A claim is the only way into a closed server.
        setClaimOpen(this->info().isClosed());
    }
    setFields(_fields);

    connect(toggle, &QToolButton::toggled, this, [this](bool shown) {
        for (QLineEdit* secret : {_password, _confirm})
            secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(_username, &QLineEdit::returnPressed, _password, qOverload<>(&QWidget::setFocus));
    connect(_password, &QLineEdit::returnPressed, _confirm, qOverload<>(&QWidget::setFocus));
    if (_invite)
        connect(_confirm, &QLineEdit::returnPressed, _invite, qOverload<>(&QWidget::setFocus));
    connect(last, &QLineEdit::returnPressed, this, [this] {
        if (!isBusy())
            submit();
    });
    // Takes along the invite code as edited here, so a correction is not lost when the user
    // changes to the sign-in form; without an invite field the code passed in goes back unchanged.
    connect(link(), &QPushButton::clicked, this,
            [this] { switchForm(true, _invite ? _invite->text().trimmed() : this->inviteCode()); });
}

// Adds a row with the field and an optional widget beside it, then the field's error label below.
// The errorKey is the key that setFieldError() looks up, and the label's object name is built from
// it: "confirm" gives "confirm_error". Returns the field so that creating and storing it fit in
// one expression.
QLineEdit* ServerRegisterScreen::addField(QLineEdit* field, const QString& labelKey, const QString& errorKey,
                                          QWidget* trailing) {
    field->setPlaceholderText(l10n::tr(labelKey));
    QLabel* error = rivovurErrorLabel(errorKey + QStringLiteral("_error"));
    error->setAlignment(Qt::AlignLeft);
    _errorLabels.insert(errorKey, error);
    auto* column = qobject_cast<QVBoxLayout*>(_fields->layout());
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    if (trailing)
        row->addWidget(trailing);
    column->addLayout(row);
    column->addWidget(error);
    return field;
}

// Call only when the claim widgets were built, since they are used here without a null check.
// Closing hides the section but keeps its text, so a token typed before is still read by
// validate() and submit().
void ServerRegisterScreen::setClaimOpen(bool open) {
    _claimOpen = open;
    _claimToggle->setText(l10n::tr(QStringLiteral("rivovur_owner_claim")));
    _claimToggle->setIcon(
        homeIcon(open ? HomeIcon::expandLess : HomeIcon::expandMore, AppColors::primary(), 16));
    if (open && _claimSection->isHidden())
        _claimSection->show();
    else if (!open)
        _claimSection->hide();
}

void ServerRegisterScreen::setFieldError(const QString& field, const QString& message) {
    // Recorded even when no label has this key, so fieldErrors() also reports a field that the
    // form does not show.
    _fieldErrors.insert(field, message);
    if (QLabel* label = _errorLabels.value(field))
        showRivovurText(label, message);
}

void ServerRegisterScreen::clearFieldErrors() {
    _fieldErrors.clear();
    for (QLabel* label : std::as_const(_errorLabels))
        showRivovurText(label, std::nullopt);
}

// Checks run from top to bottom and stop at the first failure, so at most one field is marked.
// With the name " al " and a password of 5 characters, the name trims to 2 and only
// "username_invalid" is reported. Errors of an earlier attempt are cleared first, or they would
// remain beside fields that are now valid.
std::optional<QString> ServerRegisterScreen::validate() {
    clearFieldErrors();
    const qsizetype nameLength = _username->text().trimmed().size();
    const qsizetype passwordLength = _password->text().size();
    const QString claimToken = _claim ? _claim->text().trimmed() : QString();
    QString field;
    QString key;
    if (nameLength < kRegisterUsernameMin || nameLength > kRegisterUsernameMax)
        field = QStringLiteral("username"), key = QStringLiteral("username_invalid");
    else if (passwordLength < kRegisterPasswordMin)
        field = QStringLiteral("password"), key = QStringLiteral("password_too_short");
    else if (passwordLength > kRegisterPasswordMax)
        field = QStringLiteral("password"), key = QStringLiteral("password_too_long");
    else if (_confirm->text() != _password->text())
        field = QStringLiteral("confirm"), key = QStringLiteral("passwords_no_match");
    // A claim token stands in for the invite code.
    else if (_invite && _invite->text().trimmed().isEmpty() && claimToken.isEmpty())
        field = QStringLiteral("invite_code"), key = QStringLiteral("rivovur_invite_required");
    if (key.isEmpty())
        return std::nullopt;
    const QString message = l10n::tr(key);
    setFieldError(field, message);
    return message;
}

void ServerRegisterScreen::submit() {
    if (const std::optional<QString> invalid = validate())
        return setError(invalid);
    if (!mayUseCredentials())
        return;
    const QString url = info().url;
    const QString username = _username->text().trimmed();
    const QString password = _password->text();
    // A field that was not built contributes an empty string, the same as one left blank.
    const QString invite = _invite ? _invite->text().trimmed() : QString();
    const QString claim = _claim ? _claim->text().trimmed() : QString();
    spawn(authenticate(
              [url, username, password, invite, claim] {
                  return RivovurService::registerAccount(url, username, password, invite, claim);
              },
              username, QStringLiteral("rivovur register transport failure: ")),
          this, QStringLiteral("creating an account on a server"));
}

// The field gets the server's own words, while the form's general error gets the translated text
// for the code. Old marks are cleared first so that only this refusal shows.
void ServerRegisterScreen::refused(const ApiException& error) {
    clearFieldErrors();
    if (error.field && !error.field->isEmpty())
        setFieldError(*error.field, error.error);
    setError(registerRefusalText(error));
    // The message may sit on the claim field, which nobody would see in a folded section. The
    // toggle is tested because this code can also come back when no claim section was built.
    if (error.code == QStringLiteral("CLAIM_INVALID") && _claimToggle)
        setClaimOpen(true);
}

} // namespace belmiq
