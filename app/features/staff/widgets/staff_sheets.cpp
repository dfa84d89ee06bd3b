/*
 * Modal dialogs through which staff act on an account, a server's public listing or a bot's, with
 * the functions that open them. An action goes through run() in the shared base, which marks the
 * sheet busy, awaits the answer and shows its message. The sheets hand run() the request as a
 * callable and bring their buttons in line in refresh(), which run() calls before and after the
 * wait. The account sheet loads its user first and loads again after a successful action, so that
 * its buttons match the new state. The requests are injected as functions, and only service() and
 * the show functions at the end bind them to StaffService.
 */
#include "features/staff/widgets/staff_sheets.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format, and a server or user name
// with tags in it would be rendered as markup.
QLabel* boldLine(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(15);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name()));
    return label;
}

QLabel* bodyText(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(13));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    return label;
}

// The translation key doubles as the object name. Callers that could have several buttons with one
// key, or whose key varies, set another name afterwards.
QPushButton* flatButton(const QString& key, const QColor& color) {
    auto* button = new QPushButton(l10n::tr(key));
    button->setObjectName(key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; border: none; padding: 6px 10px; font-weight: 600; text-align: left; }"
            "QPushButton:disabled { color: %2; }")
            .arg(color.name(), AppColors::onSurface38().name(QColor::HexArgb)));
    return button;
}

// Removes every item of `layout`, deleting the widgets except `keep`, which stays where it is.
void clearLayout(QLayout* layout, QWidget* keep) {
    // takeAt() hands the item over to the caller, so each pass must delete it, and the loop ends
    // when the layout is empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A button of the list may be the one whose click is being handled.
            if (widget != keep) {
                // deleteLater() takes effect only back in the event loop. Without hide() the old
                // rows would stay visible among the new ones until then.
                widget->hide();
                widget->deleteLater();
            }
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is itself the item deleted below, so its widgets have to be dealt
            // with first.
            clearLayout(inner, keep);
        }
        // Deleting the item of a widget leaves the widget alone, so `keep` remains a child of its
        // parent and can be added again. Spacers, such as the trailing stretch, simply go here.
        delete item;
    }
}

// The sheet is deleted once it closes, so it must come from `new` and must not be touched after
// this wait.
QCoro::Task<> openAndWait(QDialog* sheet) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(sheet);
}

} // namespace

// The list fills the fields by position, in the order the struct declares them. Both ban functions
// have the same type, as do both resets, so swapping a pair would still compile.
StaffUserOperations StaffUserOperations::service() {
    return {&StaffService::loadUser, &StaffService::setUserBan, &StaffService::resetAvatar,
            &StaffService::resetDisplayName, &StaffService::setServerListingBan};
}

QString staffBanDate(const QString& bannedAt) {
    return bannedAt.size() < 10 ? QString() : bannedAt.left(10);
}

// Lays out three zones from top to bottom: the body that subclasses fill, the notice, and the row
// that addActionRow() appends. A subclass can therefore add to `_body` at any time without moving
// the notice or the buttons.
StaffSheet::StaffSheet(const QString& objectName, int width, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setModal(true);
    setFixedWidth(width);
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(AppColors::cardBackground().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    _body = new QVBoxLayout;
    _body->setSpacing(10);
    column->addLayout(_body);
    _noticeLabel = new QLabel;
    _noticeLabel->setObjectName(QStringLiteral("staff_notice"));
    _noticeLabel->setWordWrap(true);
    // Hidden explicitly, so that showing the dialog does not show an empty notice with it;
    // setNotice() reveals it.
    _noticeLabel->hide();
    column->addWidget(_noticeLabel);
}

// The field has no parent until the caller puts it into a layout.
QLineEdit* StaffSheet::reasonField(const QString& objectName, const QString& placeholderKey) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(l10n::tr(placeholderKey));
    field->setMinimumHeight(36);
    field->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: %1; color: %2; border: none; border-radius: 8px; padding: 0 10px; }")
            .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name()));
    return field;
}

