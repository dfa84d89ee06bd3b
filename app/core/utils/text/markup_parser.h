#pragma once

#include "core/utils/text/markup_palette.h"
#include "core/utils/text/mention_names.h"
#include "core/utils/text/styled_run.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace belmiq {

struct MarkupOptions {
    double baseFontSize = 15; // heading sizes derive from it
    double customEmojiSize = 22;
    // Receives every bare URL shown as a link, in text order.
    QStringList* detectedUrls = nullptr;
    MentionNames mentionNames;
    std::function<void()> onSpoilerTap;
    std::function<void(const QString& url)> onUrlTap;
    bool spoilersRevealed = false;
};

// Turns a message text with chat markup into the runs of one paragraph: fenced code blocks over
// the whole text, then headings, quotes and bullets per line, then inline spans, links, mentions,
// custom emoji and roll markers. Never empty: a text that yields no run (empty, or only "# ")
// gives one unstyled run of the whole text.
Paragraph parseMentionsAndLinks(const QString& text, const MarkupPalette& palette,
                                const MarkupOptions& options = {});

} // namespace belmiq
