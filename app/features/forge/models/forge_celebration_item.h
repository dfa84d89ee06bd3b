#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace belmiq {

// What the forge celebration shows: the bought item and who wears it.
struct ForgeCelebrationItem {
    QString kind; // "hat", "weapon" or another
    QString ref;
    QString name;
    QString rarityLabel;
    QColor rarityColor;
    bool legendary = false;
};

struct ForgeCelebrationWearer {
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId;
    std::optional<QString> weaponId;
};

} // namespace belmiq
