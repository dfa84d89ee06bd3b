#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// The summary of one emoji's reactions on a message.
struct Reaction {
    QString emoji;
    qint64 count = 0;
    QStringList userIds;

    static Reaction fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    // Count and users take no part.
    bool operator==(const Reaction& other) const { return emoji == other.emoji; }
};

inline size_t qHash(const Reaction& reaction, size_t seed = 0) {
    return qHash(reaction.emoji, seed);
}

// One user who tipped a message, with the hat that was tipped; read in text forms.
struct Tipper {
    QString userId;
    std::optional<QString> hatId;

    static Tipper fromJson(const Json& json);
};

} // namespace belmiq
