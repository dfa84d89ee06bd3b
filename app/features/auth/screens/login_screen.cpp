/*
 * Signs a user in by password, SSO or guest session, registers new accounts and offers the way to
 * a self-hosted server, on one card. The constructor builds the widgets of the sign-in and the
 * sign-up form once; handlers then change state fields and call refresh(), which derives texts,
 * visibility and enabling from them. The requests are coroutines that set the busy flag before
 * they first wait and touch the screen afterwards only if a QPointer shows that it still exists.
 * Registration ends by running the password sign-in on the same fields.
 */
#include "features/auth/screens/login_screen.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/models/username_rule.h"
#include "core/services/core_client.h"
#include "core/services/pending_referral.h"
#include "core/services/rivovur_server_store.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/secure_storage.h"
#include "core/utils/spawn.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/default_avatar.h"
#include "features/auth/services/email_verification.h"
#include "features/auth/services/guest_accounts.h"
#include "features/auth/services/session_sockets.h"
#include "features/auth/services/sso_controller.h"
#include "features/auth/utils/sign_in_validation.h"
#include "features/auth/widgets/auth_form_parts.h"
#include "features/auth/widgets/guest_rate_limit_notice.h"
#include "features/auth/widgets/resend_confirmation.h"
#include "shared/widgets/app_mode_toggle.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/core_unreachable_banner.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/password_visibility_toggle.h"
#include "shared/widgets/steady_column.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kLoginCardMaxWidth = 480;

// The static inside the function is made on first use, so a caller may set it at any point of
// start-up. It is returned by reference because setConnectPanelFactory() assigns through it; until
// then it is empty and tests false.
LoginScreen::ConnectPanelFactory& connectPanelFactory() {
    static LoginScreen::ConnectPanelFactory factory;
    return factory;
}

// Shown once per run: without a keyring the session lives in memory only.
bool keyringNoteShown = false;

QLabel* fieldErrorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::danger().name()));
    label->hide();
    return label;
}

// With a text, two lines of equal stretch keep it in the middle; with null, a single line fills
// the row.
QWidget* dividerWithText(QLabel* text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const auto line = [] {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::HLine);
        frame->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::divider().name()));
        return frame;
    };
    layout->addWidget(line(), 1);
    if (text) {
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textTertiary().name()));
        layout->addWidget(text);
        layout->addWidget(line(), 1);
    }
    return row;
}