// Call it once, at the end of a subclass constructor. The caller connects the returned button;
// with an empty key there is none and the result is null.
QPushButton* StaffSheet::addActionRow(const QString& confirmKey, const QColor& confirmColor) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = flatButton(QStringLiteral("close"), AppColors::textSecondary());
    // Close stays enabled while an action runs, which is why run() checks that the sheet is still
    // there after its wait.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    QPushButton* confirm = nullptr;
    if (!confirmKey.isEmpty()) {
        confirm = flatButton(confirmKey, confirmColor);
        // Replaces the name taken from the key, so the button is found under one name whether it
        // bans or lifts.
        confirm->setObjectName(QStringLiteral("staff_listing_confirm"));
        buttons->addWidget(confirm);
    }
    // The cast holds because the constructor installed a QVBoxLayout as the dialog's own layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    return confirm;
}

// Keeps the untranslated key for notice() and shows its translation. The notice stays until the
// next call replaces it.
void StaffSheet::setNotice(const QString& key, bool isError) {
    _notice = key;
    _noticeIsError = isError;
    _noticeLabel->setText(l10n::tr(key));
    _noticeLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg((isError ? AppColors::danger() : AppColors::primary()).name()));
    _noticeLabel->show();
}

// Both callables are taken by value and so live in the coroutine's frame. The account sheet needs
// this: refresh() discards the clicked button, and with it the button's own copy of the operation,
// while the request is still running.
QCoro::Task<> StaffSheet::run(std::function<QCoro::Task<StaffResult>()> action, std::function<void()> then) {
    // A second call during a running action is dropped, not queued.
    if (_busy)
        co_return;
    StillShown shown(this);
    _busy = true;
    // Lets the subclass disable its buttons before the request starts.
    refresh();
    auto running = action();
    const StaffResult result = co_await running;
    // The sheet may have been closed during the wait, so no member may be touched before this
    // check.
    if (!shown)
        co_return;
    // Must come before refresh(), which reads the flag to enable the buttons again.
    _busy = false;
    setNotice(result.messageKey, !result.success);
    refresh();
    if (result.success && then)
        then();
}

// The listing state at construction picks the mode. A banned server gets the lift texts, the
// primary colour and no reason field; any other gets the ban texts, the danger colour and the
// field. The title's key also labels the confirm button.
StaffServerSheet::StaffServerSheet(Server server, ListingBan setListingBan, QWidget* parent)
    : StaffSheet(QStringLiteral("staff_server_sheet"), 400, parent)
    , _server(std::move(server))
    , _setListingBan(std::move(setListingBan)) {
    const bool banned = _server.publicListingBanned;
    const QString titleKey =
        banned ? QStringLiteral("staff_lift_listing_ban") : QStringLiteral("staff_ban_listing");
    setWindowTitle(l10n::tr(titleKey));
    auto* title = boldLine(l10n::tr(titleKey));
    title->setObjectName(QStringLiteral("staff_sheet_title"));
    _body->addWidget(title);
    _body->addWidget(boldLine(_server.name));
    _body->addWidget(bodyText(l10n::tr(banned ? QStringLiteral("staff_listing_lift_body")
                                              : QStringLiteral("staff_listing_ban_body"))));
    if (!banned) {
        _reason =
            reasonField(QStringLiteral("staff_listing_reason"), QStringLiteral("staff_listing_reason_hint"));
        _body->addWidget(_reason);
    }
    _confirm = addActionRow(titleKey, banned ? AppColors::primary() : AppColors::danger());
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // The text is read at the click, so later typing does not change the request. When lifting
        // there is no field, `_reason` is null and the reason is empty.
        const QString reason = _reason ? _reason->text().trimmed() : QString();
        // The request asks for the opposite of the stored state: a banned server sends false,
        // which lifts the ban.
        spawn(
            run([this, reason] { return _setListingBan(_server.id, !_server.publicListingBanned, reason); }),
            this, QStringLiteral("changing a server's listing ban"));
    });
}

// The constructor does not call this; run() does, by which time `_confirm` exists.
void StaffServerSheet::refresh() {
    _confirm->setEnabled(!_busy);
}

