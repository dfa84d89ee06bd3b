#include "core/utils/text/jumbomoji.h"

#include "core/utils/text/ecma_regex.h"
#include "core/utils/text/text_chars.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <functional>

namespace belmiq {

namespace {

constexpr int kMaxJumbomoji = 3;

const QRegularExpression& customEmojiTokenRe() {
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("<[aA]?:[a-zA-Z0-9_]{2,32}:[a-fA-F0-9-]{8,}(?:@[a-fA-F0-9-]{8,})?>"));
    return re;
}

const QRegularExpression& emojiCharRe() {
    static const QRegularExpression re =
        ecma_regex::compile(QStringLiteral("\\p{Extended_Pictographic}"), true);
    return re;
}

// A cluster of one ASCII character is never an emoji; that settles most texts without a search.
bool holdsEmoji(QStringView cluster) {
    if (cluster.size() == 1 && cluster[0].unicode() < 0x80)
        return false;
    return ecma_regex::matchFrom(emojiCharRe(), cluster).hasMatch();
}

// Hands out the extended grapheme clusters of `text` from the start while `onCluster` returns true.
// Clusters are found in windows, so a long message that is no emoji-only message costs little: a
// cluster boundary is only trusted inside its window or at the end of the text.
void forEachCluster(QStringView text, const std::function<bool(QStringView)>& onCluster) {
    qsizetype window = 64;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype length = std::min(window, text.size() - pos);
        // A window never ends inside a surrogate pair: the lone half would end the cluster
        // before it as a character of its own.
        if (pos + length < text.size() && text[pos + length - 1].isHighSurrogate())
            --length;
        const QStringView part = text.sliced(pos, length);
        const bool reachesEnd = pos + part.size() == text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
        qsizetype settled = 0;
        for (qsizetype boundary = finder.toNextBoundary(); boundary > 0; boundary = finder.toNextBoundary()) {
            if (boundary == part.size() && !reachesEnd)
                break;
            if (!onCluster(part.sliced(settled, boundary - settled)))
                return;
            settled = boundary;
        }
        if (settled == 0)
            window *= 2;
        pos += settled;
    }
}

} // namespace

int jumbomojiCount(const QString& text) {
    const ecma_regex::Subject subject(text_chars::trimmed(text));
    QStringView rest = subject.view();
    if (rest.isEmpty())
        return 0;
    int count = 0;
    QString withoutTokens;
    if (rest.contains(u'<')) {
        qsizetype copied = 0;
        ecma_regex::forEachMatch(customEmojiTokenRe(), rest, [&](const QRegularExpressionMatch& m) {
            withoutTokens.append(rest.sliced(copied, m.capturedStart(0) - copied)).append(u' ');
            copied = m.capturedEnd(0);
            ++count;
        });
        if (count > kMaxJumbomoji)
            return 0;
        if (count > 0)
            rest = withoutTokens.append(rest.sliced(copied));
    }
    bool onlyEmoji = true;
    forEachCluster(rest, [&](QStringView cluster) {
        if (text_chars::isBlank(cluster))
            return true;
        onlyEmoji = holdsEmoji(cluster) && ++count <= kMaxJumbomoji;
        return onlyEmoji;
    });
    return onlyEmoji ? count : 0;
}

} // namespace belmiq
