#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace belmiq {

// The user's avatar with a catalogue hat and a held weapon, as the cosmetics screens show it.
struct WornLook {
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId;
    std::optional<QString> weaponId;
};

// Paints the avatar into `avatar` (its square box), the hat and the weapon reaching past it.
void paintWornAvatar(QPainter& painter, const QRectF& avatar, const WornLook& look);

// The avatar of diameter `size` in a box that leaves its hat and weapon room; it repaints when
// its picture arrives.
class WornAvatar : public QWidget {
public:
    WornAvatar(double size, WornLook look, QWidget* parent = nullptr);

    const WornLook& look() const { return _look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _size;
    WornLook _look;
    QMargins _room;
};

} // namespace belmiq