// The terms text: its two links open the pages, a click anywhere else flips the check box.
class TermsLabel : public QLabel {
public:
    explicit TermsLabel(std::function<void()> onTap) : _onTap(std::move(onTap)) {
        setWordWrap(true);
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        setCursor(Qt::PointingHandCursor);
        // Qt sends an empty link when the pointer leaves one, so the flag follows the pointer both
        // ways.
        connect(this, &QLabel::linkHovered, this, [this](const QString& link) { _overLink = !link.isEmpty(); });
        connect(this, &QLabel::linkActivated, this, [this](const QString& path) {
            // The links hold only a path such as /terms; the host part comes from the environment
            // at the moment of the click.
            openUrl(env(QStringLiteral("APP_URL")) + path, this);
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base class goes first, since it is what turns a release over a link into
        // linkActivated. The check after it keeps that same click from also flipping the check
        // box.
        QLabel::mouseReleaseEvent(event);
        if (!_overLink && event->button() == Qt::LeftButton && isEnabled() && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
    bool _overLink = false;
};

// The translated parts are escaped because the label reads rich text: an ampersand or angle
// bracket in a translation would otherwise be taken for markup. The three values go into one arg()
// call, so a percent sign in one of them is not mistaken for a placeholder.
QString termsRichText() {
    const auto link = [](const QString& path, const QString& key) {
        return QStringLiteral("<a href=\"%1\" style=\"color:%2;\">%3</a>")
            .arg(path, AppColors::primary().name(), l10n::tr(key).toHtmlEscaped());
    };
    return l10n::tr(QStringLiteral("agree_to_terms_prefix")).toHtmlEscaped() + QLatin1Char(' ') +
           link(QStringLiteral("/terms"), QStringLiteral("terms_link")) + QLatin1Char(' ') +
           l10n::tr(QStringLiteral("and")).toHtmlEscaped() + QLatin1Char(' ') +
           link(QStringLiteral("/privacy"), QStringLiteral("privacy_link"));
}

// A missing key and a JSON null both give nullopt, so the caller has a single test for "no token".
std::optional<QString> tokenOf(const Json& answer, const char* key) {
    const auto value = answer.find(key);
    if (value == answer.end() || value->is_null())
        return std::nullopt;
    return jsonToQString(*value);
}

// Only the status of this read counts, not its value: an entry that does not exist still proves
// that the storage can be reached.
QCoro::Task<bool> keyringMissing() {
    const SecureStorage::ReadResult probe = co_await SecureStorage::instance().read(QStringLiteral("keyring_probe"));
    co_return probe.status == SecureStorage::Status::Unavailable;
}

} // namespace

// Has to be set before a screen first shows the self-hosted side: refresh() builds the panel then
// and keeps it, so a factory set later does not replace a panel already made.
void LoginScreen::setConnectPanelFactory(ConnectPanelFactory factory) {
    connectPanelFactory() = std::move(factory);
}

LoginScreen::LoginScreen(std::optional<QString> message, std::optional<QString> email, QWidget* parent)
    : QWidget(parent)
    , _message(std::move(message)) {
    setObjectName(QStringLiteral("login_screen"));
    // Comes before buildCard(), which hands the controller to the SSO buttons. The callbacks share
    // the busy flag and the message line with the password form, so a running SSO sign-in locks
    // the fields as well.
    _sso = SsoController::create(this, SsoMode::signIn,
                                 {[this](bool busy) {
                                      _busy = busy;
                                      refresh();
                                  },
                                  [this](std::optional<QString> message) {
                                      _message = std::move(message);
                                      refresh();
                                  },
                                  {},
                                  {}});
    buildCard();
    if (email)
        _email->setText(*email);
    // A change of the server's reachability locks or frees the form without any action by the
    // user.
    connect(&CoreHealth::instance().state(), &ObservableValueBase::changed, this, &LoginScreen::refresh);
    l10n::followLanguage(this, [this] { refresh(); });
    captureAuthEvent(QStringLiteral("auth_screen_viewed"), {{"mode", "login"}});
    spawn(CoreHealth::instance().probe(), this, QStringLiteral("probing the core server"));
    // The flag is tested twice. Here it saves the probe; in the callback it covers another login
    // screen that showed the note while this probe was waiting. Since the flag is set only when
    // the note appears, a run with a working keyring probes again for each new screen.
    if (!keyringNoteShown)
        spawn<bool>(keyringMissing(), this, QStringLiteral("looking for the keyring"), [this](bool missing) {
            if (!missing || keyringNoteShown)
                return;
            keyringNoteShown = true;
            _keyringNote->show();
        });
}

LoginScreen::~LoginScreen() = default;

// Creates the widgets of both forms at once, while refresh() decides which of them show. The
// e-mail and password inputs are shared, so what was typed survives a change of form, and the
// sign-in after a registration reads it from there.
void LoginScreen::buildCard() {
    _subtitle = new QLabel;
    _subtitle->setObjectName(QStringLiteral("login_subtitle"));

    _banner = new CoreUnreachableBanner([this] { spawn(CoreHealth::instance().probe(true), this, QStringLiteral("probing the core server")); },
                                        [this] { spawn(selectRivovur(true), this, QStringLiteral("choosing a self-hosted server")); });
    _modeToggle = new AppModeToggle(false, [this](bool rivovur) {
        spawn(selectRivovur(rivovur), this, QStringLiteral("choosing the server kind"));
    });
    // Stays empty until refresh() first needs the panel for self-hosted servers.
    _connectSlot = new QWidget;
    _connectSlot->setObjectName(QStringLiteral("rivovur_connect_slot"));
    new QVBoxLayout(_connectSlot);
    _connectSlot->layout()->setContentsMargins(0, 0, 0, 0);

    // Fields
    _username = authField(QStringLiteral("login_username"), false);
    _email = authField(QStringLiteral("login_email"), false);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _password = authField(QStringLiteral("login_password"), true);
    _confirm = authField(QStringLiteral("login_confirm_password"), true);
    _passwordToggle = new PasswordVisibilityToggle;
    _confirmToggle = new PasswordVisibilityToggle;
    _usernameCaption = fieldCaption(QStringLiteral("login_username_caption"));
    _emailCaption = fieldCaption(QStringLiteral("login_email_caption"));
    _passwordCaption = fieldCaption(QStringLiteral("login_password_caption"));
    _confirmCaption = fieldCaption(QStringLiteral("login_confirm_caption"));
    _usernameError = fieldErrorLabel(QStringLiteral("username_error"));
    _emailError = fieldErrorLabel(QStringLiteral("email_error"));
    _passwordError = fieldErrorLabel(QStringLiteral("password_error"));
    _confirmError = fieldErrorLabel(QStringLiteral("confirm_password_error"));
    _passwordToggle->embedIn(_password);
    _confirmToggle->embedIn(_confirm);
    _usernameRow = fieldBlock(_usernameCaption, _username, _usernameError);
    QWidget* emailRow = fieldBlock(_emailCaption, _email, _emailError);
    QWidget* passwordRow = fieldBlock(_passwordCaption, _password, _passwordError);
    _confirmRow = fieldBlock(_confirmCaption, _confirm, _confirmError);

    _forgot = textButton(QStringLiteral("forgot_password"));
    _forgotRow = new QWidget;
    auto* forgotLayout = new QHBoxLayout(_forgotRow);
    forgotLayout->setContentsMargins(0, 0, 0, 0);
    forgotLayout->addStretch();
    forgotLayout->addWidget(_forgot);

    _terms = new QCheckBox;
    _terms->setObjectName(QStringLiteral("terms_checkbox"));
    _terms->setCursor(Qt::PointingHandCursor);
    // Clicking the words does the same as clicking the box, through toggle(), so the toggled
    // handler below runs either way.
    _termsText = new TermsLabel([this] { _terms->toggle(); });
    _termsText->setObjectName(QStringLiteral("terms_text"));
    _termsErrorLabel = fieldErrorLabel(QStringLiteral("terms_error"));
    _termsRow = new QWidget;
    auto* termsLayout = new QVBoxLayout(_termsRow);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    auto* termsLine = new QHBoxLayout;
    termsLine->addWidget(_terms, 0, Qt::AlignTop);
    termsLine->addWidget(_termsText, 1);
    termsLayout->addLayout(termsLine);
    termsLayout->addWidget(_termsErrorLabel);

    _signInButton = primaryButton(QStringLiteral("sign_in_button"));
    _registerButton = primaryButton(QStringLiteral("register_button"));
    _signInRing = busyRingIn(_signInButton);
    _registerRing = busyRingIn(_registerButton);

    _orLabel = new QLabel;
    _ssoButtons = new SsoButtons(_sso);
    _guest = new QPushButton;
    _guest->setObjectName(QStringLiteral("continue_as_guest"));
    _guest->setMinimumHeight(42);
    _guest->setCursor(Qt::PointingHandCursor);
    _guest->setIcon(homeIcon(HomeIcon::person, AppColors::onSurface(), 18));
    _guest->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed %1; border-radius: 10px; background: transparent;"
                                         " color: %2; font-weight: 600; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { color: %4; border-color: %4; }")
                              .arg(AppColors::onSurface38().name(QColor::HexArgb), AppColors::onSurface().name(),
                                   AppColors::hover().name(QColor::HexArgb), AppColors::onSurface24().name(QColor::HexArgb)));
    // The guest button sits in the same section as the SSO buttons, so hiding the section for
    // sign-up takes both away.
    _ssoSection = new QWidget;
    auto* ssoLayout = new QVBoxLayout(_ssoSection);
    ssoLayout->setContentsMargins(0, 4, 0, 0);
    ssoLayout->setSpacing(10);
    ssoLayout->addWidget(dividerWithText(_orLabel));
    ssoLayout->addWidget(_ssoButtons);
    ssoLayout->addWidget(_guest);

    _modeButton = textButton(QStringLiteral("sign_up_toggle"));

    _coreBody = new QWidget;
    auto* body = new QVBoxLayout(_coreBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(_usernameRow);
    body->addWidget(emailRow);
    body->addWidget(passwordRow);
    body->addWidget(_forgotRow);
    body->addWidget(_confirmRow);
    body->addWidget(_termsRow);
    body->addWidget(_signInButton);
    body->addWidget(_registerButton);
    body->addWidget(_ssoSection);
    body->addWidget(dividerWithText(nullptr));
    body->addWidget(_modeButton, 0, Qt::AlignCenter);

    // Two separate lines: the error line carries what stopped a registration, the message line
    // what came of sign-in, SSO or a guest start, or the text given to the constructor.
    _errorLine = new QLabel;
    _errorLine->setObjectName(QStringLiteral("login_error_line"));
    _messageLine = new QLabel;
    _messageLine->setObjectName(QStringLiteral("login_message_line"));
    for (QLabel* line : {_errorLine, _messageLine}) {
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
    }
    _messageExtras = new QWidget;
    _messageExtrasLayout = new QVBoxLayout(_messageExtras);
    _messageExtrasLayout->setContentsMargins(0, 0, 0, 0);
    // refresh() only sets the text of this note. Showing it is left to the keyring probe in the
    // constructor, so a refresh never brings it up.
    _keyringNote = new QLabel;
    _keyringNote->setObjectName(QStringLiteral("keyring_note"));
    _keyringNote->setAlignment(Qt::AlignCenter);
    _keyringNote->setWordWrap(true);
    _keyringNote->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textTertiary().name()));
    _keyringNote->hide();

