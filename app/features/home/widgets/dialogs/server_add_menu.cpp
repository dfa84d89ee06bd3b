/*
 * Shows the dialogs for adding a server, and holds the coroutines that open them and act on the
 * answer. The menu only records a choice and closes; showServerAddMenu reads that choice, destroys
 * the menu and then runs a callback, the join dialog or the account upgrade. The join dialog sends
 * its own request and accepts itself only after a successful join, while the create form just
 * collects a name and a public flag for its caller. Coroutines that use a widget after a co_await
 * hold it in a QPointer, because it can be destroyed while they are suspended.
 */
#include "features/home/widgets/dialogs/server_add_menu.h"

#include "core/analytics/analytics.h"
#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/server_name_suggestion.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "features/home/widgets/dialogs/dialog_row.h"
#include "shared/widgets/dialog_outcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Width left for the rows. The menu adds its 16 px left and right margins to it, so the dialog is
// 432 + 32 = 464 px wide.
constexpr int kAddMenuWidth = 432;
constexpr int kMaxServerName = 100;

// The label has no parent yet; the layout it is added to hands it to the dialog, which then owns
// it. Plain text keeps markup characters in the text visible instead of rendering them.
QLabel* heading(const QString& text, const QString& key, qreal size = 20) {
    auto* title = new QLabel(text);
    title->setObjectName(key);
    title->setTextFormat(Qt::PlainText);
    QFont font = appFont(size);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    return title;
}

QLabel* note(const QString& text, const QString& key, const QColor& color = AppColors::textSecondary()) {
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(13));
    // HexArgb writes #AARRGGBB, so a translucent colour keeps its alpha in the style sheet.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// Starts hidden, so the layout reserves no room for it until there is an error to show.
QLabel* errorLabel(const QString& key) {
    QLabel* error = note(QString(), key, AppColors::statusText(AppColors::dangerFill()));
    error->hide();
    return error;
}

QPushButton* textButton(const QString& text, const QString& key) {
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* filledButton(const QString& text, const QString& key) {
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    // As the default button it is also pressed by Enter when the focused widget does not consume
    // the key.
    button->setDefault(true);
    return button;
}

} // namespace

// Turns each join outcome into the text shown under the field. The visitor handles the
// alternatives one by one, so a new one that no overload accepts stops the build here. Success
// gives an empty string, which showError turns into a hidden label.
QString joinErrorText(const JoinResult& result) {
    struct Text {
        QString operator()(const JoinOk&) const { return {}; }
        // A reason that came with the failure wins, but only when it has text: both a missing
        // reason and an empty one fall back to the general message.
        QString operator()(const JoinFailed& failed) const {
            return failed.reason && !failed.reason->isEmpty() ? *failed.reason
                                                              : l10n::tr(QStringLiteral("join_failed"));
        }
        QString operator()(const JoinRateLimited&) const {
            return l10n::tr(QStringLiteral("join_rate_limited"));
        }
        QString operator()(const JoinGuestsNotAllowed&) const {
            return l10n::tr(QStringLiteral("join_guests_not_allowed"));
        }
        // With a known limit of 50 the text is "server_full_limit" with "50" filled in; without
        // one it is the message that names no number.
        QString operator()(const JoinFull& full) const {
            return full.limit ? l10n::trArgs(QStringLiteral("server_full_limit"),
                                             {{QStringLiteral("limit"), QString::number(*full.limit)}})
                              : l10n::tr(QStringLiteral("server_full_message"));
        }
        QString operator()(const JoinBanned&) const {
            return l10n::tr(QStringLiteral("banned_from_server_desc"));
        }
        QString operator()(const JoinInviteInvalid&) const {
            return l10n::tr(QStringLiteral("invalid_invite_code"));
        }
    };
    return std::visit(Text{}, result);
}

// ---- the menu

