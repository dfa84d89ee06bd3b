#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace belmiq {

class EmojiAtom;

// One reaction chip of a message's reaction strip: the emoji, then how many reacted; the
// viewer's own reaction in the primary colour.
class ReactionChip {
public:
    static constexpr double kHeight = 26;
    static constexpr double kEmojiSize = 16;

    static double widthFor(const EmojiAtom& emoji, qint64 count);
    // False when the emoji's picture is still to come.
    static bool paint(QPainter& painter, const QRectF& box, const EmojiAtom& emoji, qint64 count, bool own);
    // The emoji (a custom one by its short code), then who reacted one per line: their name,
    // else their user id.
    static QString tooltip(const EmojiAtom& emoji, const QStringList& userIds,
                           const QHash<QString, QString>& names);
};

} // namespace belmiq
