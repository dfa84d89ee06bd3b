/*
 * Gives picker sections their sort rank and maps a flat cell index onto a section's three lists.
 */
#include "features/emojis/models/emoji_picker_section.h"

namespace belmiq {

int EmojiPickerSection::rank() const {
    switch (kind) {
    case EmojiSectionKind::mostUsed:
        return 0;
    case EmojiSectionKind::personal:
        // Locked personal (4) and external (5) sections follow the unlocked custom ones but still
        // precede unicode at 6.
        return locked ? 4 : 1;
    case EmojiSectionKind::currentServer:
        return 2;
    case EmojiSectionKind::externalServer:
        return locked ? 5 : 3;
    case EmojiSectionKind::unicode:
        return 6;
    }
    return 6;
}

// The index must lie between 0 and cellCount() - 1. With 2 most-used and 3 custom entries, index 6
// becomes 4 and then reads unicode entry 1.
EmojiCell cellAt(const EmojiPickerSection& section, qsizetype index) {
    if (index < section.mostUsed.size())
        return MostUsedCell{section.mostUsed[index]};
    index -= section.mostUsed.size();
    if (index < section.customEmojis.size())
        return section.customEmojis[index];
    return section.unicodeEmojis[index - section.customEmojis.size()];
}

} // namespace belmiq
