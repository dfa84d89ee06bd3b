#pragma once

#include "core/models/conversation.h"
#include "core/utils/json.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

class DmCallService;
class VoiceSession;

// A call record's members still being rung, and those in its media room, in member order.
QStringList dmCallRingingIds(const Json& call);
QStringList dmCallInRoomIds(const Json& call);
// Who the panel lists as still rung: the conversation's participants among the call's rung
// members, in the conversation's order, without the user; nobody once another member is in the room.
QList<Participant> dmCallRinging(const Conversation& conversation, const std::optional<Json>& call,
                                 const std::optional<QString>& userId);
// A participant's display name when it has one, else the user name.
QString dmCallNameOf(const Participant& participant);

// The call area above a conversation while the user is in its call: a line of who is still
// being rung (up to four avatars and every name), above the call's voice room.
class DmCallPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRingingAvatars = 4;

    DmCallPanel(QList<Participant> ringing, QWidget* room, QWidget* parent = nullptr);
    void setRinging(QList<Participant> ringing);
    const QList<Participant>& ringing() const { return _ringing; }
    // The calling line's text; empty while nobody is rung.
    QString callingText() const;
    QWidget* room() const { return _room; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Participant> _ringing;
    QWidget* _ringingRow;
    QWidget* _room;
};

// The call panel of a conversation while the session's call is this conversation's and is
// connecting, connected or reconnecting; null otherwise. It follows the session and the call
// service by itself. `onStartCall` is the home shell's start of this conversation's call.
QWidget* makeDmCallPanel(VoiceSession& session, DmCallService& calls, const Conversation& conversation,
                         const QString& title, const std::optional<QString>& currentUserId,
                         std::function<void()> onStartCall);

} // namespace belmiq
