#pragma once

#include "core/cache/lru_cache.h"
#include "core/utils/text/mention_names.h"
#include "core/utils/text/styled_run.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace belmiq {

// A message body after markup parsing, shared by every bubble that shows the same text.
struct ParsedBody {
    QString text; // what was parsed: rolls resolved for the viewer, a swallowed join link removed
    std::shared_ptr<const Paragraph> runs;
    int jumboCount = 0;
    QStringList detectedUrls;
    std::optional<QString> inviteLink;
    std::optional<QString> subdomainLink;
};

// What decides a body's parse: the shown text, whether spoilers are revealed, the base font size,
// the mention data (by identity: a new object parses again even with equal contents) and the
// active palette.
struct BodyParseInput {
    QString text;
    bool spoilersRevealed = false;
    double baseFontSize = 15;
    std::shared_ptr<const MentionNames> mentionNames;
};

// Parses each distinct body once (bounded, least recently used first). Runs carry no tap
// actions: painted views act on what their hit test finds.
class BodyParseCache {
public:
    static BodyParseCache& instance();

    explicit BodyParseCache(qsizetype capacity = 2000) : _entries(capacity) {}

    std::shared_ptr<const ParsedBody> parsed(const BodyParseInput& input);
    void clear() { _entries.clear(); }

    static QString keyOf(const BodyParseInput& input);

private:
    LruCache<QString, std::shared_ptr<const ParsedBody>> _entries;
};

// The active palette in the form parse keys hold it.
QString bodyPaletteKey();

// The text a bubble parses for a content: hidden rolls for this viewer, a join link of a server
// not known to be supercharged taken out (its invite card stands for it), blank lines collapsed.
// Also gives the join link and the subdomain link the body's cards are built from.
struct ShownBody {
    QString text;
    std::optional<QString> inviteLink;
    std::optional<QString> subdomainLink;
};
ShownBody shownBodyOf(const QString& content, bool viewerIsAuthor, const std::optional<QString>& viewerId);

} // namespace belmiq
