#pragma once

#include "core/models/chat_message.h"
#include "core/models/member.h"
#include "core/models/reaction.h"
#include "core/models/server.h"
#include "core/utils/json.h"
#include "features/chat/models/mention_suggestion.h"
#include "features/chat/models/running_command.h"
#include "features/chat/services/echo_match.h"
#include "features/chat/widgets/new_messages_banner.h"
#include "features/chat/widgets/typing_indicator.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace belmiq {

class ApiConfig;
class ChannelMessagesCacheNotifier;
class ChatProfiles;
class ChannelService;
class ComposerDraft;
class ComposerNotice;
class ChatAttachments;
class ChatLiveEvents;
class ChatMessageActions;
class MessageListExtras;
class CommandAnswerStrip;
class CommandRefresh;
class ChatSendPipeline;
class WindowDropClaim;
class ProfileService;
class ServerService;
class ChatHeader;
class MessageListView;
class BubbleRowRenderer;
class MessageRowRenderer;
class MessageService;
struct MessagePage;
struct ChatRowInputs;
class MessageSkeleton;
class EmptyChannelPlaceholder;
class ProfileService;
class ReadStateService;
class RoleService;
class SendCooldown;
class ServerService;
class SlowDownBar;
class ScrollToBottomButton;
class TimeoutBanner;

// What the host hands the chat view of one channel. The host makes a new view for every
// channel, jump target and share.
struct ChatViewParams {
    Json channel; // as Channel::toJson writes it; "id" is required
    QString serverId;
    QString serverName;
    bool showRoleIcons = false;
    std::function<void()> onToggleSearch;
    std::function<void()> onToggleThreads; // none for a voice channel's chat
    std::function<void()> onThreadClosed;  // threads only
    bool canManageThread = false;
    std::function<void(const QString& threadId)> onOpenThread;
    std::function<void()> onTogglePinned;
    std::optional<QString> jumpToMessageId;
    std::optional<QString> parentChannelName; // threads only
    std::function<void()> onOpenDiscovery;
    // The empty channel's invite: the server and the channel to welcome people in.
    std::function<void(const Server& server, const QString& channelId)> onInvite;
    QWidget* voiceChatToggle = nullptr; // a voice channel's header toggle; the view takes it over
};

// The services the view talks to; each defaults to the process's own.
struct ChatViewServices {
    MessageService* messages = nullptr;
    ChannelService* channels = nullptr;
    ReadStateService* readState = nullptr;
    ProfileService* profiles = nullptr;
    ServerService* servers = nullptr;
    RoleService* roles = nullptr;
    // Sending and live events.
    ApiConfig* endpoints = nullptr;
    std::function<void()> playNewMessageSound = {};
};

