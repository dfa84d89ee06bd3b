/*
 * Lays out the widgets of a game channel in a column and listens on the socket for whispers. An
 * event that matches the current channel goes to present, which waits for the sender's profile,
 * builds the text with the two free functions, shows the notice and then emits whisperShown.
 */
#include "features/dnd/widgets/whisper_listener.h"

#include "core/api/ws_client.h"
#include "core/services/profile_service.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"

#include <QVBoxLayout>

namespace belmiq {

QString whisperNoticeText(const QString& senderName, const QString& content) {
    QString plain = content;
    // Every pair of asterisks goes, matched or not: "**hi** there" becomes "hi there", and a
    // single asterisk stays.
    plain.remove(QStringLiteral("**"));
    return QStringLiteral("🤫 ") + senderName + QStringLiteral(": ") + plain;
}

QString whisperSenderName(const std::optional<User>& profile) {
    if (!profile)
        return QStringLiteral("?");
    if (profile->displayName && !profile->displayName->isEmpty())
        return *profile->displayName;
    return profile->username.isEmpty() ? QStringLiteral("?") : profile->username;
}

WhisperListener::WhisperListener(QString channelId, const QList<QWidget*>& column, WsClient* socket,
                                 ProfileService& profiles, QWidget* parent)
    : QWidget(parent)
    , _channelId(std::move(channelId))
    , _profiles(profiles) {
    setObjectName(QStringLiteral("whisper_listener"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the last widget gets stretch 1, so it takes the height the others leave.
    for (int i = 0; i < column.size(); ++i)
        layout->addWidget(column[i], i + 1 == column.size() ? 1 : 0);
    // Without a socket the column is still laid out, but no whisper is ever shown.
    if (!socket)
        return;
    // The connection ends with the listener: nothing is shown for a whisper after it went.
    connect(socket->on(QStringLiteral("game_whisper")), &WsEventChannel::event, this,
            [this](const Json& event) {
                // The object check comes first because value() throws on other JSON types. A
                // missing channel_id reads as null and matches no channel; _channelId is read per
                // event, so setChannelId applies from the next one.
                if (!event.is_object() || event.value("channel_id", Json()) != Json(_channelId))
                    return;
                const auto textOf = [&event](const char* key) {
                    const auto found = event.find(key);
                    return found != event.end() && found->is_string() ? jsonToQString(*found) : QString();
                };
                spawn(present(textOf("from_user_id"), textOf("content")), this,
                      QStringLiteral("showing a whisper"));
            });
}

QCoro::Task<> WhisperListener::present(QString senderId, QString content) {
    // Made before the wait, because the widget may be gone when the profile arrives; no member may
    // be touched after it until this was checked.
    StillShown shown(this);
    const std::optional<User> profile = co_await _profiles.getProfile(senderId);
    if (!shown)
        co_return;
    const QString text = whisperNoticeText(whisperSenderName(profile), content);
    showTransientNotice(TransientNotice{text, 8000, {}, {}});
    emit whisperShown(text);
}

} // namespace belmiq
