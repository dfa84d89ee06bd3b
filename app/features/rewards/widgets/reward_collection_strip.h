#pragma once

#include "core/models/rewards.h"

#include <QWidget>
#include <optional>

namespace belmiq {

class SizeReveal;

// A person's public collection of hats and weapons in their profile: a header with the count
// that opens and closes a wrap of small tiles, the worn ones outlined, each naming its item, its
// rarity and how it was earned. Nothing at all for a collection without catalogue hats or weapons.
class RewardCollectionStrip : public QWidget {
    Q_OBJECT
public:
    RewardCollectionStrip(const RewardCollection& collection, const std::optional<QString>& wornHat,
                          const std::optional<QString>& wornWeapon, bool ownVoice, QWidget* parent = nullptr);

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);

private:
    SizeReveal* _tiles = nullptr;
    bool _expanded = false;
};

} // namespace belmiq
