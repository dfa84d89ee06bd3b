#pragma once

#include "core/models/channel.h"
#include "core/utils/json.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

class HomeState;
class LastViewStore;
class ReadStateService;
struct HomeServices;

// Asks whether to leave the voice room `current` for `target`; true to switch.
using ConfirmVoiceSwitch = std::function<QCoro::Task<bool>(QString current, QString target)>;

// What the left panel's choices do to the home state: picking a channel (which persists the
// view, marks a text channel read and joins a voice room), going home, the discover page, the
// friends view and picking a conversation. selectionRevealed() follows each choice that should
// show the centre pane, so a narrow window closes its drawer.
class LeftPanelActions : public QObject {
    Q_OBJECT
public:
    LeftPanelActions(HomeState& state, HomeServices& services, LastViewStore& lastView, ReadStateService& readState,
                     ConfirmVoiceSwitch confirmSwitch, QObject* parent = nullptr);

    // `openChat`: a voice channel's text chat instead of its call view.
    QCoro::Task<> selectChannel(Channel channel, bool openChat = false);
    // A text channel or thread opened at one of its messages (a search hit), in one change.
    void openChannelAt(const Channel& channel, const QString& messageId);
    void goHome();
    void openDiscover();
    void openFriends();
    // `conversation`: the direct-message list's map of it, with "unread_count" and "partner".
    void chooseConversation(const Json& conversation);
    void directMessagesRead();

signals:
    void selectionRevealed();
    // The taskbar's unread badge may have changed.
    void unreadBadgeDue();

private:
    bool opensVoiceChat(const Channel& channel, bool openChat) const;

    HomeState& _state;
    HomeServices& _services;
    LastViewStore& _lastView;
    ReadStateService& _readState;
    ConfirmVoiceSwitch _confirmSwitch;
};

} // namespace belmiq
