/*
 * Keeps the recent emojis and the chosen skin tone under two keys of the preferences, read afresh
 * on each call.
 */
#include "features/emojis/services/emoji_most_used.h"

#include "core/utils/preferences.h"
#include "features/emojis/models/unicode_emoji_catalogue.h"

namespace belmiq::emoji_most_used {

namespace {

const QString kKey = QStringLiteral("emoji_picker_mru");
const QString kSkinToneKey = QStringLiteral("emoji_picker_skin_tone");

} // namespace

QStringList read(const Preferences& preferences) {
    return preferences.getStringList(kKey).value_or(QStringList());
}

void record(Preferences& preferences, const QString& value) {
    QStringList values = read(preferences);
    // Removing before prepending keeps a repeated value from appearing twice: recording b in [a,
    // b] gives [b, a].
    values.removeOne(value);
    values.prepend(value);
    // first() must not be asked for more values than there are, hence the minimum.
    preferences.setStringList(kKey, values.first(std::min(values.size(), kLimit)));
}

int skinTone(const Preferences& preferences) {
    const qint64 tone = preferences.getInt(kSkinToneKey).value_or(0);
    // A stored number outside 0 to 5 reads as the default tone.
    return tone >= 0 && tone <= kSkinToneCount ? int(tone) : 0;
}

void setSkinTone(Preferences& preferences, int tone) {
    preferences.setInt(kSkinToneKey, tone);
}

} // namespace belmiq::emoji_most_used
