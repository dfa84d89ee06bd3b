/*
 * Shows the bots installed on one server and runs the dialogs that add, remove or reconfigure
 * them. Each action is a coroutine that asks the user, sends the request and reports through the
 * status callback. After a success it awaits reload(), which fetches the data again and has
 * showList() build a new list widget, so the shown list is not patched in place. Every wait is
 * followed by a StillShown test before members are used.
 */
#include "features/servers/widgets/server_bots_tab.h"

#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "core/services/bot_service.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/spawn.h"
#include "features/servers/models/bot_picker_choices.h"
#include "features/servers/widgets/bot_permissions_dialog.h"
#include "features/servers/widgets/bot_picker_dialog.h"
#include "features/servers/widgets/installed_bots_list.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

ServerBotsTab::ServerBotsTab(Server server, bool canManage, Status status, QWidget* parent)
    : QWidget(parent)
    , _server(std::move(server))
    , _canManage(canManage)
    , _status(std::move(status)) {
    setObjectName(QStringLiteral("server_bots_tab"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // Gives the tab content before the first answer arrives; reload() replaces it later.
    showList();
    spawn(reload(), this, QStringLiteral("loading the installed bots"));
}

// The loading flag is not raised again here, so later reloads leave the current list visible until
// the new one is ready.
QCoro::Task<> ServerBotsTab::reload() {
    StillShown shown(this);
    // Without an address there is nothing to ask, so loading ends and the list is built from the
    // bots held so far.
    if (_server.apiUrl.isEmpty()) {
        _loading = false;
        showList();
        co_return;
    }
    QCoro::Task<QList<Json>> listing = BotService::instance().listInstalledBots(_server.apiUrl);
    QList<Json> bots = co_await std::move(listing);
    if (!shown)
        co_return;
    QCoro::Task<MyBots> asking = BotService::instance().listMyBotsWithAccess();
    const MyBots mine = co_await std::move(asking);
    if (!shown)
        co_return;
    // Stored only after both answers are in, so a tab that went away in between is not touched and
    // the list is rebuilt once.
    _bots = std::move(bots);
    // A failed request says nothing about the right to create bots, so the earlier answer stays.
    if (!mine.failed)
        _canCreate = mine.canCreate;
    _loading = false;
    showList();
}

// Replaces the whole content widget. The old one is deleted later and not at once, because the
// call can originate from a control inside it.
void ServerBotsTab::showList() {
    if (_shown) {
        _column->removeWidget(_shown);
        _shown->deleteLater();
    }
    if (_loading) {
        _shown = new QWidget;
        auto* centre = new QVBoxLayout(_shown);
        centre->addWidget(new BusyRing(28), 0, Qt::AlignCenter);
    } else {
        InstalledBotsList::Actions actions;
        // After the current frame: the list that holds the button is rebuilt meanwhile.
        actions.addBot = [this] {
            // The QPointer covers the wait for the frame, during which the tab may be destroyed.
            afterNextFrame(this, [self = QPointer<ServerBotsTab>(this)] {
                if (self)
                    spawn(self->addBot(), self, QStringLiteral("adding a bot"));
            });
        };
        actions.remove = [this](Json bot) {
            spawn(removeBot(std::move(bot)), this, QStringLiteral("removing a bot"));
        };
        actions.editPermissions = [this](Json bot) {
            spawn(editPermissions(std::move(bot)), this, QStringLiteral("changing a bot's permissions"));
        };
        _shown = plainScrollArea(new InstalledBotsList(_bots, _canManage, _canCreate, std::move(actions)));
    }
    _column->addWidget(_shown, 1);
}

// Gathers the user's own bots and the public catalogue, lets the user pick one bot and then its
// permissions, and installs it. Leaving either dialog ends the flow without a message; an empty
// choice or a refusal is reported.
QCoro::Task<> ServerBotsTab::addBot() {
    StillShown shown(this);
    QCoro::Task<QList<Json>> listingMine = BotService::instance().listMyBots();
    const QList<Json> mine = co_await std::move(listingMine);
    if (!shown)
        co_return;
    QCoro::Task<Json> listingPublic = BotService::instance().discoverBots();
    const Json catalogue = co_await std::move(listingPublic);
    if (!shown)
        co_return;
    const BotPickerChoices choices = botPickerChoices(mine, bot_listing::objectsOf(catalogue, "bots"));
    if (choices.bots.isEmpty()) {
        _status(l10n::tr(QStringLiteral("no_public_bots")), true);
        co_return;
    }
    QCoro::Task<std::optional<Json>> picking = BotPickerDialog::ask(this, choices.bots, choices.ownIds);
    const std::optional<Json> bot = co_await std::move(picking);
    // An empty id stands for both a cancelled pick and a listing without an id, and neither goes
    // further.
    const QString id = bot ? bot_listing::id(*bot) : QString();
    if (!shown || !bot || id.isEmpty() || _server.apiUrl.isEmpty())
        co_return;
    QCoro::Task<std::optional<BotPermissionsChoice>> choosing = BotPermissionsDialog::ask(
        this, bot_listing::shownName(*bot), bot_listing::integer(*bot, "requested_permissions"));
    const std::optional<BotPermissionsChoice> choice = co_await std::move(choosing);
    if (!shown || !choice)
        co_return;
    // The mask is handed on as the optional it is, so a choice without one stays distinguishable
    // from a mask of 0.
    QCoro::Task<std::optional<QString>> installing =
        BotService::instance().installBotOnServer(_server.apiUrl, id, choice->mask);
    const std::optional<QString> refusal = co_await std::move(installing);
    if (!shown)
        co_return;
    // A value here means the install was refused; its text selects the message to translate. No
    // value means success.
    if (refusal) {
        _status(l10n::tr(BotService::installRefusalKey(*refusal)), true);
        co_return;
    }
    _status(l10n::tr(QStringLiteral("bot_added")), false);
    co_await reload();
}

QCoro::Task<> ServerBotsTab::removeBot(Json bot) {
    StillShown shown(this);
    ConfirmQuestion question{QStringLiteral("remove_bot"),
                             l10n::tr(QStringLiteral("bot_remove_from_server")),
                             l10n::tr(QStringLiteral("bot_remove_from_server_confirm")),
                             l10n::tr(QStringLiteral("cancel")),
                             l10n::tr(QStringLiteral("remove")),
                             true};
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, question);
    const bool yes = co_await std::move(asking);
    // Nothing is sent unless the user confirms.
    if (!shown || !yes)
        co_return;
    QCoro::Task<bool> removing = BotService::instance().uninstallBot(_server.apiUrl, bot_listing::id(bot));
    const bool removed = co_await std::move(removing);
    if (!shown)
        co_return;
    if (!removed) {
        _status(l10n::tr(QStringLiteral("action_failed")), true);
        co_return;
    }
    _status(l10n::tr(QStringLiteral("bot_removed_from_server")), false);
    co_await reload();
}

QCoro::Task<> ServerBotsTab::editPermissions(Json bot) {
    StillShown shown(this);
    // Checked before the dialog opens, so the user is not asked for a choice that could not be
    // saved.
    const QString id = bot_listing::id(bot);
    if (id.isEmpty() || _server.apiUrl.isEmpty())
        co_return;
    // Unlike when adding a bot, the permissions it holds now are passed along with the ones it
    // requests.
    QCoro::Task<std::optional<BotPermissionsChoice>> choosing = BotPermissionsDialog::ask(
        this, bot_listing::shownName(bot), bot_listing::integer(bot, "requested_permissions"),
        bot_listing::integer(bot, "permissions"));
    const std::optional<BotPermissionsChoice> choice = co_await std::move(choosing);
    if (!shown || !choice)
        co_return;
    // A choice without a mask is saved as 0 here, whereas installing passes the missing mask on.
    QCoro::Task<bool> saving =
        BotService::instance().setBotPermissions(_server.apiUrl, id, choice->mask.value_or(0));
    const bool saved = co_await std::move(saving);
    if (!shown)
        co_return;
    // On failure the list is not reloaded and keeps showing the earlier permissions.
    if (!saved) {
        _status(l10n::tr(QStringLiteral("action_failed")), true);
        co_return;
    }
    _status(l10n::tr(QStringLiteral("bot_updated")), false);
    co_await reload();
}

} // namespace belmiq
