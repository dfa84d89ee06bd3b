#pragma once

#include "features/chat/models/chat_list_row.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "shared/widgets/cached_image.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

class EmojiAtom;

// The row a member's join posts: centred, the welcome image with the newcomer's name written in
// the box its overlay places (or the image and the welcome text under it), the tip section
// where members tip their hat to the newcomer, the time and the reactions. Painted into the
// message list; what the pointer finds is reported, never acted on.
class WelcomeMessageBubble : public QObject {
    Q_OBJECT
public:
    static constexpr double kImageWidth = 300;
    static constexpr int kTippersShown = 6;
    static constexpr double kTipperShift = 15;
    // The react button shows on hover from this window width on.
    static constexpr int kHoverWindowWidth = 600;

    struct Hit {
        enum class Kind { none, image, tipButton, tipper, reaction, react };
        Kind kind = Kind::none;
        QString value; // the image's address, a tipper's user id, a reaction's emoji
        QString tooltip;
    };

    WelcomeMessageBubble(const ChatListRow& row, QObject* parent = nullptr);
    ~WelcomeMessageBubble() override;

    double layout(double width);
    // `reactButton`: the pointer rests on the row in a window wide enough for it.
    void paint(QPainter& painter, const QRectF& rect, bool reactButton);
    // In row coordinates, as laid out for the last width.
    Hit hitTest(const QPointF& point, bool reactButton) const;

    // Whether the name is written on the image (rather than the text under it).
    bool namesImage() const;
    QRectF tipperBox() const { return _tippers; }

signals:
    // The image or a picture arrived or failed; with `sizeChanged` the height is measured again.
    void changed(bool sizeChanged);

private:
    struct Chip {
        QRectF rect;
        BubbleReaction reaction;
        std::unique_ptr<EmojiAtom> emoji;
    };

    ImageRequest imageRequest() const;
    QRectF reactButtonRect() const;
    QString tipLabel(bool tipped) const;
    // The viewer's own avatar on the tip button, wearing what they wear.
    UserAvatarSpec myAvatar() const;
    void watch(const QString& entryKey, bool sizeChanges);

    QString _content;
    QString _imageUrl;
    std::optional<WelcomeOverlay> _overlay;
    std::optional<QString> _overlayName;
    QString _timeLabel;
    std::optional<QString> _currentUserId;
    std::optional<WelcomeTips> _tips;
    QHash<QString, QString> _reactorNames;
    std::vector<Chip> _chips;
    QHash<QString, bool> _watched; // image entry key -> whether its arrival changes the height

    double _width = -1;
    double _height = 0;
    QRectF _image;
    QRectF _text;
    QRectF _tipButton;
    QRectF _tippers;
    QRectF _time;
};

} // namespace belmiq
