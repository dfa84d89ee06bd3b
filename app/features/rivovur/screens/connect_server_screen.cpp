/*
 * Turns a typed address or invite into a server the user can sign in to or register with.
 * connectServer is the hub: it splits the input, fetches the server's info, lets two helpers
 * settle certificate questions with the user, and leaves its outcome in _info or in _error and
 * _details. refresh and rebuildFound draw the widgets from those fields, so a change of state
 * shows only after they run. openLogin and openRegister hand _info and _inviteCode to a
 * surrounding flow host or, without one, to the navigator. The dialog functions at the end wrap a
 * screen and unpack the session it closes with.
 */
#include "features/rivovur/screens/connect_server_screen.h"

#include "core/api/trust_store.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/rivovur_service.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"
#include "features/rivovur/widgets/certificate_trust_dialogs.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "shared/widgets/rivovur_dialog_shell.h"
#include "shared/widgets/rivovur_flow_host.h"
#include "features/rivovur/widgets/rivovur_form_widgets.h"
#include "features/rivovur/widgets/rivovur_server_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QString selfHostGuideAddress() {
    return QStringLiteral("https://") + QLatin1String(kProductWebDomain) + QStringLiteral("/self-host");
}

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// kind added later. unknown leaves the switch and gets the generic key.
QString connectMessageKey(NetworkFailureKind kind) {
    switch (kind) {
    case NetworkFailureKind::dns:
        return QStringLiteral("rivovur_err_dns");
    case NetworkFailureKind::refused:
        return QStringLiteral("rivovur_err_refused");
    case NetworkFailureKind::tls:
        return QStringLiteral("rivovur_err_tls");
    case NetworkFailureKind::tlsHandshake:
        return QStringLiteral("rivovur_err_tls_handshake");
    case NetworkFailureKind::timeout:
        return QStringLiteral("rivovur_err_timeout");
    case NetworkFailureKind::notBelmiq:
        return QStringLiteral("rivovur_err_not_belmiq");
    case NetworkFailureKind::notRivovur:
        return QStringLiteral("rivovur_err_not_rivovur");
    case NetworkFailureKind::http:
        return QStringLiteral("rivovur_err_http");
    case NetworkFailureKind::unknown:
        break;
    }
    return QStringLiteral("rivovur_err_unknown");
}

QString connectHostMessage(const QString& key, const QString& host) {
    return l10n::trArgs(key, {{QStringLiteral("host"), host}});
}

} // namespace

QString rivovurConnectMessage(NetworkFailureKind kind, const QString& host) {
    return connectHostMessage(connectMessageKey(kind), host);
}

