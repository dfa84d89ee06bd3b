#pragma once

#include <QMargins>
#include <QMarginsF>
#include <QWidget>

#include <optional>

namespace belmiq {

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
