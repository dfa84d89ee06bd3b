/*
 * Builds the dialogs that lead a player to a clan tag and lets the caller co_await each one until
 * it closes. serversWantingClanTag reads the signed-in user and the loaded server list, its result
 * can be handed to chooseServerForClanTag, and the server picked there can go on to
 * openServerSettingsAndWait. The dialogs built here delete themselves on closing, so no code here
 * touches one after its await.
 */
#include "features/voice/widgets/marble_world/marble_world_clan_ways.h"

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "features/rewards/widgets/clan_tag_picker.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/server_settings_screen.h"
#include "shared/clans/clan_tag.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace belmiq {

QCoro::Task<> showWearClanTagDialog(QWidget* context) {
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("marble_world_wear_clan_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("marble_world_wear_clan")));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    auto* title = new QLabel(dialog->windowTitle());
    QFont font = title->font();
    font.setPointSizeF(16);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    column->addWidget(title);
    auto* picker = new ClanTagPicker(std::nullopt, false);
    picker->setFixedWidth(360);
    column->addWidget(picker);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("marble_world_wear_clan_close"));
    // The button has RejectRole, so its click arrives as rejected on the box; without this
    // connection the dialog would stay open.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    co_await openDialogAndWait(dialog);
}

QList<Server> serversWantingClanTag() {
    QList<Server> candidates;
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    const std::optional<QList<Server>>& servers = ServerProviders::instance().servers().value();
    // No user id or no loaded list gives the same empty result as owning no untagged server, so a
    // caller cannot tell these cases apart.
    if (!me || !servers)
        return candidates;
    // A tag that fails isValidClanTag counts as no tag, so its server is listed too.
    for (const Server& server : *servers)
        if (server.ownerId == *me && !(server.clanTag && isValidClanTag(*server.clanTag)))
            candidates << server;
    return candidates;
}

QCoro::Task<std::optional<Server>> chooseServerForClanTag(QWidget* context, QList<Server> candidates) {
    if (candidates.isEmpty())
        co_return std::nullopt;
    if (candidates.size() == 1)
        co_return candidates.first();
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("marble_world_give_clan_tag_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("marble_world_give_clan_tag_which")));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(new QLabel(dialog->windowTitle()));
    // WA_DeleteOnClose destroys the dialog and its buttons, so the choice lives in shared storage
    // held by both the click handlers and this coroutine. It stays empty unless a server's button
    // is clicked.
    auto chosen = std::make_shared<std::optional<Server>>();
    for (const Server& server : candidates) {
        auto* entry = new QPushButton;
        entry->setObjectName(QStringLiteral("marble_world_give_clan_tag_") + server.id);
        entry->setProperty("variant", "text");
        entry->setText(entry->fontMetrics().elidedText(server.name, Qt::ElideRight, 280));
        QObject::connect(entry, &QPushButton::clicked, dialog, [dialog, chosen, server] {
            *chosen = server;
            dialog->accept();
        });
        column->addWidget(entry);
    }
    co_await openDialogAndWait(dialog, OutsideClick::closes);
    co_return *chosen;
}

QCoro::Task<> openServerSettingsAndWait(QWidget* context, Server server) {
    QPointer<ServerSettingsScreen> settings = ServerSettingsScreen::open(
        context, std::move(server), [] { ServerProviders::instance().servers().refresh(); });
    // A null pointer from open leaves nothing to wait for, and the task completes at once.
    if (settings)
        co_await qCoro(settings.data(), &QDialog::finished);
}

} // namespace belmiq