ServerAddMenu::ServerAddMenu(bool guest, QWidget* parent)
    : QDialog(parent)
    , _guest(guest) {
    setObjectName(QStringLiteral("server_add_menu"));
    setWindowTitle(l10n::tr(QStringLiteral("add_server")));
    setFixedWidth(kAddMenuWidth + 32);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 14);
    column->setSpacing(6);
    column->addWidget(heading(l10n::tr(QStringLiteral("add_server")), QStringLiteral("server_add_title")));
    // A guest gets one locked row in place of the two ways to create a server. Clicking it asks
    // for the account upgrade, and no quota is requested for this menu.
    if (guest) {
        auto* locked = new DialogRow(QStringLiteral("server_add_locked"), DialogIcon::cloud,
                                     l10n::tr(QStringLiteral("create_new_server")), this);
        locked->setTitleColor(AppColors::textSecondary());
        locked->setDescription(l10n::tr(QStringLiteral("guest_create_server_locked")));
        locked->setTrailing(DialogRow::Trailing::lock);
        connect(locked, &QAbstractButton::clicked, this, [this] { choose(Choice::upgrade); });
        column->addWidget(locked);
    } else {
        _hosted = new DialogRow(QStringLiteral("server_add_hosted"), DialogIcon::cloud,
                                l10n::tr(QStringLiteral("belmiq_hosted_free")), this);
        _hosted->setIconColor(AppColors::primary());
        // What a click does depends on the state of the quota check: it picks hosting when the
        // quota allows another server, repeats a failed check, and does nothing while a check is
        // running or once the limit is reached.
        connect(_hosted, &QAbstractButton::clicked, this, [this] {
            if (_loaded && _canCreate)
                choose(Choice::hosted);
            else if (_failed)
                loadQuota();
        });
        column->addWidget(_hosted);
        auto* self = new DialogRow(QStringLiteral("server_add_self_host"), DialogIcon::server,
                                   l10n::tr(QStringLiteral("self_host")), this);
        self->setDescription(l10n::tr(QStringLiteral("self_host_desc")));
        connect(self, &QAbstractButton::clicked, this, [this] { choose(Choice::selfHosted); });
        column->addWidget(self);
        // Comes after the hosted row is built, since loadQuota writes the "checking" state into
        // that row at once.
        loadQuota();
    }
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name(QColor::HexArgb)));
    column->addWidget(divider);
    auto* join = new DialogRow(QStringLiteral("server_add_join"), DialogIcon::link,
                               l10n::tr(QStringLiteral("join_by_invite")), this);
    join->setDescription(l10n::tr(QStringLiteral("join_by_invite_desc")));
    connect(join, &QAbstractButton::clicked, this, [this] { choose(Choice::join); });
    column->addWidget(join);
}

// The choice must be stored before accept(), because showServerAddMenu reads it as soon as the
// dialog has finished.
void ServerAddMenu::choose(Choice choice) {
    _choice = choice;
    accept();
}

// Serves both the first check and a retry. With both flags cleared the row counts as checking, and
// it is redrawn before the request starts so that a retry replaces the failure text immediately.
void ServerAddMenu::loadQuota() {
    _loaded = false;
    _failed = false;
    refreshHosted();
    spawn(fetchQuota(), this, QStringLiteral("loading the free server quota"));
}

QCoro::Task<> ServerAddMenu::fetchQuota() {
    QPointer<ServerAddMenu> self(this);
    // Numbers this request so that only the newest may write its result. If load 1 answers after
    // load 2 has started, _loads is 2 and the late answer is dropped.
    const int load = ++_loads;
    const std::optional<FreeTierQuota> quota = co_await ServerService::instance().loadFreeTierQuota();
    // The pointer is tested first: _loads is a member and must not be read once the menu is gone.
    if (!self || load != _loads)
        co_return;
    // No value means the check failed. The earlier numbers then stay in place, but refreshHosted
    // looks at _failed before it uses them.
    _loaded = quota.has_value();
    _failed = !quota;
    if (quota) {
        _used = quota->used;
        _max = quota->max;
        _canCreate = quota->canCreate;
    }
    refreshHosted();
}

// Draws the hosted row from the flags, in this order: checking, failed, allowed, limit reached. A
// guest menu has no such row and returns early.
void ServerAddMenu::refreshHosted() {
    if (!_hosted)
        return;
    const bool checking = !_loaded && !_failed;
    if (checking) {
        _hosted->setDescription(l10n::tr(QStringLiteral("checking")));
        _hosted->setTrailing(DialogRow::Trailing::busy);
    } else if (_failed) {
        _hosted->setDescription(l10n::tr(QStringLiteral("free_hosted_check_failed")));
        _hosted->setTrailing(DialogRow::Trailing::refresh);
    } else if (_canCreate) {
        _hosted->setDescription(l10n::tr(QStringLiteral("free_hosted_desc")));
        _hosted->setTrailing(DialogRow::Trailing::none);
    } else {
        // Reached only after a successful check that forbids another server, so both numbers come
        // from that answer; 3 used of 3 are passed as "3" and "3".
        _hosted->setDescription(l10n::trArgs(QStringLiteral("free_hosted_limit_reached"),
                                             {{QStringLiteral("used"), QString::number(_used)},
                                              {QStringLiteral("max"), QString::number(_max)}}));
        _hosted->setTrailing(DialogRow::Trailing::none);
    }
    // The row stays active after a failure because a click then retries. It is inactive during a
    // check and at the limit, the same cases in which the click handler does nothing.
    _hosted->setActive(_failed || (_loaded && _canCreate));
}

