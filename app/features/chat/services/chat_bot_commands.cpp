// The chat view's bot commands: which bot a typed command means, the options it still needs,
// and starting it on the community server.

#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/composer_draft.h"
#include "core/utils/clock.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/services/member_tables.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/commands/bot_chooser_dialog.h"
#include "features/chat/widgets/commands/command_options_dialog.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"

#include <QPointer>
#include <algorithm>

namespace belmiq {

// Settles on a single bot and then hands over to runBotCommand. One match is taken as it is;
// otherwise rememberedChoice may answer from _botPick, and the dialog is opened only when it
// returns nothing. The parameters are taken by value because they must outlive the suspension
// while the dialog is open.
QCoro::Task<> ChatSendPipeline::dispatchBotCommand(QString text, QList<BotCommand> matching) {
    // The pipeline can be destroyed while a dialog or load is awaited. This pointer then reads
    // null, and the coroutine must return before touching any member.
    QPointer<ChatSendPipeline> self(this);
    std::optional<BotCommand> command;
    if (matching.size() == 1)
        command = matching.front();
    else
        command = rememberedChoice(matching, _botPick, text);
    if (!command) {
        QCoro::Task<std::optional<BotCommand>> asking = BotChooserDialog::ask(&_view, matching);
        command = co_await asking;
        if (!self || !command)
            co_return;
    }
    // The remembered pick serves one dispatch only. A dismissed chooser returns above this line,
    // so it leaves the pick in place.
    _botPick.reset();
    QCoro::Task<> running = runBotCommand(std::move(*command), BotCommand::argsIn(text));
    co_await running;
}

// Collects the options, empties the composer and passes the command to the view. Nothing is
// changed until both awaits have succeeded, so cancelling the options dialog leaves the typed text
// where it was. The start time passed on is in milliseconds times 1000: 1,700 ms becomes
// 1,700,000, so its last three digits are zero.
QCoro::Task<> ChatSendPipeline::runBotCommand(BotCommand command, QString arguments) {
    QPointer<ChatSendPipeline> self(this);
    if (!command.canRun()) {
        _view.showComposerNotice(l10n::tr(QStringLiteral("command_unsupported")), true);
        co_return;
    }
    Json options = Json::object();
    const QMap<QString, QString> typed = command.optionsFromArgs(arguments);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        options[it.key().toStdString()] = it.value();
    if (command.needsInputFor(arguments)) {
        QCoro::Task<CommandOptionCatalog> cataloguing = optionCatalogFor(command);
        CommandOptionCatalog catalog = co_await cataloguing;
        if (!self)
            co_return;
        QCoro::Task<std::optional<Json>> asking =
            CommandOptionsDialog::ask(&_view, command, std::move(catalog), arguments);
        const std::optional<Json> chosen = co_await asking;
        if (!self || !chosen)
            co_return;
        // The dialog's answer replaces the options parsed from the typed text rather than merging
        // with them; it was given the raw arguments itself.
        options = *chosen;
    }
    if (_input)
        _input->field()->clear();
    if (_view._draft)
        _view._draft->restore();
    // The strip above the composer starts it and shows what the bot answers.
    _view.setRunningCommand(RunningCommand{std::move(command), std::move(options), _view._channelId,
                                           Clock::instance().now().toMSecsSinceEpoch() * 1000});
}

// Fills only the lists that the command's input options call for, so a command without a channel
// option makes no channel request. Members and roles come from tables already in memory; only the
// channel list is awaited.
QCoro::Task<CommandOptionCatalog> ChatSendPipeline::optionCatalogFor(BotCommand command) {
    QPointer<ChatSendPipeline> self(this);
    bool wantsMembers = false;
    bool wantsRoles = false;
    bool wantsChannels = false;
    for (const CommandOption& option : command.inputOptions()) {
        wantsMembers = wantsMembers || option.type == CommandOptionType::user;
        wantsRoles = wantsRoles || option.type == CommandOptionType::role;
        wantsChannels = wantsChannels || option.type == CommandOptionType::channel;
    }
    CommandOptionCatalog catalog;
    const ChatMemberTables& tables = ChatMemberTables::current();
    if (wantsMembers)
        for (const MentionSuggestion& suggestion : tables.allSuggestions()) {
            if (suggestion.isRole)
                continue;
            // Suggestions carry a name but no id, so the id is looked up by the lowercased name. A
            // name without an entry is skipped, since the option needs an id to send.
            const QString userId = tables.userIdByName().value(suggestion.name.toLower());
            if (!userId.isEmpty())
                catalog.members.append({userId, suggestion.name, QString()});
        }
    if (wantsRoles) {
        for (auto it = tables.roleNames().cbegin(); it != tables.roleNames().cend(); ++it)
            catalog.roles.append({it.key(), it.value(), QString()});
        // Plain string comparison is case-sensitive: "Zed" sorts before "admin".
        std::sort(catalog.roles.begin(), catalog.roles.end(),
                  [](const CommandTarget& a, const CommandTarget& b) { return a.label < b.label; });
    }
    if (wantsChannels) {
        QCoro::Task<ChannelLoadResult> loading = _view._services.channels->loadChannelsResult();
        const ChannelLoadResult loaded = co_await loading;
        if (!self)
            co_return catalog;
        for (const Channel& channel : loaded.channels)
            catalog.channels.append({channel.id, channel.name, channel.type});
    }
    co_return catalog;
}

} // namespace belmiq
