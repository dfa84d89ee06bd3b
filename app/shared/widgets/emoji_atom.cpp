#include "shared/widgets/emoji_atom.h"

#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/paragraph_layout.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

const QRegularExpression& wholeEmojiTokenPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^<(a)?:([a-z0-9_]{2,32}):([a-f0-9-]{8,})(?:@([a-f0-9-]{8,}))?>$"
                       "|^custom:([a-f0-9-]{8,})(?:@([a-f0-9-]{8,}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

std::optional<QString> capturedOrNone(const QRegularExpressionMatch& match, int group) {
    if (match.capturedStart(group) < 0)
        return std::nullopt;
    return match.captured(group);
}

} // namespace

std::optional<CustomEmojiTokenParts> parseCustomEmojiToken(const QString& text) {
    // "$" would also match before a final line break.
    if (text.endsWith(u'\n'))
        return std::nullopt;
    const QRegularExpressionMatch match = wholeEmojiTokenPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    if (match.capturedStart(3) >= 0)
        return CustomEmojiTokenParts{match.captured(3), match.captured(2), capturedOrNone(match, 4),
                                     match.captured(1) == u"a"};
    if (match.capturedStart(5) >= 0)
        return CustomEmojiTokenParts{match.captured(5), QString(), capturedOrNone(match, 6), false};
    return std::nullopt;
}

bool isCustomEmojiToken(const QString& text) {
    return parseCustomEmojiToken(text).has_value();
}

EmojiAtom::EmojiAtom(QString emoji, double size, std::optional<QFont> font)
    : _emoji(std::move(emoji)), _size(size), _font(std::move(font)) {
    if (const auto parts = parseCustomEmojiToken(_emoji))
        _custom = std::make_unique<CustomEmojiInline>(parts->id, parts->name, parts->serverId, parts->animated,
                                                      _size);
}

QFont EmojiAtom::textFont() const {
    return _font ? *_font : emojiCapableFont(unicodeFontSize(_size));
}

QSizeF EmojiAtom::size() const {
    if (_custom)
        return _custom->size();
    return EmojiPictures::instance().textSize(_emoji, textFont());
}

void EmojiAtom::paint(QPainter& painter, const QRectF& box, const QColor& textColor) const {
    if (_custom) {
        _custom->paint(painter, box);
        return;
    }
    // A picture: a colour emoji drawn as text decodes its glyph again at every paint.
    EmojiPictures::instance().paintText(painter, box, _emoji, textFont(), textColor);
}

} // namespace belmiq
