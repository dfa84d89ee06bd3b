/*
 * Chooses what one viewer reads for a hidden roll; content whose marker has no closing "]" also
 * comes back unchanged.
 */
#include "core/utils/text/hidden_roll.h"

namespace belmiq {

QString dmRollDisplay(const QString& content, bool viewerIsAuthor, const std::optional<QString>& viewerId,
                      const Translate& translate) {
    static constexpr QStringView kPrefix = u"[dmroll:";
    if (!content.startsWith(kPrefix))
        return content;
    const qsizetype close = content.indexOf(u']', kPrefix.size());
    if (close < 0)
        return content;
    // For "[dmroll:42]1d20" the prefix is 8 long and close is 10, so the id is "42" and the roll
    // "1d20".
    const QStringView gameMasterId = QStringView(content).sliced(kPrefix.size(), close - kPrefix.size());
    if (viewerIsAuthor || (!gameMasterId.isEmpty() && viewerId && *viewerId == gameMasterId))
        return QStringLiteral("🔒 ") + content.sliced(close + 1);
    return translate(text_keys::hiddenRoll.toString());
}

} // namespace belmiq