// Nothing here tells whether the bot's listing is already banned, so this sheet only bans: the
// request carries a fixed true and the reason field is always present.
StaffBotSheet::StaffBotSheet(QString botId, QString botName, ListingBan setListingBan, QWidget* parent)
    : StaffSheet(QStringLiteral("staff_bot_sheet"), 400, parent)
    , _botId(std::move(botId))
    , _setListingBan(std::move(setListingBan)) {
    setWindowTitle(l10n::tr(QStringLiteral("staff_ban_listing")));
    _body->addWidget(boldLine(l10n::tr(QStringLiteral("staff_ban_listing"))));
    _body->addWidget(boldLine(botName));
    _body->addWidget(bodyText(l10n::tr(QStringLiteral("staff_bot_listing_ban_body"))));
    _reason =
        reasonField(QStringLiteral("staff_listing_reason"), QStringLiteral("staff_listing_reason_hint"));
    _body->addWidget(_reason);
    _confirm = addActionRow(QStringLiteral("staff_ban_listing"), AppColors::danger());
    connect(_confirm, &QPushButton::clicked, this, [this] {
        const QString reason = _reason->text().trimmed();
        spawn(run([this, reason] { return _setListingBan(_botId, true, reason); }), this,
              QStringLiteral("banning a bot's listing"));
    });
}

void StaffBotSheet::refresh() {
    _confirm->setEnabled(!_busy);
}

// Builds the fixed frame, then lets refresh() fill the action list. refresh() uses the title, the
// ring and the list, so all of them must exist before it is called, and load() comes last because
// it ends in refresh() too.
StaffUserSheet::StaffUserSheet(QString userId, QString name, StaffUserOperations operations, QWidget* parent)
    : StaffSheet(QStringLiteral("staff_user_sheet"), 420, parent)
    , _userId(std::move(userId))
    , _name(std::move(name))
    , _operations(std::move(operations)) {
    setWindowTitle(l10n::tr(QStringLiteral("staff_actions")));
    _body->addWidget(boldLine(l10n::tr(QStringLiteral("staff_actions"))));
    _title = boldLine(_name);
    _title->setObjectName(QStringLiteral("staff_user_name"));
    _body->addWidget(_title);
    auto* progress = new BusyRing(20, 2);
    _progress = progress;
    _body->addWidget(_progress, 0, Qt::AlignLeft);
    _actions = new QWidget;
    _actions->setObjectName(QStringLiteral("staff_user_actions"));
    // Passing the parent installs the layout on `_actions`, where refresh() finds it again. It has
    // to be there before setWidget(), or the scroll area would not show the contents.
    new QVBoxLayout(_actions);
    _actions->layout()->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(_actions);
    scroll->setMinimumHeight(220);
    _body->addWidget(scroll);
    // One field serves the account ban and the listing bans. It is not placed here: refresh() puts
    // it into the list and carries it over from one rebuild to the next.
    _reason = reasonField(QStringLiteral("staff_ban_reason"), QStringLiteral("staff_ban_reason"));
    // No confirm button, since each entry of the list starts its own action.
    addActionRow(QString(), QColor());
    refresh();
    spawn(load(), this, QStringLiteral("loading a user for staff"));
}

// Used for the first load and for the reload after an action. `_loading` is never set back to
// true, so the ring shows only the first time.
QCoro::Task<> StaffUserSheet::load() {
    StillShown shown(this);
    auto loading = _operations.load(_userId);
    std::optional<StaffUser> user = co_await loading;
    if (!shown)
        co_return;
    // A failed reload also drops the user shown before, and refresh() then leaves the action list
    // empty.
    _user = std::move(user);
    _loading = false;
    // Only a failure writes a notice, so after a good reload the message of the action that caused
    // it stays readable.
    if (!_user)
        setNotice(QStringLiteral("action_failed"), true);
    refresh();
}

QPushButton* StaffUserSheet::action(const QString& key, const QColor& color,
                                    std::function<QCoro::Task<StaffResult>()> operation) {
    QPushButton* button = flatButton(key, color);
    // refresh() makes new buttons instead of toggling old ones, so the busy state is applied at
    // creation.
    button->setEnabled(!_busy);
    connect(button, &QPushButton::clicked, this, [this, operation = std::move(operation)] {
        // run() gets its own copy of the operation, and the reload starts only after a success.
        spawn(run(operation, [this] { spawn(load(), this, QStringLiteral("reloading a user for staff")); }),
              this, QStringLiteral("running a staff action"));
    });
    return button;
}

