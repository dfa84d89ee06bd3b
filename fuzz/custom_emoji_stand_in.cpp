// The layout fuzz target's custom emoji: sized like a resolved one and never looked up, so the
// target needs no services or network.

#include "shared/widgets/custom_emoji_inline.h"

namespace belmiq {

CustomEmojiInline::CustomEmojiInline(QString id, QString name, std::optional<QString> serverId, bool animated,
                                     double size, QObject* parent)
    : QObject(parent), _id(std::move(id)), _name(std::move(name)), _serverId(std::move(serverId)),
      _animated(animated), _size(size > 0 ? size : 22) {}

QSizeF CustomEmojiInline::size() const {
    return {_size, _size};
}

void CustomEmojiInline::paint(QPainter& painter, const QRectF& box) const {
    painter.fillRect(box, Qt::gray);
}

} // namespace belmiq
