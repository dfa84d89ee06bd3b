/*
 * Keeps the emoji picker's sections in rank order, filters them for a search and turns a chosen
 * cell into an EmojiPick. The section builders at the end touch no member state; their results
 * come in through addSections() and can later be swapped with replaceSection(). Whether a cell is
 * usable depends on its section's lock and, for most-used entries, on the policy and the current
 * server's id, so both should be set before isLocked() is asked. pick() does not look at locks
 * itself, so a caller that respects them asks isLocked() first.
 */
#include "features/emojis/models/emoji_picker_state.h"

#include "core/l10n/translations.h"
#include "core/models/server.h"

#include <QRegularExpression>

#include <algorithm>

namespace belmiq {

namespace {

const QString kMostUsedSectionId = QStringLiteral("mostUsed");

// Custom emoji tokens begin with this character; any other value is treated as plain unicode
// characters.
bool isCustomEmojiValue(const QString& value) {
    return value.startsWith(u'<');
}

// Fills in what all the builders share. The emoji lists stay empty and locked stays false until
// the caller sets them.
EmojiPickerSection pickerSection(const QString& id, const QString& label, EmojiSectionKind kind, const QString& icon) {
    EmojiPickerSection section;
    section.id = id;
    section.label = label;
    section.kind = kind;
    section.icon = icon;
    return section;
}

QString pickerShortcodeOf(const QString& name) {
    return u':' + name + u':';
}

} // namespace

EmojiPickerState::EmojiPickerState(bool isDm, bool preferShortcode, QObject* parent)
    : QObject(parent), _isDm(isDm), _preferShortcode(preferShortcode) {}

// The sort is stable, so sections of equal rank keep the order in which they were added. The
// unicode categories, all of rank 6, rely on this. Ids are not compared here, so adding the same
// id twice gives two sections.
void EmojiPickerState::addSections(const QList<EmojiPickerSection>& added) {
    _sections.append(added);
    std::stable_sort(_sections.begin(), _sections.end(),
                     [](const EmojiPickerSection& a, const EmojiPickerSection& b) { return a.rank() < b.rank(); });
    emit sectionsChanged();
}

// The first section with the same id is overwritten where it stands, without sorting again, so a
// replacement with another rank keeps the old place until the next addSections(). An unknown id
// changes nothing and sends no signal.
void EmojiPickerState::replaceSection(const EmojiPickerSection& section) {
    for (EmojiPickerSection& existing : _sections) {
        if (existing.id == section.id) {
            existing = section;
            emit sectionsChanged();
            return;
        }
    }
}

// This governs most-used entries only; the locked flag of existing sections is left as it is. The
// signal is sent even when both values are unchanged.
void EmojiPickerState::setPolicy(bool allowPersonal, bool allowExternal) {
    _allowPersonal = allowPersonal;
    _allowExternal = allowExternal;
    emit policyChanged();
}

void EmojiPickerState::setSkinTone(int tone) {
    // Clamping comes before the comparison, so an out-of-range value that lands on the current
    // tone sends no signal: -3 becomes 0 and is ignored if the tone is already 0. The upper bound
    // is itself a valid tone.
    tone = std::clamp(tone, 0, kSkinToneCount);
    if (tone == _skinTone)
        return;
    _skinTone = tone;
    emit skinToneChanged();
}

// The id decides which most-used tokens count as external, and the name appears in blockedText().
// No signal is sent, so views are not told of a change.
void EmojiPickerState::setCurrentServer(const QString& id, const QString& name) {
    _currentServerId = id;
    _currentServerName = name;
}

QList<EmojiPickerSection> EmojiPickerState::effectiveSections(const QString& searchText) const {
    // " Cat " becomes "cat", and a text of spaces alone counts as no search and returns all
    // sections, locked ones included.
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return _sections;
    QList<CustomEmoji> custom;
    QList<UnicodeEmoji> unicode;
    for (const EmojiPickerSection& section : _sections) {
        // Emojis of locked sections stay out of the results, because they could not be used from
        // there.
        if (section.locked)
            continue;
        for (const CustomEmoji& emoji : section.customEmojis) {
            // This comparison is case-sensitive and only the query was lowered, so it relies on
            // custom names being lower case, as the token pattern in pickMostUsed() does.
            if (emoji.name.contains(query))
                custom.append(emoji);
        }
        for (const UnicodeEmoji& emoji : section.unicodeEmojis) {
            if (emoji.matches(query))
                unicode.append(emoji);
        }
    }
    // No hit gives an empty list rather than a results section without cells.
    if (custom.isEmpty() && unicode.isEmpty())
        return {};
    // Hits were gathered section by section; the stable sort orders them by name and leaves equal
    // names in section order.
    std::stable_sort(custom.begin(), custom.end(),
                     [](const CustomEmoji& a, const CustomEmoji& b) { return a.name < b.name; });
    std::stable_sort(unicode.begin(), unicode.end(),
                     [](const UnicodeEmoji& a, const UnicodeEmoji& b) { return a.name < b.name; });
    EmojiPickerSection results = pickerSection(QStringLiteral("results"), l10n::tr(QStringLiteral("emoji_search_results")),
                               EmojiSectionKind::personal, QStringLiteral("🔍"));
    results.customEmojis = custom;
    results.unicodeEmojis = unicode;
    return {results};
}

bool EmojiPickerState::isLocked(const EmojiPickerSection& section, qsizetype index) const {
    if (section.locked)
        return true;
    // A most-used section mixes emojis of different origins, so its cells are judged one by one.
    // Cells of the other kinds are locked only together with their section.
    const EmojiCell cell = cellAt(section, index);
    const auto* mostUsed = std::get_if<MostUsedCell>(&cell);
    return mostUsed && isMostUsedBlocked(mostUsed->value);
}

bool EmojiPickerState::isMostUsedBlocked(const QString& value) const {
    if (!isCustomEmojiValue(value))
        return false;
    // Finds the server id at the end of a token, after the @ sign. "<:wave:0a1b2c3d>" has none and
    // follows the personal setting. "<:wave:0a1b2c3d@11112222>" is allowed when the current server
    // is 11112222 and otherwise follows the external setting. With no current server set, no id
    // matches.
    static const QRegularExpression serverSuffix(QStringLiteral("@([a-f0-9-]{8,})>"));
    const QRegularExpressionMatch match = serverSuffix.match(value);
    if (!match.hasMatch())
        return !_allowPersonal;
    if (match.captured(1) == _currentServerId)
        return false;
    return !_allowExternal;
}

EmojiPick EmojiPickerState::pick(const EmojiPickerSection& section, qsizetype index) const {
    const EmojiCell cell = cellAt(section, index);
    if (const auto* mostUsed = std::get_if<MostUsedCell>(&cell))
        return pickMostUsed(mostUsed->value);
    if (const auto* custom = std::get_if<CustomEmoji>(&cell))
        return pickCustom(*custom, section.serverId);
    // A unicode emoji has no token, so both values are its characters.
    const QString& characters = unicodeText(std::get<UnicodeEmoji>(cell));
    return {characters, characters};
}

EmojiPick EmojiPickerState::pickCustom(const CustomEmoji& emoji, const std::optional<QString>& sectionServerId) const {
    const QString token = emoji.toToken(sectionServerId);
    // The short form holds nothing but the name, so an emoji from a section with a server id keeps
    // its full token. Otherwise, with shortcodes preferred, "wave" gives ":wave:" and the token
    // travels along as the second value.
    if (_preferShortcode && !sectionServerId)
        return {pickerShortcodeOf(emoji.name), token};
    return {token, token};
}

EmojiPick EmojiPickerState::pickMostUsed(const QString& value) const {
    if (!isCustomEmojiValue(value))
        return {value, value};
    // The groups are the name, the emoji id and an optional server suffix. With shortcodes
    // preferred, "<a:party:0a1b2c3d>" gives ":party:" plus the token, while
    // "<a:party:0a1b2c3d@11112222>" captures group 3 and stays whole.
    static const QRegularExpression token(QStringLiteral("<a?:([a-z0-9_]{2,32}):([a-f0-9-]{8,})(@[a-f0-9-]{8,})?>"));
    const QRegularExpressionMatch match = token.match(value);
    // A value that starts like a token but does not parse is passed on as text, with no second
    // value.
    if (!match.hasMatch())
        return {value, std::nullopt};
    if (_preferShortcode && !match.hasCaptured(3))
        return {pickerShortcodeOf(match.captured(1)), value};
    return {value, value};
}

QString EmojiPickerState::blockedText() const {
    // Without a current server the placeholder is filled with empty text.
    return l10n::trArgs(QStringLiteral("emoji_external_blocked"), {{QStringLiteral("server"), _currentServerName.value_or(QString())}});
}

QString EmojiPickerState::lockedNotice(const QString& sectionLabel) const {
    return blockedText() + QStringLiteral(" · ") + sectionLabel;
}

// The id is the same on every call, so replaceSection() can swap in a newer list.
EmojiPickerSection EmojiPickerState::mostUsedSection(const QStringList& values) {
    EmojiPickerSection section = pickerSection(kMostUsedSectionId, l10n::tr(QStringLiteral("emoji_most_used")), EmojiSectionKind::mostUsed,
                               QStringLiteral("🕘"));
    section.mostUsed = values;
    return section;
}

QList<EmojiPickerSection> EmojiPickerState::unicodeSections() {
    // The order must follow the values of UnicodeEmojiCategory, since the loop uses one index for
    // both. If the category count grew without a new entry here, the last pointer would be null
    // and that section's icon empty.
    static const std::array<const char*, kUnicodeEmojiCategoryCount> icons = {"😀", "🐾", "🍔", "🏃", "🏙️", "💡", "🔣", "🚩"};
    const UnicodeEmojiCatalogue& catalogue = UnicodeEmojiCatalogue::instance();
    QList<EmojiPickerSection> sections;
    for (int i = 0; i < kUnicodeEmojiCategoryCount; ++i) {
        const auto category = static_cast<UnicodeEmojiCategory>(i);
        const QString word = UnicodeEmojiCatalogue::categoryWord(category);
        // The category word forms both the section id and the translation key, so a new category
        // needs an "emoji_cat_" text as well. Labels are translated at this moment and do not
        // follow a later change of language.
        EmojiPickerSection section = pickerSection(QStringLiteral("unicode_") + word, l10n::tr(QStringLiteral("emoji_cat_") + word),
                                   EmojiSectionKind::unicode, QString::fromUtf8(icons[i]));
        section.unicodeEmojis = catalogue.category(category);
        sections.append(section);
    }
    return sections;
}

// A locked section keeps its emojis, so the picker can still list them, but it sorts at rank 4
// instead of 1 and is left out of searches.
EmojiPickerSection EmojiPickerState::personalSection(const QList<CustomEmoji>& emojis, bool locked) {
    EmojiPickerSection section = pickerSection(QStringLiteral("personal"), l10n::tr(QStringLiteral("emoji_tab_personal")),
                               EmojiSectionKind::personal, QStringLiteral("👤"));
    section.customEmojis = emojis;
    section.locked = locked;
    return section;
}

EmojiPickerSection EmojiPickerState::currentServerSection(const QList<CustomEmoji>& emojis,
                                                          const std::optional<QString>& serverName) {
    // Only a missing server name falls back to the general label; an empty one is used as it is.
    EmojiPickerSection section = pickerSection(QStringLiteral("current"), serverName.value_or(l10n::tr(QStringLiteral("emoji_tab_server"))),
                               EmojiSectionKind::currentServer, QStringLiteral("👥"));
    section.customEmojis = emojis;
    return section;
}

EmojiPickerSection EmojiPickerState::externalServerSection(const Server& server, const QList<CustomEmoji>& emojis,
                                                           bool locked) {
    EmojiPickerSection section = pickerSection(QStringLiteral("server_") + server.id, server.name, EmojiSectionKind::externalServer,
                               QStringLiteral("🗄️"));
    // An empty address is treated like a missing one, so iconUrl, when set, always holds text.
    if (server.iconUrl && !server.iconUrl->isEmpty())
        section.iconUrl = server.iconUrl;
    section.customEmojis = emojis;
    // With this id set, pick() passes it on to toToken() and does not shorten these emojis to a
    // shortcode.
    section.serverId = server.id;
    section.locked = locked;
    return section;
}

} // namespace belmiq
