#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace belmiq {

// One standard emoji short name ("joy", "+1") and its emoji.
struct StandardEmoji {
    QString name;
    QString emoji;
};

// The standard emoji short names, in the order the composer's suggestions list them.
const QList<StandardEmoji>& standardEmojis();

// The emoji of a short name; the name must already be lower case.
std::optional<QString> standardEmojiFor(QStringView name);

} // namespace belmiq