// Rebuilds the whole list from `_user`, so it can be called at any moment and as often as needed.
// Without a user it leaves the list empty.
void StaffUserSheet::refresh() {
    _progress->setVisible(_loading);
    if (_user) {
        // A display name "Ann" with username "ann7" gives "Ann (@ann7)"; without a display name it
        // is "ann7 (@ann7)".
        const QString shownName = _user->displayName.value_or(_user->username);
        _title->setText(shownName + QStringLiteral(" (@") + _user->username + QStringLiteral(")"));
    }
    QLayout* list = _actions->layout();
    // Sparing the field keeps the typed reason, also for an action that reads it just after this
    // rebuild.
    clearLayout(list, _reason);
    if (!_user)
        return;
    const StaffUser user = *_user;
    const bool banned = user.bannedAt.has_value();
    if (banned) {
        QString line = l10n::trArgs(QStringLiteral("staff_banned_since"),
                                    {{QStringLiteral("date"), staffBanDate(*user.bannedAt)}});
        if (user.banReason && !user.banReason->isEmpty())
            line += QStringLiteral(" \u2014 ") + *user.banReason;
        auto* box = new QLabel(line);
        box->setObjectName(QStringLiteral("staff_banned_box"));
        box->setWordWrap(true);
        box->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px; }")
                .arg(QColor(AppColors::danger().red(), AppColors::danger().green(),
                            AppColors::danger().blue(), 38)
                         .name(QColor::HexArgb),
                     AppColors::danger().name()));
        list->addWidget(box);
    }
    // The callables below outlive this call, so they capture a copy of the id and not the local
    // user.
    const QString id = user.id;
    list->addWidget(action(QStringLiteral("staff_reset_avatar"), AppColors::onSurface70(),
                           [this, id] { return _operations.resetAvatar(id); }));
    list->addWidget(action(QStringLiteral("staff_reset_display_name"), AppColors::onSurface70(),
                           [this, id] { return _operations.resetDisplayName(id); }));
    if (!banned) {
        list->addWidget(_reason);
        // Needed after an unban, because the earlier rebuild had hidden the field.
        _reason->show();
        list->addWidget(action(QStringLiteral("staff_ban_account"), AppColors::danger(), [this, id] {
            return _operations.setUserBan(id, true, _reason->text().trimmed());
        }));
    } else {
        // Hidden, the field keeps its text for the listing bans below.
        list->addWidget(_reason);
        _reason->hide();
        list->addWidget(action(QStringLiteral("staff_unban_account"), AppColors::onSurface70(),
                               [this, id] { return _operations.setUserBan(id, false, QString()); }));
    }
    if (!user.servers.isEmpty()) {
        auto* heading = boldLine(l10n::tr(QStringLiteral("staff_owned_servers")));
        list->addWidget(heading);
        for (const StaffUserServer& server : user.servers) {
            auto* row = new QWidget;
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* name = new QLabel(server.name);
            name->setTextFormat(Qt::PlainText);
            name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name()));
            rowLayout->addWidget(name, 1);
            const bool listingBanned = server.publicListingBanned;
            // The row fixes the state it was built with and asks for the opposite, while the
            // reason is read only when the operation runs.
            QPushButton* button = action(listingBanned ? QStringLiteral("staff_lift_listing_ban")
                                                       : QStringLiteral("staff_ban_listing"),
                                         listingBanned ? AppColors::primary() : AppColors::danger(),
                                         [this, serverId = server.id, listingBanned] {
                                             return _operations.setServerListingBan(
                                                 serverId, !listingBanned, _reason->text().trimmed());
                                         });
            // Several servers can yield buttons with the same key, so the server id tells them
            // apart.
            button->setObjectName(QStringLiteral("staff_listing_") + server.id);
            rowLayout->addWidget(button);
            list->addWidget(row);
        }
    }
    // Takes up the spare height, so that a short list sits at the top of the scroll area.
    static_cast<QVBoxLayout*>(list)->addStretch(1);
}

// The name comes first here but the id comes first in the constructor. Both are QString, so the
// compiler would not notice a swap. A null context gives a sheet without a parent.
QCoro::Task<> showStaffUserSheet(QWidget* context, QString name, QString userId) {
    co_await openAndWait(new StaffUserSheet(std::move(userId), std::move(name),
                                            StaffUserOperations::service(),
                                            context ? context->window() : nullptr));
}

QCoro::Task<> showStaffServerSheet(QWidget* context, Server server) {
    co_await openAndWait(new StaffServerSheet(std::move(server), &StaffService::setServerListingBan,
                                              context ? context->window() : nullptr));
}

QCoro::Task<> showStaffBotSheet(QWidget* context, QString botId, QString botName) {
    co_await openAndWait(new StaffBotSheet(std::move(botId), std::move(botName),
                                           &StaffService::setBotListingBan,
                                           context ? context->window() : nullptr));
}

} // namespace belmiq
