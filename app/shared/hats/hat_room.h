#pragma once

#include <QMargins>
#include <QMarginsF>
#include <QWidget>

#include <optional>

namespace belmiq {

struct CosmeticInsets;

// How far the worn hat and the held weapon stick out of an avatar box of side `size`, per side:
// the larger of the two on each side (the hat's grip picks the weapon's hand).
CosmeticInsets cosmeticsReach(const std::optional<QString>& hatId, const std::optional<QString>& weaponId,
                              double size);

// Lays out an avatar with enough room around it that its hat and held weapon stay inside.
class HatRoom : public QWidget {
    Q_OBJECT
public:
    HatRoom(double size, const std::optional<QString>& hatId, QWidget* avatar,
            const std::optional<QString>& weaponId, const QMarginsF& padding, bool sides, QWidget* parent = nullptr);

    // How far the hat and the held weapon reach past `padding`, per side, rounded up and never
    // negative; left and right stay 0 unless `sides`.
    static QMargins roomFor(const std::optional<QString>& hatId, bool sides, const QMarginsF& padding,
                            const std::optional<QString>& weaponId, double size);
};

} // namespace belmiq
