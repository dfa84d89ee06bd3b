#pragma once

#include "core/crypto/conversation_key_store.h"
#include "core/models/conversation.h"
#include "core/models/user.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/json.h"
#include "core/utils/platform/pending_attachment.h"
#include "core/utils/text/forward_share.h"
#include "features/chat/services/chat_send_queue.h"
#include "features/chat/services/send_cooldown.h"
#include "features/direct_messages/widgets/dm_search_panel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace belmiq {

class Clock;
class ComposerDraft;
class DraftStore;
class DMService;
class ProfileService;
class DmUploader;
class StorageService;
class MessageInput;
class MessageListView;
class BubbleRowRenderer;
class DmRowRenderer;
class DmMessageActions;
class DmCallArea;
class MessageListExtras;
struct MessageListExtrasOwner;
class WindowDropClaim;
struct DroppedItem;
class DmHeader;
class DmStrip;
class E2eeService;
enum class E2eeStatus;
struct ComposerSendRequest;
enum class ComposerSendVerdict;

struct DmViewParams {
    Conversation conversation;
    // The partner's profile when the shell knows it: {"id", "username", "display_name", "avatar_url"}.
    Json partner;
    // The unread count when the conversation was opened: the unread separator stands above
    // that many of the newest messages of others.
    qint64 unreadCount = 0;
    // Starts or joins the conversation's call.
    std::function<void(bool video)> onStartCall;
    // The new-message sound; unset: the app's.
    std::function<void()> playNewMessageSound;
    // Unset: the process's own.
    DMService* service = nullptr;
    StorageService* storage = nullptr;
    ProfileService* profiles = nullptr;
    Clock* clock = nullptr;
    std::optional<QString> myId; // unset: the signed-in user
    E2eeService* e2ee = nullptr;
    ConversationKeyStore* keyStore = nullptr;
    DraftStore* drafts = nullptr;
};

// One direct conversation in the centre: header, message list, key and block banners, typing
// line and composer. It shows the cached list at once, loads the newest page, follows the
// conversation's core events, and sends through a serial queue of optimistic messages that the
// server's copies replace.
class DmView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 4000;
    static constexpr qint64 kTypingOffMs = 3000;
    static constexpr qint64 kTypingEveryMs = 2000;
    static constexpr int kLoadOlderDistance = 300;
    static constexpr int kJumpPages = 200;
    static constexpr qint64 kHighlightMs = 2000;
    static constexpr qint64 kSoundHoldMs = 8000;
    static constexpr qint64 kPartnerRefreshMs = 30000;

    explicit DmView(DmViewParams params, QWidget* parent = nullptr);
    ~DmView() override;

    QString conversationId() const { return _params.conversation.id; }
    // Another conversation: everything of the old one (queue, failed sends, key state, block,
    // draft, optimistic messages) is dropped, not carried over.
    void switchConversation(Conversation conversation, Json partner = nullptr, qint64 unreadCount = 0);
    // The conversation's call as the shell follows it: whether calls are offered, the open call
    // (its record as the server sent it) and, while the user is in it, the call panel, which
    // the view takes over. Called again on every change.
    void setCallState(bool callsEnabled, std::optional<Json> activeCall, QWidget* callPanel);

    const QList<DmMessage>& messages() const { return _state.messages; }
    const std::optional<ConvKeyState>& keyState() const { return _state.keyState; }
    const std::optional<QString>& blockCode() const { return _state.blockCode; }
    bool offersRetry(const QString& tempId) const { return _sendQueue->hasFailed(tempId); }
    int cooldownSeconds() const { return _rateLimit->secondsLeft(); }
    bool partnerTyping() const { return _state.partnerTyping; }
    bool hasMore() const { return _state.hasMore; }
    bool loadingMore() const { return _state.loadingMore; }
    const QString& highlightedId() const { return _state.highlightedId; }
    // The index in messages() the unread separator stands above, or -1 when it is not shown.
    int unreadSeparatorIndex() const;
    DmMessageActions& actions() const { return *_actions; }
    MessageListExtras& messageExtras() const { return *_extras; }
    DmCallArea& callArea() const { return *_callArea; }
    MessageInput* composer() const { return _composer; }
    MessageListView* list() const { return _list; }
    const QList<PendingAttachment>& attachments() const { return _state.attachments; }
    bool uploading() const { return _state.uploading; }
    QString partnerName() const;
    DmHeader* header() const { return _header; }
    // The strip that stands in for the composer while sending is not possible; null meanwhile.
    DmStrip* composerStandIn() const;

    // What was shared or forwarded into this conversation: its text in the composer, its files
    // staged (while there is room for them) and the forwarded mark on the next send.
    void seedSharedDraft(const ForwardShare& share);
    // The send action of the composer; what it took leaves the composer.
    ComposerSendVerdict send(const ComposerSendRequest& request);
    void retry(const QString& tempId);
    // The search panel over the message list; closing it discards its history.
    void openSearch();
    void closeSearch();
    DmSearchPanel* searchPanel() const { return _search; }
    // Stages a file in the composer and starts its upload; false when 10 are staged.
    bool stageAttachment(PendingAttachment attachment);
    void removeAttachment(int index);
    // Files dropped on the window while this conversation shows; folders and kinds that cannot
    // be sent stay behind.
    void onDropDone(const QList<DroppedItem>& items);
    // A GIF from the picker, sent by its address; sealed later when the conversation has a key.
    void attachGif(const QString& url);
    // Runs the newest-page load; the latest request's answer wins, whatever order they finish in.
    QCoro::Task<> reload();
    // One older page before the oldest loaded message; nothing while one is on its way.
    QCoro::Task<> loadOlder();
    // Pages back until the message is loaded, brings it into view and highlights it for 2 s; a
    // newer jump or a switch stops this one.
    QCoro::Task<> jumpToMessage(QString messageId);
    // Toggles the user's reaction; the server's list replaces the shown one.
    void reactTo(const QString& messageId, const QString& emoji);

    // The signed-in user's last fetched profile, shared by every conversation view so a new one
    // names the user at once; settings clear it after an avatar upload.
    static std::optional<User>& cachedOwnDmProfile();

