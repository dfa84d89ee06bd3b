#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// Named kaomoji behind the "/shrug"-style composer commands.
class Kaomoji {
public:
    struct Entry {
        QString name;
        QString text;
    };

    // In the order the composer lists them as commands.
    static const QList<Entry>& all();
    static std::optional<QString> lookup(const QString& name);
    // "/shrug me too" becomes "me too ¯\_(ツ)_/¯"; none when the text is no kaomoji command.
    static std::optional<QString> rewriteIfMatch(const QString& text);
};

} // namespace belmiq