QCoro::Task<> showServerAddMenu(QWidget* parent, ServerAddActions actions) {
    QPointer<QWidget> asking(parent);
    auto* menu = new ServerAddMenu(TokenManager::instance().isGuest(), parent);
    QPointer<ServerAddMenu> shown(menu);
    co_await openDialogAndWait(menu);
    // A menu destroyed during the wait, for example together with its parent, counts as no choice.
    const ServerAddMenu::Choice choice = shown ? shown->choice() : ServerAddMenu::Choice::none;
    // Deleting through the QPointer is harmless when the menu is already gone, since it then
    // yields null. The menu goes before any follow-up dialog opens.
    delete shown.data();
    // The follow-up dialogs need the parent and the callbacks belong to its flow, so nothing more
    // happens once it is gone.
    if (!asking)
        co_return;
    switch (choice) {
    case ServerAddMenu::Choice::none:
        break;
    case ServerAddMenu::Choice::hosted:
        // Calling an empty std::function throws, so a caller may leave this action unset only
        // because of this test.
        if (actions.onCreateHosted)
            actions.onCreateHosted();
        break;
    case ServerAddMenu::Choice::selfHosted:
        if (actions.onCreateSelfHosted)
            actions.onCreateSelfHosted();
        break;
    case ServerAddMenu::Choice::join:
        co_await showJoinByInviteLinkDialog(asking, actions.onJoined);
        break;
    case ServerAddMenu::Choice::upgrade: {
        // Started without co_await, so the upgrade dialog does not wait for the event to be
        // recorded.
        spawn(Analytics::capture(QStringLiteral("upgrade_prompt_shown"), {{"trigger", "add_server"}}),
              nullptr, QStringLiteral("recording an upgrade prompt"));
        // Both no answer and false end the flow here; only true leads back to the menu. The
        // actions can be moved into that call because this frame does not use them again.
        const std::optional<bool> upgraded = co_await showUpgradeAccountDialog(asking);
        // A fresh menu, with a fresh quota, for the account the guest now has.
        if (asking && upgraded && *upgraded)
            co_await showServerAddMenu(asking, std::move(actions));
        break;
    }
    }
}

// ---- joining

JoinByInviteDialog::JoinByInviteDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("join_by_invite_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("join_by_invite")));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(
        heading(l10n::tr(QStringLiteral("join_by_invite")), QStringLiteral("join_by_invite_title"), 17));
    column->addWidget(
        note(l10n::tr(QStringLiteral("paste_invite_code")), QStringLiteral("join_by_invite_body")));
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("join_by_invite_field"));
    _field->setPlaceholderText(l10n::tr(QStringLiteral("invite_code_hint")));
    column->addWidget(_field);
    _error = errorLabel(QStringLiteral("join_by_invite_error"));
    column->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel = textButton(l10n::tr(QStringLiteral("cancel")), QStringLiteral("join_by_invite_cancel"));
    _join = filledButton(l10n::tr(QStringLiteral("join_server")), QStringLiteral("join_by_invite_submit"));
    buttons->addWidget(_cancel);
    buttons->addWidget(_join);
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // submit() is a coroutine, so the click hands it to spawn instead of calling it as a plain
    // slot.
    connect(_join, &QPushButton::clicked, this,
            [this] { spawn(submit(), this, QStringLiteral("joining a server")); });
    // Enter goes through the button, and click() does nothing on a disabled button, so it cannot
    // start a second join while one is running.
    connect(_field, &QLineEdit::returnPressed, _join, &QPushButton::click);
    // textEdited fires for the user's typing but not for setText, so an old error vanishes with
    // the first change to the code.
    connect(_field, &QLineEdit::textEdited, this, [this] { _error->hide(); });
    _field->setFocus();
}

// Locks both buttons for the length of the request. The field stays editable, which does not
// affect the running join because submit() has already read the code.
void JoinByInviteDialog::setBusy(bool busy) {
    _busy = busy;
    _cancel->setEnabled(!busy);
    _join->setEnabled(!busy);
    _join->setText(busy ? QStringLiteral("…") : l10n::tr(QStringLiteral("join_server")));
}