// Most widgets start without a parent. Adding them to column, whose layout is installed on
// content, makes content their parent, so they need no deletion by hand.
ConnectServerScreen::ConnectServerScreen(RivovurSessionCompletion onComplete, QWidget* parent)
    : QWidget(parent), _onComplete(std::move(onComplete)), _addressLabel(new QLabel),
      _address(rivovurPlainField(QStringLiteral("rivovur_host"))),
      _hint(rivovurNoteLabel(QStringLiteral("rivovur_connect_hint"))),
      _connect(new RivovurBusyButton(QStringLiteral("rivovur_connect"))),
      _errorLabel(rivovurErrorLabel(QStringLiteral("rivovur_connect_error"))),
      _detailsToggle(rivovurTextButton(QStringLiteral("rivovur_details"))),
      _detailsLabel(rivovurNoteLabel(QStringLiteral("rivovur_connect_details"))), _found(new QWidget),
      _guide(rivovurTextButton(QStringLiteral("rivovur_self_host_cta"))) {
    setObjectName(QStringLiteral("connect_server_screen"));
    // Joined with the hints the field already has rather than replacing them. The flag steers
    // on-screen keyboards and does not validate what is typed or pasted.
    _address->setInputMethodHints(_address->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    _addressLabel->setBuddy(_address);
    _detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _found->setObjectName(QStringLiteral("rivovur_connect_found"));
    // Installed on _found through the parent argument. rebuildFound fetches it with
    // _found->layout() and uses it without a null check, so it has to exist before the first
    // rebuild.
    new QVBoxLayout(_found);
    _found->layout()->setContentsMargins(0, 8, 0, 0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(_addressLabel);
    column->addWidget(_address);
    column->addWidget(_hint);
    column->addWidget(_connect);
    column->addWidget(_errorLabel);
    column->addWidget(_detailsToggle, 0, Qt::AlignHCenter);
    column->addWidget(_detailsLabel);
    column->addWidget(_found);
    column->addWidget(_guide, 0, Qt::AlignHCenter);
    auto* body = new RivovurDialogBody(QString(), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // Calls connectServer with its defaults: the address comes from the field and the invite code
    // is read anew.
    auto start = [this] { spawn(connectServer(), this, QStringLiteral("connecting to a server")); };
    connect(_connect, &QPushButton::clicked, this, start);
    // Return reaches start without going through the button, so _busy is tested here; a second
    // probe would otherwise overlap the first and both would write _info and _error.
    connect(_address, &QLineEdit::returnPressed, this, [this, start] {
        if (!_busy)
            start();
    });
    connect(_detailsToggle, &QPushButton::clicked, this, [this] {
        _detailsShown = !_detailsShown;
        refresh();
    });
    connect(_guide, &QPushButton::clicked, this, [this] { openUrl(selfHostGuideAddress(), this); });
    // The header belongs to body, which is only a local here, so its title is set in the callback
    // while retranslate covers the member widgets.
    l10n::followLanguage(this, [this, body] {
        body->header()->setTitle(l10n::tr(QStringLiteral("rivovur_connect_cta")));
        retranslate();
    });
    // Brings the error, the details and the found area into their hidden starting state.
    refresh();
}

// Decided on each show instead of in the constructor, where the screen may not have been given a
// parent yet.
void ConnectServerScreen::showEvent(QShowEvent* event) {
    // The note speaks to the dialog; inline the login card explains the choice itself.
    _hint->setVisible(!RivovurFlowHost::maybeOf(this));
    QWidget::showEvent(event);
}

void ConnectServerScreen::retranslate() {
    _addressLabel->setText(l10n::tr(QStringLiteral("rivovur_host_label")));
    _address->setPlaceholderText(l10n::tr(QStringLiteral("rivovur_host_hint")));
    _hint->setText(l10n::tr(QStringLiteral("rivovur_connect_hint")));
    _connect->setLabel(l10n::tr(QStringLiteral("rivovur_connect")));
    _detailsToggle->setText(l10n::tr(QStringLiteral("rivovur_details")));
    _guide->setText(QStringLiteral("↗  ") + l10n::tr(QStringLiteral("rivovur_self_host_cta")));
    // The sign-in and registration buttons take their text when they are built, so a new language
    // means building them again.
    rebuildFound();
}

// Only reads the state and may run after any change to it. It does not touch what is inside
// _found, so a change of _info needs rebuildFound as well.
void ConnectServerScreen::refresh() {
    _connect->setBusy(_busy);
    showRivovurText(_errorLabel, _error);
    _detailsToggle->setVisible(_error && _details);
    // The details need both an error and an open toggle. After a failure with details the toggle
    // appears while the text stays hidden; the first click sets _detailsShown and the text
    // follows.
    showRivovurText(_detailsLabel, _error && _detailsShown ? _details : std::nullopt);
    _found->setVisible(_info.has_value());
    _guide->setVisible(!_info);
}

// The card of the found server with its ways in.
void ConnectServerScreen::rebuildFound() {
    // takeAt hands over the item, but deleting an item does not delete its widget, which would
    // stay behind as a child of _found. The button row is itself a layout, so its widgets are
    // deleted one by one first; for that row item->widget() is null and deleting the item deletes
    // the layout.
    while (QLayoutItem* item = _found->layout()->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item->widget();
        delete item;
    }
    // With no server the area stays empty, which is how connectServer removes the previous card
    // when a new probe starts.
    if (!_info)
        return;
    auto* column = qobject_cast<QVBoxLayout*>(_found->layout());
    column->addWidget(new RivovurServerCard(*_info));
    auto* row = new QHBoxLayout;
    auto* signIn = new QPushButton(l10n::tr(QStringLiteral("sign_in")));
    signIn->setObjectName(QStringLiteral("sign_in"));
    signIn->setProperty("variant", QStringLiteral("outlined"));
    signIn->setCursor(Qt::PointingHandCursor);
    connect(signIn, &QPushButton::clicked, this, &ConnectServerScreen::openLogin);
    row->addWidget(signIn, 1);
    // A closed server still takes a registration while a claim is available. Closed with a claim
    // gives false || true, so the button is shown; closed without one gives false, and the note
    // below takes its place.
    const bool letsNewAccountsIn = !_info->isClosed() || _info->claimAvailable;
    if (letsNewAccountsIn) {
        auto* create = new QPushButton(l10n::tr(QStringLiteral("create_account")));
        create->setObjectName(QStringLiteral("create_account"));
        create->setCursor(Qt::PointingHandCursor);
        connect(create, &QPushButton::clicked, this, &ConnectServerScreen::openRegister);
        row->addWidget(create, 1);
    }
    column->addLayout(row);
    if (!letsNewAccountsIn) {
        QLabel* closed = rivovurNoteLabel(QStringLiteral("rivovur_registration_closed"));
        closed->setAlignment(Qt::AlignCenter);
        closed->setText(l10n::tr(QStringLiteral("rivovur_registration_closed")));
        column->addWidget(closed);
    }
}

// Ends an attempt: the busy state is cleared together with setting the message, so the address can
// be tried again. Callers that have awaited something must first check that the screen is still
// shown.
void ConnectServerScreen::fail(QString error, std::optional<QString> details) {
    _error = std::move(error);
    _details = std::move(details);
    _busy = false;
    refresh();
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// and references to the caller's temporaries would dangle.
QCoro::Task<> ConnectServerScreen::connectServer(std::optional<QString> address, bool retry) {
    const QString typed = address.value_or(_address->text());
    // Whitespace alone counts as empty. This returns before _busy is set, so there is no busy
    // state to undo.
    if (typed.trimmed().isEmpty()) {
        _error = l10n::tr(QStringLiteral("rivovur_enter_host"));
        refresh();
        co_return;
    }
    const InviteParts parts = RivovurService::splitInvite(typed);
    // An invite is reduced to its bare address in the field. The comparison spares an unchanged
    // field, since setText moves the cursor to the end and clears the undo history.
    if (_address->text() != parts.address)
        _address->setText(parts.address);
    _busy = true;
    _error.reset();
    _details.reset();
    _detailsShown = false;
    _info.reset();
    // A retry is given the address after the invite was split off, so parts.code would no longer
    // hold the code. Keeping the stored one lets an accepted certificate continue with the same
    // invite.
    if (!retry)
        _inviteCode = parts.code;
    // The old card goes before the first suspension, so its buttons cannot be pressed while
    // another server is being probed.
    rebuildFound();
    refresh();

    // Tested after every co_await below before members are touched, because the user may have left
    // the screen in the meantime.
    StillShown shown(this);
    // Failures are copied out of the handlers, since C++ does not allow co_await inside a catch
    // block and the certificate dialog has to be awaited.
    std::optional<RivovurConnectException> unreachable;
    std::optional<QString> otherFailure;
    try {
        RivovurServerInfo info = co_await RivovurService::fetchInfo(parts.address);
        if (!shown)
            co_return;
        // The info stays in a local until the media certificate is settled, so the card appears
        // only after that question. The call receives its own copy, which leaves this one free to
        // be moved into _info.
        co_await ensureMediaTrusted(info);
        if (!shown)
            co_return;
        _info = std::move(info);
        _busy = false;
        rebuildFound();
        refresh();
        co_return;
    } catch (const RivovurConnectException& error) {
        unreachable = error;
    } catch (const std::exception& error) {
        otherFailure = QString::fromUtf8(error.what());
    }
    if (!shown)
        co_return;
    // Any failure other than a connect exception gets the generic message, with the exception's
    // own text behind the details toggle.
    if (!unreachable) {
        fail(connectHostMessage(QStringLiteral("rivovur_err_unknown"), parts.address), otherFailure);
        co_return;
    }
    // Only this kind can be settled with the user; tlsHandshake goes straight to fail. When
    // handled is true the helper has already shown a result or run a retry, and calling fail here
    // would overwrite it.
    if (unreachable->kind == NetworkFailureKind::tls) {
        const bool handled = co_await handleUntrustedCertificate(parts.address);
        if (!shown || handled)
            co_return;
    }
    fail(rivovurConnectMessage(unreachable->kind, parts.address), unreachable->detail);
}

// Settles the certificate the probe of `address` refused; false when the refusal was for
// another host (or none was recorded), which then reads as a plain untrusted certificate.
QCoro::Task<bool> ConnectServerScreen::handleUntrustedCertificate(QString address) {
    StillShown shown(this);
    // The refused certificate comes from the shared store and not from the exception, so the host
    // comparison below has to tie it to this probe.
    const std::optional<RejectedCertificate> rejection = TrustStore::instance().takeRejection();
    if (!rejection)
        co_return false;
    // Normalised first, because QUrl reads bare text such as example.org as a path and finds no
    // host in it. An empty host counts as no match.
    const QString host = QUrl(RivovurServerStore::normalizeUrl(address)).host();
    if (host.isEmpty() || rejection->host != host)
        co_return false;
    // A host that already had a pin never leads to a retry from here. Even after the user forgets
    // the old pin only a message is shown, and connecting again is a separate step.
    if (rejection->hadPin) {
        const bool forgot = co_await showCertificateChangedDialog(this, *rejection);
        if (!shown)
            co_return true;
        fail(forgot ? l10n::tr(QStringLiteral("rivovur_cert_forgotten"))
                    : connectHostMessage(QStringLiteral("rivovur_cert_changed_body"), rejection->hostPort()),
             std::nullopt);
        co_return true;
    }
    const bool trusted = co_await showCertificateTrustDialog(this, *rejection);
    if (!shown)
        co_return true;
    // The retry runs while the outer connectServer is suspended and resets the state itself. The
    // outer call then gets true and stops, so the retry's result stays on screen. Declining shows
    // the usual certificate message without details.
    if (trusted)
        co_await connectServer(address, true);
    else
        fail(connectHostMessage(QStringLiteral("rivovur_err_tls"), address), std::nullopt);
    co_return true;
}

// The voice server's certificate is asked about once here; connecting goes on whatever the answer.
QCoro::Task<> ConnectServerScreen::ensureMediaTrusted(RivovurServerInfo info) {
    StillShown shown(this);
    const std::optional<RejectedCertificate> rejection = co_await RivovurService::probeMediaCertificate(info.livekitUrl);
    // No rejection means there is nothing to ask. The screen is checked in the same condition
    // because the dialogs take it as their context.
    if (!rejection || !shown)
        co_return;
    if (rejection->hadPin)
        co_await showCertificateChangedDialog(this, *rejection);
    else
        co_await showCertificateTrustDialog(this, *rejection, true);
}

// A surrounding flow host goes first and decides the next step itself, so it is not given
// _onComplete; a page pushed on the navigator is. With neither around, the click has no effect.
void ConnectServerScreen::openLogin() {
    if (!_info)
        return;
    if (RivovurFlowHost* host = RivovurFlowHost::maybeOf(this))
        return host->onLogin(*_info, _inviteCode);
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ServerLoginScreen(*_info, _inviteCode, _onComplete));
}

// Takes the same route as openLogin. Its button exists only when rebuildFound found the server
// open or claimable.
void ConnectServerScreen::openRegister() {
    if (!_info)
        return;
    if (RivovurFlowHost* host = RivovurFlowHost::maybeOf(this))
        return host->onRegister(*_info, _inviteCode);
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ServerRegisterScreen(*_info, _inviteCode, _onComplete));
}

namespace {

// A completion that ends the dialog holding `page` with the session.
RivovurSessionCompletion closingDialogOf(const QPointer<QWidget>& page) {
    // The QPointer turns null when the page is destroyed, so a completion that arrives late does
    // nothing.
    return [page](const RivovurSessionResult& result) {
        if (page)
            closeRivovurDialog(page, result);
    };
}

// The pointer form of any_cast gives null for an empty value or another type instead of throwing,
// so a dialog closed without a session becomes nullopt.
std::optional<RivovurSessionResult> sessionOf(const std::any& value) {
    if (const auto* result = std::any_cast<RivovurSessionResult>(&value))
        return *result;
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<RivovurSessionResult>> showConnectServerDialog(QWidget* context) {
    RivovurPageBuilder firstPage = [] {
        auto* screen = new ConnectServerScreen;
        screen->setOnComplete(closingDialogOf(screen));
        return screen;
    };
    const std::any closed = co_await showRivovurDialog(context, std::move(firstPage));
    co_return sessionOf(closed);
}

QCoro::Task<std::optional<RivovurSessionResult>> showServerLoginDialog(QWidget* context, RivovurBookmark bookmark) {
    // Fetching the info suspends, and the asking widget may be destroyed by then; the raw context
    // must not be used after that except to see whether it was null.
    QPointer<QWidget> asker(context);
    std::optional<RivovurServerInfo> info;
    try {
        info = co_await RivovurService::fetchInfo(bookmark.url);
    } catch (const std::exception&) {
    }
    // A null context is allowed and goes on to the dialog. A context that was given but has since
    // gone leaves asker null, and the call ends with nothing.
    if (!info || (context && !asker))
        co_return std::nullopt;
    RivovurPageBuilder firstPage = [found = *info] {
        // This path has no invite to pass on, so the code is empty.
        auto* screen = new ServerLoginScreen(found, QString());
        screen->setOnComplete(closingDialogOf(screen));
        return screen;
    };
    const std::any closed = co_await showRivovurDialog(asker, std::move(firstPage));
    co_return sessionOf(closed);
}

} // namespace belmiq
