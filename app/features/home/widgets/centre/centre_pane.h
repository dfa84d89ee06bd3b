#pragma once

#include "core/models/channel.h"
#include "core/models/conversation.h"
#include "core/services/core_health.h"
#include "features/chat/widgets/chat_view.h"
#include "features/home/utils/centre_view.h"

#include <QWidget>

#include <optional>

namespace belmiq {

class CentreActions;
class CentreSwitcher;
class DmView;
class HomeState;
class MessageInput;
class SuspendedHosting;
class VoiceChatToggle;

struct CentrePaneOptions {
    bool selfHosted = false;
    ChatViewServices chat; // handed to every chat view
    // Tells whether the user may manage a thread; none: only with the selected server's bits.
    std::function<bool(const Channel& thread)> canManageThread;
    // The translation keys of the discover page's tabs; none: the server directory alone.
    std::function<QStringList()> discoverTabKeys;
    // The voice room of a voice channel, with the call/chat switch to show (null on narrow
    // windows); none: a stand-in.
    std::function<QWidget*(const Channel& channel, QWidget* chatToggle)> voiceRoom;
    // Starts or joins a conversation's call (its view's call buttons and banner).
    std::function<void(const Conversation& conversation, bool video)> startDmCall;
    // A conversation view was built, before it becomes the current view: the shell connects it.
    std::function<void(DmView& view)> conversationViewBuilt;
};

// The large area right of the left panel. It follows the home state and shows the one view
// that the state calls for: a status pane, the chat view of a channel or thread, the discover
// page, a stand-in for the views built elsewhere (voice room, conversation, friends), or the
// welcome landing. A view is built afresh only when its identity key changes; the switch is animated.
// Whatever the user asks of a view leaves the pane as a signal.
class CentrePane : public QWidget {
    Q_OBJECT
public:
    CentrePane(HomeState& state, CentrePaneOptions options, QWidget* parent = nullptr);
    ~CentrePane() override;

    // The core server's reachability; in core mode an unreachable core fills the centre.
    void setCoreHealth(const CoreHealthState& health);

    CentreView view() const { return _view; }
    QWidget* currentView() const;
    // The chat view on show, if any.
    ChatView* chatView() const;
    CentreSwitcher& switcher() const { return *_switcher; }

signals:
    // The chat view's actions.
    void searchToggled();
    void threadsToggled();
    void pinnedToggled();
    void threadOpened(const QString& threadId);
    void threadClosed(const belmiq::Channel& thread);
    // The voice/chat switch of a voice channel.
    void voiceChatShownChanged(const QString& channelId, bool showChat);
    // A chat view was built with its composer; the sending is wired to them here.
    void chatViewCreated(belmiq::ChatView* view, belmiq::MessageInput* composer);

    // Discover servers (chat view, welcome landing, no-servers pane), find friends.
    void discoveryRequested();
    // An empty channel's invite, to welcome people in that channel.
    void inviteRequested(const belmiq::Server& server, const QString& channelId);
    void discoverTabChosen(int index);
    // The server directory joined a server or opened a joined one.
    void serverJoined(const QString& serverId);
    void findFriendsRequested();
    // The bot catalogue asked for the bot developer area.
    void botDeveloperRequested();
    // The friends view opens a conversation: {"id", "partner"}.
    void friendConversationOpened(const belmiq::Json& conversation);
    // A chat message's author was clicked.
    void authorProfileRequested(const belmiq::Json& profile, const QString& authorId, bool authorIsBot);

    // The status panes' actions.
    void coreRetryRequested();
    void useSelfHostedRequested();
    void serverRetryRequested();
    void channelsRetryRequested();
    void removeServerRequested(const QString& serverId);
    void createChannelRequested(const QString& serverId);
    void bringBackRequested();
    void downloadDataRequested();
    // A pane is on show that a suspended hosted server would explain (offline, channels
    // failed, suspended): find out, after the frame.
    void hostingCheckDue();
    // Servers exist but none is selected: select the first (asked after each such frame).
    void selectFirstServerRequested();
    // The self-hosted landing's actions.
    void connectServerRequested();
    void leaveSelfHostedRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuild(bool animate);
    // Whether the view on show is laid out differently on narrow and wide windows.
    bool dependsOnWidth() const;
    QWidget* build(const CentreView& view);
    QWidget* buildChatView();
    QWidget* buildConversationView();
    QWidget* buildPane(CentreKind kind);
    QWidget* buildStandIn(CentreKind kind);
    VoiceChatToggle* makeVoiceChatToggle(const Channel& channel);
    // On a narrow window the voice/chat switch sits in a bar above a voice channel's chat or room.
    QWidget* withVoiceChatBar(QWidget* view);
    void refreshInPlace();
    void requestAfterFrame(bool& due, std::function<void()> request);
    QString selectedServerId() const;
    QStringList discoverTabKeys() const;
    int discoverTab() const;
    bool canManageChannels() const;

    HomeState& _state;
    CentrePaneOptions _options;
    CoreHealthState _health;
    CentreView _view{CentreKind::welcome, QString()};
    bool _built = false;
    bool _builtNarrow = false;
    bool _selectFirstDue = false;
    bool _hostingCheckDue = false;
    CentreSwitcher* _switcher;
};

// Connects the pane's requests that the centre's own operations answer: the side-panel
// toggles, thread navigation, the voice/chat switch, discovery and finding friends.
void connectCentreActions(CentrePane& pane, CentreActions& actions);
// Connects the suspended-server check and its two ways out.
void connectSuspendedHosting(CentrePane& pane, SuspendedHosting& hosting);

} // namespace belmiq