signals:
    // The partner's profile was fetched: {"id", "username", "display_name", "avatar_url", ...}.
    void partnerProfileFetched(const QString& userId, const belmiq::Json& profile);
    // The header's avatar or name was tapped: the partner's profile as the view knows it.
    void partnerProfileRequested(const QString& userId, const belmiq::Json& profile);
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DmMessageActions;
    // Everything that belongs to one conversation; a switch replaces it whole.
    struct State {
        QList<DmMessage> messages;
        QHash<QString, Json> reactions;
        std::optional<ConvKeyState> keyState;
        std::optional<QString> blockCode;
        // A partner whose new key the user has not accepted yet: sending stays paused until the
        // key change dialog answers, whatever a later load reports.
        std::optional<QString> unacceptedKeyOf;
        bool hasMore = false;
        bool loadFailed = false;
        bool partnerTyping = false;
        qint64 typingGeneration = 0;
        std::optional<qint64> lastTypingSentMs;
        int tempCounter = 0;
        qint64 loadRequests = 0;
        qint64 appliedLoad = 0;
        QList<PendingAttachment> attachments;
        QList<int> attachmentSerials; // beside `attachments`: finds an attachment again after its upload
        QSet<int> sendWhenUploaded;   // serials of over-long texts staged as files
        int lastSerial = 0;
        bool uploading = false;
        bool loadingMore = false;
        QString highlightedId;
        qint64 jumpGeneration = 0;
        qint64 unreadAtOpen = 0;
        bool separatorDismissed = false;
        bool forwardNext = false; // the next send is marked forwarded
        std::optional<QString> soundHoldSender;
        std::optional<qint64> soundHoldAtMs; // monotonic
        std::optional<User> partner;
    };

    DMService& service() const;
    Clock& clock() const;
    QString me() const;
    std::optional<QString> partnerId() const;
    bool knownEncrypted() const;
    void attachDraft();
    void openPartnerProfile();
    void startConversation();
    void subscribe();
    void refresh();
    MessageListExtrasOwner extrasOwner();
    void refreshBanner();
    const DmMessage* messageOf(const QString& id) const;
    // Puts the message in place of the loaded one with its id.
    void replaceMessage(const DmMessage& message);
    void playSoundFor(const DmMessage& message);
    void onScrolled();
    void fitCallArea();
    QCoro::Task<> refreshPartner();
    QCoro::Task<> loadMyProfile();
    void buildStrips(QVBoxLayout* column);
    std::optional<QString> userBlock() const;
    bool canVerifyPeer() const;
    void noteKeyState(const std::optional<ConvKeyState>& keyState);
    QCoro::Task<> promptForPhrase();
    QCoro::Task<> verifyPeerKey(QString peerId);
    QCoro::Task<> unblockPartner();
    E2eeService& e2ee() const;
    ConversationKeyStore& keyStore() const;
    void onNew(const DmMessage& message);
    void onUpdated(const DmMessage& message);
    void onDeleted(const QString& messageId);
    void onTyping(const Json& event);
    void noteOwnTyping();
    // A fresh send queue and rate limit, for a new conversation.
    void makeSendQueue();
    void enqueue(QueuedMessage entry, std::optional<QString> replyToId);
    void pickFiles();
    // Staged in order while there is room; each one read whole, too large ones refused.
    void stageFiles(const QStringList& paths);
    QCoro::Task<> stageDropped(DroppedItem item);
    ComposerSendVerdict roll(const QString& notation);
    // The over-long text staged as "message.txt"; the send follows its upload.
    ComposerSendVerdict sendTextAsFile(const QString& text);
    void updateStaging();
    QCoro::Task<> upload(int serial);
    void markFailed(const QString& tempId);
    // Posts one queued message and applies what the server answered to the view.
    QCoro::Task<SendResult> post(QueuedMessage entry);
    QCoro::Task<> toggleReaction(QString messageId, QString emoji);
    // The search's page before `cursor`; none once the conversation changed after `generation`.
    QCoro::Task<DmSearchPanel::Page> searchOlder(qint64 generation, QString cursor);
    QString authorNameOf(const QString& userId) const;
    // The picture of the sender's profile as this view last fetched it.
    std::optional<QString> avatarUrlOf(const QString& userId) const;
    QString myName() const;

    DmViewParams _params;
    State _state;
    std::unique_ptr<DmUploader> _uploader;
    std::unique_ptr<ChatSendQueue> _sendQueue;
    std::unique_ptr<SendCooldown> _rateLimit;
    qint64 _generation = 0; // a switch makes every running continuation stale
    DmHeader* _header = nullptr;
    bool _callsEnabled = false; // as the shell last set the call state
    bool _callActive = false;
    bool _hasCallPanel = false;
    DmCallArea* _callArea = nullptr;
    WindowDropClaim* _dropClaim = nullptr;
    DmMessageActions* _actions = nullptr;
    MessageListExtras* _extras = nullptr;
    ComposerDraft* _draft = nullptr;
    QString _draftBeforeEdit; // the composer's text when an edit took it over
    std::optional<User> _myProfile;
    DmSearchPanel* _search = nullptr; // a child while open
    DmStrip* _lockedBanner = nullptr;
    DmStrip* _keyChangedBanner = nullptr;
    DmStrip* _cooldown = nullptr;
    DmStrip* _notEncrypted = nullptr;
    DmStrip* _standIn = nullptr;
    E2eeStatus _e2eeStatus{};
    QLabel* _typing = nullptr;
    MessageListView* _list = nullptr;
    BubbleRowRenderer* _renderer = nullptr;
    std::unique_ptr<DmRowRenderer> _rows;
    MessageInput* _composer = nullptr;
    CompositeStreamSubscription _messagesSub;
    CompositeStreamSubscription _reactionsSub;
    CompositeStreamSubscription _typingSub;
};

// The text a direct message shows: its own, or what stands for one that cannot be read.
QString dmShownContent(const DmMessage& message);

} // namespace belmiq