// The conversation screen of one community channel: header, message list with paging,
// separators and selection, typing strip and the bottom bar (composer slot, time-out banner,
// archived or no-permission notices). It shows the channel's cached list at once and refreshes
// it; when it goes, what it showed becomes the channel's cache.
class ChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kAdministrator = 64;
    static constexpr qint64 kSendMessages = 2;
    static constexpr qint64 kManageMessages = 4;
    static constexpr qint64 kManageServer = 2048;
    static constexpr qint64 kAttachFiles = 8192;
    // An open channel holds this many messages around what it shows, whatever its history: past
    // that the oldest go, this many at a time, and come back a page at a time when scrolled to.
    static constexpr qsizetype kHeldMessages = 300;
    static constexpr qsizetype kDroppedAtOnce = 50;

    explicit ChatView(ChatViewParams params, ChatViewServices services = {}, QWidget* parent = nullptr);
    ~ChatView() override;

    QString channelId() const { return _channelId; }
    const ChatViewParams& params() const { return _params; }

    // The composer block's input; the view takes it over. A MessageInput sends through the
    // view's send pipeline.
    void setComposer(QWidget* composer);
    ChatSendPipeline& sendPipeline() const { return *_sendPipeline; }
    // The attachments waiting in the composer and their uploads.
    ChatAttachments& attachments() const { return *_attachments; }
    // The message renderer (not owned); nullptr restores the painted bubbles.
    void setRowRenderer(MessageRowRenderer* renderer);

    void setTypists(QList<Typist> typists);
    void setMyTimeout(std::optional<MemberTimeout> timeout);
    // The outcome of a command, right above the composer for a few seconds.
    void showComposerNotice(const QString& text, bool isError);
    ComposerNotice* composerNotice() const { return _composerNotice; }
    // The bot command whose answer shows above the composer; a new one takes the place of the
    // one before and its answer, none closes the strip.
    void setRunningCommand(std::optional<RunningCommand> running);
    const std::optional<RunningCommand>& runningCommand() const { return _runningCommand; }
    CommandAnswerStrip* commandStrip() const;

    bool canSendMessages() const;
    bool canAttachFiles() const;
    bool canManageMessages() const;
    bool canManageServer() const;

    // Brings the message into view, loading older pages until it is there, and flashes it;
    // a message that cannot be found shows nothing. For reply quotes and changed jump targets.
    void jumpToMessage(const QString& messageId);
    // The channel's send rate limit: the send path asks it before every send; its countdown
    // shows above the composer.
    SendCooldown& sendCooldown() const { return *_cooldown; }
    // After a user changed their nickname or avatar: the next look fetches fresh data.
    static void invalidateProfileCache(const QString& userId);

    // State, read by tests and by the view's companions.
    const QList<ChatMessage>& messages() const { return _messages; }
    bool isLoading() const { return _loading; }
    bool isLoadingOlder() const { return _loadingOlder; }
    bool hasMore() const { return _hasMore; }
    bool loadFailed() const { return _loadFailed; }
    bool isScrolledUp() const { return _scrolledUp; }
    bool permissionsLoaded() const { return _permissionsLoaded; }
    const QList<Typist>& typists() const { return _typists; }
    const std::optional<MemberTimeout>& myTimeout() const { return _myTimeout; }
    bool isArchived() const { return _isArchived; }
    int newBelowCount() const { return _newBelowCount; }
    const QHash<QString, Json>& reactions() const { return _reactions; }
    const QHash<QString, QList<Tipper>>& tips() const { return _tips; }
    QString highlightedId() const { return _highlightedId; }
    const QList<MentionSuggestion>& mentionSuggestions() const { return _mentionSuggestions; }
    NewMessagesBanner* newMessagesBanner() const { return _banner; }
    MessageListView& list() const { return *_list; }
    // The actions on the messages (hover bar, edits, pins, reactions...); none without access.
    ChatMessageActions* messageActions() const { return _actions; }
    // The widgets under messages' text (embeds, bot components, link previews); none without access.
    MessageListExtras* messageExtras() const { return _extras; }
    // Another view takes this one's place (this one may still show while it fades out): the
    // unsent text is kept now, before the next view reads it.
    void leave();

