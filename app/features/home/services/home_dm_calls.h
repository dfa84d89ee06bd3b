#pragma once

#include "core/models/conversation.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

class DMService;
class DmCallService;
class DmView;
class HomeState;
class IncomingCallCard;
class VoiceSession;

// A group's name when it has one, else the names of the other participants joined by ", ".
QString dmConversationTitle(const Conversation& conversation, const std::optional<QString>& userId);

// The home shell's side of direct-message calls: it announces the call that rings for the user
// with the incoming card and the ring tone, accepts (opening the conversation and joining the
// call through the voice session), declines, starts calls from a conversation, plays the
// ringback while the others are rung, leaves a call that ended on the server, and hands the
// conversation on show its call state and, while the user is in the call, the call panel.
class HomeDmCalls : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<DmView*()> currentView;
        // Opens the conversation in the centre.
        std::function<void(const Conversation&)> openConversation;
        std::function<std::optional<QString>()> ownAvatarUrl;
    };

    HomeDmCalls(HomeState& state, VoiceSession* session, DmCallService& calls, DMService& dms, QWidget* home,
                Hooks hooks);
    ~HomeDmCalls() override;

    // After every change of the calls, of the voice session and of the centre.
    void refresh();
    // Starts or joins the conversation's call; a press while a join runs does nothing.
    QCoro::Task<> startCall(Conversation conversation, bool video);
    void acceptIncoming(bool video);
    void declineIncoming();
    // A call notification was opened: its conversation opens, and with `accept` its call is joined.
    QCoro::Task<> openCallFromPush(QString conversationId, bool accept);

    IncomingCallCard* card() const;
    const std::optional<QString>& ringingCallId() const { return _ringingCallId; }

private:
    std::optional<QString> me() const;
    // The conversation whose call the session is in (or joining), if any.
    std::optional<QString> callConversationOfSession() const;
    void leaveEndedCall();
    void followIncoming();
    QCoro::Task<> fetchRingingConversation(QString callId, QString conversationId);
    QCoro::Task<> accept(bool video);
    void updateTone();
    void updateCard();
    void updateView();
    void placeCard();
    bool eventFilter(QObject* watched, QEvent* event) override;

    HomeState& _state;
    VoiceSession* _session;
    DmCallService& _calls;
    DMService& _dms;
    QWidget* _home;
    Hooks _hooks;
    std::optional<QString> _ringingCallId;
    std::optional<Conversation> _ringingConversation;
    QPointer<IncomingCallCard> _card;
    QString _cardFor; // the call and caller the card shows
    bool _endedNoticeShown = false;
};

} // namespace belmiq
