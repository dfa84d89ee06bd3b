#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ProfileService;
class WsClient;
struct User;

// "🤫 " + the sender's name + ": " + the whisper without its bold marks.
QString whisperNoticeText(const QString& senderName, const QString& content);
// The display name, else the user name, else "?".
QString whisperSenderName(const std::optional<User>& profile);

// Wraps the centre of a game channel (the initiative bar and the chat, in a column) and turns
// the community's whispers for that channel into notices of 8 s.
class WhisperListener : public QWidget {
    Q_OBJECT
public:
    WhisperListener(QString channelId, const QList<QWidget*>& column, WsClient* socket,
                    ProfileService& profiles, QWidget* parent = nullptr);

    QString channelId() const { return _channelId; }
    void setChannelId(const QString& channelId) { _channelId = channelId; }

signals:
    void whisperShown(const QString& text);

private:
    QCoro::Task<> present(QString senderId, QString content);

    QString _channelId;
    ProfileService& _profiles;
};

} // namespace belmiq
