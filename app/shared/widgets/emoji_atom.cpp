#include "shared/widgets/emoji_atom.h"

#include "core/utils/text/emoji_ranges.h"
#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text_flow.h"
#include "shared/widgets/text_sizes.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>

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

// Whether the whole text is one emoji, which message text draws as a picture.
bool isOneEmoji(const QString& text) {
    const std::vector<TextRange> ranges = emojiRanges(text);
    return ranges.size() == 1 && ranges.front().start == 0 && ranges.front().end == text.size();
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
    : _emoji(std::move(emoji))
    , _size(size)
    , _font(std::move(font))
    , _picture(isOneEmoji(_emoji)) {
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
    // Asked at every layout and paint of a chip: the font it follows never changes.
    if (!_textSize) {
        const QFont font = textFont();
        if (_picture) {
            const QFontMetricsF metrics(font);
            _textSize = QSizeF(TextFlow::pictureSide(font), metrics.ascent() + metrics.descent());
        } else {
            _textSize = TextSizes::instance().of(_emoji, font);
        }
    }
    return *_textSize;
}

bool EmojiAtom::paint(QPainter& painter, const QRectF& box, const QColor& textColor) const {
    if (_custom) {
        _custom->paint(painter, box);
        return true;
    }
    // An emoji is the picture message text shows for it: the text's own font may carry a plain
    // outline of it ("❤️" in most text fonts), which would win over the colour font.
    if (_picture) {
        const QSizeF own = size();
        const double side = std::min({own.width(), own.height(), box.width(), box.height()});
        return EmojiPictures::instance().paint(
            painter, QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), _emoji);
    }
    // A picture: a colour emoji drawn as text decodes its glyph again at every paint.
    EmojiPictures::instance().paintText(painter, box, _emoji, textFont(), textColor);
    return true;
}

} // namespace belmiq