signals:
    // Every change the screen shows; tests wait on it.
    void rebuilt();
    // A message's author was clicked: their profile map (empty when unknown), id and whether a bot.
    void authorProfileRequested(const belmiq::Json& profile, const QString& authorId, bool authorIsBot);
    // The empty channel's GIF chip: the host opens the GIF picker, whose choice goes to
    // attachments().attachGif.
    void gifPickerRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Companions that act on the view's state: sending, and following the live events.
    friend class ChatSendPipeline;
    friend class ChatLiveEvents;
    friend class ChatAttachments;
    friend class ChatMessageActions;

    void buildNoAccessScreen();
    void buildScreen();
    void startUp();
    // Every row again: a new page, messages that went, a change that touches every row.
    void rebuild();
    // Only the rows that show the messages at these indices (oldest first), the `prepended`
    // messages now before the first shown one and those appended after the newest, and the rows
    // whose unread separator, highlight or spinner changed, then the rest of the screen.
    void refreshRows(QList<qsizetype> changed = {}, qsizetype prepended = 0);
    // The screen around the rows: loading and error states, banner, header, bottom bar.
    void refreshChrome();
    ChatRowInputs rowInputs();
    // What the rows now show of the unread separator and the highlight.
    void noteRowsShow(const ChatRowInputs& inputs);
    // The index in _messages of the message with this id, or -1, without a scan.
    qsizetype messageIndexOf(const QString& id) const;
    // The index and those of the later messages that quote the message there.
    QList<qsizetype> withRowsQuoting(qsizetype index) const;
    void refreshHeader();
    void rebuildBottom();
    // What the composer and the drop claim offer follows the attach right.
    void refreshAttachControls();
    void retranslate();
    void layOutMessageArea();
    QCoro::Task<> load(bool showSkeleton);
    // A view that outlived its session's cache (signed out) writes nothing.
    void cacheMessages(std::optional<QList<ChatMessage>> messages);
    QCoro::Task<> loadOlderMessages();
    // Lets go of the oldest messages while more than the window are held and they stand well
    // above the rows the list has placed.
    void dropMessagesAboveWindow();
    // Keeps the reactions and tips that came with a page of messages.
    void takeReactionsAndTips(const MessagePage& page);
    QCoro::Task<bool> loadOlderPage();
    QCoro::Task<> scrollToOrLoad(QString messageId);
    QCoro::Task<> loadRoleColors();
    // The server and its member count, for the empty channel's placeholder.
    QCoro::Task<> loadServerForPlaceholder();
    void prefillComposer(const QString& text);
    QCoro::Task<> refreshMentionSuggestions();
    void resolveProfiles(const QList<ChatMessage>& messages);
    void repatchProfiles();
    // The author's profile changed: asked for again when they wrote a loaded message.
    void refetchAuthorProfile(const QString& userId);
    void ensureOwnProfileCached();
    void giveOwnMessagesTheirProfile(const QString& userId);
    void revealAndFlash(const QString& messageId);
    void refreshBanner();
    void onScroll();
    void loadOlderWhenNearTop();
    void revealPendingJump();
    QList<ChatMessage> chatMessagesOf(const QList<Message>& page) const;
    int unreadSeparatorIndex() const;

    ChatViewParams _params;
    ChatViewServices _services;
    QString _channelId;
    bool _noAccess = false;

    QList<ChatMessage> _messages;
    OptimisticMessageIndex _optimistic; // the optimistic ones among _messages
    int _rowsUnreadIndex = -1;          // the message whose row shows the unread separator
    QString _rowsHighlightedId;
    bool _closing = false;
    bool _loading = true;
    bool _hasMore = false;
    bool _loadingOlder = false;
    // Counts the loads that replaced the list: an older page joins only the list it was asked for.
    quint64 _listLoads = 0;
    bool _loadFailed = false;
    bool _shownList = false; // a list (cached or loaded) has been on screen
    qint64 _permissions = 0;
    bool _permissionsLoaded = false;
    QHash<QString, Json> _reactions; // message id to its reactions as JSON maps
    QHash<QString, QList<Tipper>> _tips;
    std::optional<QString> _pendingJumpId;
    QString _highlightedId;
    bool _scrolledUp = false;
    int _newBelowCount = 0;
    int _unreadAtOpen = 0;
    bool _unreadSeparatorCleared = false;
    bool _isArchived = false;
    std::optional<MemberTimeout> _myTimeout;
    QList<Typist> _typists;
    QSet<QString> _revealedBlockedIds;
    QPointer<ChannelMessagesCacheNotifier> _cacheNotifier;
    QHash<qint64, QString> _timeLabels; // a minute's label (minuteOfTimestamp), for _timeLabelsDay
    struct LocalDay {
        qint64 fromMs = 0; // since the epoch
        qint64 untilMs = 0;
    };
    LocalDay _timeLabelsDay; // the local day the labels were made on
    QString _timeLabelsLocale;
    ChatProfiles* _profiles = nullptr;
    SendCooldown* _cooldown = nullptr;
    QList<MentionSuggestion> _mentionSuggestions;

    QVBoxLayout* _layout = nullptr;
    ChatHeader* _header = nullptr;
    QWidget* _messageArea = nullptr;
    MessageListView* _list = nullptr;
    BubbleRowRenderer* _bubbleRenderer = nullptr;
    MessageSkeleton* _skeleton = nullptr;
    EmptyChannelPlaceholder* _placeholder = nullptr;
    std::optional<int> _placeholderMemberCount;
    std::optional<Server> _placeholderServer;
    QLabel* _errorBar = nullptr;
    ScrollToBottomButton* _scrollButton = nullptr;
    QWidget* _bottom = nullptr;
    QVBoxLayout* _bottomLayout = nullptr;
    TypingIndicator* _typing = nullptr;
    QPointer<TimeoutBanner> _timeoutBanner;
    QPointer<QWidget> _composer;
    ComposerDraft* _draft = nullptr; // the composer's unsent text, kept per channel
    QWidget* _composerBlock = nullptr;
    ComposerNotice* _composerNotice = nullptr;
    QWidget* _notice = nullptr; // archived or no-permission bar
    ChatSendPipeline* _sendPipeline = nullptr;
    ChatAttachments* _attachments = nullptr;
    WindowDropClaim* _dropClaim = nullptr;
    ChatLiveEvents* _liveEvents = nullptr;
    ChatMessageActions* _actions = nullptr;
    MessageListExtras* _extras = nullptr;
    std::optional<RunningCommand> _runningCommand;
    QPointer<CommandAnswerStrip> _commandStrip;
    CommandRefresh* _commandRefresh = nullptr;
    QPointer<NewMessagesBanner> _banner;
    QString _bannerKey; // what the banner shows, so an unchanged one stays
    SlowDownBar* _slowDown = nullptr;
};

} // namespace belmiq
