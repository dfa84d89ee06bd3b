#pragma once

#include "shared/widgets/custom_emoji_inline.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace belmiq {

// What a whole-string custom emoji token names. The id form ("custom:" + id) has no name and is
// never animated.
struct CustomEmojiTokenParts {
    QString id;
    QString name;
    std::optional<QString> serverId;
    bool animated = false;

    bool operator==(const CustomEmojiTokenParts&) const = default;
};

// The whole text is one token: "<a:name:id@server>" (marker and server optional) or
// "custom:id@server"; case is ignored, and only a lower-case "a" marks it animated.
std::optional<CustomEmojiTokenParts> parseCustomEmojiToken(const QString& text);
bool isCustomEmojiToken(const QString& text);

// One emoji string drawn at a size: a custom emoji token through CustomEmojiInline, one Unicode
// emoji as the picture message text shows for it, any other text as text (at 0.85 x size unless
// a font is given; the picture is as high as that text). Used by reaction chips and tooltips.
class EmojiAtom {
public:
    EmojiAtom(QString emoji, double size, std::optional<QFont> font = std::nullopt);

    const QString& emoji() const { return _emoji; }
    // Null for plain text.
    CustomEmojiInline* custom() const { return _custom.get(); }
    QFont textFont() const;
    QSizeF size() const;
    // False when the emoji's picture is still to come (EmojiPictures::picturesDue follows).
    bool paint(QPainter& painter, const QRectF& box, const QColor& textColor) const;

    static double unicodeFontSize(double size) { return 0.85 * size; }

private:
    QString _emoji;
    double _size;
    std::optional<QFont> _font;
    bool _picture;
    std::unique_ptr<CustomEmojiInline> _custom;
    mutable std::optional<QSizeF> _textSize; // of a Unicode emoji or text, once measured
};

} // namespace belmiq
