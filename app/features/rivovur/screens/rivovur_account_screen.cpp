/*
 * Carries the part that the sign-in and registration forms share, while a derived form supplies
 * its fields and its own submit and refused. authenticate runs a request passed in as a function,
 * turns the answer into the session and sorts failures into refused or an error text. The main
 * button depends on both _busy and the plain-http warning, so a change to either passes through
 * refreshButtons. switchForm moves to the other form with the same server and completion.
 */
#include "features/rivovur/screens/rivovur_account_screen.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/rivovur_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "shared/widgets/rivovur_flow_host.h"
#include "features/rivovur/widgets/rivovur_form_widgets.h"
#include "features/rivovur/widgets/rivovur_plain_http_warning.h"
#include "features/rivovur/widgets/rivovur_server_card.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

// The warning is built from the member _info, because the parameter has been moved from by then.
// This relies on _info being declared before _warning in the class, as members are initialised in
// declaration order.
RivovurAccountScreen::RivovurAccountScreen(RivovurServerInfo info, QString inviteCode,
                                           RivovurSessionCompletion onComplete, const QString& buttonKey,
                                           const QString& linkKey, QWidget* parent)
    : QWidget(parent), _onComplete(std::move(onComplete)), _info(std::move(info)), _inviteCode(std::move(inviteCode)),
      _body(nullptr), _column(nullptr), _warning(new RivovurPlainHttpWarning(_info.url)),
      _button(new RivovurBusyButton(buttonKey)), _errorLabel(rivovurErrorLabel(buttonKey + QStringLiteral("_error"))),
      _link(rivovurTextButton(linkKey)) {
    QLabel* note = rivovurNoteLabel(QStringLiteral("rivovur_local_account_note"));
    note->setText(l10n::tr(QStringLiteral("rivovur_local_account_note")));
    _button->setLabel(l10n::tr(buttonKey));
    _link->setText(l10n::tr(linkKey));

    auto* content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(10);
    _column->addWidget(new RivovurServerCard(_info));
    _column->addWidget(_warning);
    _column->addWidget(note);
    _column->addWidget(_button);
    _column->addWidget(_errorLabel);
    _column->addWidget(_link, 0, Qt::AlignHCenter);
    _body = new RivovurDialogBody(QString(), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    // submit is pure virtual here. The lambda calls it at click time, when the derived form is
    // fully constructed.
    connect(_button, &QPushButton::clicked, this, [this] { submit(); });
    // Settling the warning can change mayUseCredentials, so the button has to be evaluated again
    // at that moment.
    connect(_warning, &RivovurPlainHttpWarning::accepted, this, &RivovurAccountScreen::refreshButtons);
    refreshButtons();
}

void RivovurAccountScreen::setFields(QWidget* fields) {
    // The card has index 0 and the warning 1, so the fields land at 2 and push the note to 3.
    // Inserting rows above in the constructor means changing this number.
    _column->insertWidget(2, fields);
}

void RivovurAccountScreen::setTitle(const QString& title) {
    _body->header()->setTitle(title);
}

void RivovurAccountScreen::setLinkShown(bool shown) {
    // Hidden before the screen has a parent; shown again only once it was hidden.
    if (!shown)
        _link->hide();
    else if (_link->isHidden())
        _link->show();
}

bool RivovurAccountScreen::mayUseCredentials() const {
    return _warning->isSettled();
}

// The enabled state is set after setBusy and only when idle, so the warning decides then and a
// busy button is left alone. Idle with an unsettled warning gives a disabled button and a usable
// link; busy disables the link.
void RivovurAccountScreen::refreshButtons() {
    _button->setBusy(_busy);
    if (!_busy)
        _button->setEnabled(mayUseCredentials());
    _link->setEnabled(!_busy);
}

void RivovurAccountScreen::setBusy(bool busy) {
    _busy = busy;
    refreshButtons();
}

void RivovurAccountScreen::setError(std::optional<QString> error) {
    _error = std::move(error);
    showRivovurText(_errorLabel, _error);
}

// request is held by value in this coroutine's frame, so what a lambda coroutine has captured
// stays alive while its task is awaited.
QCoro::Task<> RivovurAccountScreen::authenticate(std::function<QCoro::Task<Json>()> request, QString username,
                                                 QString logLabel) {
    setBusy(true);
    setError(std::nullopt);
    StillShown shown(this);
    // Taken now: the session replaces this navigator's pages after the screen may have gone.
    Navigator* navigator = Navigator::of(this);
    // A screen outside any navigator falls back to the root one.
    if (!navigator)
        navigator = Navigator::root();
    // Copies, since the screen and its members may be destroyed during the awaits below.
    const RivovurServerInfo info = _info;
    const RivovurSessionCompletion completion = _onComplete;
    std::optional<ApiException> refusal;
    std::optional<QString> transportFailure;
    std::optional<QString> otherFailure;
    try {
        QCoro::Task<Json> pending = request();
        Json answer = co_await std::move(pending);
        // The screen is not checked between the two awaits: only locals are used, so an answer
        // that arrives after the screen has gone still becomes the session. An exception from this
        // step lands in the same handlers as one from the request.
        co_await enterRivovurSession(navigator, info, completion, std::move(answer), username);
        co_return;
    } catch (const ApiException& error) {
        refusal = error;
    } catch (const RivovurConnectException& error) {
        transportFailure = error.toString();
    } catch (const std::exception& error) {
        otherFailure = QString::fromUtf8(error.what());
    }
    if (!shown)
        co_return;
    // At most one of the three is set. A transport failure names only the host on screen and sends
    // its technical text to the debug output.
    if (refusal) {
        refused(*refusal);
    } else if (transportFailure) {
        setError(l10n::trArgs(QStringLiteral("rivovur_err_unknown"), {{QStringLiteral("host"), info.host()}}));
        debugPrint(logLabel + *transportFailure);
    } else {
        setError(l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + otherFailure.value_or(QString()));
    }
    // Reached by all three failure branches, after refused or the error text, so the form can be
    // sent again.
    setBusy(false);
}

// Inside a flow host the host takes the next step. Otherwise the page is replaced and not pushed,
// so going back and forth between the forms does not pile up pages.
void RivovurAccountScreen::switchForm(bool toLogin, const QString& inviteCode) {
    if (RivovurFlowHost* host = RivovurFlowHost::maybeOf(this)) {
        if (toLogin)
            host->onLogin(_info, inviteCode);
        else
            host->onRegister(_info, inviteCode);
        return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (toLogin)
        navigator->replace(new ServerLoginScreen(_info, inviteCode, _onComplete));
    else
        navigator->replace(new ServerRegisterScreen(_info, inviteCode, _onComplete));
}

} // namespace belmiq
