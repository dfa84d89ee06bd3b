/*
 * Turns what the composer hands over into a command run here, a bot command, or optimistic
 * messages. Plain sends and dice rolls meet in appendOptimistic(), which adds a pending row to the
 * view and queues an item under the same temporary id. The queue later reports that id as sent or
 * failed, and settle() updates the row; retry() sends a failed item round again. The returned
 * verdict tells the composer whether to let go of its text, so each early exit in send() has to
 * choose it with care.
 */
#include "features/chat/services/chat_send_pipeline.h"

#include "core/analytics/analytics.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/l10n/translations.h"
#include "core/models/channel_profile.h"
#include "core/models/member.h"
#include "core/services/message_service.h"
#include "core/services/moderation_service.h"
#include "core/services/recent_destinations.h"
#include "core/services/server_service.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/dice_roller.h"
#include "core/utils/text/kaomoji.h"
#include "core/utils/text/spoiler_command.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/moderation_commands.h"
#include "features/chat/services/send_cooldown.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/composer/style_help_dialog.h"
#include "features/chat/widgets/message_list_view.h"

namespace belmiq {

namespace {

const QString kGuestSentKey = QStringLiteral("guest_messages_sent");
const QString kGuestPromptedKey = QStringLiteral("guest_upgrade_prompted_messages");

QCoro::Task<> recordSendDestination(RecentDestination destination) {
    co_await RecentDestinations::instance().record(std::move(destination));
}

QCoro::Task<> captureGuestPrompt() {
    Json properties = Json::object();
    properties["trigger"] = "messages";
    co_await Analytics::capture(QStringLiteral("upgrade_prompt_shown"), std::move(properties));
}

// The signed-in user's own profile map while their profile is cached.
std::optional<Json> ownOptimisticProfile(const QString& userId) {
    // Without a cached user there is no profile, and optimisticMessage() then asks the view to
    // fetch it.
    const std::optional<User> user = CacheManager::instance().users.get(userId);
    if (!user)
        return std::nullopt;
    return buildChannelProfileMap(*user, overlayForCurrentCommunity(userId));
}

// The server's command maps as commands; a map that cannot be read is left out.
QList<BotCommand> botCommandsIn(const QList<Json>& maps) {
    QList<BotCommand> commands;
    // The try sits inside the loop, so one unreadable map does not cost the commands after it.
    // Commands without a name are left out too.
    for (const Json& map : maps) {
        try {
            BotCommand command = BotCommand::fromJson(map);
            if (!command.name.isEmpty())
                commands.append(std::move(command));
        } catch (const std::exception&) {
        }
    }
    return commands;
}

} // namespace

ChatSendPipeline::ChatSendPipeline(ChatView& view)
    : QObject(&view)
    , _view(view)
    , _queue(
          [service = view._services.messages](QueuedMessage item) {
              return service->sendMessageDetailed(item.channelId, item.content, item.attachmentUrl,
                                                  item.replyToId, item.forwarded);
          },
          this) {
    connect(&_queue, &ChatSendQueue::sent, this, [this](const QString& tempId) {
        settle(tempId, false);
        spawn(recordSendDestination(RecentDestination::channel(_view._params.serverId, _view._channelId,
                                                               Clock::instance().now().toLocalTime())),
              nullptr, QStringLiteral("recording a send destination"));
    });
    // The row stays in the view marked as failed, and the queue keeps the item for retry().
    connect(&_queue, &ChatSendQueue::failed, this, [this](const QString& tempId) { settle(tempId, true); });
    connect(&_queue, &ChatSendQueue::timedOut, this,
            [this](const MemberTimeout& timeout) { _view.setMyTimeout(timeout); });
}

void ChatSendPipeline::attachComposer(MessageInput* input) {
    _input = input;
    input->setSendHandler([this](const ComposerSendRequest& request) { return send(request); });
    // A picked row without a bot id clears the earlier pick, so a bot chosen before does not carry
    // over to a later command.
    connect(input, &MessageInput::slashCommandPicked, this,
            [this](const QString& name, const QString& botId) {
                if (botId.isEmpty())
                    _botPick.reset();
                else
                    _botPick = BotPick{botId, name};
            });
}

QString ChatSendPipeline::nextTempId() {
    // The value is milliseconds times 1000, so two ids made in the same millisecond share it. The
    // counter tells them apart: temp_5000_0 and temp_5000_1.
    const qint64 micros = Clock::instance().now().toMSecsSinceEpoch() * 1000;
    return QStringLiteral("temp_%1_%2").arg(micros).arg(_tempCounter++);
}

ChatMessage ChatSendPipeline::optimisticMessage(const QString& content,
                                                const std::optional<QString>& attachmentUrl,
                                                const std::optional<QString>& replyToId, bool forwarded) {
    const QString userId = TokenManager::instance().currentUserId().value_or(QString());
    // The time is local and written without an offset. Without a session the author id is empty;
    // send() and rollDice() check for a session before they get here.
    ChatMessage message(
        nextTempId(), _view._channelId, userId, content,
        Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    message.attachmentUrl = attachmentUrl;
    message.replyToId = replyToId;
    message.forwarded = forwarded;
    message.profiles = ownOptimisticProfile(userId);
    // Patched when the own profile arrives.
    if (!message.profiles)
        _view.ensureOwnProfileCached();
    message.isPending = true;
    return message;
}

// The row enters the view before the item enters the queue, because settle() finds the row by id
// and does nothing when there is none. Nothing is redrawn here: callers refresh once after their
// last message.
void ChatSendPipeline::appendOptimistic(const ChatMessage& message) {
    _madeIds.insert(message.id);
    _view._messages.append(message);
    _view._optimistic.append(message.id);
    _queue.enqueue({message.id, _view._channelId, message.content, message.attachmentUrl, message.replyToId,
                    message.forwarded, std::nullopt, std::nullopt});
}

// Plays the composer's part for a send not started from it: it gathers the text and reply, and
// clears the field itself unless the verdict is kept. Without a composer the request is empty and
// only staged attachments can go out.
void ChatSendPipeline::sendPending() {
    ComposerSendRequest request;
    if (_input) {
        request.text = _input->field()->text();
        if (_input->reply())
            request.replyToMessageId = _input->reply()->messageId;
    }
    if (send(request) != ComposerSendVerdict::kept && _input)
        _input->field()->clear();
}

// The first match wins, so the order of the checks matters. The cooldown comes before command
// parsing and therefore holds for commands as well. Bot commands are tried after the built-in
// ones, except for "/poll", which a matching bot command takes over.
ComposerSendVerdict ChatSendPipeline::send(const ComposerSendRequest& request) {
    // An over-long text the user chose to send as a file waits as "message.txt" instead.
    if (request.asFile)
        return _view._attachments->sendTextAsFile(request.text) ? ComposerSendVerdict::taken
                                                                : ComposerSendVerdict::kept;
    QString text = request.text.trimmed();
    ChatAttachments& staged = *_view._attachments;
    // Empty text is fine as long as a file is staged.
    if (text.isEmpty() && staged.pending().isEmpty())
        return ComposerSendVerdict::kept;
    // Over the limit the cooldown counts down above the composer, which keeps the text. It
    // stays selected, so what is typed next replaces it instead of running on into it and
    // going out with it as one message.
    if (!_view._cooldown->admit()) {
        if (_input)
            _input->field()->selectAll();
        return ComposerSendVerdict::kept;
    }
    const std::optional<QString> replyId = request.replyToMessageId;
    // "/style" opens the help and "/roll" rolls here: neither goes out as it was typed.
    QString command = text.toLower();
    if (command == QLatin1String("/style")) {
        StyleHelpDialog::showFor(&_view, _input ? _input->botCommands() : QList<Json>());
        return ComposerSendVerdict::taken;
    }
    // The trailing space keeps a longer word such as "/tiphats" from matching. The name has 7
    // characters, so "/tiphat Ann" leaves "Ann".
    if (command == QLatin1String("/tiphat") || command.startsWith(QLatin1String("/tiphat "))) {
        if (replyId && _input)
            _input->setReply(std::nullopt);
        spawn(sendTipHat(text.mid(7).trimmed()), this, QStringLiteral("tipping a hat"));
        return ComposerSendVerdict::taken;
    }
    // "/shrug" goes out as the shrug itself; what it turns into is read as typed from here on.
    if (std::optional<QString> kaomoji = Kaomoji::rewriteIfMatch(text)) {
        text = std::move(*kaomoji);
        // The lowercase copy has to follow each rewrite, or the checks below would still see the
        // old command.
        command = text.toLower();
    }
    // No space is required: "/roll 2d6" and "/roll2d6" both pass on "2d6".
    if (command.startsWith(QLatin1String("/roll")))
        return rollDice(text.mid(5).trimmed(), replyId);
    // No value means the text is not a spoiler command; an empty value means the command came
    // without anything to hide. A rewritten spoiler goes on through the checks below.
    if (std::optional<QString> spoiler = spoilerRewrite(text)) {
        if (spoiler->isEmpty()) {
            showTransientNotice(l10n::tr(QStringLiteral("spoiler_empty")));
            return ComposerSendVerdict::kept;
        }
        text = std::move(*spoiler);
        command = text.toLower();
    }
    // Parsed here without the member list, just to recognise the command. runModeration() gets the
    // typed text too, so it can parse again once the members are loaded.
    if (std::optional<ParsedModerationCommand> moderation = parseModerationCommand(text)) {
        if (replyId && _input)
            _input->setReply(std::nullopt);
        spawn(runModeration(text, std::move(*moderation)), this,
              QStringLiteral("running a moderation command"));
        return ComposerSendVerdict::taken;
    }
    // A bot's command runs instead of going out as text; the composer keeps it until then.
    if (_input && text.startsWith(QLatin1Char('/'))) {
        // A slash text that matches no bot command falls through and, unless it starts with
        // "/poll", goes out as an ordinary message.
        QList<BotCommand> matching = BotCommand::matchAll(botCommandsIn(_input->botCommands()), text);
        if (!matching.isEmpty()) {
            if (replyId)
                _input->setReply(std::nullopt);
            spawn(dispatchBotCommand(text, std::move(matching)), this,
                  QStringLiteral("running a bot command"));
            return ComposerSendVerdict::kept;
        }
    }
    if (command.startsWith(QLatin1String("/poll"))) {
        if (replyId && _input)
            _input->setReply(std::nullopt);
        startPoll(text.mid(5).trimmed());
        return ComposerSendVerdict::taken;
    }
    _view._services.messages->sendTypingIndicator(_view._channelId);
    // Without a session, or while an attachment is still on its way, nothing can go out and
    // the text stays in the composer for a later try.
    if (!TokenManager::instance().currentUserId())
        return ComposerSendVerdict::kept;
    // One file without its URL holds back the whole send. The check comes before takeAll(), so the
    // files stay staged together with the text.
    for (const PendingAttachment& attachment : staged.pending()) {
        if (!attachment.uploadedUrl) {
            if (staged.isUploading())
                showTransientNotice(QStringLiteral("Please wait for upload to finish"));
            return ComposerSendVerdict::kept;
        }
    }

    // The forward mark is used up only here, past the early exits, so a command or a send that was
    // held back leaves it for the next plain send.
    const bool forwarded = std::exchange(_sharedForwarded, false);
    const QList<PendingAttachment> attachments = staged.takeAll();
    // Each file becomes a message of its own, queued ahead of the text, and only the first message
    // carries the reply. Two files and a text make three messages with the reply on the first
    // file; without files the text carries it.
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const PendingAttachment& attachment = attachments[i];
        appendOptimistic(optimisticMessage(
            attachmentContentLabel(attachment.isAudio, attachment.isFile, attachment.isVideo),
            attachment.uploadedUrl, i == 0 ? replyId : std::nullopt, forwarded));
    }
    if (!text.isEmpty())
        appendOptimistic(
            optimisticMessage(text, std::nullopt, attachments.isEmpty() ? replyId : std::nullopt, forwarded));
    if (replyId && _input)
        _input->setReply(std::nullopt);
    // One refresh covers the whole batch of rows added above.
    _view.refreshRows();
    _view._list->scrollToBottom();
    countGuestSend();
    return ComposerSendVerdict::sent;
}

// The roll is thrown at once and shown by the composer's animation; the roll message goes
// out when that ends, and the composer keeps the command until then.
ComposerSendVerdict ChatSendPipeline::rollDice(const QString& notation, const std::optional<QString>& replyId) {
    // The command stays in the composer while the dice roll, so sending again during the animation
    // would otherwise throw a second time.
    if (_input && _input->isRolling())
        return ComposerSendVerdict::kept;
    const std::optional<DiceSpec> spec = DiceRoller::parse(notation);
    if (!spec) {
        showTransientNotice(
            l10n::tr(DiceRoller::parseFailureKey(notation).value_or(QStringLiteral("roll_invalid_notation"))));
        return ComposerSendVerdict::kept;
    }
    // The result is fixed before the animation starts, and the same result is shown and posted.
    const DiceResult result = DiceRoller::roll(*spec);
    QPointer<ChatSendPipeline> self(this);
    // Runs after the animation, when the pipeline may be gone or the session ended, so both are
    // checked again. The reply is the one set when the dice were thrown, even if the composer's
    // has changed since.
    const auto post = [self, marker = result.toMarker(), replyId] {
        if (!self || !TokenManager::instance().currentUserId())
            return;
        self->appendOptimistic(self->optimisticMessage(marker, std::nullopt, replyId, false));
        if (replyId && self->_input)
            self->_input->setReply(std::nullopt);
        self->_view.refreshRows();
        self->_view._list->scrollToBottom();
    };
    // With no composer there is nothing to animate, and the message is posted at once.
    if (!_input) {
        post();
        return ComposerSendVerdict::taken;
    }
    QPointer<MessageInput> input = _input;
    _input->playRollAnimation(result, [input, post] {
        if (input)
            input->field()->clear();
        post();
    });
    return ComposerSendVerdict::kept;
}

// The member list decides who a multi-word target names, and the user's place in it whether
// they may act on that member at all; the outcome shows above the composer.
QCoro::Task<> ChatSendPipeline::runModeration(QString text, ParsedModerationCommand parsed) {
    // The view can close while the coroutine is suspended, so this pointer is checked after each
    // await before a member is touched. The text and the parsed command are taken by value because
    // they must outlive the call to send().
    QPointer<ChatSendPipeline> self(this);
    ServerService& servers = *_view._services.servers;
    QCoro::Task<QList<Member>> loading =
        servers.loadMembers(_view._params.serverId, kModerationMembersMaxAge);
    const QList<Member> members = co_await loading;
    if (!self)
        co_return;
    // If parsing with the members gives nothing, the first parse from send() stands.
    if (std::optional<ParsedModerationCommand> withMembers = parseModerationCommand(text, &members))
        parsed = std::move(*withMembers);
    // Until the permissions are loaded the actor goes in with 0 rather than with a value that is
    // not known yet.
    const ModerationActor actor{TokenManager::instance().currentUserId().value_or(QString()),
                                _view._permissionsLoaded ? _view._permissions : 0};
    ModerationService moderation(*_view._services.endpoints);
    QCoro::Task<ModerationOutcome> running =
        runModerationCommand(std::move(parsed), members, actor, moderation, *_view._services.profiles);
    const ModerationOutcome outcome = co_await running;
    if (!self)
        co_return;
    l10n::TrArgs arguments;
    for (auto it = outcome.arguments.cbegin(); it != outcome.arguments.cend(); ++it)
        arguments.append({it.key(), it.value()});
    QString notice = l10n::trArgs(outcome.key, arguments);
    // The server's own reason follows the translated notice after a colon, when there is one.
    if (!outcome.serverReason.isEmpty())
        notice += QStringLiteral(": ") + outcome.serverReason;
    _view.showComposerNotice(notice, !outcome.ok);
}

// Serves both outcomes: a sent message ends neither pending nor failed, a failed one ends marked
// failed. A row that has left the view meanwhile is ignored.
void ChatSendPipeline::settle(const QString& tempId, bool failed) {
    const qsizetype index = _view.messageIndexOf(tempId);
    if (index < 0)
        return;
    ChatMessage& message = _view._messages[index];
    message = message.copyWith({.isFailed = failed, .isPending = false});
    _view.refreshRows({index});
}

// Taking the item out of the failed ones means a second retry of the same message finds nothing
// and cannot send it twice.
void ChatSendPipeline::retry(const QString& messageId) {
    // A row that is gone takes its failed send with it.
    std::optional<QueuedMessage> item = _queue.takeFailed(messageId);
    if (!item)
        return;
    const qsizetype index = _view.messageIndexOf(messageId);
    if (index < 0)
        return;
    ChatMessage& message = _view._messages[index];
    // The row turns pending before the item is queued; the other way round, a result reported at
    // once would be overwritten and the row would stay pending.
    message = message.copyWith({.isFailed = false, .isPending = true});
    _view.refreshRows({index});
    _queue.enqueue(std::move(*item));
}

// Counts calls of send() that reach the end, not messages: three files with a text add one, and
// dice rolls add none. The count lives in the preferences, so it carries on across restarts.
void ChatSendPipeline::countGuestSend() {
    if (!TokenManager::instance().isGuest())
        return;
    Preferences& preferences = Preferences::instance();
    if (preferences.getBool(kGuestPromptedKey).value_or(false))
        return;
    const qint64 sent = preferences.getInt(kGuestSentKey).value_or(0) + 1;
    preferences.setInt(kGuestSentKey, sent);
    // With 9 stored, this send makes 10, which is no longer below the limit, and the prompt
    // follows.
    if (sent < kGuestPromptSends)
        return;
    // Stored before the signal goes out; from then on the check above returns early, so counting
    // stops and the prompt is not repeated.
    preferences.setBool(kGuestPromptedKey, true);
    spawn(captureGuestPrompt(), nullptr, QStringLiteral("capturing the upgrade prompt"));
    emit guestUpgradePromptRequested();
}

} // namespace belmiq
