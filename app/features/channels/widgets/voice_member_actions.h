#pragma once

#include "features/channels/utils/voice_member_rights.h"
#include "features/channels/widgets/channel_row_drag.h"
#include "features/voice/widgets/voice_member_menu.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ChannelListController;
class TokenManager;
struct ChannelListRow;

// What the channel column does to the people under its voice channels: the member menu of a
// row with what the user may do to that person (volume and watching for the room they are in;
// server mute and deafen, disconnect, kick and ban by right), and the move of a dragged person
// to another voice channel. A failure says so in a notice; a success shows through the
// presence events that follow.
class VoiceMemberActions : public QObject {
    Q_OBJECT
public:
    // `column` hosts the dialogs and is the still-shown check of what they start.
    VoiceMemberActions(ChannelListController& controller, TokenManager& tokens, QWidget* column);

    void showMenu(const ChannelListRow& row);
    void dropMember(const VoiceMemberDrag& member, const Channel& toChannel);
    // The menu open now, if any.
    VoiceMemberMenu* openMenu() const { return _menu; }

signals:
    // A room participant's playback volume, for the user id, as set in the menu.
    void volumeChanged(const QString& userId, double volume, const QString& identity);
    // Watch the share of a participant of the room the user is in.
    void shareWatched(const QString& identity);

private:
    VoiceModeration moderationOf(const QString& userId) const;
    void moderate(QCoro::Task<bool> action);
    QCoro::Task<> reportFailure(QCoro::Task<bool> action, QString failureKey);
    QCoro::Task<> confirmKick(QString userId, QString name);
    QCoro::Task<> ban(QString userId, QString name);

    ChannelListController& _controller;
    TokenManager& _tokens;
    QWidget* _column;
    QPointer<VoiceMemberMenu> _menu;
};

} // namespace belmiq
