/*
 * Turns message content into the text a bubble shows and parses that text once per distinct input.
 * A bubble first calls `shownBodyOf`, then hands the result to `parsed`, which looks it up under a
 * key of everything that affects the runs. The palette is part of that key, so after a theme
 * switch the same text is parsed again.
 */
#include "features/chat/widgets/bubble/body_parse_cache.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/markup_colors.h"
#include "core/utils/platform/link_recognisers.h"
#include "core/utils/text/blank_lines.h"
#include "core/utils/text/hidden_roll.h"
#include "core/utils/text/jumbomoji.h"
#include "core/utils/text/markup_parser.h"

namespace belmiq {

namespace {

constexpr double kCustomEmojiSize = 22;
constexpr double kJumboCustomEmojiSize = 48;

} // namespace

QString bodyPaletteKey() {
    // Asked for every body a bubble parses: written out again only when the theme changed.
    static std::optional<ThemePalette> keyed;
    static QString key;
    const ThemePalette& palette = AppColors::palette();
    // Before the first call `keyed` is empty and equals no palette, so the key is built then.
    if (keyed == palette)
        return key;
    key.clear();
    for (const QColor& color : {palette.primary, palette.primaryDark, palette.primaryLight, palette.secondary,
                                palette.background, palette.panelBackground, palette.cardBackground, palette.divider,
                                palette.inputFill, palette.deepBackground, palette.dividerLight})
        key += QString::number(color.rgba(), 16) + u',';
    key += palette.isLight() ? u'l' : u'd';
    keyed = palette;
    return key;
}

BodyParseCache& BodyParseCache::instance() {
    static BodyParseCache cache;
    return cache;
}

// Text "hi" with hidden spoilers, size 15 and no mention data gives "hi|0|15|0|" followed by the
// palette key.
QString BodyParseCache::keyOf(const BodyParseInput& input) {
    return input.text + u'|' + (input.spoilersRevealed ? u'1' : u'0') + u'|' + QString::number(input.baseFontSize) +
           u'|' + QString::number(quintptr(input.mentionNames.get()), 16) + u'|' + bodyPaletteKey();
}

std::shared_ptr<const ParsedBody> BodyParseCache::parsed(const BodyParseInput& input) {
    const QString key = keyOf(input);
    if (auto found = _entries.get(key))
        return *found;
    auto body = std::make_shared<ParsedBody>();
    body->text = input.text;
    body->jumboCount = jumbomojiCount(input.text);
    MarkupOptions options;
    options.baseFontSize = input.baseFontSize;
    options.customEmojiSize = body->jumboCount > 0 ? kJumboCustomEmojiSize : kCustomEmojiSize;
    // The parser writes the addresses it finds into the body's own list, so the body has to exist
    // before the parse.
    options.detectedUrls = &body->detectedUrls;
    if (input.mentionNames)
        options.mentionNames = *input.mentionNames;
    options.spoilersRevealed = input.spoilersRevealed;
    body->runs = std::make_shared<const Paragraph>(parseMentionsAndLinks(input.text, currentMarkupPalette(), options));
    // From here on the body is const: bubbles share it, and one that needs links of its own adds
    // them to a copy.
    std::shared_ptr<const ParsedBody> shared = std::move(body);
    _entries.put(key, shared);
    return shared;
}

ShownBody shownBodyOf(const QString& content, bool viewerIsAuthor, const std::optional<QString>& viewerId) {
    QString text = dmRollDisplay(content, viewerIsAuthor, viewerId, [](const QString& key) { return l10n::tr(key); });
    ShownBody shown;
    shown.inviteLink = findJoinLink(text);
    if (shown.inviteLink) {
        const auto parts = parseJoinLink(*shown.inviteLink);
        // Anything but a known true, also an unknown server, takes the link out of the text.
        if (parts && ServerService::instance().knownZorizezererd(parts->slug) != true) {
            const qsizetype at = text.indexOf(*shown.inviteLink);
            if (at >= 0)
                text = (text.left(at) + text.mid(at + shown.inviteLink->size())).trimmed();
        }
    } else {
        // A subdomain link is looked for just when there is no join link, so a body never has
        // both.
        shown.subdomainLink = findServerSubdomainLink(text);
    }
    shown.text = collapseBlankLines(text);
    return shown;
}

} // namespace belmiq
