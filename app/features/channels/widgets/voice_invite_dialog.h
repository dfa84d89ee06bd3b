#pragma once

#include "core/models/channel.h"
#include "core/models/friend.h"
#include "core/models/server.h"

#include <QDialog>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace belmiq {

class DMService;
class FriendStore;
class ServerService;

// Friends as the invite list orders them: everyone not offline first, then by last seen, newest first.
QList<Friend> voiceInviteOrder(QList<Friend> friends);
// The message an invite sends: the server's join link with the invite code and the voice channel.
QString voiceInviteBody(const Server& server, const Channel& channel, const QString& code);

// Invites friends into a voice channel: for each friend chosen it sends a direct message with a
// join link of the server that carries a fresh invite code (made once per dialog) and the channel.
class VoiceInviteDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSearchFrom = 7; // friends from which the search field shows

    VoiceInviteDialog(Server server, Channel channel, FriendStore& friends, ServerService& servers, DMService& dms,
                      QWidget* parent = nullptr);
    // Opens it over `parent` with the app's services; it closes itself.
    static void open(QWidget* parent, const Server& server, const Channel& channel);

    const QSet<QString>& sent() const { return _sent; }
    const QSet<QString>& sending() const { return _sending; }
    QString errorText() const;

    // The invite of one friend by user id.
    QCoro::Task<> invite(QString friendId);

signals:
    void changed();

private:
    void rebuild();
    QWidget* rowOf(const Friend& row);

    Server _server;
    Channel _channel;
    FriendStore& _friends;
    ServerService& _servers;
    DMService& _dms;
    QString _query;
    std::optional<QString> _error;
    std::optional<QString> _inviteCode;
    QSet<QString> _sending;
    QSet<QString> _sent;
    QStackedWidget* _body;
    QLineEdit* _search;
    QWidget* _list;
    QVBoxLayout* _rows;
    QLabel* _errorLine;
};

} // namespace belmiq