    // The sign-in form fits a 720 high window without scrolling, with the keyring note and a
    // message line showing; the note stands under the card.
    const AuthPage page = buildAuthPage(this, QStringLiteral("login"), _subtitle, kLoginCardMaxWidth);
    _scroll = page.scroll;
    _column = page.column;
    for (QWidget* part : std::initializer_list<QWidget*>{_banner, _modeToggle, _connectSlot, _coreBody, _errorLine,
                                                         _messageLine, _messageExtras})
        page.card->addWidget(part);
    _column->body()->addWidget(_keyringNote);

    connect(_passwordToggle, &QToolButton::toggled, this,
            [this](bool shown) { _password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(_confirmToggle, &QToolButton::toggled, this,
            [this](bool shown) { _confirm->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    // textEdited fires for typing but not for setText(), so filling in the address from the
    // constructor does not start validation.
    connect(_username, &QLineEdit::textEdited, this, [this] { clearServerError(&FieldErrors::username); });
    connect(_email, &QLineEdit::textEdited, this, [this] { clearServerError(&FieldErrors::email); });
    connect(_password, &QLineEdit::textEdited, this, &LoginScreen::onPasswordEdited);
    // The server never refuses this field by itself, so there is no stored refusal to forget, only
    // the comparison to repeat.
    connect(_confirm, &QLineEdit::textEdited, this, [this] {
        if (_submitted)
            validateRegisterForm();
    });
    // Enter walks down the form: user name, e-mail, password. From the password it submits when
    // signing in, but goes on to the confirmation when signing up, and Enter there submits.
    connect(_username, &QLineEdit::returnPressed, _email, qOverload<>(&QWidget::setFocus));
    connect(_email, &QLineEdit::returnPressed, _password, qOverload<>(&QWidget::setFocus));
    connect(_password, &QLineEdit::returnPressed, this, [this] {
        if (_signUp)
            _confirm->setFocus();
        else
            startSignIn();
    });
    connect(_confirm, &QLineEdit::returnPressed, this, &LoginScreen::startRegister);
    connect(_signInButton, &QPushButton::clicked, this, &LoginScreen::startSignIn);
    connect(_registerButton, &QPushButton::clicked, this, &LoginScreen::startRegister);
    connect(_forgot, &QPushButton::clicked, this, [this] {
        // Outside a page stack there is no navigator, and the click does nothing.
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new ForgotPasswordScreen);
    });
    connect(_terms, &QCheckBox::toggled, this, [this](bool accepted) {
        // Ticking the box takes the complaint away at once. Unticking does not bring it up; that
        // waits for the next attempt to register.
        if (accepted && _termsError) {
            _termsError = false;
            refresh();
        }
    });
    connect(_guest, &QPushButton::clicked, this,
            [this] { spawn(continueAsGuest(), this, QStringLiteral("starting a guest session")); });
    connect(_modeButton, &QPushButton::clicked, this, [this] { setSignUp(!_signUp); });
}

// Only a server known to be unreachable counts. Any other state leaves the form usable, so a probe
// still running does not hold the user up.
bool LoginScreen::coreUnreachable() const {
    return CoreHealth::instance().state().value().reachability == CoreReachability::unreachable;
}

bool LoginScreen::blocked() const {
    return _busy || coreUnreachable();
}

// Checked here because Enter in the password field arrives without passing the button. A QCoro
// task runs at once up to its first wait, so the busy flag is already set when spawn() gets the
// task, and a second press finds the form blocked.
void LoginScreen::startSignIn() {
    if (!blocked() && !_signUp)
        spawn(signInWithPassword(), this, QStringLiteral("signing in"));
}

void LoginScreen::startRegister() {
    if (!blocked() && _signUp)
        spawn(registerAccount(), this, QStringLiteral("registering"));
}

// Drops the messages, refusals and waits that belong to the form being left, but keeps the typed
// text. `from` goes to analytics only and may be null, in which case the property is left out.
void LoginScreen::setSignUp(bool signUp, const char* from) {
    _signUp = signUp;
    _message.reset();
    _guestWait.reset();
    _errorText.reset();
    _termsError = false;
    _fieldErrors = {};
    _resend = false;
    for (QLabel* error : {_usernameError, _emailError, _passwordError, _confirmError})
        error->hide();
    Json properties = {{"mode", signUp ? "signup" : "login"}};
    if (from)
        properties["from"] = from;
    captureAuthEvent(QStringLiteral("auth_screen_viewed"), std::move(properties));
    refresh();
    // Comes after refresh(), which has just changed the rows that show and with them the height to
    // centre.
    _column->recentre();
}

// A change of a field forgets the server's refusal of it; the form shows its errors again
// when it was submitted once or a refusal was on screen.
void LoginScreen::clearServerError(std::optional<QString> FieldErrors::*field) {
    // Has to be read before the next line clears it. The member pointer picks the field, so one
    // function serves user name, e-mail and password.
    const bool hadRefusal = (_fieldErrors.*field).has_value();
    _fieldErrors.*field = std::nullopt;
    if (_submitted || hadRefusal)
        validateRegisterForm();
}

void LoginScreen::onPasswordEdited() {
    clearServerError(&FieldErrors::password);
}

// The form's own check wins over a server refusal of the same field. A refusal still stored also
// makes the result false, so a value the server turned down cannot be sent again until that field
// is edited.
bool LoginScreen::validateRegisterForm() {
    const auto show = [](QLabel* label, const std::optional<QString>& local, const std::optional<QString>& server) {
        const std::optional<QString> error = local ? local : server;
        label->setText(error.value_or(QString()));
        label->setVisible(error.has_value());
        return !error.has_value();
    };
    bool valid = show(_usernameError, usernameFieldError(_username->text(), l10n::tr), _fieldErrors.username);
    // show() stands to the left of && so that it runs even when an earlier field failed. With an
    // empty user name and a bad address both errors appear; the other way round, evaluation would
    // stop at the first.
    valid = show(_emailError, registerEmailError(_email->text()), _fieldErrors.email) && valid;
    valid = show(_passwordError, registerPasswordError(_password->text()), _fieldErrors.password) && valid;
    valid = show(_confirmError, passwordConfirmError(_password->text(), _confirm->text()), std::nullopt) && valid;
    return valid;
}

// Brings the whole card in line with the state fields and the current language. It may be called
// at any time and as often as needed; a new state field that affects the card has to be read here
// or in refreshMessages().
void LoginScreen::refresh() {
    const bool isBlocked = blocked();
    const bool unreachable = coreUnreachable();
    _subtitle->setText(l10n::tr(_rivovur  ? QStringLiteral("rivovur_connect_cta")
                                : _signUp ? QStringLiteral("create_account")
                                          : QStringLiteral("sign_in")));
    _banner->setVisible(!_rivovur && unreachable);
    _banner->setState(CoreHealth::instance().state().value());
    _modeToggle->setRivovur(_rivovur);
    // Built on first need and then kept, so switching back and forth finds the same panel again.
    // Without a factory the slot is shown empty.
    if (_rivovur && !_connectPanel && connectPanelFactory()) {
        _connectPanel = connectPanelFactory()();
        _connectSlot->layout()->addWidget(_connectPanel);
    }
    _connectSlot->setVisible(_rivovur);
    _coreBody->setVisible(!_rivovur);

    _usernameRow->setVisible(_signUp);
    _confirmRow->setVisible(_signUp);
    _termsRow->setVisible(_signUp);
    _registerButton->setVisible(_signUp);
    _forgotRow->setVisible(!_signUp);
    _signInButton->setVisible(!_signUp);
    _ssoSection->setVisible(!_signUp);
    // Only the sign-in form clears these labels here. In sign-up their visibility belongs to
    // validateRegisterForm(), and a refresh must not wipe the errors it has just shown.
    if (!_signUp)
        for (QLabel* error : {_usernameError, _emailError, _passwordError, _confirmError})
            error->hide();

    for (QWidget* control : std::initializer_list<QWidget*>{_username, _email, _password, _confirm, _forgot,
                                                            _signInButton, _registerButton, _terms, _termsText, _guest})
        control->setEnabled(!isBlocked);
    _ssoButtons->setBlocked(isBlocked);
    // Depends on the busy flag alone: with the server unreachable the user can still change
    // between the forms, but not while a request is using the fields.
    _modeButton->setEnabled(!_busy);

    _usernameCaption->setText(l10n::tr(QStringLiteral("username")));
    _emailCaption->setText(l10n::tr(QStringLiteral("email")));
    _passwordCaption->setText(l10n::tr(QStringLiteral("password")));
    _confirmCaption->setText(l10n::tr(QStringLiteral("confirm_password")));
    _forgot->setText(l10n::tr(QStringLiteral("forgot_password")));
    // The label gives way to the ring while busy. Both buttons get this treatment, though only the
    // one of the current form is visible.
    _signInButton->setText(_busy ? QString() : l10n::tr(QStringLiteral("sign_in")));
    _registerButton->setText(_busy ? QString() : l10n::tr(QStringLiteral("register")));
    _signInRing->setVisible(_busy);
    _registerRing->setVisible(_busy);
    _termsText->setText(termsRichText());
    _termsErrorLabel->setText(l10n::tr(QStringLiteral("must_accept_terms")));
    _termsErrorLabel->setVisible(_termsError);
    _orLabel->setText(l10n::tr(QStringLiteral("or_continue_with")));
    _guest->setText(QLatin1Char(' ') + l10n::tr(QStringLiteral("continue_as_guest"))); // apart from its icon
    _modeButton->setText(l10n::tr(_signUp ? QStringLiteral("already_have_account") : QStringLiteral("no_account")));
    _keyringNote->setText(l10n::tr(QStringLiteral("session_not_kept_no_keyring")));
    refreshMessages();
}

void LoginScreen::refreshMessages() {
    _errorLine->setText(_errorText.value_or(QString()));
    _errorLine->setVisible(_errorText.has_value());
    _errorLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
    // A message carries no mark of success or failure, so it is recognised by its text. These two
    // show in the success colour and everything else in the danger colour; a new success message
    // has to be added here.
    const bool good = _message && (*_message == l10n::tr(QStringLiteral("check_email")) ||
                                   *_message == l10n::tr(QStringLiteral("account_created_signin")));
    _messageLine->setText(_message.value_or(QString()));
    _messageLine->setVisible(_message.has_value());
    _messageLine->setStyleSheet(QStringLiteral("color: %1;").arg((good ? AppColors::success() : AppColors::danger()).name()));

    const QString resendEmail = _email->text().trimmed();
    // Names what the extra widgets were built from, so that they are rebuilt only when that
    // changes and not on each refresh. A guest wait of 90 gives "wait:90:" followed by the busy
    // flag; an offer to resend adds "|resend:" and the address. The busy flag takes part because
    // the notice gets its callback only while nothing is running.
    const QString extrasKey = (_guestWait ? QStringLiteral("wait:%1:%2").arg(_guestWait->count()).arg(_busy) : QString()) +
                              (_resend && _message ? QStringLiteral("|resend:") + resendEmail : QString());
    if (extrasKey != _shownExtrasKey) {
        _shownExtrasKey = extrasKey;
        // takeAt() hands over the layout item but leaves its widget alone, so both are deleted
        // here.
        while (QLayoutItem* item = _messageExtrasLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (_guestWait) {
            std::function<void()> createAccount;
            if (!_busy)
                createAccount = [this] {
                    _guestWait.reset();
                    _message.reset();
                    setSignUp(true, "guest_rate_limited");
                };
            _messageExtrasLayout->addWidget(new GuestRateLimitNotice(*_guestWait, std::move(createAccount)));
        }
        if (_resend && _message)
            _messageExtrasLayout->addWidget(new ResendConfirmation(resendEmail, QStringLiteral("login")));
    }
    _messageExtras->setVisible(!extrasKey.isEmpty());

    const std::optional<QString> revealed = _errorText ? _errorText : _message;
    // Scrolls only when the text differs from the last one revealed. Otherwise a refresh for some
    // other reason, such as a health change, would pull the view away from where the user has
    // scrolled.
    if (revealed != _lastRevealed) {
        _lastRevealed = revealed;
        if (revealed) {
            // Waits for the event loop, so that the layout can give the newly shown lines their
            // place before the scroll area looks for them. With `this` as context the call is
            // dropped if the screen goes first.
            QTimer::singleShot(0, this, [this] {
                _scroll->ensureWidgetVisible(_messageExtras->isVisible() ? _messageExtras : _messageLine);
            });
        }
    }
}

QCoro::Task<> LoginScreen::selectRivovur(bool rivovur) {
    QPointer<LoginScreen> self(this);
    // A self-hosted server chosen before switches the whole app over at once. Without one, the
    // choice only turns this card to the connect panel, and picking the other side turns it back.
    if (rivovur && RivovurServerStore::instance().lastSelectedUrl()) {
        co_await AppModeToggle::setMode(AppMode::rivovur);
        co_return;
    }
    if (!self)
        co_return;
    _rivovur = rivovur;
    _message.reset();
    _errorText.reset();
    refresh();
    _column->recentre();
}

QCoro::Task<> LoginScreen::continueAsGuest() {
    QPointer<LoginScreen> self(this);
    _busy = true;
    _message.reset();
    _guestWait.reset();
    refresh();
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument and hides the free function.
    const GuestStart start = co_await belmiq::continueAsGuest(QStringLiteral("auth_screen"));
    if (!self)
        co_return;
    if (!start.ok) {
        // A failure shows one of two things: a rate limit gives the wait notice, anything else a
        // message. On success both stay empty.
        _guestWait = start.retryAfter;
        if (!start.retryAfter)
            _message = guestStartFailureMessage(start);
    }
    _busy = false;
    refresh();
}

QCoro::Task<> LoginScreen::signInWithPassword() {
    QPointer<LoginScreen> self(this);
    _busy = true;
    _message.reset();
    _resend = false;
    refresh();
    captureAuthEvent(QStringLiteral("login_submitted"));
    // The fields are read before the first wait, while the screen is certain to exist.
    Json body = {{"email", _email->text().trimmed().toStdString()}, {"password", _password->text().toStdString()}};
    // The outcome collects in these locals, since the handlers below may run after the screen is
    // gone.
    std::optional<QString> message;
    bool resend = false;
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        const Json answer = co_await api->post(QStringLiteral("/auth/login"), std::move(body));
        const std::optional<QString> access = tokenOf(answer, "access_token");
        // Within this block `refresh` is the token and hides the member function of that name.
        const std::optional<QString> refresh = tokenOf(answer, "refresh_token");
        if (access && refresh) {
            // Read before the session is stored: from then on the gate may replace this screen.
            const bool avatarDue = self && _pendingAvatar;
            if (self)
                _pendingAvatar = false;
            // From here to the end of the try block no member may be used. A change of the sign-in
            // state makes AuthGate drop this screen with deleteLater(), so it can vanish during
            // any of the waits that follow.
            co_await TokenManager::instance().setTokens(*access, *refresh);
            const auto user = answer.find("user");
            Json success = Json::object();
            if (user != answer.end() && user->is_object()) {
                EmailVerification::instance().apply(*user);
                // The property is reported only when the server sent a real boolean; otherwise it
                // is left out instead of being sent as false.
                if (user->contains("email_verified") && (*user)["email_verified"].is_boolean())
                    success["email_verified"] = (*user)["email_verified"];
            }
            captureAuthEvent(QStringLiteral("login_success"), std::move(success));
            if (avatarDue) {
                const QString avatarSeed = randomAvatarSeed();
                co_await giveDefaultAvatar(avatarSeed);
            }
            CoreHealth::instance().reportSuccess();
            co_await connectSessionSockets();
        }
    } catch (const ApiException& error) {
        // A refusal is still an answer, so for the health state the server counts as reachable
        // even though the sign-in failed.
        CoreHealth::instance().reportSuccess();
        captureAuthEvent(QStringLiteral("login_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}, {"status", error.status}});
        message = signInRefusedMessage(error);
        // Both have to match: a 403 with another code, or with none, shows its message without the
        // offer to resend the mail.
        resend = error.status == 403 && error.code == u"EMAIL_NOT_VERIFIED";
    } catch (const NetworkException& error) {
        // Reported first, because the message two lines down is worded from the health state that
        // this updates.
        CoreHealth::instance().reportFailure(error);
        captureAuthEvent(QStringLiteral("login_failed"), {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        message = coreUnreachableMessage(CoreHealth::instance().state().value());
    } catch (...) {
        captureAuthEvent(QStringLiteral("login_failed"), {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        message = l10n::tr(QStringLiteral("invalid_credentials"));
    }
    if (!self)
        co_return;
    if (message) {
        _message = message;
        _resend = resend;
    }
    _busy = false;
    refresh();
}

QCoro::Task<> LoginScreen::registerAccount() {
    QPointer<LoginScreen> self(this);
    // Submitted once, the form checks every later edit, so no error outlives its cause.
    _submitted = true;
    // Runs before the check box is looked at, so field errors and the missing consent show
    // together after one press.
    const bool valid = validateRegisterForm();
    if (!valid || !_terms->isChecked()) {
        _termsError = !_terms->isChecked();
        if (!_terms->isChecked())
            captureAuthEvent(QStringLiteral("signup_failed"), {{"reason", "terms_not_accepted"}, {"stage", "client"}});
        refresh();
        co_return;
    }
    _busy = true;
    _message.reset();
    _errorText.reset();
    _termsError = false;
    // Refusals from the last attempt are dropped only now, after validation has had its chance to
    // stop on them.
    _fieldErrors = {};
    refresh();
    captureAuthEvent(QStringLiteral("signup_submitted"));
    Json body = {{"email", _email->text().trimmed().toStdString()},
                 {"username", _username->text().trimmed().toStdString()},
                 {"password", _password->text().toStdString()}};
    // The code is cleared only after the server accepted the registration, so a failed attempt
    // still has it for the next one.
    if (const std::optional<QString> referral = PendingReferral::code())
        body["referral_code"] = referral->toStdString();
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        const Json answer = co_await api->post(QStringLiteral("/auth/register"), std::move(body));
        PendingReferral::clear();
        captureAuthEvent(QStringLiteral("signup_success"), {{"provider", "email"}});
        if (!self)
            co_return;
        // Picked up by signInWithPassword() once it receives tokens. If the sign-in right after
        // this fails, for instance because the address is not confirmed yet, the flag stays set
        // and a later sign-in on this screen gives the avatar.
        _pendingAvatar = true;
        // Only a literal true counts; a missing or false value is treated as an account that can
        // sign in straight away.
        const bool mailSent = answer.is_object() && answer.contains("email_verification_required") &&
                              answer["email_verification_required"] == true;
        _message = l10n::tr(mailSent ? QStringLiteral("check_email") : QStringLiteral("account_created_signin"));
        // The card turns to the sign-in form first, so the ring and any failure of the coming
        // sign-in appear there.
        _signUp = false;
        refresh();
        // It handles the failures of its own request, so a refused sign-in does not reach the
        // handlers below and is not counted as a failed sign-up.
        co_await signInWithPassword();
    } catch (const ApiException& error) {
        CoreHealth::instance().reportSuccess();
        // The server's own code is preferred. Without one, a 409 becomes "409_duplicate" and any
        // other status the sanitised error text.
        QString reason = error.code.value_or(QString());
        if (reason.isEmpty())
            reason = error.status == 409 ? QStringLiteral("409_duplicate") : sanitizeAuthError(std::current_exception());
        captureAuthEvent(QStringLiteral("signup_failed"), {{"reason", reason.toStdString()}, {"stage", "server"}});
        if (self) {
            const RegisterRefusal refusal = registerRefusal(error);
            // The refusal is split into what belongs under a field and what goes on the general
            // error line. Validation runs again right after to put the first part on screen; the
            // second appears with the refresh() at the end.
            _fieldErrors = {refusal.username, refusal.email, refusal.password};
            _errorText = refusal.errorLine;
            validateRegisterForm();
        }
    } catch (const NetworkException& error) {
        CoreHealth::instance().reportFailure(error);
        captureAuthEvent(QStringLiteral("signup_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}, {"stage", "server"}});
        if (self)
            _errorText = coreUnreachableMessage(CoreHealth::instance().state().value());
    } catch (const std::exception& error) {
        captureAuthEvent(QStringLiteral("signup_failed"),
                         {{"reason", sanitizeAuthError(std::current_exception()).toStdString()}, {"stage", "server"}});
        if (self)
            _errorText = l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    // Checked once more because the screen may have gone during the sign-in awaited above or
    // during a failed request.
    if (!self)
        co_return;
    _busy = false;
    refresh();
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAuthBackdrop(painter, rect());
}

} // namespace belmiq
