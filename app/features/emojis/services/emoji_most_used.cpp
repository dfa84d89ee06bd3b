#include "features/emojis/services/emoji_most_used.h"

#include "core/utils/preferences.h"

namespace belmiq::emoji_most_used {

namespace {

const QString kKey = QStringLiteral("emoji_picker_mru");

} // namespace

QStringList read(const Preferences& preferences) {
    return preferences.getStringList(kKey).value_or(QStringList());
}

void record(Preferences& preferences, const QString& value) {
    QStringList values = read(preferences);
    values.removeOne(value);
    values.prepend(value);
    preferences.setStringList(kKey, values.first(std::min(values.size(), kLimit)));
}

} // namespace belmiq::emoji_most_used