// An empty text hides the label, which is how submit() clears the previous error.
void JoinByInviteDialog::showError(const QString& text) {
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

QCoro::Task<> JoinByInviteDialog::submit() {
    // Keeps to one request at a time, whichever way submit() was reached.
    if (_busy)
        co_return;
    // The input is parsed before the dialog turns busy, so text without a usable code shows an
    // error and sends no request.
    const std::optional<QString> code = inviteCodeFromInput(_field->text());
    if (!code) {
        showError(l10n::tr(QStringLiteral("invalid_invite_code")));
        co_return;
    }
    QPointer<JoinByInviteDialog> self(this);
    setBusy(true);
    showError(QString());
    const JoinResult result = co_await ServerService::instance().joinServer(*code);
    if (!self)
        co_return;
    if (const auto* ok = std::get_if<JoinOk>(&result)) {
        // A missing id or name is stored as an empty string. The pair itself is still set, and its
        // presence is what tells showJoinByInviteLinkDialog that the join succeeded.
        _joined = std::pair(ok->serverId.value_or(QString()), ok->name.value_or(QString()));
        accept();
        co_return;
    }
    // Only the failure path unlocks the buttons; after a success the dialog is closing.
    setBusy(false);
    showError(joinErrorText(result));
}

// Completes once the dialog has closed and, after a successful join, the notice has been shown and
// onJoined has run. The callback can receive an empty id when the join result carried none.
QCoro::Task<> showJoinByInviteLinkDialog(QWidget* parent, std::function<void(QString serverId)> onJoined) {
    QPointer<QWidget> asking(parent);
    auto* dialog = new JoinByInviteDialog(parent);
    QPointer<JoinByInviteDialog> shown(dialog);
    co_await openDialogAndWait(dialog);
    // Copied out of the dialog before it is deleted. It is empty when the user cancelled or the
    // dialog was destroyed.
    const std::optional<std::pair<QString, QString>> joined = shown ? shown->joined() : std::nullopt;
    delete shown.data();
    if (!joined || !asking)
        co_return;
    showTransientNotice(l10n::trArgs(
        QStringLiteral("joined_server"),
        {{QStringLiteral("name"), joined->second.isEmpty() ? QStringLiteral("Server") : joined->second}}));
    if (onJoined)
        onJoined(joined->first);
}

// ---- the create form

CreateServerDialog::CreateServerDialog(std::optional<QString> userName, QWidget* parent)
    : QDialog(parent)
    , _userName(std::move(userName)) {
    setObjectName(QStringLiteral("create_server_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("create_new_server")));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(
        heading(l10n::tr(QStringLiteral("create_new_server")), QStringLiteral("create_server_title"), 17));
    column->addWidget(note(l10n::tr(QStringLiteral("server_name")), QStringLiteral("create_server_label")));
    auto* fieldRow = new QHBoxLayout;
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("create_server_name"));
    _field->setPlaceholderText(l10n::tr(QStringLiteral("server_name")));
    // QLineEdit applies the limit to setText as well as to typing, so a suggested name over 100
    // characters would be cut to 100.
    _field->setMaxLength(kMaxServerName);
    fieldRow->addWidget(_field, 1);
    auto* dice = new QToolButton;
    dice->setObjectName(QStringLiteral("create_server_reroll"));
    dice->setToolTip(l10n::tr(QStringLiteral("server_name_reroll")));
    dice->setText(QStringLiteral("⚄"));
    dice->setCursor(Qt::PointingHandCursor);
    fieldRow->addWidget(dice);
    column->addLayout(fieldRow);
    _error = errorLabel(QStringLiteral("create_server_error"));
    column->addWidget(_error);
    _public = new QCheckBox(l10n::tr(QStringLiteral("public_server")));
    _public->setObjectName(QStringLiteral("create_server_public"));
    _public->setChecked(true);
    column->addWidget(_public);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(l10n::tr(QStringLiteral("cancel")), QStringLiteral("create_server_cancel"));
    auto* ok = filledButton(l10n::tr(QStringLiteral("ok")), QStringLiteral("create_server_ok"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &CreateServerDialog::confirm);
    connect(_field, &QLineEdit::returnPressed, this, &CreateServerDialog::confirm);
    connect(_field, &QLineEdit::textEdited, this, [this] { _error->hide(); });
    connect(dice, &QToolButton::clicked, this, &CreateServerDialog::reroll);
    // Fills in a first suggestion so that the form can be confirmed at once. The translation
    // lookup is passed in as a function.
    _field->setText(
        suggestServerName(_userName, _field->text(), [](const QString& key) { return l10n::tr(key); }));
    // With everything selected, the first key typed replaces the suggestion.
    _field->selectAll();
    _field->setFocus();
}

// Passes the current name along with the user's name and puts the new suggestion in its place. The
// error is hidden by hand because setText does not emit textEdited, the signal that otherwise
// clears it.
void CreateServerDialog::reroll() {
    _field->setText(
        suggestServerName(_userName, _field->text(), [](const QString& key) { return l10n::tr(key); }));
    _field->selectAll();
    _error->hide();
    _field->setFocus();
}

void CreateServerDialog::confirm() {
    // A name of spaces alone counts as empty: the error appears and the form stays open.
    if (_field->text().trimmed().isEmpty()) {
        _error->setText(l10n::tr(QStringLiteral("server_name_required")));
        _error->show();
        return;
    }
    // Set before accept() and nowhere else in the form's handlers, so choice() can tell a
    // confirmed form from a cancelled one.
    _confirmed = true;
    accept();
}

// Gives nothing until confirm() has succeeded. The name is trimmed here again because the field
// keeps the text as typed: "  Den " is returned as "Den".
std::optional<CreateServerChoice> CreateServerDialog::choice() const {
    if (!_confirmed)
        return std::nullopt;
    return CreateServerChoice{_field->text().trimmed(), _public->isChecked()};
}

// Returns no value when the form was cancelled or destroyed during the wait. The parent needs no
// guard here, as it is not used after the dialog closes.
QCoro::Task<std::optional<CreateServerChoice>> showCreateServerDialog(QWidget* parent) {
    auto* dialog = new CreateServerDialog(ProfileService::instance().cachedMyName(), parent);
    QPointer<CreateServerDialog> shown(dialog);
    co_await openDialogAndWait(dialog);
    // The choice reads the field and the checkbox, so it must be taken while the dialog still
    // exists.
    const std::optional<CreateServerChoice> choice = shown ? shown->choice() : std::nullopt;
    delete shown.data();
    co_return choice;
}

// ---- the setup information

QCoro::Task<> showServerSetupInfoDialog(QWidget* parent, QString token) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("server_setup_info"));
    new DialogToastHost(dialog);
    // Unlike the other dialogs here, this one deletes itself on closing. That works because
    // nothing is read back from it after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(440);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(
        heading(l10n::tr(QStringLiteral("server_created")), QStringLiteral("server_setup_title"), 17));
    column->addWidget(
        note(l10n::tr(QStringLiteral("server_setup_env_note")), QStringLiteral("server_setup_note")));
    auto* label = new QLabel(QStringLiteral("SERVER_TOKEN"));
    label->setObjectName(QStringLiteral("server_setup_token_label"));
    QFont bold = appFont(12);
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    auto* value = new QLabel(token);
    value->setObjectName(QStringLiteral("server_setup_token"));
    // The token is shown character for character, never interpreted as rich text.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    value->setWordWrap(true);
    row->addWidget(value, 1);
    auto* copy = textButton(l10n::tr(QStringLiteral("copy")), QStringLiteral("server_setup_copy"));
    copy->setToolTip(l10n::tr(QStringLiteral("copy")));
    // The handler keeps its own copy of the token, so it does not depend on the coroutine's
    // parameter staying alive.
    QObject::connect(copy, &QPushButton::clicked, dialog, [token] {
        if (QClipboard* clipboard = QApplication::clipboard())
            clipboard->setText(token);
        showTransientNotice(l10n::tr(QStringLiteral("copied")));
    });
    row->addWidget(copy);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* guide =
        textButton(l10n::tr(QStringLiteral("open_self_host_guide")), QStringLiteral("server_setup_guide"));
    auto* close = filledButton(l10n::tr(QStringLiteral("close")), QStringLiteral("server_setup_close"));
    buttons->addWidget(guide);
    buttons->addWidget(close);
    column->addLayout(buttons);
    QObject::connect(guide, &QPushButton::clicked, dialog, [dialog] {
        spawn<bool>(openExternalLink(dialog, appBaseUrl() + QStringLiteral("/docs/self-hosting")), dialog,
                    QStringLiteral("opening the self-host guide"), [](bool) {});
    });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
