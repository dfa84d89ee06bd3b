#pragma once

#include "core/models/chat_message.h"
#include "features/chat/widgets/components/message_components.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace belmiq {

class ApiConfig;
class LinkPreviewService;
class ServerService;

// What stands under a message's text: the embeds that draw something, the bot's component
// rows, an invitation card for its first join link (else its first server subdomain link), and
// a preview of the first link its shown text holds.
struct MessageExtrasPlan {
    QList<MessageEmbed> embeds;
    QList<ComponentRow> rows;
    std::optional<QString> inviteLink;
    std::optional<QString> previewUrl;

    bool isEmpty() const { return embeds.isEmpty() && rows.isEmpty() && !inviteLink && !previewUrl; }
    // Told apart from another plan of the same message (a bot edited it).
    size_t signature() const;
    // While a video, short-post, photo or social site's card shows under the text, the
    // message's content keeps to the card's width; none otherwise (and while an encrypted
    // conversation holds the preview back).
    std::optional<int> contentWidthLimit(const QString& messageId, bool encrypted) const;

    static MessageExtrasPlan of(const ChatMessage& message, bool viewerIsAuthor, const std::optional<QString>& viewerId);
};

// Where a message's extras live: encrypted conversations hold previews back and never look up
// invitations; direct messages unfurl through the core server.
struct MessageExtrasHost {
    bool encrypted = false;
    bool isDm = false;
    ApiConfig* endpoints = nullptr;
    ServerService* servers = nullptr;
    LinkPreviewService* previews = nullptr;
};

// The column of a message's extras (embeds, components, previews) that its row makes room for.
// Named "message_extras".
class MessageExtras : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 6;

    MessageExtras(const ChatMessage& message, MessageExtrasPlan plan, const MessageExtrasHost& host, int maxWidth,
                  QWidget* parent = nullptr);

    const MessageExtrasPlan& plan() const { return _plan; }
    MessageComponents* components() const { return _components; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // What it shows changed: its height may be different.
    void contentChanged();
    // The user opened the encrypted message's previews: the content keeps to the card's width now.
    void previewOpened();

protected:
    bool event(QEvent* event) override;

private:
    MessageExtrasPlan _plan;
    QVBoxLayout* _column;
    QPointer<MessageComponents> _components;
};

} // namespace belmiq
