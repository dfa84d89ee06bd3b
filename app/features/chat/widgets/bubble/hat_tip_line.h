#pragma once

#include "core/models/chat_message.h"
#include "shared/hats/hat_tints.h"
#include "shared/hats/hat_tip_text.h"

#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace belmiq {

class ParagraphLayout;
struct Hat;

// What a hat-tip message says: the hat it tips (the one the marker names, else the one its
// author wears now) and the pieces of its line, naming the sender and the target as the chat
// knows them. None for content that is not a whole marker.
struct HatTipShown {
    const Hat* hat = nullptr;
    QList<HatTipSpan> spans;

    QString text() const;
    static std::optional<HatTipShown> of(const ChatMessage& message, const QString& senderName,
                                         const std::optional<QString>& targetName);
};

// A hat-tip message drawn as its line: the author's avatar wearing the tipped hat, 10 px
// apart the line ("Ada tips their Fedora to Bo", the names in bold) wrapped in the rest of the
// width, padded 16 px at the sides and 6 px above and below (plus the room the hat takes above
// the avatar). The hat's tip is drawn at the strength the owner gives; `changed` asks for a
// repaint when the author's picture arrived.
class HatTipLine : public QObject {
    Q_OBJECT
public:
    static constexpr double kAvatarRadius = 15;

    HatTipLine(const ChatMessage& message, HatTipShown shown, QString senderName, QObject* parent = nullptr);
    ~HatTipLine() override;

    double layout(double width);
    // `tipStrength`: 0 at rest, 1 at the tip's peak (hatTipStrength).
    void paint(QPainter& painter, const QRectF& rect, double tipStrength);
    // Where the avatar is, in line coordinates (the tap that tips the hat lands here).
    QRectF avatarRect() const;
    const Hat* hat() const { return _shown.hat; }

signals:
    void changed();

private:
    std::optional<QString> hatId() const;
    // Beyond the 6 px, the room the hat and the weapon take above and below the avatar.
    double topPad() const;
    double bottomPad() const;

    QString _authorId;
    std::optional<QString> _avatarUrl;
    HatTipShown _shown;
    QString _senderName;
    std::unique_ptr<ParagraphLayout> _text;
    QString _watchedImage;
    double _width = -1;
    double _height = 0;
};

} // namespace belmiq
